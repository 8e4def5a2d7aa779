#include "messagebox.h"

#include "Services/guistrings.h"
#include "dialogmanager.h"
#include "quenlor_cegui.h"

Quenlor::CVector3 screenToSpritePosition(float x, float y) { return Quenlor::CVector3(x - 400.0f, 300.0f - y, 0.0f); }

CMessageBox::~CMessageBox() {
  // Buttons that are off root belong to no window: destroy them here.
  if (!CEGUI::System::getSingletonPtr()) return;
  for (CEGUI::Window* button : {okButton, cancelButton, yesButton, noButton})
    if (button && root && button->getParent() != root) CEGUI::WindowManager::getSingleton().destroyWindow(button);
}

void CMessageBox::create() {
  CBaseDialogWindow::create();
  text = CEGUI::WindowManager::getSingleton().createWindow(WINDOW_DOUBLE_TEXT, makeWindowName());
  text->setPosition(pixelPosition(295, 208));
  text->setSize(pixelSize(205, 180));
  text->setFont("Stylo");
  text->setProperty("TextColour1", "B3000000");
  text->setProperty("TextColour2", "E6FDF35D");
  // Names may hold brackets: show them as typed.
  text->setTextParsingEnabled(false);
  root->addChild(text);
  yesButton = CBaseDialogWindow::createImageButton(pixelPosition(282, 449), pixelSize(99, 46), "dm_Yes_normal",
                                                   "dm_Yes_hover");
  noButton = CBaseDialogWindow::createImageButton(pixelPosition(418, 449), pixelSize(99, 46), "dm_No_normal",
                                                  "dm_No_hover");
  yesButton->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&CMessageBox::onYes, this));
  noButton->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&CMessageBox::onNo, this));
  addEvent(EVENT_ON_YES);
  addEvent(EVENT_ON_NO);
  okButton->setPosition(pixelPosition(282, 449));
  cancelButton->setPosition(pixelPosition(418, 449));
}

void CMessageBox::setMode(int newMode) {
  if (root) {
    for (CEGUI::Window* button : {okButton, cancelButton, yesButton, noButton})
      if (button && button->getParent() == root) root->removeChild(button);
    if (newMode == MODE_OK_CANCEL) {
      okButton->setPosition(pixelPosition(282, 449));
      root->addChild(okButton);
      root->addChild(cancelButton);
    } else if (newMode == MODE_YES_NO) {
      root->addChild(yesButton);
      root->addChild(noButton);
    } else {
      okButton->setPosition(pixelPosition(350, 449));
      root->addChild(okButton);
    }
  }
  setBackground(newMode == MODE_OK ? "mb_background1.dds" : "mb_background.dds", 274, 188);
  mode = newMode;
}

void CMessageBox::setText(const std::string& value) {
  if (text) text->setText(Quenlor::ToGuiString(value));
}

void CMessageBox::fire(const CEGUI::String& name) {
  CEGUI::EventArgs args;
  fireEvent(name, args, "");
  CEGUI::EventArgs closing;
  fireEvent(EVENT_ON_CLOSING, closing, "");
}

bool CMessageBox::onOk(const CEGUI::EventArgs& args) {
  if (mode == MODE_YES_NO) return onYes(args);
  if (!validate()) return true;
  playClick();
  if (closeOnOk) CDialogManager::getSingleton().closeDialog();
  fire(EVENT_ON_OK);
  return true;
}

bool CMessageBox::onCancel(const CEGUI::EventArgs& args) {
  if (mode == MODE_OK) return true;
  if (mode == MODE_YES_NO) return onNo(args);
  playClick();
  CDialogManager::getSingleton().closeDialog();
  fire(EVENT_ON_CANCEL);
  return true;
}

bool CMessageBox::onYes(const CEGUI::EventArgs&) {
  if (closeOnOk) CDialogManager::getSingleton().closeDialog();
  playClick();
  fire(EVENT_ON_YES);
  return true;
}

bool CMessageBox::onNo(const CEGUI::EventArgs&) {
  CDialogManager::getSingleton().closeDialog();
  playClick();
  fire(EVENT_ON_NO);
  return true;
}
