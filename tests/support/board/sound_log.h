// The recording sound backend behind the sound manager, with the effects loaded by name, and
// the names of the effects played since the last collection.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace plat {
class CFakeSoundBackend;
}

namespace testsupport {

class SoundLog {
 public:
  // Installs a fresh recording backend.
  SoundLog();
  // Puts the silent backend back.
  ~SoundLog();
  SoundLog(const SoundLog&) = delete;
  SoundLog& operator=(const SoundLog&) = delete;

  // A short tone under that name.
  void Load(const char* name, bool streaming = false, int instances = 1);
  // The effects played since the last call, in order, with their volumes; the backend's record
  // is then empty.
  struct Played {
    std::string name;
    float volume;
  };
  std::vector<Played> Collect();
  // Only the names.
  std::vector<std::string> CollectNames();

  plat::CFakeSoundBackend* backend = nullptr;

 private:
  std::map<int, std::string> m_InstanceNames;
  std::map<int, float> m_InstanceVolumes;
};

}  // namespace testsupport
