// The program's surroundings for running it in process on the recording fake: a private home,
// a copy of the demo data set (<build>/bin/game and game.dat), the fake engine with what the
// program's static objects register with the root, and a store and loader fresh for each run.
// DemoProgramOn<Engine> runs it on another engine with the same root() (the GL one, say).
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Board/animation.h"
#include "Business/settings.h"
#include "Services/soundmanager.h"
#include "Sprites/sceneloader.h"
#include "fake_engine.h"
#include "platform/audio/audio_fake.h"
#include "program_run.h"
#include "quenlor_annotation.h"
#include "quenlor_events.h"
#include "quenlor_renderqueue.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace testsupport {

template <class Engine>
class DemoProgramOn {
 public:
  // `bin` holds the demo data as the build lays it out: "game" and "game.dat".
  DemoProgramOn(const std::string& bin, std::unique_ptr<plat::ISoundBackend> backend) {
    env.set("HOME", home.path());
    env.unset("XDG_DOCUMENTS_DIR");
    std::filesystem::copy(bin + "/game", DataFolder(), std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(bin + "/game.dat", DataFolder() + ".dat");
    engine = std::make_unique<Engine>();
    Quenlor::CRoot& root = engine->root();
    root.AddFrameHandler(&CSoundManager::getSingleton());
    root.AddFrameHandler(&Quenlor::CAnnotation::Instance());
    root.AddFrameHandler(&Quenlor::CEventManager::Instance());
    root.SetRenderQueues(&Quenlor::CRenderQueues::Instance());
    sound = dynamic_cast<plat::CFakeSoundBackend*>(backend.get());
    CSoundManager::getSingleton().setBackend(std::move(backend));
    Fresh();
  }
  ~DemoProgramOn() {
    CSoundManager::getSingleton().setBackend(plat::CreateSilentSoundBackend());
    CSettingsManager::getSingleton().reset();
    engine.reset();
  }
  DemoProgramOn(const DemoProgramOn&) = delete;
  DemoProgramOn& operator=(const DemoProgramOn&) = delete;

  // Each test starts from an empty loader and animation store, whatever ran before it.
  static void Fresh() {
    CSceneLoader::getSingleton().setDone(false);
    CAnimationManager::clear();
  }

  std::string DataFolder() const { return data.path() + "/game"; }
  std::string UserFolder() const { return home.path() + "/Documents/Thalvery 1.0"; }
  std::string Log() const { return ReadFile(UserFolder() + "/vasklog.txt"); }

  // The log's error lines but those every effect gives for its container parameter.
  static std::vector<std::string> ErrorLines(const std::string& log) { return LogErrorLines(log); }

  TempDir home, data;
  ScopedEnv env;
  std::unique_ptr<Engine> engine;
  plat::CFakeSoundBackend* sound = nullptr;  // null on another backend
};

using DemoProgram = DemoProgramOn<FakeEngine>;

}  // namespace testsupport
