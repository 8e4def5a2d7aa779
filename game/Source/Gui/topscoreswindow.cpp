#include "topscoreswindow.h"

void CTopScoresWindow::create() {
  CBaseDialogWindow::create();
  okButton->setPosition(pixelPosition(282, 449));
  cancelButton->setPosition(pixelPosition(418, 449));
  setBackground("high_scores_bg.dds", 277, 189);
}
