// Sprites over the recording fake device: the sprite effects and generated images in a private
// data folder, a current render queue watched by a RenderLog, and a timer that moves 10 ms per
// frame. The texture manager, the sheet registry and the deferred loader are singletons: TearDown
// leaves them as it found them.
#pragma once
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dds_writer.h"
#include "device_fixture.h"
#include "fake_clock.h"
#include "quenlor_baseeffect.h"
#include "quenlor_random.h"
#include "quenlor_renderqueue.h"
#include "quenlor_texturemanager.h"
#include "quenlor_timer.h"
#include "render_log.h"
#include "sceneloader.h"
#include "sprite.h"
#include "spritevb.h"
#include "temp_dir.h"

namespace testsupport {

class SpriteFixture : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    for (const char* effect : {"TranspNoLight.fx", "TranspNoLight_filtered.fx"})
      WriteData(effect, ReadFile(std::string(QUENLOR_DATA_EFFECTS) + "/" + effect));
    WritePng("white64.png", 64, 64, std::vector<uint32_t>(64 * 64, 0xFFFFFFFFu));
    WritePng("box.png", 100, 50, std::vector<uint32_t>(100 * 50, 0xFF808080u));
    WritePng("a.png", 8, 8, std::vector<uint32_t>(64, 0xFFFF0000u));
    WritePng("b.png", 8, 8, std::vector<uint32_t>(64, 0xFF00FF00u));
    WritePng("c.png", 8, 8, std::vector<uint32_t>(64, 0xFF0000FFu));
    WritePng("d.png", 8, 8, std::vector<uint32_t>(64, 0xFFFFFFFFu));
    Write("abc.ifl", "#12 a.png b.png c.png");
    Write("abcd16.ifl", "#16\r\na.png\r\nb.png\r\nc.png\r\nd.png\r\n");
    Write("flare.ifl", "#20 a.png b.png c.png d.png");
    WriteDds("sheet.dds", 64, 64);
    Rescan();

    Quenlor::SeedRandom(1);
    CSpriteVBArray::getSingleton().clear();
    CSceneLoader::getSingleton().setDone(false);
    queue = std::make_shared<Quenlor::CRenderQueue>();
    Quenlor::getCurrentRenderQueue() = queue;
    renderLog.reset(new RenderLog(queue));
    clock.reset(new FixedStepClock(10.0));
    timerClock.reset(new ScopedTimerClock(clock.get()));
    Quenlor::CTimer::Instance().Update();  // the first update only starts the clock
    log.Mark();
  }

  void TearDown() override {
    CSpriteVBArray::getSingleton().clear();
    CSceneLoader::getSingleton().setDone(false);
    renderLog.reset();
    Quenlor::getCurrentRenderQueue().reset();
    queue.reset();
    timerClock.reset();
    for (const std::string& name : written) Quenlor::CTextureManager::Instance().DeleteTexture(name);
    for (const std::string& name : forget) Quenlor::CTextureManager::Instance().DeleteTexture(name);
  }

  // One more frame of the fixed-step timer.
  void Frame() { Quenlor::CTimer::Instance().Update(); }

  // Sets the step for the frames from now on, the next one included.
  void SetStep(double ms) {
    clock->counter += static_cast<int64_t>(ms * 1000.0 + 0.5) - static_cast<int64_t>(clock->stepMs * 1000.0 + 0.5);
    clock->stepMs = ms;
  }

  // A data file whose texture, if a test loads one by that name, TearDown forgets.
  void Write(const std::string& name, const std::string& bytes) {
    WriteData(name, bytes);
    written.insert(name);
  }

  void WritePng(const std::string& name, uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgba(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
      rgba[i * 4 + 0] = static_cast<uint8_t>(argb[i] >> 16);
      rgba[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
      rgba[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
      rgba[i * 4 + 3] = static_cast<uint8_t>(argb[i] >> 24);
    }
    ASSERT_TRUE(stbi_write_png(dir.file("game/" + name).c_str(), static_cast<int>(width), static_cast<int>(height), 4,
                               rgba.data(), static_cast<int>(width * 4)));
    written.insert(name);
  }

  void WriteDds(const std::string& name, uint32_t width, uint32_t height) {
    std::vector<uint32_t> argb(width * height);
    for (uint32_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | (i * 2654435761u >> 8);
    std::vector<uint8_t> bytes = ddswriter::MakeDds(argb, width, height, plat::FMT_A8R8G8B8);
    Write(name, std::string(bytes.begin(), bytes.end()));
  }

  // A sheet of `frames` frames side by side: frame i covers u from i/frames to (i+1)/frames.
  void WriteStrip(const std::string& name, int frames, int fps, int width = 32, int height = 32,
                  const std::string& texture = "sheet.dds") {
    std::string text = "# " + std::to_string(frames) + " # " + texture + " # " + std::to_string(fps) + " # " +
                       std::to_string(width) + " " + std::to_string(height) + "\n";
    for (int i = 0; i < frames; ++i)
      text += std::to_string(static_cast<float>(i) / frames) + " 0 " + std::to_string(static_cast<float>(i + 1) / frames) +
              " 1\n";
    Write(name, text);
  }

  std::shared_ptr<Quenlor::CRenderQueue> queue;
  std::unique_ptr<RenderLog> renderLog;
  std::unique_ptr<FixedStepClock> clock;
  std::unique_ptr<ScopedTimerClock> timerClock;
  std::set<std::string> written;
  std::set<std::string> forget;  // texture names a test loads without writing them
};

}  // namespace testsupport
