// Every sound of the game: effects loaded once with a fixed number of instances so that an
// effect can overlap itself, and music tracks whose volumes ramp towards a target each frame.
// The device opens at the first load; without one the game runs silent. Where the backend allows,
// the samples are decoded on a worker thread and a sound's group is made when it is ready, or at
// the latest when the sound is first asked for.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "quenlor_worker.h"
#include "quenlor_root.h"

class CSoundManager : public Quenlor::CFrameHandler {
 public:
  using SoundGroup = std::vector<std::unique_ptr<plat::ISoundInstance>>;

  struct MusicRecord {
    std::string name;
    float currentVolume = 0.0f;  // before scaling by the music volume
    float targetVolume = 0.0f;
    float rampSpeed = 0.0f;      // volume units per second
    bool stopWhenSilent = false;
  };

  static CSoundManager& getSingleton();

  // Registers with the root; the device is opened only by the first load.
  CSoundManager();
  ~CSoundManager() override;
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;

  // Reads the file by name through the resource manager (a missing file throws its code 4) and
  // makes the instances of its group; where the samples are decoded on the worker, it reads the
  // file there too. Bytes that do not decode give an empty group; a name that
  // already has a group keeps the first one (logged).
  void load(const char* fileName, bool streaming, int instances);
  // The same from bytes already read.
  void loadFromMemory(const char* fileName, const void* bytes, size_t size, bool streaming,
                      int instances);

  // Null for a name that was never loaded. A sound still decoding is waited for; one whose
  // decoding has not started is decoded here and now, never after the jobs queued before it.
  SoundGroup* findGroup(const char* fileName);

  // The only instance, else the first idle one, else the first: repeat, volume, play.
  void play(const char* fileName, float volume, bool loop);
  void stop(const char* fileName);
  void setVolume(const char* fileName, float volume);
  static bool isGroupPlaying(const SoundGroup& group);

  // Starts the track looping at volume 0 the first time; then sets its ramp. Never restarts it.
  void playMusic(const char* trackName, float targetVolume, float rampSpeed, bool stopWhenSilent);
  // Ramps a playing track to 0, after which it stops and is forgotten.
  void fadeOutMusic(const char* trackName, float rampSpeed, float unused = 0.0f);

  // The music ramps of the frame, and the groups of sounds decoded since; answers true.
  bool FrameStarted(const Quenlor::CFrameEvent& event) override;
  bool FrameEnded(const Quenlor::CFrameEvent& event) override;

  const MusicRecord* findMusic(const char* trackName) const;

  // The program's shutdown: every group and music record is dropped (their instances stop); the
  // device stays open for a later start.
  void unloadAll();

  // Tests: another backend, opened at the next load; every group and music record is dropped.
  // Null: OpenAL on the default device.
  void setBackend(std::unique_ptr<plat::ISoundBackend> backend);
  // The backend in use ("none" before the first load).
  const char* getBackendName() const;

 private:
  struct PendingSound {
    Quenlor::CWorkerJob<std::unique_ptr<plat::ISoundSamples>> samples;
    int instances = 0;
  };

  void openDevice();
  // Decodes on the worker thread (Quenlor::CWorker).
  void addPending(const char* fileName, int instances, std::function<std::unique_ptr<plat::ISoundSamples>()> job);
  void makeGroup(const char* fileName, const std::shared_ptr<plat::ISoundData>& data, int instances);
  // Takes the sound's samples (decoded here when the worker has not started them) and makes its
  // group.
  void finishPending(std::map<std::string, PendingSound>::iterator it);
  // Sounds whose samples are ready, without waiting.
  void finishReady();
  // Forgets every sound still decoding (waits for those the worker has started): the backend
  // may go after this.
  void dropPending();
  // One step of every music ramp; elapsed in milliseconds (0 counts as 50).
  void rampMusic(double elapsedMilliseconds);

  std::map<std::string, MusicRecord> musicTracks;
  std::unique_ptr<plat::ISoundBackend> device;
  std::map<std::string, SoundGroup> soundGroups;
  std::map<std::string, PendingSound> m_pending;
  bool m_bDeviceOpened = false;
};
