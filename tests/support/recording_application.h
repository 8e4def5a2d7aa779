// An application for tests: writes Initialize and Deinitialize into the fake's record,
// answers what the test sets, collects the camera hooks and is its own input handler.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "quenlor_application.h"

namespace testsupport {

class RecordingApplication : public Quenlor::CApplication, public Quenlor::CAppInputHandler {
 public:
  // Registers itself with the engine's root; create it after the engine.
  explicit RecordingApplication(FakeEngine& engine)
      : CApplication(plat::GetModuleInstance()), m_Engine(engine) {}

  int Initialize() override {
    m_Engine.graphics().Record("Initialize");
    if (onInitialize) onInitialize();
    return initializeResult;
  }
  int Deinitialize() override {
    m_Engine.graphics().Record("Deinitialize");
    return deinitializeResult;
  }
  void ChangeCamera(const std::string& name) override {
    cameras.push_back(name);
    if (onChangeCamera) onChangeCamera(name);
  }
  void FadeToNextCamera() override { ++fades; }

  void SetFullscreen(bool fullscreen) { m_nFullscreen = fullscreen ? 1 : 0; }
  void UseOwnInputHandler() { m_pInputHandler = this; }
  Quenlor::CD3D9RenderWindow* GetWindow() const { return m_pRenderWindow; }

  int initializeResult = 0;
  int deinitializeResult = 0;
  std::function<void()> onInitialize;
  std::function<void(const std::string&)> onChangeCamera;
  std::vector<std::string> cameras;
  int fades = 0;

 private:
  FakeEngine& m_Engine;
};

}  // namespace testsupport
