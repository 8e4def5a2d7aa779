// The in-game panel's pieces headless: the sprite kit's fake device and fixed-step clock, the
// real GUI system with the skin, the panel's placeholder pictures, and the recording sound
// backend with the panel's sounds.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Services/services.h"
#include "board_data.h"
#include "event_queue.h"
#include "gui_test_system.h"
#include "panel_pictures.h"
#include "sound_log.h"

namespace testsupport {

class PanelFixture : public BoardFixture {
 protected:
  void WriteDataSet() override {
    BoardFixture::WriteDataSet();
    WritePanelData();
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
  static std::vector<int> Drain() { return DrainEventCodes(); }
  static void Mouse(float worldX, float worldY) {
    CGameServices::getSingleton().cursorPosition = Quenlor::CVector3(worldX, worldY, 0.0f);
  }

  GuiTestSystem guiSystem;
  std::unique_ptr<SoundLog> sounds;
  float savedEffects = 0.0f;
  float savedMusic = 0.0f;
};

}  // namespace testsupport
