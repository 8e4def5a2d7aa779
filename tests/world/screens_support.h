// The comics screen and the mini-game over the sprite kit's fake device, on the fish fixture
// (fish models, steering handler, scene root): every picture both screens name, the cells'
// opening and closing lists of three frames and the clear effects of two, the four mini-game
// sounds on the recording backend, and on request the GUI system with the skin and the texts
// 17 and 18. Game events are drained by the test; score records are deleted on the way.
#pragma once
#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "Game/comics.h"
#include "Game/minigame.h"
#include "Services/xmllocale.h"
#include "fish_support.h"
#include "gui_test_system.h"
#include "sound_log.h"

namespace worldtest {

constexpr const char* kMiniGameSounds[] = {"select_minigame.ogg", "noselect_minigame.ogg", "clear_fish.ogg",
                                           "free_fish.ogg"};
// The cells' lists play 3 frames at 20 per second, the clear effects 2.
constexpr int kListFps = 20;

// One drained record: for score records the count carried, else -1.
struct DrainedEvent {
  int code;
  int count;
};

class ScreensFixture : public FishFixture {
 protected:
  void WriteDataSet() override {
    FishFixture::WriteDataSet();
    for (int i = 0; i < 3; ++i) WritePng("f" + std::to_string(i) + ".png", 8, 8, 0xFF000000u | (0x40u << (8 * i)));
    const std::string three = "#" + std::to_string(kListFps) + " f0.png f1.png f2.png";
    const std::string two = "#" + std::to_string(kListFps) + " f0.png f1.png";
    // The mini-game.
    WritePng("mg_background.jpg", 40, 30, 0xFF103050u);
    WriteDds("mg_cell_bg.dds", 64, 64);
    WriteDds("field-mini-game.dds", 512, 512);
    WriteDds("mg_cell_active.dds", 64, 64);
    for (const char* piece : {"mg_cell_v_edge.dds", "mg_cell_bv_edge.dds", "mg_left_top_edge.dds",
                              "mg_right_top_edge.dds", "mg_left_bottom_edge.dds", "mg_right_bottom_edge.dds",
                              "mg_left_edge.dds", "mg_right_edge.dds"})
      WriteDds(piece, 16, 16);
    CMiniGameKinds kinds;
    for (const CMiniGameKind& kind : kinds.all) {
      WriteDds(kind.still, 64, 64);
      Write(kind.opening, three);
      Write(kind.closing, three);
    }
    Write("particle.ifl", two);
    Write("flare.ifl", two);
    // The comics.
    WritePng("hisotry-backgr_text.jpg", 40, 30, 0xFF302010u);
    for (const char* picture :
         {"history-p1_1.png", "history-p1_2.png", "history-p1_3.png", "history-p1_4.png", "history-p2_1.png",
          "history-p2_2.png", "history-p2_3.png", "history-p2_4.png", "history-p3_1.png", "history-p3_2.png",
          "history-p3_2a.png", "history-p3_3.png", "history-p3_4.png", "history-p6_1.png", "history-p6_2.png",
          "history-p6_3.png"})
      WritePng(picture, 20, 10, 0xFF808080u);
    if (withGui)
      testsupport::GuiTestSystem::WriteData(
          [this](const std::string& name, const std::string& bytes) { WriteData(name, bytes); }, true);
  }

  void SetUp() override {
    FishFixture::SetUp();
    if (HasFatalFailure()) return;
    Drain();
    CGameServices& s = services();
    savedEffects = s.effectsVolume;
    s.effectsVolume = 1.0f;
    sounds = std::make_unique<testsupport::SoundLog>();
    for (const char* name : kMiniGameSounds) sounds->Load(name);
    if (withGui) {
      CEGUI::Exception::setStdErrEnabled(false);
      guiSystem.Start(true);
      locale = std::make_unique<CXMLLocale>(
          "<root><item id=\"17\" value=\"Skip\"/><item id=\"18\" value=\"Next\"/></root>");
      CXMLLocale::setSingleton(locale.get());
    }
  }

  void TearDown() override {
    Drain();
    if (withGui) {
      CXMLLocale::setSingleton(nullptr);
      locale.reset();
      guiSystem.Stop();
    }
    sounds.reset();
    services().effectsVolume = savedEffects;
    FishFixture::TearDown();
  }

  // Every record waiting, in order; the queue is then empty.
  static std::vector<DrainedEvent> Drain() {
    std::vector<DrainedEvent> drained;
    GAME_EVENT record;
    while (services().peekEvent(record)) {
      services().popEvent();
      int count = -1;
      if (record.code == GE_ITEM_DESTROYED) {
        auto* data = reinterpret_cast<EFFECT_DATA*>(record.argument);
        count = data->count;
        delete data;
      }
      drained.push_back(DrainedEvent{record.code, count});
    }
    return drained;
  }
  static std::vector<int> Codes(const std::vector<DrainedEvent>& events) {
    std::vector<int> codes;
    for (const DrainedEvent& e : events) codes.push_back(e.code);
    return codes;
  }

  // One 10 ms frame of state 10 as the controller runs it: the timer, the steering handler,
  // then the mini-game's update and drawing into a fresh queue and render log.
  void MiniGameFrame(CMiniGame& game) {
    queue->ClearContainers();
    renderLog->Clear();
    Frame();
    Quenlor::CFrameEvent event;
    event.elapsed = 10.0;
    time += 10.0;
    event.time = time;
    handler.FrameStarted(event);
    game.update();
    game.renderBackground();
    game.render();
  }
  // Frames until the condition holds; false after the limit.
  template <typename Condition>
  bool RunUntil(CMiniGame& game, Condition condition, int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      MiniGameFrame(game);
    }
    return condition();
  }

  bool withGui = false;
  float savedEffects = 0.0f;
  std::unique_ptr<testsupport::SoundLog> sounds;
  testsupport::GuiTestSystem guiSystem;
  std::unique_ptr<CXMLLocale> locale;
};

}  // namespace worldtest
