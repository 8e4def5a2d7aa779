/*
 * Swaps the sound manager's backend for a recording fake for the log's lifetime and turns the
 * fake's call record into the effects played. Load maps the new instance ids to a name. Collect
 * reads the "volume" and "play" calls in order, so a volume set before a play is reported with it.
 */
#include "sound_log.h"

#include <cstdlib>
#include <memory>

#include "Services/soundmanager.h"
#include "ogg_tone.h"
#include "platform/audio/audio_fake.h"

namespace testsupport {

namespace {
const std::string& ToneBytes() {
  // Encoded once and shared by every loaded effect.
  static const std::string bytes = soundgen::EncodeOggTone(soundgen::ToneSpec{440.0, 0.05});
  return bytes;
}
}  // namespace

SoundLog::SoundLog() {
  auto fake = std::make_unique<plat::CFakeSoundBackend>();
  backend = fake.get();
  CSoundManager::getSingleton().setBackend(std::move(fake));
}

SoundLog::~SoundLog() { CSoundManager::getSingleton().setBackend(plat::CreateSilentSoundBackend()); }

void SoundLog::Load(const char* name, bool streaming, int instances) {
  // Instances the manager adds during this load get the ids from the old count up, all mapped to
  // this name. The load's own calls are then dropped so Collect does not see them.
  const size_t before = backend->instances.size();
  CSoundManager::getSingleton().loadFromMemory(name, ToneBytes().data(), ToneBytes().size(), streaming, instances);
  for (size_t id = before; id < backend->instances.size(); ++id) m_InstanceNames[static_cast<int>(id)] = name;
  backend->calls.clear();
}

std::vector<SoundLog::Played> SoundLog::Collect() {
  std::vector<Played> played;
  for (const std::string& call : backend->calls) {
    if (call.compare(0, 7, "volume ") == 0) {
      const char* text = call.c_str() + 7;
      char* end = nullptr;
      const long id = std::strtol(text, &end, 10);
      // The volume follows the id in the same call text and is read from where strtol stopped.
      m_InstanceVolumes[static_cast<int>(id)] = std::strtof(end, nullptr);
    } else if (call.compare(0, 5, "play ") == 0) {
      const int id = std::atoi(call.c_str() + 5);
      auto name = m_InstanceNames.find(id);
      // An id that was never loaded shows as "?". An id with no volume call yet reports 0, since
      // the map's operator[] inserts a zero.
      played.push_back(Played{name == m_InstanceNames.end() ? "?" : name->second, m_InstanceVolumes[id]});
    }
  }
  backend->calls.clear();
  return played;
}

std::vector<std::string> SoundLog::CollectNames() {
  std::vector<std::string> names;
  for (const Played& played : Collect()) names.push_back(played.name);
  return names;
}

}  // namespace testsupport
