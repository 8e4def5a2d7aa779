// The OpenAL backend on OpenAL Soft's null output (ALSOFT_DRIVERS=null): sounds are mixed in
// real time with or without a sound card, so playing state changes as it would on a device.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Services/services.h"
#include "Services/soundlists.h"
#include "Services/soundmanager.h"
#include "ogg_tone.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "quenlor_exception.h"
#include "quenlor_resourcemanager.h"
#include "temp_dir.h"

namespace {

// Polls until the condition holds or the deadline passes; answers the condition.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000) {
  for (int waited = 0; waited < milliseconds; waited += 10) {
    if (condition()) return true;
    plat::SleepMs(10);
  }
  return condition();
}

std::string Tone(double seconds, int channels = 1) {
  soundgen::ToneSpec tone;
  tone.seconds = seconds;
  tone.channels = channels;
  return soundgen::EncodeOggTone(tone);
}

class OpenALTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend = plat::CreateOpenALSoundBackend();
    ASSERT_TRUE(backend->open()) << "OpenAL Soft's null output should always open";
  }
  std::shared_ptr<plat::ISoundData> decode(const std::string& bytes) {
    return backend->decode(bytes.data(), bytes.size(), false);
  }
  std::unique_ptr<plat::ISoundBackend> backend;
};

}  // namespace

TEST_F(OpenALTest, AGeneratedTonePlaysFromMemoryAndInstancesOverlap) {
  for (int channels : {1, 2}) {
    auto data = decode(Tone(0.3, channels));
    ASSERT_NE(data, nullptr) << channels;
    auto first = backend->createInstance(data);
    auto second = backend->createInstance(data);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->isPlaying());
    first->setVolume(0.5f);
    first->play();
    second->play();
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());
    EXPECT_TRUE(WaitFor([&] { return !first->isPlaying() && !second->isPlaying(); }));
  }
}

TEST_F(OpenALTest, ALoopingInstanceOutlastsAOneShot) {
  auto data = decode(Tone(0.1));
  ASSERT_NE(data, nullptr);
  auto once = backend->createInstance(data);
  auto looping = backend->createInstance(data);
  looping->setRepeat(true);
  looping->play();
  once->play();
  ASSERT_TRUE(WaitFor([&] { return !once->isPlaying(); }));
  EXPECT_TRUE(looping->isPlaying());

  looping->setRepeat(false);  // changed while playing: it ends at the end of this pass
  EXPECT_TRUE(WaitFor([&] { return !looping->isPlaying(); }));
}

TEST_F(OpenALTest, RepeatSwitchedOnWhilePlayingKeepsItGoing) {
  auto shortTone = decode(Tone(0.2));
  auto longTone = decode(Tone(0.4));
  ASSERT_TRUE(shortTone && longTone);
  auto sound = backend->createInstance(shortTone);
  auto probe = backend->createInstance(longTone);
  sound->play();
  sound->setRepeat(true);
  probe->play();
  ASSERT_TRUE(WaitFor([&] { return !probe->isPlaying(); }));  // twice the short length has passed
  EXPECT_TRUE(sound->isPlaying());
  sound->stop();
  EXPECT_FALSE(sound->isPlaying());
  sound->play();  // stop rewound it: it plays again
  EXPECT_TRUE(sound->isPlaying());
  sound->setVolume(-1.0f);  // counts as silence, not an error
  sound->stop();
}

TEST_F(OpenALTest, JunkAndCutBytesDoNotDecode) {
  const std::string tone = Tone(0.2);
  EXPECT_EQ(decode(""), nullptr);
  EXPECT_EQ(decode("OggS but nothing after it"), nullptr);
  EXPECT_EQ(decode(std::string(4096, '\x55')), nullptr);
  std::string flipped = tone;
  for (size_t i = 0; i < 200 && i < flipped.size(); ++i) flipped[i] = static_cast<char>(~flipped[i]);
  EXPECT_EQ(decode(flipped), nullptr);
  // Every cut inside the headers fails; longer cuts may play what they hold. None crashes.
  for (size_t length = 0; length < tone.size(); length += 7) {
    auto data = backend->decode(tone.data(), length, false);
    if (length < 100) {
      EXPECT_EQ(data, nullptr) << length;
    }
  }
  EXPECT_NE(decode(tone), nullptr);
}

TEST(OpenALDevice, ADeviceThatDoesNotExistGivesASilentManager) {
  auto missing = plat::CreateOpenALSoundBackend("no such sound device");
  EXPECT_FALSE(missing->open());

  CSoundManager& sounds = CSoundManager::getSingleton();
  sounds.setBackend(plat::CreateOpenALSoundBackend("no such sound device"));
  testsupport::TempDir folder;
  const std::string tone = Tone(0.05);
  for (const SOUND_LIST_ENTRY& entry : STARTUP_EFFECTS) folder.write(entry.name, tone);
  for (const SOUND_LIST_ENTRY& entry : STARTUP_MUSIC) folder.write(entry.name, tone);
  Quenlor::CResourceManager::Instance().Init(folder.path().c_str(), true);
  EXPECT_NO_THROW(loadStartupEffects(sounds));
  EXPECT_NO_THROW(loadStartupMusic(sounds));
  EXPECT_STREQ(sounds.getBackendName(), "silent");
  for (const SOUND_LIST_ENTRY& entry : STARTUP_EFFECTS) {
    sounds.play(entry.name, 1.0f, false);
    EXPECT_FALSE(CSoundManager::isGroupPlaying(*sounds.findGroup(entry.name))) << entry.name;
  }
  for (const SOUND_LIST_ENTRY& entry : STARTUP_MUSIC) sounds.playMusic(entry.name, 1.0f, 1.0f, true);
  CGameServices::getSingleton().fadeOutAllMusic(1.0f);
  Quenlor::CFrameEvent event;
  event.elapsed = 16.0;
  EXPECT_TRUE(sounds.FrameStarted(event));
  sounds.setBackend(plat::CreateSilentSoundBackend());
}

TEST(OpenALDevice, TheManagerPlaysThroughTheDefaultDevice) {
  CSoundManager& sounds = CSoundManager::getSingleton();
  sounds.setBackend(nullptr);  // OpenAL on the default device, here the null output
  const std::string tone = Tone(0.2);
  sounds.loadFromMemory("select.ogg", tone.data(), tone.size(), false, 2);
  EXPECT_STREQ(sounds.getBackendName(), "OpenAL");
  ASSERT_EQ(sounds.findGroup("select.ogg")->size(), 2u);
  sounds.play("select.ogg", 1.0f, false);
  sounds.play("select.ogg", 1.0f, false);
  CSoundManager::SoundGroup& group = *sounds.findGroup("select.ogg");
  EXPECT_TRUE(group[0]->isPlaying());
  EXPECT_TRUE(group[1]->isPlaying());
  sounds.stop("select.ogg");
  EXPECT_FALSE(CSoundManager::isGroupPlaying(group));
  sounds.setBackend(plat::CreateSilentSoundBackend());
}

TEST(OpenALDevice, SoundsDecodedInTheBackgroundAreWholeWhenFirstAskedFor) {
  CSoundManager& sounds = CSoundManager::getSingleton();
  sounds.setBackend(nullptr);
  const std::string tone = Tone(0.3, 2), junk(4096, '\x55');
  const std::vector<std::string> names = {"a.ogg", "b.ogg", "c.ogg", "d.ogg", "e.ogg", "f.ogg"};
  for (size_t i = 0; i < names.size(); ++i)
    sounds.loadFromMemory(names[i].c_str(), tone.data(), tone.size(), false, static_cast<int>(i) + 1);
  sounds.loadFromMemory("junk.ogg", junk.data(), junk.size(), false, 3);
  // A name loaded again keeps its first sound, also while that one is still decoding.
  sounds.loadFromMemory("a.ogg", junk.data(), junk.size(), false, 4);
  // Asked for at once, and at random order: each group is there in full.
  for (size_t i = names.size(); i-- > 0;) {
    CSoundManager::SoundGroup* group = sounds.findGroup(names[i].c_str());
    ASSERT_NE(group, nullptr) << names[i];
    EXPECT_EQ(group->size(), i + 1) << names[i];
  }
  sounds.play("f.ogg", 1.0f, false);
  EXPECT_TRUE(CSoundManager::isGroupPlaying(*sounds.findGroup("f.ogg")));
  ASSERT_NE(sounds.findGroup("junk.ogg"), nullptr);
  EXPECT_TRUE(sounds.findGroup("junk.ogg")->empty());
  EXPECT_EQ(sounds.findGroup("never.ogg"), nullptr);

  // Files read by name are read on the worker too; a missing one still throws at once.
  testsupport::TempDir folder;
  folder.write("read.ogg", tone);
  folder.write("junk file.ogg", junk);
  Quenlor::CResourceManager::Instance().Init(folder.path().c_str(), true);
  sounds.load("read.ogg", false, 3);
  sounds.load("junk file.ogg", false, 1);
  try {
    sounds.load("missing.ogg", false, 1);
    ADD_FAILURE() << "no exception";
  } catch (const Quenlor::Exception& e) {
    EXPECT_EQ(e.GetCode(), Quenlor::ERR_FILE_NOT_FOUND);
  }
  EXPECT_EQ(sounds.findGroup("missing.ogg"), nullptr);
  ASSERT_NE(sounds.findGroup("read.ogg"), nullptr);
  EXPECT_EQ(sounds.findGroup("read.ogg")->size(), 3u);
  EXPECT_TRUE(sounds.findGroup("junk file.ogg")->empty());

  // The backend goes while sounds are still decoding: they are waited for and dropped.
  for (const std::string& name : names) sounds.loadFromMemory(name.c_str(), tone.data(), tone.size(), false, 1);
  sounds.setBackend(plat::CreateSilentSoundBackend());
  EXPECT_EQ(sounds.findGroup("a.ogg"), nullptr);
}
