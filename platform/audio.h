// Sound output: a backend opens the device, decodes a sound once from its file bytes and makes
// any number of playable instances of it. The real backend is OpenAL with Ogg Vorbis decoding;
// the silent one stands in when no device opens; a recording fake serves tests. The backends
// live in audio/ (audio_openal, audio_silent, audio_fake).
#pragma once
#include <cstddef>
#include <memory>

namespace plat {

class ISoundInstance {
 public:
  virtual ~ISoundInstance() = default;
  // Starts from the beginning; an instance that is already playing goes on where it is.
  virtual void play() = 0;
  // Stops and rewinds: the next play starts at the beginning.
  virtual void stop() = 0;
  virtual bool isPlaying() = 0;
  // May change while playing.
  virtual void setRepeat(bool repeat) = 0;
  // Linear gain; below 0 (or not a number) counts as 0.
  virtual void setVolume(float volume) = 0;
};

// A decoded sound, shared by its instances.
class ISoundData {
 public:
  virtual ~ISoundData() = default;
};

// Samples decoded from a file's bytes, not yet handed to the device.
class ISoundSamples {
 public:
  virtual ~ISoundSamples() = default;
};

class ISoundBackend {
 public:
  virtual ~ISoundBackend() = default;
  virtual const char* name() const = 0;
  // Opens the device; false when there is none.
  virtual bool open() = 0;
  // Null when the bytes are no sound this backend can play (logged).
  virtual std::shared_ptr<ISoundData> decode(const void* bytes, size_t size, bool streaming) = 0;
  // Decoding in two halves, so that the slow one can run on a worker thread. Only where
  // splitsDecoding(): decodeSamples() touches no device and may run on any thread while the
  // backend lives; upload() takes its result on the thread that plays and gives what decode()
  // would have given (null for bytes that did not decode).
  virtual bool splitsDecoding() const { return false; }
  virtual std::unique_ptr<ISoundSamples> decodeSamples(const void* /*bytes*/, size_t /*size*/) const {
    return nullptr;
  }
  virtual std::shared_ptr<ISoundData> upload(std::unique_ptr<ISoundSamples> /*samples*/) { return nullptr; }
  // Null when no instance can be made (logged).
  virtual std::unique_ptr<ISoundInstance> createInstance(const std::shared_ptr<ISoundData>& data) = 0;
};

// OpenAL on the named device (null: the default one); Ogg Vorbis files decoded whole.
std::unique_ptr<ISoundBackend> CreateOpenALSoundBackend(const char* deviceName = nullptr);

// No device: every sound loads, its instances never play.
std::unique_ptr<ISoundBackend> CreateSilentSoundBackend();

}  // namespace plat
