// The front end's windows headless: the GUI test system with the project's skin and fonts, its
// text table and a player store in its private user folder, the recording sound backend with "Click.ogg", the deferred calls run as the game controller runs
// them, and input through the GUI frame handler (mouse at a pixel, keys, typed code-page text).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Business/settings.h"
#include "Gui/dialogmanager.h"
#include "Services/services.h"
#include "event_queue.h"
#include "gui_fixture.h"
#include "sound_log.h"
#include "temp_dir.h"

namespace testsupport {

class GuiSystemFixture : public SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    DrainQueue();
    guiSystem.StartFrontEnd(temp.path());
    docs = guiSystem.docs;
    user = guiSystem.user;
    CGameServices& services = CGameServices::getSingleton();
    savedEffects = services.effectsVolume;
    services.effectsVolume = 1.0f;
    sounds = std::make_unique<SoundLog>();
    sounds->Load("Click.ogg");
  }

  void TearDown() override {
    CDialogManager::destroySingleton();
    DrainQueue();
    CSettingsManager::getSingleton().reset();
    sounds.reset();
    CGameServices::getSingleton().effectsVolume = savedEffects;
    SkinFixture::TearDown();
  }

  // The store as the application makes it: read from "profiles.xml" (absent: empty).
  CSettingsManager& Store() {
    auto& holder = CSettingsManager::getSingleton();
    if (!holder) {
      holder = std::make_shared<CSettingsManager>();
      holder->loadSettings();
    }
    return *holder;
  }
  CProfile* AddProfile(const char* name, int level = -1, bool inLevel = false, int score = 0) {
    CProfile* profile = Store().getProfileList()->addProfile(name);
    profile->setLevel(level);
    profile->setInLevel(inLevel);
    profile->setScore(score);
    return profile;
  }
  std::string StoreFile() const { return ReadWhole(user + "/profiles.xml"); }

  // As the controller at the fade's midpoint: every deferred call in posting order; the other
  // records' codes go to `posted`.
  void RunDeferred() {
    CGameServices& services = CGameServices::getSingleton();
    GAME_EVENT record;
    while (services.peekEvent(record)) {
      services.popEvent();
      if (record.code == GE_DEFERRED_CALL)
        reinterpret_cast<IDeferredCall*>(record.argument)->run();
      else
        posted.push_back(record.code);
    }
  }
  // The codes of the records waiting in the queue.
  std::vector<int> Queued() const {
    std::vector<int> codes;
    for (const GAME_EVENT& record : CGameServices::getSingleton().eventQueue) codes.push_back(record.code);
    return codes;
  }
  static void DrainQueue() { DrainEventCodes(); }

  CDialogManager& Dialogs() { return CDialogManager::getSingleton(); }

  // Input through the GUI test system.
  static Quenlor::CInputEvent Mouse(uint32_t action, uint32_t x = 0, uint32_t y = 0) {
    return GuiTestSystem::Mouse(action, x, y);
  }
  static Quenlor::CInputEvent Key(uint32_t virtualKey, uint32_t scan, bool pressed, unsigned char character = 0) {
    return GuiTestSystem::Key(virtualKey, scan, pressed, character);
  }
  void Handle(const Quenlor::CInputEvent& event) { guiSystem.Handle(event); }
  void Click(float x, float y) { guiSystem.Click(x, y); }
  // The centre of a rectangle of the layout tables.
  void ClickBox(float x, float y, float w, float h) { Click(x + w / 2, y + h / 2); }
  void DoubleClick(float x, float y) { guiSystem.DoubleClick(x, y); }
  void Press(uint32_t virtualKey, uint32_t scan, unsigned char character = 0) {
    guiSystem.Press(virtualKey, scan, character);
  }
  void Escape() { guiSystem.Escape(); }
  void Return() { guiSystem.Return(); }
  void Type(const std::string& text) { guiSystem.Type(text); }

  TempDir temp;
  std::string docs;
  std::string user;
  std::unique_ptr<SoundLog> sounds;
  std::vector<int> posted;
  float savedEffects = 0.0f;
};

}  // namespace testsupport
