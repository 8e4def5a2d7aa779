// The in-game panel's pieces headless: the sprite kit's fake device and fixed-step clock, the
// real GUI system with the skin, the panel's placeholder pictures, and the recording sound
// backend with the panel's sounds.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "board_data.h"
#include "gui_test_system.h"
#include "panel_pictures.h"
#include "services.h"
#include "sound_log.h"

namespace testsupport {

class PanelFixture : public BoardFixture {
 protected:
  void WriteDataSet() override {
    BoardFixture::WriteDataSet();
    WritePanelPictures(
        [this](const std::string& name, uint32_t w, uint32_t h) {
          if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dds") == 0) WriteDds(name, w, h);
          else WritePng(name, w, h, 0xFFFFFFFFu);
        },
                       [this](const std::string& name, const std::string& text) { Write(name, text); });
    GuiTestSystem::WriteData([this](const std::string& name, const std::string& bytes) { WriteData(name, bytes); }, true);
  }
  void SetUp() override {
    BoardFixture::SetUp();
    if (HasFatalFailure()) return;
    guiSystem.Start(true);
    CGameServices& services = CGameServices::getSingleton();
    savedEffects = services.effectsVolume;
    savedMusic = services.musicVolume;
    services.effectsVolume = 1.0f;
    services.musicVolume = 1.0f;
    sounds = std::make_unique<SoundLog>();
    for (const char* name : kPanelSounds) sounds->Load(name);
    sounds->Load("Muz Losser.ogg", true);
    services.cursorPosition = Quenlor::CVector3(-1000.0f, -1000.0f, 0.0f);
    Drain();
  }
  void TearDown() override {
    Drain();
    sounds.reset();
    CGameServices& services = CGameServices::getSingleton();
    services.effectsVolume = savedEffects;
    services.musicVolume = savedMusic;
    services.disarmPowerup();
    guiSystem.Stop();
    BoardFixture::TearDown();
  }
  // The codes left in the game-event queue, in order; the queue is then empty.
  static std::vector<int> Drain() {
    std::vector<int> codes;
    CGameServices& services = CGameServices::getSingleton();
    GAME_EVENT record;
    while (services.peekEvent(record)) {
      codes.push_back(record.code);
      services.popEvent();
    }
    return codes;
  }
  static void Mouse(float worldX, float worldY) {
    CGameServices::getSingleton().cursorPosition = Quenlor::CVector3(worldX, worldY, 0.0f);
  }

  GuiTestSystem guiSystem;
  std::unique_ptr<SoundLog> sounds;
  float savedEffects = 0.0f;
  float savedMusic = 0.0f;
};

}  // namespace testsupport
