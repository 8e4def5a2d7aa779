// The options dialog of the main menu: music and effects volume as sliders from 0 to 50 and the
// fullscreen flag. The music follows its slider at once and Cancel puts it back; Ok applies and
// saves everything and switches the window mode when the flag changed. Windowed mode needs a
// desktop larger than 800 x 600, else a warning refuses it.
#pragma once
#include "basewindow.h"
#include "messagebox.h"

class CSettingsWindow : public CBaseDialogWindow {
 public:
  CSettingsWindow() = default;
  ~CSettingsWindow() override = default;

  void create() override;
  // The widgets from the stored settings, then shown.
  void show() override;
  bool onOk(const CEGUI::EventArgs& args) override;
  bool onCancel(const CEGUI::EventArgs& args) override;
  bool onMusicChanged(const CEGUI::EventArgs& args);

  CEGUI::Slider* getMusicSlider() const { return musicSlider; }
  CEGUI::Slider* getVolumeSlider() const { return volumeSlider; }
  CEGUI::ToggleButton* getFullscreenBox() const { return fullscreenBox; }
  CMessageBox& getWarning() { return warning; }

  static const char* const WARNING_TEXT;

 private:
  CEGUI::Slider* musicSlider = nullptr;
  CEGUI::Slider* volumeSlider = nullptr;
  CEGUI::ToggleButton* fullscreenBox = nullptr;
  CMessageBox warning;
  float savedMusic = 0.0f;
};
