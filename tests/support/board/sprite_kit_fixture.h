// Sprites over the recording fake device: the sprite effects and generated pictures in a private
// data folder, a current render queue watched by a RenderLog, and a timer that moves 10 ms per
// frame. The texture manager, the sheet registry and the deferred loader are singletons:
// TearDown leaves them as it found them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "fake_clock.h"
#include "quenlor_renderqueue.h"
#include "render_log.h"

namespace testsupport {

class SpriteKitFixture : public DeviceFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fixture's own data files, written after the sprite effects and before the rescan.
  virtual void WriteDataSet() {}

  // One more frame of the fixed-step timer.
  void Frame();
  // Sets the step for the frames from now on, the next one included.
  void SetStep(double ms);

  // A data file whose texture, if a test loads one by that name, TearDown forgets.
  void Write(const std::string& name, const std::string& bytes);
  void WritePng(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb);
  void WritePng(const std::string& name, uint32_t width, uint32_t height, uint32_t argb);
  void WriteDds(const std::string& name, uint32_t width, uint32_t height);
  // A sheet of `frames` frames side by side: frame i covers u from i/frames to (i+1)/frames.
  void WriteStrip(const std::string& name, int frames, int fps, int width = 32, int height = 32,
                  const std::string& texture = "sheet.dds");

  // Placeholders of the partner logo and the loading screen's three image lists (the bar 1024
  // units wide), for the screens' and the controller's tests.
  void WriteLogoAndLoadingPictures();

  // Whether sprites are built at once (true) or wait for the deferred loader.
  bool loaderDone = false;

  std::shared_ptr<Quenlor::CRenderQueue> queue;
  std::unique_ptr<RenderLog> renderLog;
  std::unique_ptr<FixedStepClock> clock;
  std::unique_ptr<ScopedTimerClock> timerClock;
  std::set<std::string> written;
  std::set<std::string> forget;  // texture names a test loads without writing them
};

}  // namespace testsupport
