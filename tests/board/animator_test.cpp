// The item animation store and CItemAnimator: entries per state, paths and durations, ends and
// their events, delays, replacements, phases and colours.
#include <gtest/gtest.h>

#include <cmath>

#include "Sprites/paths.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "board_test_util.h"
#include "quenlor_exception.h"
#include "quenlor_random.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

namespace {

// Hears the names and the frame they came in.
struct Recorder : IAnimationCallback {
  // Records each event name together with the recorder's frame number at the moment it arrives, so
  // `names` and `frames` always stay the same length.
  void onAnimationEvent(const std::string& name) override {
    names.push_back(name);
    frames.push_back(frame);
  }
  std::vector<std::string> names;
  std::vector<int> frames;
  int frame = 0;
};

// Builds an entry description. The defaults give one pass that ends, is not blocking, is drawn
// white and is not fitted to a duration.
ANIDATA Data(const std::string& name, const std::string& file, int repeats = 1, bool ends = true,
             bool blocking = false, int colour = eUseWhiteColor, bool fit = false) {
  ANIDATA data;
  data.name = name;
  data.file = file;
  data.repeatCount = repeats;
  data.endsAfterRepeats = ends;
  data.blocking = blocking;
  data.colorType = colour;
  data.fitDuration = fit;
  return data;
}

class AnimatorTest : public testsupport::BoardFixture {
 protected:
  // One 10 ms frame of an item drawn at `position`.
  void Step(CGameItem& item, const CVector3& position = CVector3()) {
    // The fixture's frame comes first, then the counter is bumped, so any event raised by this
    // update or render carries this frame's number.
    Frame();
    ++recorder.frame;
    item.update(position);
    item.render(position);
  }

  // Frames until the recorder hears `name` (at most `limit`); answers the frame, 0 when none.
  int RunUntil(CGameItem& item, const std::string& name, int limit = 1000) {
    // Only events heard since this call began count, so an earlier event of the same name is not
    // taken again. The answer is the recorder's frame number, so callers reset recorder.frame to
    // count from a point of their choosing.
    const size_t start = recorder.names.size();
    for (int i = 0; i < limit; ++i) {
      Step(item);
      for (size_t k = start; k < recorder.names.size(); ++k)
        if (recorder.names[k] == name) return recorder.frames[k];
    }
    return 0;
  }

  CItemAnimator::Element* Entry(CGameItem& item, const std::string& name) {
    return item.getAnimator().findEntry(name);
  }

  // Names of the active entries in the animator's own order; several tests compare the result
  // against exact vectors.
  std::vector<std::string> ActiveNames(const CGameItem& item) {
    std::vector<std::string> names;
    for (const CItemAnimator::Element& element : item.getAnimator().getEntries())
      if (element.active) names.push_back(element.entry->getData().name);
    return names;
  }

  Recorder recorder;
};

// The frame of `sheet` at which a one-pass entry of duration D, drawn every 10 ms frame from
// elapsed 0, reports its end: the first update whose look-ahead reaches D.
int PredictedSheetEnd(float duration) {
  // For a duration of 0.4, the check at frame k uses elapsed (k - 1) x 0.01, so in real numbers it
  // first fails when k x 0.01 reaches 0.4, at frame 40. Summing in float can move this by one,
  // which the NEAR checks allow for.
  const float dt = static_cast<float>(10.0 / 1000.0);
  float elapsed = 0.0f;
  for (int frame = 1; frame < 100000; ++frame) {
    if (!((elapsed + dt) / duration < 1.0f)) return frame;
    elapsed += dt;  // the draw after the update
  }
  return -1;
}

// The frame at which a path of that kind, stepped every 10 ms, stops moving.
template <typename Path>
int PredictedPathEnd(const CVector3& from, const CVector3& to, float speed) {
  // Builds a fresh path of the same type and endpoints and steps it by 10 ms at the given speed
  // until update answers false. The result is -1 if the path still moves after 99,999 frames.
  Path path(from, to);
  for (int frame = 1; frame < 100000; ++frame)
    if (!path.update(10.0f, speed, CVector3())) return frame;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The store

TEST_F(AnimatorTest, TheStoreLogsEveryEntryAndRefusesASecondFalling) {
  // The store is static, so each test that relies on its own data clears it first.
  CAnimationManager::clear();
  log.Mark();
  // The expected log line carries type 5, state 1 for eNormal, the name and the file, then the
  // remaining fields as numbers, among them the 65535 repeats.
  CAnimationManager::addAniData(5, eNormal, Data("normal", "normal.map", 65535, false, false, eUseColor1));
  EXPECT_EQ(log.Count(Quenlor::LOG_INFO, "add ANIDATA [5][1][normal][normal.map][1][65535][0][0]"), 1) << log.Text();
  CAnimationManager::addAniData(14, eFalling, Data("falling", "falling.map", 1, false, true));
  CAnimationManager::addAniData(14, eTrunkFall, Data("falling", "trunk_fall.map"));  // another state: fine
  // A second "falling" under eFalling for the same type throws; FAIL is only reached if no
  // exception came.
  try {
    CAnimationManager::addAniData(14, eFalling, Data("falling", "falling.map"));
    FAIL();
  } catch (const Quenlor::Exception& e) {
    EXPECT_EQ(e.GetCode(), 0u);
    EXPECT_EQ(e.GetDetails(), "type eTrunk already contains animation named \"falling\"");
    EXPECT_EQ(e.GetFunction(), "CAnimationManager::addAniData()");
    EXPECT_EQ(e.GetFile(), "Source/Game/animation");
    EXPECT_EQ(e.GetLine(), 479);
  }
  // The refused add left the store as it was: eFalling still holds exactly one entry.
  ASSERT_NE(CAnimationManager::getAniData(14, eFalling), nullptr);
  EXPECT_EQ(CAnimationManager::getAniData(14, eFalling)->size(), 1u);
  // A state never given data, and a type never given any data, both answer null rather than an
  // empty list.
  EXPECT_EQ(CAnimationManager::getAniData(14, eNormal), nullptr);
  EXPECT_EQ(CAnimationManager::getAniData(3, eNormal), nullptr);
}

TEST_F(AnimatorTest, CheckWantsAFallingEntryForEveryTypeWithData) {
  struct Case {
    int type;
    std::vector<std::pair<int, std::string>> entries;
    const char* message;  // null: accepted
    int line;
  } cases[] = {
      {5, {{eNormal, "normal"}}, "type e05 does't contains eFalling animation", 496},
      {5, {{eNormal, "normal"}, {eFalling, "drop"}}, "type e05 does't contains animation named \"falling\"", 503},
      {16, {{eFalling, "falling:drop"}}, "type eTimeFreeze does't contains animation named \"falling\"", 503},
      {42, {{eCursor, "cursor"}}, "type 42 does't contains eFalling animation", 496},
      {10, {{eFalling, "drop"}, {eFalling, "falling"}}, nullptr, 0},
  };
  // Each case starts from an empty store, so only that case's own entries are checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CAnimationManager::clear();
    for (const auto& entry : c.entries) CAnimationManager::addAniData(c.type, entry.first, Data(entry.second, "move.map"));
    if (!c.message) {
      EXPECT_NO_THROW(CAnimationManager::checkAniData());
      continue;
    }
    try {
      CAnimationManager::checkAniData();
      ADD_FAILURE();
    } catch (const Quenlor::Exception& e) {
      EXPECT_EQ(e.GetDetails(), c.message);
      EXPECT_EQ(e.GetFunction(), "CAnimationManager::checkAniData()");
      EXPECT_EQ(e.GetFile(), "Source/Game/animation");
      EXPECT_EQ(e.GetLine(), c.line);
    }
  }
}

// A local registry, so type 3 starts without any colours.
TEST_F(AnimatorTest, ColoursAreKeptOnceWithTheirLogLines) {
  CItemTypeRegistry registry;
  log.Mark();
  registry.setTypeColorInfo(3, "ff102030", "80FFFFFF", "1");
  // The second call for the same type is refused and logged as an error; the first colours stay,
  // as the colour[0] check shows.
  registry.setTypeColorInfo(3, "00000000", "00000000", "00000000");
  // Colours are logged in lowercase hex without leading zeros, so "1" appears as 0x1.
  EXPECT_EQ(log.Count(Quenlor::LOG_INFO, "Adding ItemType[3] COLOR_INFO[0xff102030][0x80ffffff][0x1] "), 1)
      << log.Text();
  EXPECT_EQ(log.Count(Quenlor::LOG_ERROR, "Duplicate adding COLOR_INFO for item type [3]"), 1);
  EXPECT_EQ(registry.getTypeColorInfo(3).colour[0], 0xFF102030u);
}

// ---------------------------------------------------------------------------------------------
// Running an item through its states

TEST_F(AnimatorTest, MoveFallAndDeleteReportTheirEndsAtThePredictedFrames) {
  CGameItem item(4);
  item.setListener(&recorder);
  const CVector3 moveFrom(55.0f, 0.0f, 0.0f), fallFrom(0.0f, 110.0f, 0.0f), zero;

  // Moving from x = 55 to the origin at the default speed of 100 per second takes 0.55 s, about 55
  // frames of 10 ms.
  item.setState(eMoving, moveFrom, zero, 0.0f);
  EXPECT_FALSE(item.isIdle());
  const int move = PredictedPathEnd<CMovePointToPointPath>(moveFrom, zero, 100.0f);
  EXPECT_NEAR(move, 55, 1);  // 55 units at 100 per second
  // recorder.frame is reset before each state, so each RunUntil counts frames from the moment that
  // state was set, matching predictions that start at frame 1.
  recorder.frame = 0;
  EXPECT_EQ(RunUntil(item, "move"), move);
  EXPECT_EQ(recorder.names, std::vector<std::string>{"move"});
  EXPECT_EQ(item.getAnimator().getState(), eNormal);  // the item went back to rest
  EXPECT_TRUE(item.isIdle());

  item.setState(eFalling, fallFrom, zero, 0.0f);
  // A fall of 110 at 1300 per second squared takes sqrt(2 x 110 / 1300), about 0.41 s; that gives
  // the 41 frames.
  const int fall = PredictedPathEnd<CFallingPath>(fallFrom, zero, 100.0f);
  // A 0.2 s wait, the fall of 110 at 1300 per second squared, a 0.15 s landing.
  EXPECT_NEAR(fall, 20 + 41 + 15, 3);
  recorder.frame = 0;
  EXPECT_EQ(RunUntil(item, "falling"), fall);
  EXPECT_EQ(item.getAnimator().getState(), eNormal);

  item.setState(eDeleting2, zero, zero, 0.0f);
  const testsupport::SheetSpec& sheet = testsupport::BoardSheet("delete2.map");
  // A sheet's length is its frame count over its rate; 40 frames of 10 ms means this sheet lasts
  // about 0.4 s.
  const int remove = PredictedSheetEnd(static_cast<float>(sheet.frames) / static_cast<float>(sheet.fps));
  EXPECT_NEAR(remove, 40, 1);
  recorder.frame = 0;
  EXPECT_EQ(RunUntil(item, "delete2"), remove);
  // The same recorder hears all three states, so its list grows, with each end heard exactly once.
  EXPECT_EQ(recorder.names, (std::vector<std::string>{"move", "falling", "delete2"}));
  EXPECT_EQ(item.getAnimator().getState(), eDeleting2);  // nothing restarts after a deletion
  EXPECT_TRUE(item.isIdle());
}

TEST_F(AnimatorTest, EachMovementStateHasItsPathAndDuration) {
  // Every state from eCursor to eTrunkOpen gets an entry except eShaking, which then draws
  // eNormal's entry, as the name check below expects.
  CAnimationManager::clear();
  for (int state = eCursor; state <= eTrunkOpen; ++state)
    if (state != eShaking) CAnimationManager::addAniData(1, state, Data("s" + std::to_string(state), "move.map"));
  struct Case {
    int state;
    const char* path;  // null: none
    float duration;    // 0: the sheet's own
  } cases[] = {
      {eCursor, nullptr, 0.0f},      {eNormal, nullptr, 0.0f},         {eMoving, "point", 1.0f},
      {eAppearing, nullptr, 0.0f},   {eDeleting, nullptr, 0.0f},       {ePickUp, nullptr, 0.0f},
      {eShaking, "shaking", 0.0f},   {eGameOver, "point", 1.0f},       {eFalling, "falling", 1.0f},
      {eTrunkFall, "falling", 1.0f}, {eTrunkOpen, nullptr, 0.0f},
  };
  const CVector3 a(10.0f, 20.0f, 0.0f), b(40.0f, 60.0f, 0.0f);  // 50 apart
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    CGameItem item(1);
    // Speed 50 over the 50 units gives one second, so states with a path get a duration of 1.0 and
    // the others keep the sheet's own 0.4.
    item.setStateWithSpeed(c.state, a, b, 0.0f, 50.0f);
    ASSERT_FALSE(item.getAnimator().getEntries().empty());
    // The last entry is the one the state has just added.
    const CItemAnimator::Element& element = item.getAnimator().getEntries().back();
    EXPECT_EQ(element.entry->getData().name, "s" + std::to_string(c.state == eShaking ? eNormal : c.state));
    CBasePath* path = element.path;
    if (!c.path) {
      EXPECT_EQ(path, nullptr);
    } else if (std::string(c.path) == "point") {
      EXPECT_NE(dynamic_cast<CMovePointToPointPath*>(path), nullptr);
    } else if (std::string(c.path) == "shaking") {
      EXPECT_NE(dynamic_cast<CShakingPath*>(path), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<CFallingPath*>(path), nullptr);
    }
    EXPECT_FLOAT_EQ(element.entry->getDuration(), c.duration > 0.0f ? c.duration : 0.4f);  // move.map: 4 at 10
    EXPECT_EQ(item.getAnimator().getState(), c.state);
  }
}

TEST_F(AnimatorTest, AMoveOf175At175LastsOneSecondAndStretchesItsSheet) {
  CAnimationManager::clear();
  // "move" is passed blocking = true. "glow" is an image list with fitting on, so its length is
  // stretched to the move's duration.
  CAnimationManager::addAniData(2, eMoving, Data("move", "move.map", 1, false, true));
  CAnimationManager::addAniData(2, eMoving, Data("glow", "cursor.ifl", 1, false, false, 0, true));
  CGameItem item(2);
  item.setListener(&recorder);
  // 175 units at 175 per second take one second.
  item.setStateWithSpeed(eMoving, CVector3(175.0f, 0.0f, 0.0f), CVector3(), 0.0f, 175.0f);
  CAnimationEntry* sheet = Entry(item, "move")->entry;
  EXPECT_FLOAT_EQ(sheet->getDuration(), 1.0f);
  EXPECT_FLOAT_EQ(Entry(item, "glow")->entry->getSprite()->getAnimationLength(), 1.0f);  // fitted list
  // The four frames spread over the second: frame int(3 x elapsed / 1.0).
  CSpriteVB* vb = CSpriteVBArray::getSingleton().get("move.map");
  for (int frame = 1; frame <= 99; ++frame) {
    Step(item);
    // The four-frame sheet shows frame int(3 x elapsed) over the stretched second, and its u
    // offset moves a quarter per frame: at elapsed 0.5 it shows frame 1, with u = 0.25.
    const unsigned shown = static_cast<unsigned>(3.0f * sheet->getElapsed() / 1.0f);
    ASSERT_NE(vb->getVertices(), nullptr);
    EXPECT_FLOAT_EQ(vb->getVertices()[0].u, static_cast<float>(shown) / 4.0f) << frame;
  }
  // The one-second move reports no end within the first 99 frames.
  EXPECT_TRUE(recorder.names.empty());
  // recorder.frame kept counting through the loop, so RunUntil answers an absolute frame, within
  // five more steps, that must equal the path's own end near frame 100.
  EXPECT_EQ(RunUntil(item, "move", 5),
            PredictedPathEnd<CMovePointToPointPath>(CVector3(175.0f, 0.0f, 0.0f), CVector3(), 175.0f));
}

TEST_F(AnimatorTest, ADelayKeepsTheCurrentStateUntilItRunsOut) {
  CGameItem item(3);
  item.setListener(&recorder);
  item.setState(eDeleting2, CVector3(), CVector3(), 0.0f);  // would end at frame 40
  // The move is asked for with a 250 ms delay while the deletion is still playing.
  item.setState(eMoving, CVector3(0.0f, 55.0f, 0.0f), CVector3(), 250.0f);
  EXPECT_FLOAT_EQ(item.getAnimator().getDelay(), 250.0f);
  EXPECT_FALSE(item.isIdle());
  // 24 frames are 240 ms, still inside the delay, so the deletion's state stays.
  for (int frame = 1; frame <= 24; ++frame) {
    Step(item);
    EXPECT_EQ(item.getAnimator().getState(), eDeleting2) << frame;
  }
  Step(item);  // 250 ms of frame time
  EXPECT_EQ(item.getAnimator().getState(), eMoving);
  EXPECT_EQ(item.getAnimator().getDelay(), 0.0f);
  // Once the delay runs out, the move replaces the deletion's entries entirely.
  EXPECT_EQ(ActiveNames(item), std::vector<std::string>{"move"});
  EXPECT_TRUE(recorder.names.empty());  // the deletion never reported while frozen
}

TEST_F(AnimatorTest, DeletingPlaysOverTheCurrentEntriesAnyOtherStateReplacesThem) {
  CGameItem item(1);
  // Type 1's default data gives a single "normal" entry while the item rests.
  EXPECT_EQ(ActiveNames(item), std::vector<std::string>{"normal"});
  item.setState(eDeleting, CVector3(), CVector3(), 0.0f);
  // Deleting adds its entry beside "normal" instead of replacing it.
  EXPECT_EQ(ActiveNames(item), (std::vector<std::string>{"normal", "delete"}));
  item.setState(eMoving, CVector3(10.0f, 0.0f, 0.0f), CVector3(), 0.0f);
  EXPECT_EQ(ActiveNames(item), std::vector<std::string>{"move"});
  // Replaced entries are removed from the list, not merely made inactive.
  EXPECT_EQ(item.getAnimator().getEntries().size(), 1u);
  // A state without data draws nothing.
  item.setState(eClick3, CVector3(), CVector3(), 0.0f);
  EXPECT_TRUE(item.getAnimator().getEntries().empty());
  EXPECT_EQ(item.getAnimator().getState(), eClick3);
}

TEST_F(AnimatorTest, AReplacingEntryStopsTheOtherForGood) {
  CAnimationManager::clear();
  // The name "hover:spin" pairs it with "spin" in the replacements map, and only the replacing
  // entry plays.
  CAnimationManager::addAniData(6, eNormal, Data("spin", "normal.map", 65535, false));
  CAnimationManager::addAniData(6, eNormal, Data("hover:spin", "pickup.map", 1, true));
  CGameItem item(6);
  item.setListener(&recorder);
  EXPECT_EQ(ActiveNames(item), std::vector<std::string>{"hover:spin"});
  EXPECT_EQ(item.getAnimator().getReplacements(), (std::map<std::string, std::string>{{"hover:spin", "spin"}}));
  // The replacing entry has one pass that ends, so it reports.
  EXPECT_GT(RunUntil(item, "hover:spin"), 0);
  // After 50 more frames the replaced "spin" has not started again and nothing else has been
  // heard.
  for (int i = 0; i < 50; ++i) Step(item);
  EXPECT_TRUE(ActiveNames(item).empty());
  EXPECT_EQ(recorder.names, std::vector<std::string>{"hover:spin"});
}

TEST_F(AnimatorTest, AnEntryThatDoesNotEndNeverReportsAnEnd) {
  CAnimationManager::clear();
  // "once" has one pass but ends set to false, so it stays active without an event. "forever" has
  // ends set to true but 65535 repeats, which 300 frames (3 s) do not get through.
  CAnimationManager::addAniData(7, eNormal, Data("once", "pickup.map", 1, false));
  CAnimationManager::addAniData(7, eNormal, Data("forever", "cursor.ifl", 65535, true));
  CGameItem item(7);
  item.setListener(&recorder);
  for (int i = 0; i < 300; ++i) Step(item);
  EXPECT_TRUE(recorder.names.empty());
  EXPECT_EQ(ActiveNames(item), (std::vector<std::string>{"once", "forever"}));
}

TEST_F(AnimatorTest, NormalStopsWhileDeleteShowsItsEleventhFrame) {
  CGameItem item(8);
  item.setListener(&recorder);
  item.setState(eDeleting, CVector3(), CVector3(), 0.0f);
  CSprite* list = Entry(item, "delete")->entry->getSprite();
  ASSERT_NE(list, nullptr);
  int stopped = 0;
  for (int frame = 1; frame <= 60 && !stopped; ++frame) {
    // The list's frame is read before each step, so the frame at which "normal" stops is compared
    // with the frame shown up to that step.
    const int shown = list->getCurrentFrame();
    Step(item);
    if (!item.getAnimator().isEntryPlaying("normal")) {
      stopped = frame;
      EXPECT_GE(shown, 10);
    } else {
      EXPECT_LT(shown, 10) << frame;
    }
  }
  // Frame 10 of 24 per second is reached after 10 / 24 s of drawing.
  EXPECT_NEAR(stopped, 43, 1);
  EXPECT_EQ(RunUntil(item, "delete"), PredictedSheetEnd(0.5f));  // 12 frames at 24 per second
  EXPECT_EQ(recorder.names, std::vector<std::string>{"delete"});  // "normal" went silently
}

// The burst of a deletion plays whole whatever phase its image list's texture started at: a
// burst cut short left the emptied cell still before the items above began to fall.
TEST_F(AnimatorTest, ADeletionBurstPlaysWholeWhateverItsListsPhase) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    // Each seed gives the new item's list another starting phase, yet the end must still come at
    // the same frame.
    Quenlor::SeedRandom(seed);
    CGameItem item(8);
    item.setListener(&recorder);
    item.setState(eDeleting, CVector3(), CVector3(), 0.0f);
    // The recorder is shared across seeds: its frame is reset here, and RunUntil ignores events
    // heard for earlier seeds.
    recorder.frame = 0;
    EXPECT_EQ(RunUntil(item, "delete"), PredictedSheetEnd(0.5f));  // 12 frames at 24 per second
  }
}

TEST_F(AnimatorTest, ColourChoicesPickTheTypesColoursOrWhite) {
  CAnimationManager::clear();
  // Choices 0, 4 and -1 give white; choices 1 to 3 give the type's colours 0 to 2.
  const int choices[] = {0, 1, 2, 3, 4, -1};
  for (int choice : choices)
    CAnimationManager::addAniData(9, eNormal, Data("c" + std::to_string(choice), "normal.map", 65535, false, false, choice));
  CGameItem item(9);
  const uint32_t expected[] = {0xFFFFFFFFu, testsupport::BoardColour(9, 0), testsupport::BoardColour(9, 1),
                               testsupport::BoardColour(9, 2), 0xFFFFFFFFu, 0xFFFFFFFFu};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(Entry(item, "c" + std::to_string(choices[i]))->entry->getColour(), expected[i]) << choices[i];
  Step(item);
  const SPRITE_VB_VERTEX* v = CSpriteVBArray::getSingleton().get("normal.map")->getVertices();
  ASSERT_NE(v, nullptr);
  // The test reads each entry's quad from normal.map's buffer at four vertices per entry, in the
  // order the entries were added, so entry i's first vertex is v[i x 4].
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(v[i * 4].diffuse, expected[i]) << choices[i];
}

TEST_F(AnimatorTest, LongLoopsStartAtTheItemsOwnPhase) {
  CAnimationManager::clear();
  CAnimationManager::addAniData(1, eNormal, Data("sheet300", "normal.map", 300, false));
  CAnimationManager::addAniData(1, eNormal, Data("list256", "cursor.ifl", 256, false));
  CAnimationManager::addAniData(1, eNormal, Data("sheet255", "normal.map", 255, false));
  CAnimationManager::addAniData(1, eNormal, Data("list255", "cursor.ifl", 255, false));
  CAnimationManager::addAniData(1, eCursor, Data("cursor256", "cursor.ifl", 256, false));
  Quenlor::SeedRandom(11);
  CGameItem item(1);
  // The clock is the item's own phase, which after seed 11 must lie between 0 and 20.
  const float clock = item.getAnimator().getClock();
  EXPECT_GE(clock, 0.0f);
  EXPECT_LE(clock, 20.0f);
  // Entries with 256 or more repeats start at the clock and those with 255 start at 0, for sheets
  // and image lists alike.
  EXPECT_EQ(Entry(item, "sheet300")->entry->getElapsed(), clock);
  EXPECT_EQ(Entry(item, "list256")->entry->getSprite()->getAnimationTime(), clock);
  EXPECT_EQ(Entry(item, "sheet255")->entry->getElapsed(), 0.0f);
  EXPECT_EQ(Entry(item, "list255")->entry->getSprite()->getAnimationTime(), 0.0f);
  Step(item);
  // After one 10 ms step the clock has advanced by 0.01, and the cursor state hands it to its new
  // entry's elapsed time.
  item.setState(eCursor, CVector3(), CVector3(), 0.0f);
  // In the cursor state the clock goes to the entry's own time, which an image list does not use.
  EXPECT_EQ(Entry(item, "cursor256")->entry->getElapsed(), item.getAnimator().getClock());
  EXPECT_FLOAT_EQ(item.getAnimator().getClock(), clock + 0.01f);
}

TEST_F(AnimatorTest, EntriesWithoutLengthOrPassesEndAtOnce) {
  // An image list with a rate line and no images, so it has no length.
  WriteFile("empty.ifl", "#10\n");
  written.insert("empty.ifl");
  // Zero or negative repeats, or an empty list, end at once when ends is set and never when it is
  // not; 70,000 repeats of a real sheet do not end within the three frames.
  struct Case {
    ANIDATA data;
    bool ends;
  } cases[] = {
      {Data("zero", "pickup.map", 0, true), true},
      {Data("negative", "pickup.map", -3, true), true},
      {Data("zero list", "cursor.ifl", 0, true), true},
      {Data("empty list", "empty.ifl", 1, true), true},
      {Data("endless empty", "empty.ifl", 1, false), false},
      {Data("endless zero", "pickup.map", 0, false), false},
      {Data("huge", "pickup.map", 70000, true), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.name);
    CAnimationManager::clear();
    CAnimationManager::addAniData(2, eAppearing, c.data);
    // A fresh item and a fresh Recorder for each case, so events from earlier cases do not mix in.
    CGameItem item(2);
    Recorder heard;
    item.setListener(&heard);
    item.setState(eAppearing, CVector3(), CVector3(), 0.0f);
    for (int i = 0; i < 3; ++i) {
      Frame();
      item.update(CVector3());
      item.render(CVector3());
    }
    EXPECT_EQ(heard.names, c.ends ? std::vector<std::string>{c.data.name} : std::vector<std::string>{});
  }
}

TEST_F(AnimatorTest, AListenerMayDeleteTheItemOnTheOnlyNameOfTheFrame) {
  // Deletes the item inside its own event and clears the pointer, which the loop below watches.
  struct Deleter : IAnimationCallback {
    void onAnimationEvent(const std::string& name) override {
      if (name == "delete2") {
        delete item;
        item = nullptr;
      }
    }
    CGameItem* item = nullptr;
  } deleter;
  deleter.item = new CGameItem(5);
  deleter.item->setListener(&deleter);
  deleter.item->setState(eDeleting2, CVector3(), CVector3(), 0.0f);
  int frames = 0;
  while (deleter.item && frames < 100) {
    Frame();
    ++frames;
    // The pointer is copied because update may delete the item through the listener; render only
    // runs if the item still exists.
    CGameItem* item = deleter.item;
    item->update(CVector3());
    if (deleter.item) item->render(CVector3());
  }
  EXPECT_EQ(deleter.item, nullptr);
  // The deletion ends at frame 40, as its 0.4 s sheet predicts, and the loop stops there.
  EXPECT_EQ(frames, PredictedSheetEnd(0.4f));
}
