#include "ruleswindow.h"

#include "sprite.h"

void CRulesWindow::create() {
  CBaseDialogWindow::create();
  okButton->setPosition(pixelPosition(282, 449));
  cancelButton->setPosition(pixelPosition(418, 449));
  // At the sprite's own anchor and position.
  background = new CSprite("Rules.dds", 0xFFFFFFFFu, false, false);
}
