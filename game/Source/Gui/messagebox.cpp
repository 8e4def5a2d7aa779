/*
 * Implements the modal message box on top of the base dialog window. create adds the text and the
 * Yes and No buttons, setMode puts only the chosen mode's buttons on root, and place positions the
 * text and all four buttons from the box's corner. Every Yes, No, accepted Ok and non-Ok-mode
 * Cancel plays a click and fires its own event, then "OnClosing". A button left off root is
 * destroyed by the destructor.
 */
#include "messagebox.h"

#include "Services/guistrings.h"
#include "Sprites/sprite.h"
#include "dialogmanager.h"
#include "quenlor_cegui.h"

// Maps (400, 300) to (0, 0) and (0, 0) to (-400, 300).
Quenlor::CVector3 screenToSpritePosition(float x, float y) { return Quenlor::CVector3(x - 400.0f, 300.0f - y, 0.0f); }

CMessageBox::~CMessageBox() {
  // Buttons that are off root belong to no window: destroy them here.
  if (!CEGUI::System::getSingletonPtr()) return;
  for (CEGUI::Window* button : {okButton, cancelButton, yesButton, noButton})
    if (button && root && button->getParent() != root) CEGUI::WindowManager::getSingleton().destroyWindow(button);
}

namespace {
// From the box's corner: the text, and the two buttons of a pair (the Ok alone stands between).
const float TEXT_X = 21.0f, TEXT_Y = 20.0f;
const float FIRST_X = 8.0f, SECOND_X = 144.0f, ALONE_X = 76.0f, BUTTONS_Y = 261.0f;
}  // namespace

void CMessageBox::create() {
  CBaseDialogWindow::create();
  text = CEGUI::WindowManager::getSingleton().createWindow(WINDOW_DOUBLE_TEXT, makeWindowName());
  text->setSize(pixelSize(205, 180));
  text->setFont("Stylo");
  text->setProperty("TextColour1", "B3000000");
  text->setProperty("TextColour2", "E6FDF35D");
  // Names may hold brackets: show them as typed.
  text->setTextParsingEnabled(false);
  root->addChild(text);
  // The position here is a placeholder, because place sets every button's real position.
  yesButton = CBaseDialogWindow::createImageButton(pixelPosition(0, 0), pixelSize(99, 46), "dm_Yes_normal",
                                                   "dm_Yes_hover");
  noButton = CBaseDialogWindow::createImageButton(pixelPosition(0, 0), pixelSize(99, 46), "dm_No_normal",
                                                  "dm_No_hover");
  yesButton->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&CMessageBox::onYes, this));
  noButton->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&CMessageBox::onNo, this));
  // Registering the events lets listeners subscribe to Yes and No.
  addEvent(EVENT_ON_YES);
  addEvent(EVENT_ON_NO);
  // Yes and No are not put on root here, since only setMode attaches a mode's buttons.
  place();
}

void CMessageBox::setMode(int newMode) {
  if (root) {
    // All four buttons come off root first, so switching modes never leaves an earlier pair
    // showing.
    for (CEGUI::Window* button : {okButton, cancelButton, yesButton, noButton})
      if (button && button->getParent() == root) root->removeChild(button);
    if (newMode == MODE_OK_CANCEL) {
      root->addChild(okButton);
      root->addChild(cancelButton);
    } else if (newMode == MODE_YES_NO) {
      root->addChild(yesButton);
      root->addChild(noButton);
    } else {
      root->addChild(okButton);
    }
  }
  setBackground(newMode == MODE_OK ? "mb_background1.dds" : "mb_background.dds", left, top);
  // The mode is stored before place, which uses it to pick the Ok button's slot.
  mode = newMode;
  place();
}

void CMessageBox::moveTo(float newLeft, float newTop) {
  left = newLeft;
  top = newTop;
  // The background is placed in sprite space, while the widgets use screen pixels.
  if (background) background->setPosition(screenToSpritePosition(left, top));
  place();
}

void CMessageBox::place() {
  if (!root) return;
  text->setPosition(pixelPosition(left + TEXT_X, top + TEXT_Y));
  // Ok sits at the centre slot when alone and at the first slot when paired with Cancel.
  okButton->setPosition(pixelPosition(left + (mode == MODE_OK ? ALONE_X : FIRST_X), top + BUTTONS_Y));
  cancelButton->setPosition(pixelPosition(left + SECOND_X, top + BUTTONS_Y));
  yesButton->setPosition(pixelPosition(left + FIRST_X, top + BUTTONS_Y));
  noButton->setPosition(pixelPosition(left + SECOND_X, top + BUTTONS_Y));
}

void CMessageBox::setText(const std::string& value) {
  if (text) text->setText(Quenlor::ToGuiString(value));
}

void CMessageBox::fire(const CEGUI::String& name) {
  CEGUI::EventArgs args;
  fireEvent(name, args, "");
  CEGUI::EventArgs closing;
  // The closing event always follows the specific one.
  fireEvent(EVENT_ON_CLOSING, closing, "");
}

bool CMessageBox::onOk(const CEGUI::EventArgs& args) {
  // In Yes/No mode Return acts as Yes.
  if (mode == MODE_YES_NO) return onYes(args);
  // A failed validation keeps the box open, with no click and no event.
  if (!validate()) return true;
  playClick();
  // The dialog is closed before the event fires, so listeners see it already closed.
  if (closeOnOk) CDialogManager::getSingleton().closeDialog();
  fire(EVENT_ON_OK);
  return true;
}

bool CMessageBox::onCancel(const CEGUI::EventArgs& args) {
  // In Ok-alone mode Cancel does nothing, so the box can only be closed with Ok.
  if (mode == MODE_OK) return true;
  if (mode == MODE_YES_NO) return onNo(args);
  playClick();
  CDialogManager::getSingleton().closeDialog();
  fire(EVENT_ON_CANCEL);
  return true;
}

bool CMessageBox::onYes(const CEGUI::EventArgs&) {
  // Yes honours closeOnOk, while No always closes.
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
