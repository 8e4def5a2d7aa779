// The general modal dialog: a short text on a background picture with Ok and Cancel, Yes and
// No, or Ok alone. Its events carry a plain event record.
#pragma once
#include <string>

#include "basewindow.h"
#include "quenlor_math.h"

// A point of the 800 x 600 screen in sprite space: origin at the screen's centre, y up.
Quenlor::CVector3 screenToSpritePosition(float x, float y);

class CMessageBox : public CBaseDialogWindow {
 public:
  enum Mode { MODE_OK_CANCEL = 0, MODE_YES_NO = 1, MODE_OK = 2 };

  CMessageBox() = default;
  ~CMessageBox() override;

  void create() override;
  // Mode 1: Return is Yes. Else validate, click, close when closeOnOk is set, "OnOk", "OnClosing".
  bool onOk(const CEGUI::EventArgs& args) override;
  // Mode 2: nothing. Mode 1: Escape is No. Else click, close, "OnCancel", "OnClosing".
  bool onCancel(const CEGUI::EventArgs& args) override;
  bool onYes(const CEGUI::EventArgs& args);
  bool onNo(const CEGUI::EventArgs& args);

  // Where the box's picture (256 x 320) has its top left corner on the 800 x 600 screen unless
  // moved: centred across, under the menu's title.
  static constexpr float DEFAULT_LEFT = 274.0f;
  static constexpr float DEFAULT_TOP = 188.0f;

  // The buttons of the mode on root and the mode's background picture.
  void setMode(int mode);
  // The picture, the text and the buttons move together, the corner to (left, top).
  void moveTo(float left, float top);
  float getLeft() const { return left; }
  float getTop() const { return top; }
  int getMode() const { return mode; }
  // Code page 1251; nothing before create.
  void setText(const std::string& text);

  CEGUI::Window* getTextWindow() const { return text; }
  CEGUI::Window* getYesButton() const { return yesButton; }
  CEGUI::Window* getNoButton() const { return noButton; }

 private:
  void fire(const CEGUI::String& name);
  // The widgets of the mode and the picture at the box's corner.
  void place();

  CEGUI::Window* text = nullptr;
  CEGUI::Window* yesButton = nullptr;
  CEGUI::Window* noButton = nullptr;
  int mode = MODE_OK_CANCEL;
  float left = DEFAULT_LEFT;
  float top = DEFAULT_TOP;
};
