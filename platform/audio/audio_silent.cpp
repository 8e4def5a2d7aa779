/*
 * Serves as a backend with no device: open succeeds, decode accepts any bytes, and instances
 * ignore every call and never report playing. Decoding stays unsplit, as in the base class.
 */
#include "platform/audio.h"

namespace plat {

namespace {

class SilentData : public ISoundData {};

class SilentInstance : public ISoundInstance {
 public:
  void play() override {}
  void stop() override {}
  bool isPlaying() override { return false; }
  void setRepeat(bool) override {}
  void setVolume(float) override {}
};

class SilentBackend : public ISoundBackend {
 public:
  const char* name() const override { return "silent"; }
  bool open() override { return true; }
  std::shared_ptr<ISoundData> decode(const void*, size_t, bool) override {
    return std::make_shared<SilentData>();
  }
  std::unique_ptr<ISoundInstance> createInstance(const std::shared_ptr<ISoundData>&) override {
    return std::make_unique<SilentInstance>();
  }
};

}  // namespace

std::unique_ptr<ISoundBackend> CreateSilentSoundBackend() { return std::make_unique<SilentBackend>(); }

}  // namespace plat
