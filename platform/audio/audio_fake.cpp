/*
 * Records calls for tests. decode hands out numbered data, and createInstance gives each instance
 * a shared state block that is also kept in instances. Every instance call is appended to the
 * backend's calls log before the state changes.
 */
#include "platform/audio/audio_fake.h"

#include <cstdio>
#include <cstring>

namespace plat {

namespace {

class FakeData : public ISoundData {
 public:
  explicit FakeData(int id) : id(id) {}
  int id;
};

class FakeInstance : public ISoundInstance {
 public:
  FakeInstance(std::shared_ptr<FakeSoundInstanceState> state, std::vector<std::string>* calls)
      : m_state(std::move(state)), m_calls(calls) {}

  void play() override {
    record("play");
    ++m_state->playCalls;
    // starts counts only plays that find the sound stopped, so a second play while it is playing
    // adds to playCalls alone.
    if (!m_state->playing) ++m_state->starts;
    m_state->playing = true;
  }
  void stop() override {
    record("stop");
    ++m_state->stops;
    m_state->playing = false;
  }
  bool isPlaying() override { return m_state->playing; }
  void setRepeat(bool repeat) override {
    record("repeat", repeat ? " 1" : " 0");
    m_state->repeat = repeat;
  }
  void setVolume(float volume) override {
    char text[32];
    std::snprintf(text, sizeof(text), " %g", static_cast<double>(volume));
    record("volume", text);
    m_state->volume = volume;
  }

 private:
  void record(const std::string& what, const std::string& tail = "") {
    m_calls->push_back(what + " " + std::to_string(m_state->id) + tail);
  }
  std::shared_ptr<FakeSoundInstanceState> m_state;
  // Points into the backend's calls, so an instance must not be used after its backend is
  // destroyed.
  std::vector<std::string>* m_calls;
};

}  // namespace

bool CFakeSoundBackend::open() {
  ++opens;
  return openResult;
}

std::shared_ptr<ISoundData> CFakeSoundBackend::decode(const void* bytes, size_t size, bool streaming) {
  // The id counts every decode call, failed ones included, so after one rejected file the next
  // good one gets id 1.
  int id = decodes++;
  streamingFlags.push_back(streaming);
  if (!bytes || size < 4 || std::memcmp(bytes, "OggS", 4) != 0) return nullptr;
  return std::make_shared<FakeData>(id);
}

std::unique_ptr<ISoundInstance> CFakeSoundBackend::createInstance(
    const std::shared_ptr<ISoundData>& data) {
  auto state = std::make_shared<FakeSoundInstanceState>();
  state->id = static_cast<int>(instances.size());
  state->data = static_cast<const FakeData&>(*data).id;
  instances.push_back(state);
  return std::make_unique<FakeInstance>(state, &calls);
}

}  // namespace plat
