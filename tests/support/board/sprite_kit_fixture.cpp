/*
 * Sets up sprite tests over the device fixture. SetUp writes the sprite effects and the subclass's
 * data set, rescans, then installs a fresh render queue with a RenderLog and a fixed-step clock
 * behind the engine timer. Tests advance time with Frame and SetStep and write pictures through
 * the Write helpers, which record each name. TearDown resets the food manager first, then undoes
 * SetUp's singleton changes and deletes the textures named in written and forget.
 */
#include "sprite_kit_fixture.h"

#include "Sprites/sceneloader.h"
#include "Sprites/spritevb.h"
#include "World/food.h"
#include "dds_writer.h"
#include "quenlor_random.h"
#include "quenlor_texturemanager.h"
#include "quenlor_timer.h"
#include "temp_dir.h"

namespace testsupport {

void SpriteKitFixture::SetUp() {
  DeviceFixture::SetUp();
  // Copies both effect files from the game's effects folder into the test's data.
  for (const char* effect : {"TranspNoLight.fx", "TranspNoLight_filtered.fx"})
    WriteData(effect, ReadFile(std::string(QUENLOR_DATA_EFFECTS) + "/" + effect));
  WriteDataSet();
  Rescan();

  // Seeds the random source and empties the sheet registry. loaderDone picks whether the deferred
  // loader counts as finished.
  Quenlor::SeedRandom(1);
  CSpriteVBArray::getSingleton().clear();
  CSceneLoader::getSingleton().setDone(loaderDone);
  queue = std::make_shared<Quenlor::CRenderQueue>();
  Quenlor::getCurrentRenderQueue() = queue;
  // The log registers itself on the queue in its constructor and unregisters in its destructor, so
  // TearDown resets it before the queue.
  renderLog.reset(new RenderLog(queue));
  clock.reset(new FixedStepClock(10.0));
  timerClock.reset(new ScopedTimerClock(clock.get()));
  Quenlor::CTimer::Instance().Update();  // the first update only starts the clock
  log.Mark();
}

void SpriteKitFixture::TearDown() {
  // Food pieces are sprites of this fixture's queue; the board drops them on every destruction.
  CFoodManager::getSingleton().reset();
  CSpriteVBArray::getSingleton().clear();
  CSceneLoader::getSingleton().setDone(false);
  renderLog.reset();
  Quenlor::getCurrentRenderQueue().reset();
  queue.reset();
  timerClock.reset();
  for (const std::string& name : written) Quenlor::CTextureManager::Instance().DeleteTexture(name);
  for (const std::string& name : forget) Quenlor::CTextureManager::Instance().DeleteTexture(name);
}

void SpriteKitFixture::Frame() { Quenlor::CTimer::Instance().Update(); }

void SpriteKitFixture::SetStep(double ms) {
  // Shifts the counter by the change of step in thousandths of a millisecond: going from 10 to 16
  // ms adds 16000 - 10000 = 6000.
  clock->counter += static_cast<int64_t>(ms * 1000.0 + 0.5) - static_cast<int64_t>(clock->stepMs * 1000.0 + 0.5);
  clock->stepMs = ms;
}

void SpriteKitFixture::Write(const std::string& name, const std::string& bytes) {
  WriteData(name, bytes);
  written.insert(name);
}

void SpriteKitFixture::WritePng(const std::string& name, uint32_t width, uint32_t height,
                                const std::vector<uint32_t>& argb) {
  DeviceFixture::WritePng(name, width, height, argb);
  written.insert(name);
}

void SpriteKitFixture::WriteLogoAndLoadingPictures() {
  // Each loading list names its single picture at rate 10.
  WritePng("partner_logo.png", 64, 32, 0xFFFFFFFFu);
  WritePng("loading_bg.png", 64, 48, 0xFF000040u);
  Write("loading_bg.ifl", "#10 loading_bg.png");
  WritePng("loading_fg.png", 1024, 16, 0xFF40C040u);
  Write("loading_fg.ifl", "#10 loading_fg.png");
  WritePng("loading_ufo.png", 20, 10, 0xFFC0C0C0u);
  Write("loading_ufo.ifl", "#10 loading_ufo.png");
}

void SpriteKitFixture::WritePng(const std::string& name, uint32_t width, uint32_t height, uint32_t argb) {
  WritePng(name, width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, argb));
}

void SpriteKitFixture::WriteDds(const std::string& name, uint32_t width, uint32_t height) {
  std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
  // Alpha is always FF. The low 24 bits come from the index times a constant, wrapping in 32 bits,
  // so neighbouring pixels differ.
  for (uint32_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | (i * 2654435761u >> 8);
  std::vector<uint8_t> bytes = ddswriter::MakeDds(argb, width, height, plat::FMT_A8R8G8B8);
  Write(name, std::string(bytes.begin(), bytes.end()));
}

void SpriteKitFixture::WriteStrip(const std::string& name, int frames, int fps, int width, int height,
                                  const std::string& texture) {
  // A header line of frame count, texture, rate and size, then one u/v line per frame. For
  // example, 2 frames at 10 give "# 2 # sheet.dds # 10 # 32 32", "0.000000 0 0.500000 1" and
  // "0.500000 0 1.000000 1".
  std::string text = "# " + std::to_string(frames) + " # " + texture + " # " + std::to_string(fps) + " # " +
                     std::to_string(width) + " " + std::to_string(height) + "\n";
  for (int i = 0; i < frames; ++i)
    text += std::to_string(static_cast<float>(i) / frames) + " 0 " + std::to_string(static_cast<float>(i + 1) / frames) +
            " 1\n";
  Write(name, text);
}

}  // namespace testsupport
