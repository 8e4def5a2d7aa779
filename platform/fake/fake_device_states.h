// The recording fake's textures, device states and effects. Textures keep their texels in
// memory so tests can read them back; every state set and every effect call is a record line.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/effect_runtime.h"
#include "platform/graphics.h"

namespace plat::fake {

using RecordFn = std::function<void(const std::string&)>;

// What tests set on the fake system and what its textures share.
struct FakeTextureOptions {
  bool roundToPowerOfTwo = false;
  std::set<std::pair<fx::StateKind, uint32_t>> refused;
  uint32_t lastTextureId = 0;
  int liveDefaultPoolTextures = 0;
  // Default-pool buffers and depth surfaces made by the devices and still alive.
  int liveDefaultPoolBuffers = 0;
  int liveDepthSurfaces = 0;
  // The thread that made the last device, and the texture calls (made, locked, sent, deleted)
  // on any other: a device is the main thread's only.
  std::thread::id deviceThread;
  std::atomic<int> offThreadCalls{0};
  void Touched() {
    if (std::this_thread::get_id() != deviceThread) ++offThreadCalls;
  }
};

class FakeTexture : public ITexture {
 public:
  FakeTexture(std::shared_ptr<FakeTextureOptions> options, uint32_t id, uint32_t width, uint32_t height,
              uint32_t levels, uint32_t usage, PixelFormat format, Pool pool);
  ~FakeTexture() override;

  uint32_t GetLevelCount() const override { return static_cast<uint32_t>(m_Levels.size()); }
  DeviceResult GetLevelDesc(uint32_t level, SurfaceDesc& desc) const override;
  DeviceResult LockRect(uint32_t level, LockedRect& rect) override;
  DeviceResult UnlockRect(uint32_t level) override;
  DeviceResult UploadLevel(uint32_t level, const void* bytes, size_t size) override;

  uint32_t GetId() const { return m_nId; }
  uint32_t GetUsage() const { return m_nUsage; }
  Pool GetPool() const { return m_Pool; }
  PixelFormat GetFormat() const { return m_Format; }
  // Render targets: writes the ARGB colour into the rectangle (clipped to the level) of a
  // 32-bit or R5G6B5 level; reads a level as ARGB words, top row first.
  void Fill(uint32_t level, const Rect& rect, uint32_t argb);
  DeviceResult ReadLevel(uint32_t level, std::vector<uint32_t>& argb) const;
  // The level's bytes, tightly packed, top row first.
  const std::vector<uint8_t>& GetLevelBytes(uint32_t level) const { return m_Levels.at(level).bytes; }

 private:
  struct Level {
    uint32_t width, height;
    std::vector<uint8_t> bytes;
  };
  std::shared_ptr<FakeTextureOptions> m_pOptions;
  uint32_t m_nId;
  uint32_t m_nUsage;
  PixelFormat m_Format;
  Pool m_Pool;
  std::vector<Level> m_Levels;
  int m_nLocked = -1;
};

// "#<id>" of a fake texture, "null" for none.
std::string TextureName(const ITexture* texture);

// One device's textures, texture-stage states and vertex program; the render states and
// transforms live in the device core. Record lines:
//   "CreateTexture #<id> <w>x<h> levels <n> <format> <default|managed|systemmem>"
//   "SetTexture <stage> #<id>|null"   "SetTextureStageState <stage> <state> <value>"
//   "SetVertexProgram <program>"   (values in decimal)
class FakeDeviceStates {
 public:
  FakeDeviceStates(std::shared_ptr<FakeTextureOptions> options, RecordFn record);

  DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                             PixelFormat format, Pool pool, std::shared_ptr<ITexture>& texture);
  DeviceResult SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture);
  DeviceResult GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture);
  DeviceResult SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value);
  DeviceResult GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& value);
  DeviceResult SetVertexProgram(uint32_t program);
  DeviceResult GetVertexProgram(uint32_t& program);
  bool ValidateState(const fx::StateAssignment& state) const;
  DeviceResult CreateEffect(IDevice& device, const fx::EffectDesc& desc, std::unique_ptr<IEffect>& effect);
  // As a device reset leaves them: default stage states, no textures, no vertex program.
  void Reset();

 private:
  std::shared_ptr<FakeTextureOptions> m_pOptions;
  RecordFn m_Record;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_StageStates;    // (stage, state), set ones only
  std::shared_ptr<ITexture> m_Textures[MAX_TEXTURE_STAGES];
  uint32_t m_nVertexProgram = 0;
};

// The shared runtime with every value written and every Begin, Pass and End recorded:
//   "Effect SetMatrix <name>"   "Effect SetFloat <name> <value>"   "Effect SetTexture <name> #<id>|null"
//   "Effect Begin <passes>"   "Effect Pass <i>"   "Effect End"   "Effect OnLostDevice"   "Effect OnResetDevice"
class RecordingEffect : public EffectRuntime {
 public:
  RecordingEffect(IDevice& device, const fx::EffectDesc& desc, RecordFn record);

  DeviceResult SetMatrix(uint32_t index, const float matrix[16]) override;
  DeviceResult SetFloat(uint32_t index, float value) override;
  DeviceResult SetTexture(uint32_t index, const std::shared_ptr<ITexture>& texture) override;
  DeviceResult Begin(unsigned& passes) override;
  DeviceResult Pass(unsigned pass) override;
  DeviceResult End() override;
  void OnLostDevice() override;
  void OnResetDevice() override;

 private:
  std::string Name(uint32_t index) const;
  RecordFn m_Record;
};

}  // namespace plat::fake
