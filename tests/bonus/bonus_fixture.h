// The board fixture with the pictures, image lists and sprite sheets of the bonus items, bombs,
// power-ups and the chest effect, and helpers that drive one destroyer frame by frame.
//
// Image-list lengths of the set (frames / rate):
//   flare.ifl 0.5 s (half: 0.25 s), seaurchin.ifl 0.5 s, seaurchin_fade_in.ifl 0.3 s (urchin
//   start delay 800 ms), pearl_lev1.ifl and pearl_lev2.ifl 0.4 s (mussel start delay 700 ms),
//   cara_spray.ifl 1.0 s, cara_fade_out.ifl and ray_fade_out.ifl 0.3 s, particle_seastar.ifl
//   0.4 s, seastar_move.ifl, turtle_move.ifl, crab_move.ifl, crab_move_ver.ifl 0.2 s.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Board/destructor.h"
#include "Services/services.h"
#include "board_test_util.h"

namespace bonustest {

constexpr float kFlareSeconds = 0.5f;
constexpr float kUrchinStartDelayMs = 800.0f;
constexpr float kMusselStartDelayMs = 700.0f;
constexpr float kSpraySeconds = 1.0f;

// Adds the bonus data to a fixture built on BoardFixture, after the fixture's own SetUp.
template <class Base>
class WithBonusData : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (this->HasFatalFailure()) return;
    auto list = [this](const std::string& name, int fps, int count) { this->WriteFrameList(name, fps, count); };
    list("flare.ifl", 20, 10);
    list("seaurchin.ifl", 16, 8);
    list("seaurchin_fade_in.ifl", 20, 6);
    list("pearl_lev1.ifl", 20, 8);
    list("pearl_lev2.ifl", 20, 8);
    list("cara_spray.ifl", 10, 10);
    list("cara_fade_out.ifl", 20, 6);
    list("ray_fade_out.ifl", 20, 6);
    list("particle_seastar.ifl", 20, 8);
    list("seastar_move.ifl", 20, 4);
    list("turtle_move.ifl", 20, 4);
    list("crab_move.ifl", 20, 4);
    list("crab_move_ver.ifl", 20, 4);
    this->WriteDds("flash-02.dds", 64, 64);
    this->WriteDds("trunk_effect.dds", 64, 64);
    this->Rescan();
    CGameServices::getSingleton().eventQueue.clear();
    this->log.Mark();
  }
};

// A built board (random items of types 1-10) with the bonus data, for driving destroyers by hand.
class BonusFixture : public WithBonusData<boardtest::FieldFixture> {
 protected:
  void TearDown() override {
    CGameServices::getSingleton().eventQueue.clear();
    WithBonusData<boardtest::FieldFixture>::TearDown();
  }

  // One 10 ms frame of a destroyer as the board runs it: update, process, then both drawings.
  // The cells it hands out are appended to `out` with the frame number (from 1).
  struct Handout {
    CGameCell* cell;
    int frame;
    bool animated;
  };
  void Step(CBaseCellDestructor& destructor, std::vector<Handout>& out, int frame) {
    Frame();
    destructor.update();
    std::vector<CGameCell*> cells;
    bool animated = true;
    destructor.process(cells, animated);
    for (CGameCell* cell : cells) out.push_back(Handout{cell, frame, animated});
    destructor.renderUnderItems();
    destructor.renderOverItems();
  }

  // Frames until the destroyer may be deleted (or the limit); answers the frame count.
  int RunToEnd(CBaseCellDestructor& destructor, std::vector<Handout>& out, int limit = 1000) {
    for (int frame = 1; frame <= limit; ++frame) {
      Step(destructor, out, frame);
      if (destructor.canBeDeleted()) return frame;
    }
    return limit;
  }

  CGameCell* Cell(int column, int row) { return field->getCell(column, row); }

  // The info lines logged since the mark.
  std::vector<std::string> InfoLines() const {
    std::vector<std::string> lines;
    for (const Quenlor::CLogRecord& record : log.Records())
      if (record.level == Quenlor::LOG_INFO) lines.push_back(record.text);
    return lines;
  }

  // Game events posted and not yet taken, in order.
  static std::vector<int> EventCodes() {
    std::vector<int> codes;
    for (const GAME_EVENT& event : CGameServices::getSingleton().eventQueue) codes.push_back(event.code);
    return codes;
  }
};

}  // namespace bonustest
