// The front end's windows: every screen window and modal dialog owns one full-screen GUI root,
// builds its widgets in code and fires named events on itself. Dialogs add Ok and Cancel, the
// keys Escape and Return, a hook that can refuse Ok and a background picture.
#pragma once
#include <CEGUI/CEGUI.h>

#include <string>

class CSprite;

// The decimal text of a counter that starts at 1000 and is incremented before each use, so the
// first window of a run is "1001" and no name comes twice.
CEGUI::String makeWindowName();

class CBaseWindow : public CEGUI::EventSet {
 public:
  CBaseWindow() = default;
  // Leaves the dialog manager and destroys the root with its children.
  ~CBaseWindow() override;
  CBaseWindow(const CBaseWindow&) = delete;
  CBaseWindow& operator=(const CBaseWindow&) = delete;

  // The full-screen root and the event "OnClosing". Run once, right after construction.
  virtual void create();
  // Checks the widgets (checkWidgets), then hands the window to the dialog manager.
  virtual void show();
  // A window the player could not use is an error: throws code 0 naming the window when root
  // has an empty size or no visible widget, or a visible widget has an empty size or lies off
  // the screen (a damaged skin, or a widget that was never added).
  void checkWidgets() const;
  // What the window draws outside the GUI, every frame while it is current.
  virtual void render() = 0;
  // The dialog manager has made it the window on screen (shown, or uncovered again).
  virtual void onBecameCurrent() {}

  CEGUI::Window* getRoot() const { return root; }

  // An image button (see CBaseDialogWindow::createImageButton) added to root.
  CEGUI::Window* addImageButton(const CEGUI::UVector2& position, const CEGUI::USize& size, const char* image,
                                const char* hoverImage);

 protected:
  CEGUI::Window* root = nullptr;
};

class CBaseDialogWindow;

// What every window event carries: the dialog that fired it.
class CDialogEventArgs : public CEGUI::EventArgs {
 public:
  explicit CDialogEventArgs(CBaseDialogWindow* dialog) : dialog(dialog) {}
  CBaseDialogWindow* dialog;
};

class CBaseDialogWindow : public CBaseWindow {
 public:
  enum Result { RESULT_OK, RESULT_CANCEL };

  CBaseDialogWindow() = default;
  ~CBaseDialogWindow() override;

  // The base window, Ok and Cancel at the top left, "OnOk" and "OnCancel", the keys on root.
  void create() override;
  // The background picture, when there is one.
  void render() override;

  // Click on Ok, or Return: validate, click sound, finish with Ok. Handled.
  virtual bool onOk(const CEGUI::EventArgs& args);
  // Click on Cancel, or Escape: click sound, finish with Cancel. Handled.
  virtual bool onCancel(const CEGUI::EventArgs& args);
  // Key-up on root: Escape is Cancel, Return is Ok. Handled.
  virtual bool onKey(const CEGUI::EventArgs& args);
  // Whether Ok may go on; the name dialogs check their name here.
  virtual bool validate() { return true; }

  // Ok: close when closeOnOk is set, "OnOk", "OnClosing". Cancel: close, "OnCancel", "OnClosing".
  void finish(Result result);
  void setAutoClose(bool close) { closeOnOk = close; }
  bool getAutoClose() const { return closeOnOk; }

  CEGUI::Window* getOkButton() const { return okButton; }
  CEGUI::Window* getCancelButton() const { return cancelButton; }
  CSprite* getBackground() const { return background; }

  // A text button in the dialogs' colours and font "Stylo"; the caller adds it to a parent.
  static CEGUI::Window* createButton(const CEGUI::String& text, const CEGUI::UVector2& position);
  // A "Glimmerlook/DialogButton" showing two images of "MenuTexts".
  static CEGUI::Window* createImageButton(const CEGUI::UVector2& position, const CEGUI::USize& size,
                                          const char* image, const char* hoverImage);

 protected:
  // Replaces the background by the picture (white, not filtered, loaded on first draw), its top
  // left at that screen point.
  void setBackground(const std::string& picture, float x, float y);
  void playClick();

  CEGUI::Window* okButton = nullptr;
  CEGUI::Window* cancelButton = nullptr;
  CSprite* background = nullptr;
  bool closeOnOk = true;
};

// Pixel units on the 800 x 600 screen.
inline CEGUI::UVector2 pixelPosition(float x, float y) { return CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, y)); }
inline CEGUI::USize pixelSize(float w, float h) { return CEGUI::USize(CEGUI::UDim(0, w), CEGUI::UDim(0, h)); }
