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

  // The buttons of the mode on root and the mode's background picture.
  void setMode(int mode);
  int getMode() const { return mode; }
  // Code page 1251; nothing before create.
  void setText(const std::string& text);

  CEGUI::Window* getTextWindow() const { return text; }
  CEGUI::Window* getYesButton() const { return yesButton; }
  CEGUI::Window* getNoButton() const { return noButton; }

 private:
  void fire(const CEGUI::String& name);

  CEGUI::Window* text = nullptr;
  CEGUI::Window* yesButton = nullptr;
  CEGUI::Window* noButton = nullptr;
  int mode = MODE_OK_CANCEL;
};
