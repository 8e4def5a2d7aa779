/*
 * Builds the front end's windows in code and checks their layout before they reach the screen.
 * create gives each window an unparented full-screen root named by a shared counter. show runs
 * checkWidgets, then hands the window to the dialog manager, which later calls render and
 * onBecameCurrent. Dialog windows add two image buttons and a key handler on root. Ok, Cancel,
 * Escape and Return all end in finish, which closes through the manager and fires the Ok or Cancel
 * event, then the closing event.
 */
#include "basewindow.h"

#include <string>

#include "Services/guistrings.h"
#include "Services/services.h"
#include "Sprites/sprite.h"
#include "dialogmanager.h"
#include "messagebox.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"

namespace {
// Shared by every window, button and manager sheet or overlay made through makeWindowName, so
// names never clash in the window manager.
int g_windowCounter = 1000;
}

CEGUI::String makeWindowName() { return CEGUI::String(std::to_string(++g_windowCounter).c_str()); }

CBaseWindow::~CBaseWindow() {
  // Runs before root is destroyed, so the manager drops this window from current, pending, covered
  // and deferred close targets and unhooks root from its overlay first.
  CDialogManager::forgetWindow(this);
  // The GUI system may already be gone at the very end of the program; it took the windows along.
  if (root && CEGUI::System::getSingletonPtr()) CEGUI::WindowManager::getSingleton().destroyWindow(root);
  root = nullptr;
}

void CBaseWindow::create() {
  // Root has no parent here; only the dialog manager puts it under its overlay.
  root = CEGUI::WindowManager::getSingleton().createWindow(WINDOW_DEFAULT, makeWindowName());
  // UDim(0, 0) and UDim(1, 0) are 0 % and 100 % of the parent with no pixel offset: the root
  // covers the whole parent.
  root->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
  root->setSize(CEGUI::USize(CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
  // Registered here so that finish can fire the closing event on every window.
  addEvent(EVENT_ON_CLOSING);
}

void CBaseWindow::show() {
  // Throws before the manager sees the window, so a broken window never becomes current or
  // pending.
  checkWidgets();
  CDialogManager::getSingleton().showDialog(this);
}

void CBaseWindow::checkWidgets() const {
  if (!root) return;
  std::string text;
  const std::string name = root->getName().c_str();
  // Unclipped outer rectangles are in screen pixels, so root and children compare directly.
  const CEGUI::Rectf screen = root->getUnclippedOuterRect().get();
  // Written as a negation so that a NaN width or height also counts as empty.
  if (!(screen.getWidth() >= 1.0f && screen.getHeight() >= 1.0f))
    QUENLOR_EXCEPT(Quenlor::ERR_GENERAL,
                   Quenlor::FormatString(text, "The window [%s] has an empty size (%g x %g)", name.c_str(),
                                         static_cast<double>(screen.getWidth()), static_cast<double>(screen.getHeight())),
                   "CBaseWindow::show");
  size_t shown = 0;
  // Only direct children of root are checked; deeper widgets are not.
  for (size_t i = 0; i < root->getChildCount(); ++i) {
    const CEGUI::Window* widget = root->getChildAtIdx(i);
    // Hidden children are neither counted nor checked.
    if (!widget->isVisible()) continue;
    ++shown;
    const CEGUI::Rectf area = widget->getUnclippedOuterRect().get();
    const bool empty = !(area.getWidth() >= 1.0f && area.getHeight() >= 1.0f);
    // Only a non-empty widget is tested for being off screen, so each message gives one reason.
    // Merely touching an edge counts as off: on an 800-pixel-wide root, a widget at left 800 has
    // left() >= right().
    const bool off = !empty && (area.right() <= screen.left() || area.left() >= screen.right() ||
                                area.bottom() <= screen.top() || area.top() >= screen.bottom());
    if (empty || off)
      QUENLOR_EXCEPT(Quenlor::ERR_GENERAL,
                     Quenlor::FormatString(text, "The widget [%s] (%s) of the window [%s] %s (%g, %g, %g x %g)",
                                           widget->getName().c_str(), widget->getType().c_str(), name.c_str(),
                                           empty ? "has an empty size" : "lies off the screen",
                                           static_cast<double>(area.left()), static_cast<double>(area.top()),
                                           static_cast<double>(area.getWidth()), static_cast<double>(area.getHeight())),
                     "CBaseWindow::show");
  }
  // Also reached when every child is hidden.
  if (shown == 0)
    QUENLOR_EXCEPT(Quenlor::ERR_GENERAL, Quenlor::FormatString(text, "The window [%s] has no widgets", name.c_str()),
                   "CBaseWindow::show");
}

CEGUI::Window* CBaseWindow::addImageButton(const CEGUI::UVector2& position, const CEGUI::USize& size,
                                           const char* image, const char* hoverImage) {
  // Position and size are relative to root once it is added.
  CEGUI::Window* button = CBaseDialogWindow::createImageButton(position, size, image, hoverImage);
  root->addChild(button);
  return button;
}

CBaseDialogWindow::~CBaseDialogWindow() {
  // The derived destructor runs before ~CBaseWindow, so the sprite is gone before the manager
  // forgets the window.
  delete background;
  background = nullptr;
}

void CBaseDialogWindow::create() {
  CBaseWindow::create();
  // Both buttons start at 0,0 with the same 99 x 46 pixel size and overlap until moved.
  okButton = addImageButton(pixelPosition(0, 0), pixelSize(99, 46), "dm_Ok_normal", "dm_Ok_hover");
  cancelButton = addImageButton(pixelPosition(0, 0), pixelSize(99, 46), "dm_Cancel_normal", "dm_Cancel_hover");
  // The subscribers hold this; onOk and onCancel are virtual, so overrides receive the clicks.
  okButton->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&CBaseDialogWindow::onOk, this));
  cancelButton->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&CBaseDialogWindow::onCancel, this));
  addEvent(EVENT_ON_OK);
  addEvent(EVENT_ON_CANCEL);
  root->subscribeEvent(CEGUI::Window::EventKeyUp, CEGUI::Event::Subscriber(&CBaseDialogWindow::onKey, this));
}

void CBaseDialogWindow::render() {
  // A dialog without setBackground draws nothing outside the GUI.
  if (background) background->updateAndDraw();
}

void CBaseDialogWindow::playClick() { CGameServices::getSingleton().playSound("Click.ogg", false, 1.0f); }

bool CBaseDialogWindow::onOk(const CEGUI::EventArgs&) {
  // A refused Ok leaves the dialog open with no sound; the click still counts as handled.
  if (!validate()) return true;
  playClick();
  finish(RESULT_OK);
  return true;
}

bool CBaseDialogWindow::onCancel(const CEGUI::EventArgs&) {
  playClick();
  finish(RESULT_CANCEL);
  return true;
}

bool CBaseDialogWindow::onKey(const CEGUI::EventArgs& args) {
  // EventKeyUp delivers KeyEventArgs, so the cast matches what CEGUI passes.
  const auto& key = static_cast<const CEGUI::KeyEventArgs&>(args);
  if (key.scancode == CEGUI::Key::Escape)
    onCancel(CDialogEventArgs(this));
  else if (key.scancode == CEGUI::Key::Return)
    onOk(CDialogEventArgs(this));
  return true;
}

void CBaseDialogWindow::finish(Result result) {
  CDialogEventArgs args(this);
  if (result == RESULT_OK) {
    // With closeOnOk cleared, Ok only fires events and the dialog stays open; Cancel always
    // closes.
    if (closeOnOk) CDialogManager::getSingleton().closeDialog();
    // closeDialog only posts a deferred call, so listeners of these events run while this dialog
    // is still current.
    fireEvent(EVENT_ON_OK, args, "");
  } else {
    CDialogManager::getSingleton().closeDialog();
    fireEvent(EVENT_ON_CANCEL, args, "");
  }
  // A fresh argument object, so the handled count left by the Ok or Cancel listeners does not
  // carry into the closing event.
  CDialogEventArgs closing(this);
  fireEvent(EVENT_ON_CLOSING, closing, "");
}

CEGUI::Window* CBaseDialogWindow::createButton(const CEGUI::String& text, const CEGUI::UVector2& position) {
  // Not added to any parent here; the button is 100 x 24 pixels.
  CEGUI::Window* button = CEGUI::WindowManager::getSingleton().createWindow(WINDOW_BUTTON, makeWindowName());
  button->setText(text);
  button->setPosition(position);
  button->setSize(pixelSize(100, 24));
  button->setProperty("NormalTextColour", "FFA17112");
  button->setProperty("HoverTextColour", "FF8E191E");
  button->setProperty("PushedTextColour", "FFD84D0C");
  button->setFont("Stylo");
  return button;
}

CEGUI::Window* CBaseDialogWindow::createImageButton(const CEGUI::UVector2& position, const CEGUI::USize& size,
                                                    const char* image, const char* hoverImage) {
  CEGUI::Window* button = CEGUI::WindowManager::getSingleton().createWindow(WINDOW_DIALOG_BUTTON, makeWindowName());
  button->setPosition(position);
  button->setSize(size);
  // The names are prefixed with the "MenuTexts/" imageset: "dm_Ok_normal" becomes
  // "MenuTexts/dm_Ok_normal".
  button->setProperty("Image", CEGUI::String("MenuTexts/") + image);
  button->setProperty("HoverImage", CEGUI::String("MenuTexts/") + hoverImage);
  return button;
}

void CBaseDialogWindow::setBackground(const std::string& picture, float x, float y) {
  // Deleting the old sprite first keeps repeated calls from leaking; on the first call background
  // is null and delete does nothing.
  delete background;
  background = new CSprite(picture, 0xFFFFFFFFu, false, false);
  background->setAnchor(0);
  background->setPosition(screenToSpritePosition(x, y));
}
