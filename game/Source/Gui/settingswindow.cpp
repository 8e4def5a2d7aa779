/*
 * Runs the options dialog over the stored SETTINGS and the game services' volumes. Slider values
 * from 0 to 50 become volumes by dividing by 50. show() loads the widgets and remembers the music
 * value. Music changes go live into the store, so Cancel restores the remembered value, while Ok
 * alone writes the effects volume and the fullscreen flag, saves, and may switch the render window
 * mode.
 */
#include "settingswindow.h"


#include "Business/settings.h"
#include "Services/guistrings.h"
#include "Services/services.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_log.h"
#include "quenlor_root.h"

const char* const CSettingsWindow::WARNING_TEXT =
    "Your screen resolution should be greater then 800x600 to run the game in the windowed mode.";

namespace {
const char* const MENU_MUSIC = "muz.ogg";

CEGUI::Window* makeWidget(const CEGUI::String& type, float x, float y, float w, float h) {
  CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(type, makeWindowName());
  window->setPosition(pixelPosition(x, y));
  window->setSize(pixelSize(w, h));
  return window;
}

// Whole steps from 0 to 50; 50 becomes a volume of 1.0.
CEGUI::Slider* makeSlider(float y) {
  auto* slider = static_cast<CEGUI::Slider*>(makeWidget(WINDOW_SLIDER, 296, y, 209, 30));
  slider->setMaxValue(50.0f);
  slider->setClickStep(1.0f);
  return slider;
}

SETTINGS* storedSettings() {
  CSettingsManager* store = CSettingsManager::getSingleton().get();
  return store ? &store->getSettings() : nullptr;
}

// The music setting becomes the game's music volume, and the menu track follows it.
void applyMusic(int music) {
  if (SETTINGS* settings = storedSettings()) settings->music = music;
  CGameServices& services = CGameServices::getSingleton();
  // For example, a slider value of 25 gives 0.5.
  services.musicVolume = static_cast<float>(music) / 50.0f;
  services.setMusicTrackVolume(MENU_MUSIC, 1.0f);
}
}  // namespace

void CSettingsWindow::create() {
  CBaseDialogWindow::create();
  using Sub = CEGUI::Event::Subscriber;
  musicSlider = makeSlider(253);
  volumeSlider = makeSlider(309);
  fullscreenBox = static_cast<CEGUI::ToggleButton*>(makeWidget(WINDOW_CHECKBOX, 445, 360, 41, 40));
  root->addChild(musicSlider);
  root->addChild(volumeSlider);
  root->addChild(fullscreenBox);
  musicSlider->subscribeEvent(CEGUI::Slider::EventValueChanged, Sub(&CSettingsWindow::onMusicChanged, this));
  okButton->setPosition(pixelPosition(284, 450));
  cancelButton->setPosition(pixelPosition(419, 450));
  setBackground("options_bg.dds", 274, 188);
  warning.create();
  warning.setText(WARNING_TEXT);
  warning.setMode(CMessageBox::MODE_OK);
}

void CSettingsWindow::show() {
  if (SETTINGS* settings = storedSettings()) {
    // Copies: setting the music slider writes the music setting back.
    const SETTINGS values = *settings;
    volumeSlider->setCurrentValue(static_cast<float>(values.volume));
    musicSlider->setCurrentValue(static_cast<float>(values.music));
    fullscreenBox->setSelected(values.fullscreen);
    // Remembered so Cancel can undo the live music changes. The other widgets touch nothing until
    // Ok, so they need no undo.
    savedMusic = static_cast<float>(values.music);
  }
  CBaseWindow::show();
}

// Each slider move is written to SETTINGS in memory and heard at once, without saving to disk.
bool CSettingsWindow::onMusicChanged(const CEGUI::EventArgs&) {
  applyMusic(static_cast<int>(musicSlider->getCurrentValue()));
  return true;
}

bool CSettingsWindow::onCancel(const CEGUI::EventArgs& args) {
  applyMusic(static_cast<int>(savedMusic));
  return CBaseDialogWindow::onCancel(args);
}

bool CSettingsWindow::onOk(const CEGUI::EventArgs& args) {
  CSettingsManager* store = CSettingsManager::getSingleton().get();
  if (!store) return CBaseDialogWindow::onOk(args);
  SETTINGS& settings = store->getSettings();
  const bool fullscreen = fullscreenBox->isSelected();
  if (!fullscreen) {
    Quenlor::LogWrite(Quenlor::LOG_INFO, "desktop resolution is [" + std::to_string(settings.desktopWidth) + "x" +
                                             std::to_string(settings.desktopHeight) + "]");
    // The desktop must be strictly larger: an 800 x 600 desktop fails because 800 > 800 is false.
    // The dialog then stays open with the box ticked again and the warning shown.
    if (!(settings.desktopWidth > 800 && settings.desktopHeight > 600)) {
      warning.show();
      fullscreenBox->setSelected(true);
      return true;
    }
  }
  settings.fullscreen = fullscreen;
  settings.music = static_cast<int>(musicSlider->getCurrentValue());
  settings.volume = static_cast<int>(volumeSlider->getCurrentValue());
  // The store is saved only after the windowed check has passed.
  store->saveSettings();
  CGameServices& services = CGameServices::getSingleton();
  services.musicVolume = static_cast<float>(settings.music) / 50.0f;
  services.effectsVolume = static_cast<float>(settings.volume) / 50.0f;
  services.setMusicTrackVolume(MENU_MUSIC, 1.0f);

  Quenlor::CD3D9RenderWindow* window = Quenlor::CRoot::Instance().GetRenderWindow();
  // windowed equal to fullscreen means the current mode differs from the chosen one, for example
  // windowed while fullscreen is ticked. Only then is the mode switched, passing 800 by 600.
  if (window && window->GetPresentParameters().windowed == fullscreen) {
    window->GetPresentParameters().windowed = !fullscreen;
    window->UpdateWindowStyle(800, 600);
    window->WindowMovedOrResized();
  }
  return CBaseDialogWindow::onOk(args);
}
