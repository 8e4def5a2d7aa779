// A recording sound backend for tests: it plays nothing, remembers every call, and lets the
// test end a sound or refuse the device. Bytes that do not start like an Ogg file fail to decode.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace plat {

struct FakeSoundInstanceState {
  int id = 0;        // creation order, from 0
  int data = 0;      // which decoded sound, in decode order from 0
  bool playing = false;
  bool repeat = false;
  float volume = 1.0f;
  int playCalls = 0;
  int starts = 0;    // plays that started it (it was not playing)
  int stops = 0;
};

class CFakeSoundBackend : public ISoundBackend {
 public:
  const char* name() const override { return "fake"; }
  bool open() override;
  std::shared_ptr<ISoundData> decode(const void* bytes, size_t size, bool streaming) override;
  std::unique_ptr<ISoundInstance> createInstance(const std::shared_ptr<ISoundData>& data) override;

  // What open answers.
  bool openResult = true;
  int opens = 0;
  int decodes = 0;
  std::vector<bool> streamingFlags;  // one per decode call
  // Every instance made, in creation order; the states outlive the instances.
  std::vector<std::shared_ptr<FakeSoundInstanceState>> instances;
  // "play 3", "stop 3", "repeat 3 1", "volume 3 0.5", in call order.
  std::vector<std::string> calls;
};

}  // namespace plat
