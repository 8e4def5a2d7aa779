// The sound manager over the recording backend: groups, instance choice, music ramps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "Services/soundlists.h"
#include "fake_clock.h"
#include "fake_engine.h"
#include "log_capture.h"
#include "quenlor_exception.h"
#include "quenlor_resourcemanager.h"
#include "sound_fixture.h"
#include "temp_dir.h"
#include "worker_latch.h"

using Calls = std::vector<std::string>;

namespace {
// One frame of the given milliseconds for the sound manager.
void frame(double elapsed) {
  Quenlor::CFrameEvent event;
  event.elapsed = elapsed;
  // The absolute time is fixed; the tests vary only the elapsed milliseconds.
  event.time = 1234.0;
  // Both halves of the frame run, and each must report true.
  EXPECT_TRUE(CSoundManager::getSingleton().FrameStarted(event));
  EXPECT_TRUE(CSoundManager::getSingleton().FrameEnded(event));
}
}  // namespace

// The device opens lazily: the backend name stays "none" until the first load, and a second load
// does not open it again.
TEST_F(SoundTest, DeviceOpensAtTheFirstLoad) {
  EXPECT_EQ(fake->opens, 0);
  EXPECT_STREQ(sounds().getBackendName(), "none");
  load("a.ogg", 1);
  load("b.ogg", 1);
  EXPECT_EQ(fake->opens, 1);
  EXPECT_STREQ(sounds().getBackendName(), "fake");
}

// When the device fails to open, the manager reports "silent" and still builds the group with the
// requested instance count, but a play leaves nothing playing.
TEST_F(SoundTest, NoDeviceMeansSilentPlay) {
  fake->openResult = false;
  load("a.ogg", 2);
  EXPECT_STREQ(sounds().getBackendName(), "silent");
  ASSERT_NE(sounds().findGroup("a.ogg"), nullptr);
  EXPECT_EQ(sounds().findGroup("a.ogg")->size(), 2u);
  sounds().play("a.ogg", 1.0f, true);
  EXPECT_FALSE(CSoundManager::isGroupPlaying(*sounds().findGroup("a.ogg")));
}

// Decodes are counted per group, not per instance: 1 music instance plus 5 combo instances make 6
// instances from 2 decodes.
TEST_F(SoundTest, OneDecodePerGroupAndTheStreamingFlagPassesThrough) {
  load("music.ogg", 1, true);
  load("combo1.ogg", 5);
  EXPECT_EQ(fake->decodes, 2);
  EXPECT_EQ(fake->streamingFlags, (std::vector<bool>{true, false}));
  EXPECT_EQ(fake->instances.size(), 6u);
  EXPECT_EQ(instance(5).data, 1);
}

// The game plays on without the sound: a WARN line naming it, no ERROR.
TEST_F(SoundTest, BytesThatDoNotDecodeGiveAnEmptyGroup) {
  testsupport::LogCapture log;
  const std::string junk = "junk, not a sound";
  sounds().loadFromMemory("bad.ogg", junk.data(), junk.size(), false, 3);
  // A null pointer with size 0 gives the same empty group and warning as bytes that do not decode.
  sounds().loadFromMemory("none.ogg", nullptr, 0, false, 3);
  for (const char* name : {"bad.ogg", "none.ogg"}) {
    ASSERT_NE(sounds().findGroup(name), nullptr);
    EXPECT_TRUE(sounds().findGroup(name)->empty());
    EXPECT_FALSE(CSoundManager::isGroupPlaying(*sounds().findGroup(name)));
    sounds().play(name, 1.0f, false);  // plays nothing
    // Each name is warned about exactly once, even after the play, so the play itself logs nothing
    // more.
    EXPECT_EQ(log.Count(Quenlor::LOG_WARN, std::string("Sound [") + name + "] cannot be decoded; it stays silent"), 1)
        << log.Text();
  }
  // The empty substring matches every ERROR line, so this checks that no error was logged at all.
  EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, ""), 0) << log.Text();
  // Sounds that fail to decode create no backend instances.
  EXPECT_TRUE(fake->instances.empty());
}

namespace {
// Decodes in two halves as the real backend does, noting the thread of each first half.
class SplittingBackend : public plat::CFakeSoundBackend {
 public:
  // Samples holds its own copy of the input bytes, so that upload can finish the decode later from
  // them.
  struct Samples : plat::ISoundSamples {
    std::string bytes;
  };
  bool splitsDecoding() const override { return true; }
  std::unique_ptr<plat::ISoundSamples> decodeSamples(const void* bytes, size_t size) const override {
    // decodeSamples can run on the worker and on the test thread, so the thread list is changed
    // only under the mutex.
    std::lock_guard<std::mutex> lock(mutex);
    decodeThreads.push_back(std::this_thread::get_id());
    auto samples = std::make_unique<Samples>();
    samples->bytes.assign(static_cast<const char*>(bytes), size);
    return samples;
  }
  // upload passes the copied bytes to the base fake's decode, so the base fake's decode and
  // instance records still count the sound.
  std::shared_ptr<plat::ISoundData> upload(std::unique_ptr<plat::ISoundSamples> samples) override {
    const std::string& bytes = static_cast<Samples&>(*samples).bytes;
    return decode(bytes.data(), bytes.size(), false);
  }
  // threads() returns a copy taken under the lock, so the caller reads it without holding the
  // mutex.
  std::vector<std::thread::id> threads() const {
    std::lock_guard<std::mutex> lock(mutex);
    return decodeThreads;
  }

 private:
  // Both members are mutable because decodeSamples and threads() are const.
  mutable std::mutex mutex;
  mutable std::vector<std::thread::id> decodeThreads;
};
}  // namespace

// With the worker held in another job the whole time: a sound asked for before the worker has
// reached it is decoded here and plays at once, never after the jobs queued before it; the
// sounds not asked for are decoded on the worker once it goes on, and a shutdown leaves those
// it has not started undone.
TEST_F(SoundTest, ASoundAskedForEarlyNeverWaitsForTheJobsQueuedBeforeIt) {
  auto backend = std::make_unique<SplittingBackend>();
  SplittingBackend& split = *backend;
  // fake is repointed so that instance() and the fixture's checks read the splitting backend.
  fake = backend.get();
  sounds().setBackend(std::move(backend));
  const std::thread::id here = std::this_thread::get_id();
  {
    testsupport::WorkerLatch latch;
    load("first.ogg", 1);
    load("second.ogg", 1);
    load("last.ogg", 2);
    // last.ogg is queued third, behind two jobs that the held worker has not reached, yet playing
    // it decodes it right here.
    sounds().play("last.ogg", 0.5f, false);
    ASSERT_EQ(fake->instances.size(), 2u);
    EXPECT_TRUE(instance(0).playing);
    // Only one first half has run, on the test thread: first.ogg and second.ogg are still waiting
    // in the queue.
    EXPECT_EQ(split.threads(), std::vector<std::thread::id>{here});
    // The failure message shows that Release returning true means the play blocked on the held
    // worker.
    EXPECT_FALSE(latch.Release()) << "the play waited for the worker";
  }
  testsupport::WorkerLatch::Drain();
  frame(20.0);
  // After the drain and one frame, every group has its instances: 2 for last.ogg plus 1 each for
  // first.ogg and second.ogg makes 4.
  EXPECT_EQ(fake->instances.size(), 4u);
  const std::vector<std::thread::id> threads = split.threads();
  // Three first halves in all: last.ogg's on this thread, then the two queued sounds on the worker
  // at indices 1 and 2.
  ASSERT_EQ(threads.size(), 3u);
  EXPECT_NE(threads[1], here);
  EXPECT_NE(threads[2], here);

  testsupport::WorkerLatch latch;
  load("unasked.ogg", 1);
  // unasked.ogg is queued behind the held worker, so unloadAll runs before its decode has started.
  sounds().unloadAll();
  EXPECT_FALSE(latch.Release()) << "the shutdown waited for the worker";
  testsupport::WorkerLatch::Drain();
  // No fourth first half ran after the drain, because the shutdown dropped the job that had not
  // started.
  EXPECT_EQ(split.threads().size(), 3u);
}

TEST_F(SoundTest, ASecondLoadKeepsTheFirstGroup) {
  load("a.ogg", 2);
  // LogSize marks a position in the log, so only lines logged after the second load are searched.
  size_t before = testsupport::LogSize();
  // The same name with a different count keeps the first group's 2 instances and does not decode
  // again.
  load("a.ogg", 5);
  EXPECT_EQ(sounds().findGroup("a.ogg")->size(), 2u);
  EXPECT_EQ(fake->decodes, 1);
  EXPECT_TRUE(testsupport::LogHasSince(before, "Sound [a.ogg] is already loaded"));
}

TEST_F(SoundTest, InstanceChoice) {
  load("one.ogg", 1);
  load("combo3.ogg", 5);
  // A one-instance group always uses that instance, playing or not.
  sounds().play("one.ogg", 0.5f, false);
  sounds().play("one.ogg", 0.25f, true);
  // Replaying a playing single instance issues a second play without a second start, and the
  // settings of the later call win.
  EXPECT_EQ(instance(0).starts, 1);
  EXPECT_EQ(instance(0).playCalls, 2);
  EXPECT_FLOAT_EQ(instance(0).volume, 0.25f);
  EXPECT_TRUE(instance(0).repeat);

  // Idle instances are taken first to last; the first one is free again once it ended.
  for (int i = 0; i < 3; ++i) sounds().play("combo3.ogg", 0.8f, false);
  EXPECT_TRUE(instance(1).playing && instance(2).playing && instance(3).playing);
  EXPECT_FALSE(instance(4).playing);
  // This marks instance 1 as ended; the next play takes it again (starts 2) instead of idle
  // instance 4, which shows the scan for an idle instance starts from the first.
  instance(1).playing = false;
  sounds().play("combo3.ogg", 0.7f, false);
  EXPECT_EQ(instance(1).starts, 2);
  EXPECT_FALSE(instance(4).playing);

  // Five playing: the sixth play changes the first instance's volume; it keeps playing.
  sounds().play("combo3.ogg", 0.8f, false);
  sounds().play("combo3.ogg", 0.8f, false);
  ASSERT_TRUE(CSoundManager::isGroupPlaying(*sounds().findGroup("combo3.ogg")));
  fake->calls.clear();
  sounds().play("combo3.ogg", 0.3f, true);
  // With no idle instance, the play goes to the group's first instance (backend index 1): it sets
  // repeat and volume and plays, without a new start, so starts stays 2.
  EXPECT_EQ(fake->calls, (Calls{"repeat 1 1", "volume 1 0.3", "play 1"}));
  EXPECT_FLOAT_EQ(instance(1).volume, 0.3f);
  EXPECT_TRUE(instance(1).playing);
  EXPECT_EQ(instance(1).starts, 2);
}

TEST_F(SoundTest, StopAndVolumeActOnEveryInstanceAndUnknownNamesDoNothing) {
  load("fish.ogg", 4);
  for (int i = 0; i < 3; ++i) sounds().play("fish.ogg", 1.0f, false);
  // Only three instances are playing, but the volume and the stop reach all four, so idle instance
  // 3 is also stopped once.
  sounds().setVolume("fish.ogg", 0.4f);
  for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(instance(i).volume, 0.4f);
  sounds().stop("fish.ogg");
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(instance(i).playing);
    EXPECT_EQ(instance(i).stops, 1);
  }
  EXPECT_FALSE(CSoundManager::isGroupPlaying(*sounds().findGroup("fish.ogg")));

  fake->calls.clear();
  sounds().play("nothing.ogg", 1.0f, true);
  sounds().stop("nothing.ogg");
  sounds().setVolume("nothing.ogg", 1.0f);
  sounds().fadeOutMusic("nothing.ogg", 1.0f);
  sounds().playMusic("nothing.ogg", 1.0f, 1.0f, false);  // a record, but no sound to play
  // None of the five calls on the unknown name reach the backend.
  EXPECT_TRUE(fake->calls.empty());
  EXPECT_EQ(sounds().findGroup("nothing.ogg"), nullptr);
  // A default-constructed, empty group counts as not playing.
  EXPECT_FALSE(CSoundManager::isGroupPlaying(CSoundManager::SoundGroup()));
}

TEST_F(SoundTest, PlayMusicCreatesOneRecordAndNeverRestartsTheTrack) {
  load("muz.ogg", 1, true);
  // The service music volume scales the instance's volume but not the record's currentVolume.
  CGameServices::getSingleton().musicVolume = 0.5f;
  sounds().playMusic("muz.ogg", 0.8f, 0.4f, false);
  const CSoundManager::MusicRecord* record = sounds().findMusic("muz.ogg");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->currentVolume, 0.0f);
  EXPECT_TRUE(instance(0).playing);
  EXPECT_TRUE(instance(0).repeat);
  EXPECT_EQ(instance(0).volume, 0.0f);

  // At 0.4 per second, 1000 ms takes currentVolume to 0.4, and the instance gets 0.4 × 0.5 = 0.2.
  frame(1000.0);  // 0.4 per second: 0.4, scaled by 0.5
  EXPECT_FLOAT_EQ(instance(0).volume, 0.2f);
  // The second call keeps the existing record and its currentVolume of 0.4 and only takes the new
  // target, speed and stop flag; the instance is neither changed nor restarted until a frame steps
  // the ramp.
  sounds().playMusic("muz.ogg", 0.1f, 2.0f, true);
  EXPECT_EQ(sounds().findMusic("muz.ogg"), record);
  EXPECT_FLOAT_EQ(record->currentVolume, 0.4f);
  EXPECT_FLOAT_EQ(record->targetVolume, 0.1f);
  EXPECT_FLOAT_EQ(record->rampSpeed, 2.0f);
  EXPECT_TRUE(record->stopWhenSilent);
  EXPECT_FLOAT_EQ(instance(0).volume, 0.2f);
  EXPECT_EQ(instance(0).starts, 1);
}

TEST_F(SoundTest, RampSteps) {
  load("a.ogg", 1);
  sounds().playMusic("a.ogg", 1.0f, 0.5f, false);
  frame(0.0);  // a frame without time counts as 0.05 s
  // At 0.5 per second: 0.5 × 0.05 = 0.025, then 0.1 s more adds 0.05 to make 0.075.
  EXPECT_FLOAT_EQ(sounds().findMusic("a.ogg")->currentVolume, 0.025f);
  frame(100.0);
  EXPECT_FLOAT_EQ(sounds().findMusic("a.ogg")->currentVolume, 0.075f);
  frame(10000.0);  // overshoot snaps to the target
  EXPECT_EQ(sounds().findMusic("a.ogg")->currentVolume, 1.0f);
  EXPECT_FLOAT_EQ(instance(0).volume, 1.0f);

  sounds().playMusic("a.ogg", 0.25f, 1.0f, false);
  CGameServices::getSingleton().musicVolume = 0.5f;  // applies at the next step
  EXPECT_FLOAT_EQ(instance(0).volume, 1.0f);
  frame(500.0);
  // At 1 per second downward, 500 ms takes 1 to 0.5, and the instance gets 0.5 × 0.5 = 0.25 from
  // the new service volume.
  EXPECT_FLOAT_EQ(sounds().findMusic("a.ogg")->currentVolume, 0.5f);
  EXPECT_FLOAT_EQ(instance(0).volume, 0.25f);
  frame(500.0);  // overshoots to 0 and snaps to 0.25
  EXPECT_FLOAT_EQ(instance(0).volume, 0.125f);
  fake->calls.clear();
  // At the target with stopWhenSilent false, a frame makes no backend calls and the record stays.
  frame(500.0);  // at the target: nothing more to do
  EXPECT_TRUE(fake->calls.empty());
  EXPECT_NE(sounds().findMusic("a.ogg"), nullptr);
}

TEST_F(SoundTest, TwoTracksReachingSilenceTogetherStopInConsecutiveFrames) {
  load("a.ogg", 1);
  load("b.ogg", 1);
  sounds().playMusic("a.ogg", 1.0f, 100.0f, false);
  sounds().playMusic("b.ogg", 1.0f, 100.0f, false);
  // At 100 per second, one 100 ms frame takes both tracks from 0 to the target of 1; the fade-outs
  // then take them to 0 in the next frame.
  frame(100.0);
  sounds().fadeOutMusic("a.ogg", 100.0f);
  sounds().fadeOutMusic("b.ogg", 100.0f);
  frame(100.0);  // both reach 0 in this frame
  EXPECT_TRUE(instance(0).playing && instance(1).playing);
  // Stopping follows the frame that reached silence; here a.ogg is stopped and removed one frame
  // and b.ogg the frame after.
  frame(100.0);
  EXPECT_FALSE(instance(0).playing);
  EXPECT_TRUE(instance(1).playing);
  EXPECT_EQ(sounds().findMusic("a.ogg"), nullptr);
  EXPECT_NE(sounds().findMusic("b.ogg"), nullptr);
  frame(100.0);
  EXPECT_FALSE(instance(1).playing);
  EXPECT_EQ(sounds().findMusic("b.ogg"), nullptr);
}

TEST_F(SoundTest, FadeOutOfAStoppedTrackDoesNothingAndAFadedTrackStartsAgainAtZero) {
  load("a.ogg", 1);
  // A track with no record gets no record from a fade-out and is never played.
  sounds().fadeOutMusic("a.ogg", 1.0f);
  EXPECT_EQ(sounds().findMusic("a.ogg"), nullptr);
  EXPECT_EQ(instance(0).playCalls, 0);

  sounds().playMusic("a.ogg", 1.0f, 10.0f, false);
  // At 10 per second, 100 ms reaches 1, the fade-out's next frame reaches 0, and the frame after
  // that stops the track.
  frame(100.0);
  sounds().fadeOutMusic("a.ogg", 10.0f, 123.0f);
  frame(100.0);
  frame(100.0);
  EXPECT_FALSE(instance(0).playing);
  EXPECT_EQ(sounds().findMusic("a.ogg"), nullptr);

  // The removed record means a new one starting at 0, with a second start of the same instance.
  sounds().playMusic("a.ogg", 1.0f, 1.0f, false);
  ASSERT_NE(sounds().findMusic("a.ogg"), nullptr);
  EXPECT_EQ(sounds().findMusic("a.ogg")->currentVolume, 0.0f);
  EXPECT_TRUE(instance(0).playing);
  EXPECT_EQ(instance(0).starts, 2);
  EXPECT_EQ(instance(0).volume, 0.0f);
}

TEST(SoundLists, TheStartUpTables) {
  size_t effectInstances = 0;
  for (const SOUND_LIST_ENTRY& entry : STARTUP_EFFECTS) {
    ASSERT_NE(entry.name, nullptr);
    effectInstances += static_cast<size_t>(entry.instances);
  }
  // The effect table asks for 79 instances in all.
  EXPECT_EQ(effectInstances, 79u);
  EXPECT_STREQ(STARTUP_EFFECTS[0].name, "Muz Losser.ogg");
  EXPECT_TRUE(STARTUP_EFFECTS[2].streaming);
  EXPECT_FALSE(STARTUP_EFFECTS[3].streaming);
  EXPECT_STREQ(STARTUP_EFFECTS[42].name, "use_snowflake.ogg");
  for (const SOUND_LIST_ENTRY& entry : STARTUP_MUSIC) {
    EXPECT_TRUE(entry.streaming);
    EXPECT_EQ(entry.instances, 1);
  }
}

TEST_F(SoundTest, TheStartUpFilesFromAFixtureFolder) {
  testsupport::TempDir folder;
  // Every listed name is written as the tone into the temporary folder, which the resource manager
  // then reads from.
  for (const SOUND_LIST_ENTRY& entry : STARTUP_EFFECTS) folder.write(entry.name, tone());
  for (const SOUND_LIST_ENTRY& entry : STARTUP_MUSIC) folder.write(entry.name, tone());
  Quenlor::CResourceManager::Instance().Init(folder.path().c_str(), true);
  loadStartupEffects(sounds());
  loadStartupMusic(sounds());
  size_t groups = 0;
  for (const SOUND_LIST_ENTRY& entry : STARTUP_EFFECTS) groups += sounds().findGroup(entry.name) ? 1 : 0;
  for (const SOUND_LIST_ENTRY& entry : STARTUP_MUSIC) groups += sounds().findGroup(entry.name) ? 1 : 0;
  EXPECT_EQ(groups, 48u);
  // 84 is the 79 effect instances plus one instance for each music entry.
  EXPECT_EQ(fake->instances.size(), 84u);
  EXPECT_EQ(fake->decodes, 48);
  // streamingFlags follow load order, so index 2 is the third effect entry.
  EXPECT_EQ(fake->streamingFlags[2], true);   // "muz_WINS.ogg"
  EXPECT_EQ(fake->streamingFlags[3], false);  // "use_timestop.ogg"
}

TEST_F(SoundTest, AMissingFileThrowsTheResourceManagersError) {
  testsupport::TempDir folder;
  folder.write("there.ogg", tone());
  Quenlor::CResourceManager::Instance().Init(folder.path().c_str(), true);
  sounds().load("THERE.OGG", false, 1);  // names are found ignoring case
  EXPECT_EQ(sounds().findGroup("THERE.OGG")->size(), 1u);
  try {
    sounds().load("missing.ogg", false, 1);
    ADD_FAILURE() << "no exception";
  } catch (const Quenlor::Exception& e) {
    // The missing file surfaces as the resource manager's Quenlor::Exception with code 4, and no
    // group is left behind for it.
    EXPECT_EQ(e.GetCode(), 4u);
  }
  EXPECT_EQ(sounds().findGroup("missing.ogg"), nullptr);
}

// The manager here is a local one, made after the fake engine, and not the fixture's singleton, so
// musicVolume is saved and restored by hand.
TEST(SoundManagerFrames, AManagerRegistersWithTheRootAndRampsEachFrame) {
  testsupport::FakeEngine engine;
  testsupport::FakeClock clock;
  testsupport::ScopedTimerClock useClock(&clock);
  engine.root().CreateRenderWindow(0, plat::GetModuleInstance(), "", false);
  CSoundManager manager;  // registers with the root the engine put in place
  manager.setBackend(std::make_unique<plat::CFakeSoundBackend>());
  static const char kOgg[] = "OggS";
  manager.loadFromMemory("muz.ogg", kOgg, 4, true, 1);
  float saved = CGameServices::getSingleton().musicVolume;
  CGameServices::getSingleton().musicVolume = 1.0f;
  manager.playMusic("muz.ogg", 1.0f, 2.0f, false);
  ASSERT_TRUE(engine.root().RenderOneFrame());  // the first frame has no elapsed time: 0.05 s
  // At 2 per second, the first frame's 0.05 s gives 0.1, and the next 50 ms adds 0.1 to make 0.2.
  EXPECT_FLOAT_EQ(manager.findMusic("muz.ogg")->currentVolume, 0.1f);
  clock.counter += 50;  // 50 ms at the fake's 1000 counts per second
  ASSERT_TRUE(engine.root().RenderOneFrame());
  EXPECT_FLOAT_EQ(manager.findMusic("muz.ogg")->currentVolume, 0.2f);
  CGameServices::getSingleton().musicVolume = saved;
}
