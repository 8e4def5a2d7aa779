#include "settingswindow.h"

void CSettingsWindow::create() {
  CBaseDialogWindow::create();
  okButton->setPosition(pixelPosition(282, 449));
  cancelButton->setPosition(pixelPosition(418, 449));
  setBackground("options_bg.dds", 274, 188);
}
