// The front end's windows headless: the real GUI system on the bridge over the fake device with
// the project's skin and fonts, a small text table, a player store in a private user folder, the
// recording sound backend with "Click.ogg", the deferred calls run as the game controller runs
// them, and input through the GUI frame handler (mouse at a pixel, keys, typed code-page text).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Business/settings.h"
#include "dialogmanager.h"
#include "gui_fixture.h"
#include "scoped_env.h"
#include "services.h"
#include "sound_log.h"
#include "temp_dir.h"
#include "xmllocale.h"

namespace testsupport {

// The texts the front end asks for, in code page 1251.
inline const char* kFrontendLocale =
    "<root>"
    "<item id=\"10\" value=\"Player:\"/>"
    "<item id=\"11\" value=\"Not you? Change player\"/>"
    "<item id=\"25\" value=\"New player\"/>"
    "<item id=\"26\" value=\"Delete \"/>"
    "<item id=\"27\" value=\"Enter a name\"/>"
    "<item id=\"28\" value=\"Name taken\"/>"
    "<item id=\"29\" value=\"Start again?\"/>"
    "<item id=\"62\" value=\"Quit?\"/>"
    "</root>";

class GuiSystemFixture : public SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    CEGUI::Exception::setStdErrEnabled(false);
    DrainQueue();
    docs = temp.path() + "/docs";
    user = docs + "/Thalvery 1.0";
    std::filesystem::create_directories(user);
    std::filesystem::create_directories(temp.path() + "/Profiles");
    env.set("XDG_DOCUMENTS_DIR", docs);
    setProfileFolder(temp.path() + "/Profiles");
    CGameServices::getSingleton().setDesktopSizeQuery([](int& width, int& height) {
      width = 1280;
      height = 1024;
    });
    locale = std::make_unique<CXMLLocale>(kFrontendLocale);
    CXMLLocale::setSingleton(locale.get());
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
    CXMLLocale::setSingleton(nullptr);
    locale.reset();
    CGameServices::getSingleton().setDesktopSizeQuery(nullptr);
    setProfileFolder("");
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
  static void DrainQueue() {
    CGameServices& services = CGameServices::getSingleton();
    GAME_EVENT record;
    while (services.peekEvent(record)) services.popEvent();
  }

  CDialogManager& Dialogs() { return CDialogManager::getSingleton(); }

  // Input. Positions in screen pixels.
  static Quenlor::CInputEvent Mouse(uint32_t action, uint32_t x = 0, uint32_t y = 0) {
    Quenlor::CInputEvent event;
    event.type = Quenlor::INPUT_MOUSE;
    event.mouse.x = x;
    event.mouse.y = y;
    event.mouse.action = action;
    return event;
  }
  static Quenlor::CInputEvent Key(uint32_t virtualKey, uint32_t scan, bool pressed, unsigned char character = 0) {
    Quenlor::CInputEvent event;
    event.type = Quenlor::INPUT_KEY;
    event.key.virtualKey = virtualKey;
    event.key.virtualKey2 = virtualKey;
    event.key.pressed = pressed;
    event.key.character = static_cast<char>(character);
    event.key.keyData = 1u | (scan << 16) | (pressed ? 0u : 0xC0000000u);
    return event;
  }
  void Handle(const Quenlor::CInputEvent& event) { EXPECT_TRUE(gui->Handle(event)); }
  // A single click: the library counts clicks in wall-clock time, so a click on the window of
  // the last one would otherwise count as its second (a timeout of 0 means none at all).
  void Click(float x, float y) {
    CEGUI::GUIContext& gui = context();
    const double timeout = gui.getMouseButtonMultiClickTimeout();
    gui.setMouseButtonMultiClickTimeout(1e-9);
    const auto ix = static_cast<uint32_t>(x), iy = static_cast<uint32_t>(y);
    Handle(Mouse(Quenlor::MOUSE_MOVE, ix, iy));
    Handle(Mouse(Quenlor::MOUSE_LEFT_DOWN, ix, iy));
    Handle(Mouse(Quenlor::MOUSE_LEFT_UP, ix, iy));
    gui.setMouseButtonMultiClickTimeout(timeout);
  }
  // The centre of a rectangle of the layout tables.
  void ClickBox(float x, float y, float w, float h) { Click(x + w / 2, y + h / 2); }
  // As the window layer reports one: down, up, double click, up.
  void DoubleClick(float x, float y) {
    Click(x, y);
    const auto ix = static_cast<uint32_t>(x), iy = static_cast<uint32_t>(y);
    Handle(Mouse(Quenlor::MOUSE_LEFT_DOUBLECLICK, ix, iy));
    Handle(Mouse(Quenlor::MOUSE_LEFT_UP, ix, iy));
  }
  void Press(uint32_t virtualKey, uint32_t scan, unsigned char character = 0) {
    Handle(Key(virtualKey, scan, true, character));
    Handle(Key(virtualKey, scan, false));
  }
  void Escape() { Press(0x1B, 0x01, 0x1B); }
  void Return() { Press(0x0D, 0x1C, '\r'); }
  // Code page 1251 text, one key per byte (the scan code of 'A' for all).
  void Type(const std::string& text) {
    for (unsigned char byte : text) Press(0x41, 0x1E, byte);
  }

  TempDir temp;
  ScopedEnv env;
  std::string docs;
  std::string user;
  std::unique_ptr<CXMLLocale> locale;
  std::unique_ptr<SoundLog> sounds;
  std::vector<int> posted;
  float savedEffects = 0.0f;
};

}  // namespace testsupport
