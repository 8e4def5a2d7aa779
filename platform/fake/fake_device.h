// The recording fake's device. Its calls are split by concern like the GL device's:
// fake_device.cpp (scenes, clears, viewport, transforms, render states), fake_buffers.cpp,
// fake_draw.cpp, fake_targets.cpp and fake_textures.cpp (textures, stage states, vertex
// programs, skinning, effects: platform/fake/fake_device_states.h).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/device_buffers.h"
#include "platform/device_state.h"
#include "platform/fake/fake_device_states.h"
#include "platform/fake/fake_state.h"
#include "platform/fake/fake_targets.h"
#include "platform/graphics.h"

namespace plat::fake {

// Implements IDevice by recording each call as a text line and answering scripted results through
// the shared FakeState; it keeps its own states and pixels so that reads and draws can be checked
// against what was set.
class FakeDevice : public IDevice {
 public:
  // The state is shared with the caller, who scripts answers and reads back the record; params set
  // the back-buffer size and decide whether a depth surface exists.
  FakeDevice(std::shared_ptr<FakeState> state, const PresentParameters& params);

  DeviceResult TestCooperativeLevel() override;
  // On success it rebuilds the core, stores params in the state and resets every device state; on
  // failure nothing changes.
  DeviceResult Reset(const PresentParameters& params) override;
  // A nested BeginScene or an unpaired EndScene answers DEVERR_INVALIDCALL.
  DeviceResult BeginScene() override;
  DeviceResult EndScene() override;
  DeviceResult Present() override;
  // Fills the target with the colour only when the target flag is set; depth and stencil values
  // are only recorded.
  DeviceResult Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                     uint32_t stencil) override;
  // Refuses a viewport that does not fit the current target.
  DeviceResult SetViewport(const Viewport& viewport) override;
  DeviceResult GetViewport(Viewport& viewport) override;
  DeviceResult SetTransform(uint32_t state, const float* matrix) override;
  DeviceResult GetTransform(uint32_t state, float* matrix) override;
  DeviceResult SetRenderState(uint32_t state, uint32_t value) override;
  DeviceResult GetRenderState(uint32_t state, uint32_t& value) override;

  // ---- buffers ----
  DeviceResult CreateVertexBuffer(uint32_t length, uint32_t, uint32_t format, Pool pool,
                                  std::shared_ptr<IVertexBuffer>& buffer) override;
  DeviceResult CreateIndexBuffer(uint32_t length, uint32_t, IndexFormat format, Pool pool,
                                 std::shared_ptr<IIndexBuffer>& buffer) override;
  DeviceResult SetStreamSource(unsigned stream, const std::shared_ptr<IVertexBuffer>& buffer,
                               unsigned stride) override;
  DeviceResult SetIndices(const std::shared_ptr<IIndexBuffer>& indices, unsigned baseVertexIndex) override;
  DeviceResult SetVertexFormat(uint32_t format) override;
  DeviceResult GetVertexFormat(uint32_t& format) override;

  // ---- drawing ----
  DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
  DeviceResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex,
                                    uint32_t primitiveCount) override;
  DeviceResult DrawPrimitiveFromMemory(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                       uint32_t stride) override;
  DeviceResult DrawIndexedPrimitiveFromMemory(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                              uint32_t primitiveCount, const void* indices, IndexFormat indexFormat,
                                              const void* vertices, uint32_t stride) override;

  // ---- render targets ----
  DeviceResult GetRenderTarget(std::shared_ptr<ISurface>& surface) override;
  DeviceResult GetDepthStencilSurface(std::shared_ptr<ISurface>& surface) override;
  DeviceResult GetSurfaceLevel(const std::shared_ptr<ITexture>& texture, uint32_t level,
                               std::shared_ptr<ISurface>& surface) override;
  DeviceResult CreateDepthStencilSurface(uint32_t width, uint32_t height, PixelFormat format, uint32_t,
                                         std::shared_ptr<ISurface>& surface) override;
  DeviceResult SetRenderTarget(const std::shared_ptr<ISurface>& target,
                               const std::shared_ptr<ISurface>& depth) override;

  // ---- textures, texture-stage states, vertex programs and effects ----
  DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, PixelFormat format,
                             Pool pool, std::shared_ptr<ITexture>& texture) override;
  DeviceResult SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture) override;
  DeviceResult GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture) override;
  DeviceResult SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override;
  DeviceResult GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& value) override;
  DeviceResult SetVertexProgram(uint32_t program) override;
  DeviceResult GetVertexProgram(uint32_t& program) override;
  DeviceResult SetSkinningMatrices(const float* palette, uint32_t count, const float projection[16]) override;
  // Refuses any non-zero pixel program and any kind and number that the options list as refused.
  bool ValidateState(const fx::StateAssignment& state) const override;
  // Always succeeds, making an effect that also records its own calls.
  DeviceResult CreateEffect(const fx::EffectDesc& desc, std::unique_ptr<IEffect>& effect) override;

 private:
  static std::string Numbers(std::initializer_list<uint32_t> values);
  DeviceResult Drawn(const std::string& line, DeviceResult result, const CheckedDraw& draw);
  bool ValidTarget(const ISurface* surface) const;
  bool ValidDepth(const ISurface* surface) const;
  void ResetState();
  void Fill(const Rect& rect, uint32_t colour);

  // Shared with every surface this device makes; holds the FakeState, the present parameters and
  // the back-buffer pixels.
  std::shared_ptr<FakeDeviceCore> m_pCore;
  // Texture, stage-state and vertex-program state; it writes its lines straight into the state's
  // record.
  FakeDeviceStates m_States;
  RenderStateStore m_RenderStates;
  TransformStore m_Transforms;
  // Stream, index and vertex-format bindings, which both the buffer calls and the draw calls use.
  DrawBindings m_Draw;
  // The current colour target; it may be a texture level, which Fill handles separately.
  std::shared_ptr<ISurface> m_pTarget;
  // Null when no depth surface is bound.
  std::shared_ptr<ISurface> m_pDepth;
  // Size of the current target, used by SetViewport's check; ResetState sets it from the back
  // buffer.
  unsigned m_nTargetWidth = 0;
  unsigned m_nTargetHeight = 0;
  // Clear and Fill both clip to this.
  Viewport m_Viewport;
  // Set by BeginScene and cleared by EndScene and by ResetState.
  bool m_bInScene = false;
};

}  // namespace plat::fake
