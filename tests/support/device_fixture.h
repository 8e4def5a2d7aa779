// A fake engine with its window and device made, a private data root "game" that the resource
// manager reads, and the log since SetUp.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fake_engine.h"
#include "log_capture.h"
#include "png_file.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_renderqueue.h"
#include "quenlor_resourcemanager.h"
#include "temp_dir.h"

namespace testsupport {

class DeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.renderSystem().SetInstanceHandle(plat::GetModuleInstance());
    engine.renderSystem().Initialise(0, "test", false);
    dir.write("game/.keep", "");
    Rescan();
    log.Mark();
  }

  plat::IDevice& device() { return *engine.renderSystem().GetDevice(); }
  const std::vector<std::string>& record() const { return engine.record(); }

  // Writes a data file; call Rescan() after the last one.
  void WriteData(const std::string& name, const std::string& bytes) { dir.write("game/" + name, bytes); }
  // Writes a PNG of ARGB words into the data folder.
  void WritePng(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    ASSERT_TRUE(WritePngFile(dir.file("game/" + name), width, height, argb));
  }
  void Rescan() { Quenlor::CResourceManager::Instance().Init(dir.file("game").c_str(), true); }

  TempDir dir;
  FakeEngine engine;
  LogCapture log;
};

// A device over the fake with a render queue as the current queue.
class QueueFixture : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    queue = std::make_shared<Quenlor::CRenderQueue>();
    Quenlor::getCurrentRenderQueue() = queue;
    log.Mark();
  }
  void TearDown() override {
    Quenlor::getCurrentRenderQueue().reset();
    queue.reset();
  }

  std::shared_ptr<Quenlor::CRenderQueue> queue;
};

}  // namespace testsupport
