// The OpenAL backend: one buffer per decoded sound, one source per instance, sources relative
// to the listener at the origin so that nothing is panned or attenuated.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace plat {

namespace {

// More decoded sound than any of the game's files makes (about 12 minutes of stereo at 44.1 kHz).
constexpr size_t kMaxPcmBytes = 128u * 1024 * 1024;
// Decoded bytes per file byte beyond any real Ogg Vorbis sound's (about 10 at usual rates).
constexpr uint64_t kMaxPcmRatio = 64;

void Report(const std::string& text) { std::fprintf(stderr, "audio: %s\n", text.c_str()); }

struct Core {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;

  // Sources and buffers belong to a context; make ours current before touching them.
  void Use() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }
  ~Core() {
    if (context) {
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }
};

class AlData : public ISoundData {
 public:
  AlData(std::shared_ptr<Core> core, ALuint buffer) : m_core(std::move(core)), m_buffer(buffer) {}
  ~AlData() override {
    m_core->Use();
    alDeleteBuffers(1, &m_buffer);
  }
  ALuint buffer() const { return m_buffer; }
  const std::shared_ptr<Core>& core() const { return m_core; }

 private:
  std::shared_ptr<Core> m_core;
  ALuint m_buffer;
};

class AlInstance : public ISoundInstance {
 public:
  AlInstance(std::shared_ptr<AlData> data, ALuint source) : m_data(std::move(data)), m_source(source) {}
  ~AlInstance() override {
    m_data->core()->Use();
    alSourceStop(m_source);
    alDeleteSources(1, &m_source);
  }

  void play() override {
    if (isPlaying()) return;  // alSourcePlay would start it again from the beginning
    alSourcePlay(m_source);
  }
  void stop() override {
    m_data->core()->Use();
    alSourceStop(m_source);
    alSourceRewind(m_source);
  }
  bool isPlaying() override {
    m_data->core()->Use();
    ALint state = AL_INITIAL;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  void setRepeat(bool repeat) override {
    m_data->core()->Use();
    alSourcei(m_source, AL_LOOPING, repeat ? AL_TRUE : AL_FALSE);
  }
  void setVolume(float volume) override {
    m_data->core()->Use();
    if (!(volume > 0.0f)) volume = 0.0f;  // also NaN
    alSourcef(m_source, AL_GAIN, volume);
  }

 private:
  std::shared_ptr<AlData> m_data;
  ALuint m_source;
};

// vorbisfile reads from this instead of a file.
struct MemoryReader {
  const unsigned char* data;
  size_t size;
  size_t position;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
  MemoryReader* reader = static_cast<MemoryReader*>(source);
  if (size == 0) return 0;
  size_t wanted = count;
  size_t available = (reader->size - reader->position) / size;
  if (wanted > available) wanted = available;
  std::memcpy(out, reader->data + reader->position, wanted * size);
  reader->position += wanted * size;
  return wanted;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  MemoryReader* reader = static_cast<MemoryReader*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(reader->position);
  else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(reader->size);
  else if (whence != SEEK_SET) return -1;
  if (offset > static_cast<ogg_int64_t>(reader->size) || offset < -static_cast<ogg_int64_t>(reader->size))
    return -1;
  ogg_int64_t target = base + offset;
  if (target < 0 || target > static_cast<ogg_int64_t>(reader->size)) return -1;
  reader->position = static_cast<size_t>(target);
  return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->position); }

struct Pcm : ISoundSamples {
  std::vector<char> bytes;
  int channels = 0;
  long rate = 0;
  bool ok = false;
};

bool DecodeOgg(const void* bytes, size_t size, Pcm& pcm) {
  MemoryReader reader{static_cast<const unsigned char*>(bytes), size, 0};
  ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
  OggVorbis_File file;
  int opened = ov_open_callbacks(&reader, &file, nullptr, 0, callbacks);
  if (opened != 0) {
    Report("not an Ogg Vorbis sound (" + std::to_string(opened) + ")");
    return false;
  }
  bool ok = true;
  vorbis_info* info = ov_info(&file, -1);
  if (!info || (info->channels != 1 && info->channels != 2) || info->rate <= 0 ||
      info->rate > 192000) {
    Report("unsupported channel count or rate");
    ok = false;
  } else {
    pcm.channels = info->channels;
    pcm.rate = info->rate;
    // Room for the whole sound at once: growing by doubling would hold up to twice its size. The
    // length is the file's word: more than a real sound's ratio to its bytes is not reserved.
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    const uint64_t bytes = frames > 0 ? static_cast<uint64_t>(frames) * 2u * static_cast<uint64_t>(pcm.channels) : 0;
    if (bytes > 0 && bytes <= kMaxPcmBytes && bytes / kMaxPcmRatio <= size) pcm.bytes.reserve(static_cast<size_t>(bytes));
  }
  char chunk[16384];
  while (ok) {
    int link = 0;
    long got = ov_read(&file, chunk, sizeof(chunk), 0 /* little endian */, 2, 1, &link);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the data: play what is there
    if (got < 0) {
      Report("damaged Ogg Vorbis data (" + std::to_string(got) + ")");
      ok = false;
      break;
    }
    vorbis_info* current = ov_info(&file, link);
    if (!current || current->channels != pcm.channels || current->rate != pcm.rate) {
      Report("chained streams of different formats");
      ok = false;
      break;
    }
    if (pcm.bytes.size() + static_cast<size_t>(got) > kMaxPcmBytes) {
      Report("decoded sound too long");
      ok = false;
      break;
    }
    pcm.bytes.insert(pcm.bytes.end(), chunk, chunk + got);
  }
  ov_clear(&file);
  if (ok && pcm.bytes.size() < static_cast<size_t>(2 * pcm.channels)) {
    Report("no samples");
    ok = false;
  }
  return ok;
}

class OpenALBackend : public ISoundBackend {
 public:
  explicit OpenALBackend(const char* deviceName)
      : m_hasName(deviceName != nullptr), m_deviceName(deviceName ? deviceName : "") {}

  const char* name() const override { return "OpenAL"; }

  bool open() override {
    if (m_core) return true;
    auto core = std::make_shared<Core>();
    core->device = alcOpenDevice(m_hasName ? m_deviceName.c_str() : nullptr);
    if (!core->device) {
      Report("no device" + (m_hasName ? " [" + m_deviceName + "]" : std::string()));
      return false;
    }
    // No effect sends: nothing here uses them, and each voice of the context keeps mixing state
    // for every send (0.7 MB in all with the library's default of 2).
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    core->context = alcCreateContext(core->device, attributes);
    if (!core->context) core->context = alcCreateContext(core->device, nullptr);
    if (!core->context || !alcMakeContextCurrent(core->context)) {
      Report("no context");
      return false;
    }
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListenerf(AL_GAIN, 1.0f);
    m_core = core;
    return true;
  }

  std::shared_ptr<ISoundData> decode(const void* bytes, size_t size, bool) override {
    // Decoded whole even when streaming is asked for: the game's tracks are short.
    if (!m_core || !bytes) return nullptr;
    return upload(decodeSamples(bytes, size));
  }

  bool splitsDecoding() const override { return true; }

  std::unique_ptr<ISoundSamples> decodeSamples(const void* bytes, size_t size) const override {
    auto pcm = std::make_unique<Pcm>();
    pcm->ok = bytes && DecodeOgg(bytes, size, *pcm);
    if (!pcm->ok) pcm->bytes = std::vector<char>();
    return pcm;
  }

  std::shared_ptr<ISoundData> upload(std::unique_ptr<ISoundSamples> samples) override {
    auto* pcm = dynamic_cast<Pcm*>(samples.get());
    if (!m_core || !pcm || !pcm->ok) return nullptr;
    m_core->Use();
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
      Report("no buffer");
      return nullptr;
    }
    size_t usable = pcm->bytes.size() - pcm->bytes.size() % static_cast<size_t>(2 * pcm->channels);
    alBufferData(buffer, pcm->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 pcm->bytes.data(), static_cast<ALsizei>(usable), static_cast<ALsizei>(pcm->rate));
    if (alGetError() != AL_NO_ERROR) {
      Report("buffer refused the samples");
      alDeleteBuffers(1, &buffer);
      return nullptr;
    }
    return std::make_shared<AlData>(m_core, buffer);
  }

  std::unique_ptr<ISoundInstance> createInstance(const std::shared_ptr<ISoundData>& data) override {
    auto alData = std::dynamic_pointer_cast<AlData>(data);
    if (!alData || !m_core) return nullptr;
    m_core->Use();
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
      Report("no source");
      return nullptr;
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(alData->buffer()));
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_GAIN, 1.0f);
    if (alGetError() != AL_NO_ERROR) {
      Report("source refused its buffer");
      alDeleteSources(1, &source);
      return nullptr;
    }
    return std::make_unique<AlInstance>(alData, source);
  }

 private:
  bool m_hasName;
  std::string m_deviceName;
  std::shared_ptr<Core> m_core;
};

}  // namespace

std::unique_ptr<ISoundBackend> CreateOpenALSoundBackend(const char* deviceName) {
  return std::make_unique<OpenALBackend>(deviceName);
}

}  // namespace plat
