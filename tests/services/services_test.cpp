// The game services: event queue, geometry helpers, random picks, the user folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Services/helpers.h"
#include "Services/services.h"
#include "Services/soundmanager.h"
#include "platform/audio/audio_fake.h"
#include "scoped_env.h"

using Quenlor::CVector3;

// Posts three events through both entry points and checks they come out in posting order.
// postEvent carries no argument and reads back as 0, while postEventRecord carries 77. Each record
// is peeked twice before popEvent, so only popEvent removes one.
TEST(EventQueue, FirstInFirstOutAcrossBothPostOperations) {
  CGameServices services;
  services.postEvent(GE_BOARD_SETTLED);
  services.postEventRecord(GAME_EVENT(GE_DEFERRED_CALL, 77));
  services.postEvent(GE_ITEM_GAMEOVER_ENDED);
  const std::pair<int32_t, std::intptr_t> expected[] = {{GE_BOARD_SETTLED, 0}, {GE_DEFERRED_CALL, 77}, {GE_ITEM_GAMEOVER_ENDED, 0}};
  for (const auto& e : expected) {
    GAME_EVENT record;
    ASSERT_TRUE(services.peekEvent(record));
    EXPECT_EQ(record.code, e.first);
    EXPECT_EQ(record.argument, e.second);
    GAME_EVENT again;
    ASSERT_TRUE(services.peekEvent(again));  // peeking leaves the record in place
    EXPECT_EQ(again.code, e.first);
    services.popEvent();
  }
  // Pre-filling the record with 42 and 4242 shows that a peek on the empty queue answers false and
  // writes nothing into the caller's record.
  GAME_EVENT untouched;
  untouched.code = 42;
  untouched.argument = 4242;
  EXPECT_FALSE(services.peekEvent(untouched));
  EXPECT_EQ(untouched.code, 42);
  EXPECT_EQ(untouched.argument, 4242);
}

TEST(EventQueue, PointerArgumentsSurviveWhole) {
  static_assert(sizeof(GAME_EVENT::argument) == sizeof(void*), "the argument carries pointers");
  CGameServices services;
  // On a 64-bit build this value has bits set above the low 32, so any narrowing of the argument
  // on its way through the queue would fail the comparison.
  const std::intptr_t wide = static_cast<std::intptr_t>(0x7654321012345678LL);
  services.postEventRecord(GAME_EVENT(GE_DEFERRED_CALL, wide));
  GAME_EVENT record;
  ASSERT_TRUE(services.peekEvent(record));
  EXPECT_EQ(record.argument, wide);
}

TEST(EventQueue, ScoreRecordsLeftInTheQueueAreFreed) {
  // Under LeakSanitizer a record the queue forgot would fail this program. Emptied at the
  // program's shutdown, then with the queue itself.
  CGameServices services;
  // Each round posts a destroyed-item record pointing at a heap EFFECT_DATA, a destroyed-item
  // record with no argument, and a plain event. The first round empties the queue with
  // clearEvents; the second keeps its three records.
  for (int round = 0; round < 2; ++round) {
    EFFECT_DATA* data = new EFFECT_DATA;
    data->count = 5;
    services.postEventRecord(GAME_EVENT(GE_ITEM_DESTROYED, reinterpret_cast<std::intptr_t>(data)));
    services.postEventRecord(GAME_EVENT(GE_ITEM_DESTROYED));
    services.postEvent(GE_BOARD_SETTLED);
    // The second round leaves before clearEvents, so its records are still queued when services
    // goes out of scope.
    if (round > 0) break;
    services.clearEvents();
    GAME_EVENT record;
    EXPECT_FALSE(services.peekEvent(record));
  }
}

// The two corners may come in either order. A point on an edge or a corner counts as inside, and z
// plays no part. A rectangle collapsed to one point holds only that point.
TEST(Geometry, PointInRect) {
  struct Case {
    CVector3 point, a, b;
    bool inside;
  };
  const CVector3 lo(-2, -1, 0), hi(4, 3, 0);
  const Case cases[] = {
      {CVector3(0, 0, 0), lo, hi, true},
      {CVector3(0, 0, 0), hi, lo, true},                        // corners either way
      {CVector3(0, 0, 0), CVector3(-2, 3, 0), CVector3(4, -1, 0), true},
      {CVector3(-2, 0, 0), lo, hi, true},                       // on the left edge
      {CVector3(4, 3, 0), hi, lo, true},                        // on a corner
      {CVector3(1, -1, 0), lo, hi, true},                       // on the bottom edge
      {CVector3(0, 0, 99), lo, hi, true},                       // z ignored
      {CVector3(4.001f, 0, 0), lo, hi, false},
      {CVector3(0, -1.001f, 0), hi, lo, false},
      {CVector3(0, 0, 0), CVector3(1, 1, 0), CVector3(1, 1, 0), false},
      {CVector3(1, 1, 0), CVector3(1, 1, 0), CVector3(1, 1, 0), true},
  };
  // The message prints both corners so a failing case can be found among the eleven.
  for (const Case& c : cases)
    EXPECT_EQ(CGameServices::isPointInRect(c.point, c.a, c.b), c.inside)
        << c.point.x << "," << c.point.y << " in " << c.a.x << "," << c.a.y << " / " << c.b.x << "," << c.b.y;
}

TEST(Geometry, Angle) {
  struct Case {
    CVector3 a, b;
    float angle;
  };
  // asin(1) is a quarter turn, pi/2: a point straight above B answers +pi/2 and one straight below
  // answers -pi/2.
  const float half = std::asin(1.0f);
  const Case cases[] = {
      {CVector3(5, 0, 0), CVector3(0, 0, 0), 0.0f},                // right
      {CVector3(-5, 0, 0), CVector3(0, 0, 0), -3.1415f},           // straight left
      {CVector3(3, 7, 0), CVector3(3, 2, 0), half},                // up
      {CVector3(3, 2, 0), CVector3(3, 7, 0), -half},               // down
      {CVector3(1, 1, 0), CVector3(0, 0, 0), 0.785398f},
      {CVector3(-1, 1, 0), CVector3(0, 0, 0), 3.1415f - 0.785398f},
      {CVector3(-1, -1, 0), CVector3(0, 0, 0), -3.1415f + 0.785398f},
      {CVector3(2, 2, 2), CVector3(2, 2, 2), 0.0f},                // A == B
      {CVector3(0, 1e-30f, 0), CVector3(0, 0, 0), half},           // tiny but not zero
  };
  // Equal points and a y offset of 1e-30 are the inputs where a careless division could give NaN,
  // so NaN is checked before closeness.
  for (const Case& c : cases) {
    float angle = CGameServices::getAngle(c.a, c.b);
    EXPECT_FALSE(std::isnan(angle));
    EXPECT_NEAR(angle, c.angle, 1e-5f) << c.a.x << "," << c.a.y << " from " << c.b.x << "," << c.b.y;
  }
}

// clampValue changes its first argument in place. In the case {5, 6, 4}, whose minimum lies above
// its maximum, 5 is first raised to 6 and then cut to 4, so the maximum wins.
TEST(Helpers, ClampValue) {
  struct Case {
    float value, minimum, maximum, result;
  };
  const Case cases[] = {{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0},
                        {10, 0, 10, 10}, {5, 6, 4, 4}};  // minimum first, then maximum
  for (const Case& c : cases) {
    float value = c.value;
    clampValue(value, c.minimum, c.maximum);
    EXPECT_EQ(value, c.result);
  }
  // The same call works on an int: 17 is cut to 7.
  int whole = 17;
  clampValue(whole, 0, 7);
  EXPECT_EQ(whole, 7);
}

TEST(Helpers, PickRandomEntry) {
  using Entry = std::pair<int, int>;  // an 8-byte entry
  // Seed 1 fixes the sequence of draws, so the picks below are exact.
  Quenlor::SeedRandom(1);
  // An empty container answers a value-initialised entry, (0, 0), and a one-entry container
  // answers that entry.
  EXPECT_EQ(pickRandomEntry(std::vector<Entry>{}), Entry(0, 0));
  EXPECT_EQ(pickRandomEntry(std::vector<Entry>{{3, 4}}), Entry(3, 4));
  EXPECT_EQ(Quenlor::Random(), 41);  // neither of the two drew a number

  Quenlor::SeedRandom(1);
  const std::vector<Entry> four{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  // The first draws of seed 1 are 41, 18467, 6334, 26500: entries 1, 3, 2, 0.
  EXPECT_EQ(pickRandomEntry(four).first, 1);
  EXPECT_EQ(pickRandomEntry(four).first, 3);
  EXPECT_EQ(pickRandomEntry(four).first, 2);
  EXPECT_EQ(pickRandomEntry(four).first, 0);

  // A std::list has no random access, so this also covers containers walked by iterator. Over 3000
  // picks each of the three entries averages 1000, and the bound of 800 only catches an entry
  // chosen far too rarely.
  std::map<int, int> seen;
  const std::list<int> listed{10, 20, 30};
  for (int i = 0; i < 3000; ++i) ++seen[pickRandomEntry(listed)];
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& entry : seen) EXPECT_GT(entry.second, 800) << entry.first;
}

// The folder is XDG_DOCUMENTS_DIR joined with the game folder name, kept as it is even with a
// space in it. When that variable is empty or unset, HOME plus Documents is used instead.
TEST(Services, UserFolderFollowsTheDocumentsFolder) {
  testsupport::ScopedEnv env;
  CGameServices& services = CGameServices::getSingleton();
  env.set("XDG_DOCUMENTS_DIR", "/tmp/docs here");
  env.set("HOME", "/tmp/home");
  EXPECT_EQ(services.getUserDataFolder(), "/tmp/docs here/Thalvery 1.0");
  env.set("XDG_DOCUMENTS_DIR", "");
  // An empty XDG_DOCUMENTS_DIR counts as absent and falls back to HOME.
  EXPECT_EQ(services.getUserDataFolder(), "/tmp/home/Documents/Thalvery 1.0");
  env.unset("XDG_DOCUMENTS_DIR");
  // A trailing slash on HOME does not produce a doubled separator.
  env.set("HOME", "/tmp/home/");
  EXPECT_EQ(services.getUserDataFolder(), "/tmp/home/Documents/Thalvery 1.0");
}

// The query is a callable that fills width and height. Without one, getDesktopSize still writes 0
// to both, overwriting the 800 and 600 left from the first call. Resetting to nullptr at the end
// leaves the shared singleton with no query.
TEST(Services, DesktopSizeComesFromTheInstalledQuery) {
  CGameServices& services = CGameServices::getSingleton();
  services.setDesktopSizeQuery([](int& width, int& height) {
    width = 800;
    height = 600;
  });
  int width = -1, height = -1;
  services.getDesktopSize(width, height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  services.setDesktopSizeQuery(nullptr);
  services.getDesktopSize(width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
}

namespace {

// The sound manager over a recording backend, every sound of the list loaded with one instance.
class ServicesSoundTest : public ::testing::Test {
 protected:
  // The raw pointer stays usable only while the manager owns the backend, that is until TearDown
  // replaces it. The effects volume is saved because the singleton outlives each test.
  void SetUp() override {
    auto backend = std::make_unique<plat::CFakeSoundBackend>();
    fake = backend.get();
    CSoundManager::getSingleton().setBackend(std::move(backend));
    saved = CGameServices::getSingleton().effectsVolume;
  }
  // Installing the silent backend takes the fake out of the manager, after which fake must not be
  // read, and the saved volume goes back on the shared services.
  void TearDown() override {
    CSoundManager::getSingleton().setBackend(plat::CreateSilentSoundBackend());
    CGameServices::getSingleton().effectsVolume = saved;
  }
  // The four bytes are only the Ogg signature, and the last argument asks for one instance of the
  // sound.
  void load(const char* name) {
    static const char kOgg[] = "OggS";
    CSoundManager::getSingleton().loadFromMemory(name, kOgg, 4, false, 1);
  }
  plat::CFakeSoundBackend* fake = nullptr;
  float saved = 0.0f;
};

}  // namespace

// The instance volume is the call's volume times effectsVolume: 0.5 × 0.4 = 0.2.
TEST_F(ServicesSoundTest, PlaySoundScalesByTheEffectsVolume) {
  load("Click.ogg");
  CGameServices& services = CGameServices::getSingleton();
  services.effectsVolume = 0.4f;
  services.playSound("Click.ogg", true, 0.5f, 99);
  ASSERT_EQ(fake->instances.size(), 1u);
  EXPECT_FLOAT_EQ(fake->instances[0]->volume, 0.2f);
  EXPECT_TRUE(fake->instances[0]->repeat);
  EXPECT_TRUE(fake->instances[0]->playing);
  // No check follows this call: a name that was never loaded only has to return without effect.
  services.playSound("unknown.ogg", false, 1.0f);  // nothing
}

// Of the seven music tracks, only the three that are playing get a record, set to ramp to silence
// at the given speed and stop there. A track that was loaded but not played has no record.
// combo1.ogg is played but is not a music track, so it gets no record either.
TEST_F(ServicesSoundTest, FadeOutAllMusicTouchesOnlyThePlayingTracks) {
  CSoundManager& sounds = CSoundManager::getSingleton();
  for (const char* track : GAME_MUSIC_TRACKS) load(track);
  load("combo1.ogg");
  sounds.playMusic("muz var 1.ogg", 1.0f, 1.0f, false);
  sounds.playMusic("ocean_map.ogg", 1.0f, 1.0f, false);
  sounds.play("Muz Losser.ogg", 1.0f, false);  // played as an effect, still one of the seven
  sounds.play("combo1.ogg", 1.0f, false);
  CGameServices::getSingleton().fadeOutAllMusic(0.2f);
  for (const char* track : GAME_MUSIC_TRACKS) {
    const CSoundManager::MusicRecord* record = sounds.findMusic(track);
    bool playing = std::string(track) == "muz var 1.ogg" || std::string(track) == "ocean_map.ogg" ||
                   std::string(track) == "Muz Losser.ogg";
    if (!playing) {
      EXPECT_EQ(record, nullptr) << track;
      continue;
    }
    ASSERT_NE(record, nullptr) << track;
    EXPECT_EQ(record->targetVolume, 0.0f) << track;
    EXPECT_FLOAT_EQ(record->rampSpeed, 0.2f) << track;
    EXPECT_TRUE(record->stopWhenSilent) << track;
  }
  EXPECT_EQ(sounds.findMusic("combo1.ogg"), nullptr);
}
