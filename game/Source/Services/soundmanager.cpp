/*
 * Owns the sound device, the loaded sound groups, the sounds still decoding on the worker and the
 * music ramps. A load either decodes at once into a group of instances or, when the backend splits
 * decoding, queues a worker job and records it as pending. A pending sound becomes a group when a
 * frame finds it ready or when findGroup asks for it. Play, stop and volume calls all go through
 * findGroup, and on each frame FrameStarted finishes the ready sounds and steps the music ramps.
 */
#include "soundmanager.h"

#include <exception>
#include <functional>
#include <iterator>
#include <vector>

#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_resource.h"
#include "quenlor_resourcemanager.h"
#include "services.h"
#include "singleton.h"

extern const CSingletonCreator g_soundManagerCreator;

namespace {

void logText(int level, const char* format, const char* name) {
  std::string text;
  Quenlor::FormatString(text, format, name);
  Quenlor::LogWrite(level, text);
}

}  // namespace

CSoundManager& CSoundManager::getSingleton() {
  static CSoundManager manager;
  g_soundManagerCreator.touch();
  return manager;
}

CSoundManager::CSoundManager() { Quenlor::CRoot::Instance().AddFrameHandler(this); }

// Pending jobs hold a raw pointer to the backend, so they are dropped while the backend still
// exists.
CSoundManager::~CSoundManager() {
  // Instances go before the device they play on.
  dropPending();
  soundGroups.clear();
}

void CSoundManager::openDevice() {
  // The flag is set before the open is tried, so a failed open is not tried again on later loads.
  if (m_bDeviceOpened) return;
  m_bDeviceOpened = true;
  // A backend given through setBackend is kept; otherwise the OpenAL one is made here.
  if (!device) device = plat::CreateOpenALSoundBackend(nullptr);
  if (device->open()) {
    logText(Quenlor::LOG_INFO, "Sound device opened (%s)", device->name());
    return;
  }
  logText(Quenlor::LOG_ERROR, "No sound device could be opened (%s); the game stays silent",
          device->name());
  device = plat::CreateSilentSoundBackend();
  device->open();
}

void CSoundManager::load(const char* fileName, bool streaming, int instances) {
  // Only a new name that the file system holds goes to the worker. A duplicate, a missing file or
  // a backend that decodes in one step falls through to the read below.
  const bool fresh = !soundGroups.count(fileName) && !m_pending.count(fileName);
  if (fresh && Quenlor::CResourceManager::Instance().GetVFS().Contains(fileName)) {
    openDevice();
    if (device->splitsDecoding()) {
      // Read and decoded on the worker; a file that cannot be read there decodes to nothing.
      const plat::ISoundBackend* backend = device.get();
      // The job keeps its own copy of the name, as the caller's pointer may not outlive the job.
      const std::string name = fileName;
      addPending(fileName, instances, [backend, name] {
        Quenlor::CResource resource(name);
        resource.Acquire();
        return backend->decodeSamples(resource.GetData(), resource.GetSize());
      });
      return;
    }
  }
  Quenlor::CResource resource(fileName);
  resource.Acquire();
  loadFromMemory(fileName, resource.GetData(), resource.GetSize(), streaming, instances);
}

void CSoundManager::addPending(const char* fileName, int instances,
                               std::function<std::unique_ptr<plat::ISoundSamples>()> job) {
  PendingSound pending;
  pending.samples = Quenlor::CWorker::Instance().Add(std::move(job));
  pending.instances = instances;
  m_pending.emplace(fileName, std::move(pending));
}

void CSoundManager::loadFromMemory(const char* fileName, const void* bytes, size_t size,
                                   bool streaming, int instances) {
  // A name that is still decoding counts as loaded too.
  if (soundGroups.count(fileName) || m_pending.count(fileName)) {
    logText(Quenlor::LOG_WARN, "Sound [%s] is already loaded; the first one stays", fileName);
    return;
  }
  openDevice();
  // A null buffer never goes to the worker; it goes straight to device->decode.
  if (bytes && device->splitsDecoding()) {
    // The caller's bytes go when it returns: the worker decodes its own copy.
    auto copy = std::make_shared<std::vector<char>>(static_cast<const char*>(bytes),
                                                    static_cast<const char*>(bytes) + size);
    const plat::ISoundBackend* backend = device.get();
    addPending(fileName, instances, [backend, copy] { return backend->decodeSamples(copy->data(), copy->size()); });
    return;
  }
  makeGroup(fileName, device->decode(bytes, size, streaming), instances);
}

void CSoundManager::makeGroup(const char* fileName, const std::shared_ptr<plat::ISoundData>& data,
                              int instances) {
  SoundGroup group;
  // The empty group is still stored, so the name counts as loaded: later loads are logged as
  // duplicates, and play finds nothing to start.
  if (!data) {
    logText(Quenlor::LOG_WARN, "Sound [%s] cannot be decoded; it stays silent", fileName);
  } else {
    // A null instance is skipped, so the group can hold fewer instances than asked for. A zero or
    // negative count gives an empty group.
    for (int i = 0; i < instances; ++i) {
      std::unique_ptr<plat::ISoundInstance> instance = device->createInstance(data);
      if (instance) group.push_back(std::move(instance));
    }
  }
  soundGroups.emplace(fileName, std::move(group));
}

void CSoundManager::finishPending(std::map<std::string, PendingSound>::iterator it) {
  // The name and the job are moved out before the entry is erased, since erasing destroys the
  // entry the iterator points to.
  const std::string name = it->first;
  PendingSound pending = std::move(it->second);
  m_pending.erase(it);
  std::shared_ptr<plat::ISoundData> data;
  try {
    // Either exception leaves data null, which makeGroup turns into an empty group.
    data = device->upload(pending.samples.Get());
  } catch (const Quenlor::Exception& e) {
    // Unreadable on the worker: this sound stays silent, like one that does not decode.
    Quenlor::LogWrite(Quenlor::LOG_WARN, "Sound [" + name + "]: " + e.GetDetails() + "; it stays silent");
  } catch (const std::exception& e) {
    // Out of memory on the worker.
    Quenlor::LogWrite(Quenlor::LOG_WARN, "Sound [" + name + "]: " + e.what() + "; it stays silent");
  }
  makeGroup(name.c_str(), data, pending.instances);
}

void CSoundManager::finishReady() {
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    // The next iterator is taken first because finishPending erases the current entry.
    auto next = std::next(it);
    if (it->second.samples.Ready()) finishPending(it);
    it = next;
  }
}

void CSoundManager::dropPending() {
  for (auto& entry : m_pending) entry.second.samples.Cancel();
  m_pending.clear();
}

CSoundManager::SoundGroup* CSoundManager::findGroup(const char* fileName) {
  auto pending = m_pending.find(fileName);
  // A sound still pending is finished here, so a loaded name yields its group even before a frame
  // has finished it.
  if (pending != m_pending.end()) finishPending(pending);
  auto it = soundGroups.find(fileName);
  return it == soundGroups.end() ? nullptr : &it->second;
}

void CSoundManager::play(const char* fileName, float volume, bool loop) {
  SoundGroup* group = findGroup(fileName);
  if (!group || group->empty()) return;
  plat::ISoundInstance* chosen = group->front().get();
  // Example: with five combo instances and the first two playing, the third is picked; with all
  // five playing, the first is restarted. A group with one instance uses it even while it plays.
  if (group->size() > 1) {
    for (auto& instance : *group) {
      if (!instance->isPlaying()) {
        chosen = instance.get();
        break;
      }
    }
  }
  chosen->setRepeat(loop);
  chosen->setVolume(volume);
  chosen->play();
}

void CSoundManager::stop(const char* fileName) {
  if (SoundGroup* group = findGroup(fileName)) {
    for (auto& instance : *group) instance->stop();
  }
}

void CSoundManager::setVolume(const char* fileName, float volume) {
  if (SoundGroup* group = findGroup(fileName)) {
    for (auto& instance : *group) instance->setVolume(volume);
  }
}

bool CSoundManager::isGroupPlaying(const SoundGroup& group) {
  for (const auto& instance : group) {
    if (instance->isPlaying()) return true;
  }
  return false;
}

void CSoundManager::playMusic(const char* trackName, float targetVolume, float rampSpeed,
                              bool stopWhenSilent) {
  auto it = musicTracks.find(trackName);
  if (it == musicTracks.end()) {
    MusicRecord record;
    record.name = trackName;
    // The record is kept even when the sound has no group; play and setVolume then do nothing for
    // it.
    it = musicTracks.emplace(trackName, record).first;
    play(trackName, 0.0f, true);
  }
  MusicRecord& record = it->second;
  record.stopWhenSilent = stopWhenSilent;
  record.targetVolume = targetVolume;
  record.rampSpeed = rampSpeed;
  // On the first call currentVolume is 0, so the track starts silent and the frame ramps bring it
  // up. A target of 0.8 at speed 0.4 is reached in two seconds.
  setVolume(trackName, record.currentVolume * CGameServices::getSingleton().musicVolume);
}

void CSoundManager::fadeOutMusic(const char* trackName, float rampSpeed, float) {
  SoundGroup* group = findGroup(trackName);
  // A track that is not playing is left alone, and the third argument is ignored.
  if (group && isGroupPlaying(*group)) playMusic(trackName, 0.0f, rampSpeed, true);
}

bool CSoundManager::FrameStarted(const Quenlor::CFrameEvent& event) {
  if (!m_pending.empty()) finishReady();
  rampMusic(event.elapsed);
  return true;
}

bool CSoundManager::FrameEnded(const Quenlor::CFrameEvent&) { return true; }

void CSoundManager::rampMusic(double elapsedMilliseconds) {
  float dt = static_cast<float>(elapsedMilliseconds / 1000.0);
  // Milliseconds become seconds, so 16 ms gives 0.016. An elapsed time of zero uses 0.05 s so that
  // the ramps do not stall.
  if (dt == 0.0f) dt = 0.05f;
  const float musicVolume = CGameServices::getSingleton().musicVolume;
  for (auto it = musicTracks.begin(); it != musicTracks.end(); ++it) {
    MusicRecord& record = it->second;
    if (record.currentVolume != record.targetVolume) {
      const bool above = record.currentVolume - record.targetVolume >= 0.0f;
      if (above) {
        record.currentVolume -= dt * record.rampSpeed;
      } else {
        record.currentVolume += dt * record.rampSpeed;
      }
      // When a step crosses the target, the sign of the difference flips and the volume snaps to
      // the target. Example: current 0.01, target 0, speed 1 and dt 0.05 give -0.04, which is set
      // to 0.
      if ((record.currentVolume - record.targetVolume >= 0.0f) != above)
        record.currentVolume = record.targetVolume;
      setVolume(record.name.c_str(), record.currentVolume * musicVolume);
      continue;
    }
    if (record.targetVolume == 0.0f && record.stopWhenSilent) {
      // One track stops per frame: the walk ends here.
      stop(record.name.c_str());
      // The erase leaves the iterator dangling, so the break must follow it.
      musicTracks.erase(it);
      break;
    }
  }
}

const CSoundManager::MusicRecord* CSoundManager::findMusic(const char* trackName) const {
  auto it = musicTracks.find(trackName);
  return it == musicTracks.end() ? nullptr : &it->second;
}

void CSoundManager::unloadAll() {
  // Pending jobs go first for the same reason as in the destructor; the device and its open flag
  // stay as they are.
  dropPending();
  musicTracks.clear();
  soundGroups.clear();
}

void CSoundManager::setBackend(std::unique_ptr<plat::ISoundBackend> backend) {
  unloadAll();
  // Clearing the flag makes the next load open the new backend; a null backend makes openDevice
  // create the OpenAL one.
  device = std::move(backend);
  m_bDeviceOpened = false;
}

const char* CSoundManager::getBackendName() const {
  return m_bDeviceOpened && device ? device->name() : "none";
}
