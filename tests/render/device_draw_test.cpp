// The device's buffers, draws and render targets on the recording fake: every backend runs the
// same checks, so a draw that would read outside its buffers draws nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fake/fake_graphics.h"
#include "platform/vertex_format.h"

namespace {

using Lines = std::vector<std::string>;
using plat::DEV_OK;
using plat::DEVERR_INVALIDCALL;

// Each test gets a fresh fake system with a windowed 64x32 device that has an automatic
// depth-stencil surface, so back-buffer sizes in the tests below are 64 by 32.
class FakeDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = graphics.CreateWindow(plat::WindowDesc());
    ASSERT_NE(window, nullptr);
    plat::PresentParameters params;
    params.backBufferWidth = 64;
    params.backBufferHeight = 32;
    params.backBufferFormat = plat::FMT_X8R8G8B8;
    params.windowed = true;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = plat::FMT_D24S8;
    ASSERT_EQ(graphics.CreateDevice(0, plat::DEVTYPE_HAL, *window, 0, params, device), DEV_OK);
    // Creating the device leaves entries in the record; clearing it here lets each test compare
    // the whole record against only its own calls.
    graphics.ClearRecord();
  }

  // Creates a managed vertex buffer of `count` vertices and fills it with consecutive floats, so
  // any read can be traced back to its offset. With the default format each vertex takes 12 bytes,
  // as the 48-byte size of four vertices shows.
  std::shared_ptr<plat::IVertexBuffer> Vertices(uint32_t count, uint32_t format = 0x002) {
    std::shared_ptr<plat::IVertexBuffer> buffer;
    const uint32_t size = plat::VertexSize(format);
    EXPECT_EQ(device->CreateVertexBuffer(count * size, 0, format, plat::POOL_MANAGED, buffer), DEV_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, data), DEV_OK);
    // Float i gets the value i, so with 12-byte vertices vertex k begins with float 3k: vertex 3
    // starts with 9 and vertex 1 with 3.
    for (uint32_t i = 0; i < count * size / 4; ++i) static_cast<float*>(data)[i] = static_cast<float>(i);
    EXPECT_EQ(buffer->Unlock(), DEV_OK);
    return buffer;
  }

  // Creates a managed 16-bit index buffer that holds exactly `values`; an empty vector asks for a
  // zero-byte buffer.
  std::shared_ptr<plat::IIndexBuffer> Indices(const std::vector<uint16_t>& values) {
    std::shared_ptr<plat::IIndexBuffer> buffer;
    // Two bytes per 16-bit index: nine indices give 18 bytes.
    const uint32_t size = static_cast<uint32_t>(values.size() * 2);
    EXPECT_EQ(device->CreateIndexBuffer(size, 0, plat::FMT_INDEX16, plat::POOL_MANAGED, buffer), DEV_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(0, size, data), DEV_OK);
    std::memcpy(data, values.data(), size);
    EXPECT_EQ(buffer->Unlock(), DEV_OK);
    return buffer;
  }

  // A one-level render-target texture in the default pool, the kind of resource that a strict
  // reset waits for.
  std::shared_ptr<plat::ITexture> Target(uint32_t width, uint32_t height, plat::PixelFormat format = plat::FMT_X8R8G8B8) {
    std::shared_ptr<plat::ITexture> texture;
    EXPECT_EQ(device->CreateTexture(width, height, 1, plat::USAGE_RENDERTARGET, format, plat::POOL_DEFAULT, texture),
              DEV_OK);
    return texture;
  }

  // Members are destroyed in reverse order, so the device is released before the window and the
  // fake system that made them.
  plat::fake::FakeGraphicsSystem graphics;
  std::unique_ptr<plat::IWindow> window;
  std::shared_ptr<plat::IDevice> device;
};

}  // namespace

TEST_F(FakeDeviceTest, BuffersLockWithinTheirBytes) {
  std::shared_ptr<plat::IVertexBuffer> buffer = Vertices(4);
  // Four vertices of 12 bytes each.
  EXPECT_EQ(buffer->GetSize(), 48u);
  EXPECT_EQ(buffer->GetFormat(), 0x002u);
  void* data = nullptr;
  // Bytes 40 to 47 end exactly at the 48-byte size, so this lock is still inside.
  EXPECT_EQ(buffer->Lock(40, 8, data), DEV_OK);
  void* again = nullptr;
  EXPECT_EQ(buffer->Lock(0, 4, again), DEVERR_INVALIDCALL) << "one lock at a time";
  EXPECT_EQ(buffer->Unlock(), DEV_OK);
  EXPECT_EQ(buffer->Unlock(), DEVERR_INVALIDCALL);
  // Bytes 40 to 48 run one byte past the end.
  EXPECT_EQ(buffer->Lock(40, 9, data), DEVERR_INVALIDCALL);
  // `data` still held the pointer from the earlier successful lock, so this checks that a refused
  // lock clears the out pointer.
  EXPECT_EQ(data, nullptr);
  // The offset alone is already past the end, even with a zero size.
  EXPECT_EQ(buffer->Lock(49, 0, data), DEVERR_INVALIDCALL);

  std::shared_ptr<plat::IVertexBuffer> none;
  // A zero-byte buffer is refused.
  EXPECT_EQ(device->CreateVertexBuffer(0, 0, 0x002, plat::POOL_MANAGED, none), DEVERR_INVALIDCALL);
  std::shared_ptr<plat::IIndexBuffer> indices;
  // 102 is not a known index format; the refusal must also leave the out pointer null.
  EXPECT_EQ(device->CreateIndexBuffer(12, 0, static_cast<plat::IndexFormat>(102), plat::POOL_MANAGED, indices),
            DEVERR_INVALIDCALL);
  EXPECT_EQ(indices, nullptr);
}

TEST_F(FakeDeviceTest, DrawsAreRecordedWithWhatTheyRead) {
  std::shared_ptr<plat::IVertexBuffer> vertices = Vertices(6);
  // Nine indices; the indexed draw below starts at index 3 and reads 2, 1, 3.
  std::shared_ptr<plat::IIndexBuffer> indices = Indices({0, 1, 2, 2, 1, 3, 3, 4, 5});
  // Clears the record of the buffer creations so that it starts with the stream binding.
  graphics.ClearRecord();
  EXPECT_EQ(device->SetStreamSource(0, vertices, 12), DEV_OK);
  // The second argument is the base vertex that is added to every index, as the "base vertex 1"
  // check below shows.
  EXPECT_EQ(device->SetIndices(indices, 1), DEV_OK);
  EXPECT_EQ(device->SetVertexFormat(0x002), DEV_OK);
  // One triangle from vertex 3 reads vertices 3 to 5: 3 * 12 = 36 bytes, and the first float is 9.
  EXPECT_EQ(device->DrawPrimitive(plat::PT_TRIANGLELIST, 3, 1), DEV_OK);
  EXPECT_EQ(graphics.GetLastDraw().vertices.size(), 36u);
  float first = 0.0f;
  std::memcpy(&first, graphics.GetLastDraw().vertices.data(), 4);
  EXPECT_EQ(first, 9.0f) << "vertex 3 starts with float 9";

  // Start index 3 and one triangle read indices 2, 1, 3; with base vertex 1 the vertex bytes begin
  // at vertex 1, whose first float is 3.
  EXPECT_EQ(device->DrawIndexedPrimitive(plat::PT_TRIANGLELIST, 0, 4, 3, 1), DEV_OK);
  EXPECT_EQ(graphics.GetLastDraw().indices, (std::vector<uint16_t>{2, 1, 3}));
  std::memcpy(&first, graphics.GetLastDraw().vertices.data(), 4);
  EXPECT_EQ(first, 3.0f) << "base vertex 1";
  EXPECT_EQ(graphics.GetDrawCount(), 2u);
  // Buffers are named by creation order and enumerators are written as plain numbers; the get
  // calls made above leave no entries.
  EXPECT_EQ(graphics.GetRecord(),
            (Lines{"SetStreamSource 0 vb1 12", "SetIndices ib2 1", "SetVertexFormat 0x2", "DrawPrimitive 4 3 1",
                   "DrawIndexedPrimitive 4 0 4 3 1"}));
}

TEST_F(FakeDeviceTest, DrawsOutsideTheirBuffersAreRefused) {
  std::shared_ptr<plat::IVertexBuffer> vertices = Vertices(6);
  std::shared_ptr<plat::IIndexBuffer> indices = Indices({0, 1, 2, 3, 4, 5});
  // Six 12-byte vertices, six indices and base vertex 0. Every case below leaves these bindings as
  // it found them, so each refusal has only its own cause.
  device->SetStreamSource(0, vertices, 12);
  device->SetIndices(indices, 0);
  device->SetVertexFormat(0x002);
  struct Case {
    const char* what;
    std::function<plat::DeviceResult()> draw;
  };
  // Each case goes one step past a limit: a start of 4 reads vertex 6 of 0..5; start index 4 reads
  // index 6 of 0..5; a range of 5 vertices excludes index 5; 7 vertices exceed the 6 in the
  // buffer; a count of 0xFFFFFFFF triangles would overflow the vertex count.
  const Case cases[] = {
      {"vertices past the end", [&] { return device->DrawPrimitive(plat::PT_TRIANGLELIST, 4, 1); }},
      {"indices past the end", [&] { return device->DrawIndexedPrimitive(plat::PT_TRIANGLELIST, 0, 6, 4, 1); }},
      {"an index beyond the vertex range",
       [&] { return device->DrawIndexedPrimitive(plat::PT_TRIANGLELIST, 0, 5, 3, 1); }},
      {"a vertex range past the buffer", [&] { return device->DrawIndexedPrimitive(plat::PT_TRIANGLELIST, 0, 7, 0, 1); }},
      {"an unknown primitive type", [&] { return device->DrawPrimitive(static_cast<plat::PrimitiveType>(6), 0, 1); }},
      {"a huge primitive count", [&] { return device->DrawPrimitive(plat::PT_TRIANGLELIST, 0, 0xFFFFFFFFu); }},
      {"a stride below the vertex size",
       [&] {
         // A stride of 8 is shorter than the 12-byte vertex, so it is refused even though the
         // buffer is long enough.
         device->SetStreamSource(0, vertices, 8);
         plat::DeviceResult result = device->DrawPrimitive(plat::PT_TRIANGLELIST, 0, 1);
         device->SetStreamSource(0, vertices, 12);
         return result;
       }},
      {"no stream",
       [&] {
         device->SetStreamSource(0, nullptr, 0);
         plat::DeviceResult result = device->DrawPrimitive(plat::PT_TRIANGLELIST, 0, 1);
         device->SetStreamSource(0, vertices, 12);
         return result;
       }},
      {"a locked buffer",
       [&] {
         void* data = nullptr;
         // The draw is tried while the vertex buffer is locked, and the buffer is unlocked before
         // the next case runs.
         vertices->Lock(0, 0, data);
         plat::DeviceResult result = device->DrawPrimitive(plat::PT_TRIANGLELIST, 0, 1);
         vertices->Unlock();
         return result;
       }},
      {"memory indices beyond the range",
       [&] {
         const float memory[9] = {};
         // Index 3 lies outside the three-vertex range 0..2.
         const uint16_t bad[3] = {0, 1, 3};
         plat::DeviceResult result = device->DrawIndexedPrimitiveFromMemory(plat::PT_TRIANGLELIST, 0, 3, 1, bad,
                                                                            plat::FMT_INDEX16, memory, 12);
         // Drawing from memory unbinds stream 0 and the indices, so they are bound again for the
         // cases that follow.
         device->SetStreamSource(0, vertices, 12);
         device->SetIndices(indices, 0);
         return result;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unsigned before = graphics.GetDrawCount();
    // A refused draw must also leave the draw count unchanged, so nothing is recorded as drawn.
    EXPECT_EQ(c.draw(), DEVERR_INVALIDCALL);
    EXPECT_EQ(graphics.GetDrawCount(), before);
  }
  // The edge itself is inside.
  EXPECT_EQ(device->DrawPrimitive(plat::PT_TRIANGLELIST, 3, 1), DEV_OK);
  // A strip of 4 triangles needs 6 vertices, exactly the buffer.
  EXPECT_EQ(device->DrawPrimitive(plat::PT_TRIANGLESTRIP, 0, 4), DEV_OK);
  // A list of 3 lines needs 6 vertices.
  EXPECT_EQ(device->DrawPrimitive(plat::PT_LINELIST, 0, 3), DEV_OK);
  // Zero primitives are accepted even when they start at vertex 6, one past the last vertex.
  EXPECT_EQ(device->DrawPrimitive(plat::PT_TRIANGLELIST, 6, 0), DEV_OK) << "nothing to draw";
}

TEST_F(FakeDeviceTest, ForeignBuffersAreRefused) {
  // A vertex buffer the device did not create: its members are fine, but the device refuses it
  // anyway.
  class Foreign : public plat::IVertexBuffer {
    uint32_t GetSize() const override { return 12; }
    uint32_t GetFormat() const override { return 2; }
    plat::DeviceResult Lock(uint32_t, uint32_t, void*&) override { return DEVERR_INVALIDCALL; }
    plat::DeviceResult Unlock() override { return DEVERR_INVALIDCALL; }
  };
  EXPECT_EQ(device->SetStreamSource(0, std::make_shared<Foreign>(), 12), DEVERR_INVALIDCALL);
  // Stream number 16 is refused, even with a buffer from the device.
  EXPECT_EQ(device->SetStreamSource(16, Vertices(3), 12), DEVERR_INVALIDCALL);
}

TEST_F(FakeDeviceTest, DrawsFromMemoryUnbindTheStreamAndIndices) {
  std::shared_ptr<plat::IVertexBuffer> vertices = Vertices(3);
  std::shared_ptr<plat::IIndexBuffer> indices = Indices({0, 1, 2});
  device->SetStreamSource(0, vertices, 12);
  device->SetIndices(indices, 0);
  // This format is not the buffer's and matches the 24-byte rows of `quad`.
  device->SetVertexFormat(0x104);
  // Four vertices of six floats each: 24 bytes, 96 in all.
  const float quad[4][6] = {{0, 9, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 0}, {9, 9, 0, 1, 1, 1}, {9, 0, 0, 1, 1, 0}};
  // A strip of 2 triangles reads all 4 vertices, which the check below compares byte for byte.
  EXPECT_EQ(device->DrawPrimitiveFromMemory(plat::PT_TRIANGLESTRIP, 2, quad, 24), DEV_OK);
  EXPECT_EQ(graphics.GetLastDraw().vertices.size(), sizeof quad);
  EXPECT_EQ(std::memcmp(graphics.GetLastDraw().vertices.data(), quad, sizeof quad), 0);
  EXPECT_EQ(graphics.GetRecord().back(), "DrawPrimitiveFromMemory 5 2 24");
  // The buffer's 12-byte format is restored with stride 12, so the only cause left for a refusal
  // is the unbound stream.
  device->SetVertexFormat(0x002);
  EXPECT_EQ(device->DrawPrimitive(plat::PT_TRIANGLELIST, 0, 1), DEVERR_INVALIDCALL) << "stream 0 was unbound";
}

TEST_F(FakeDeviceTest, RenderTargetsTakeClearsAndComeBack) {
  std::shared_ptr<plat::ITexture> texture = Target(16, 8);
  std::shared_ptr<plat::ISurface> level, depth, backBuffer, autoDepth;
  ASSERT_EQ(device->GetSurfaceLevel(texture, 0, level), DEV_OK);
  ASSERT_EQ(device->CreateDepthStencilSurface(16, 8, plat::FMT_D24X8, 0, depth), DEV_OK);
  ASSERT_EQ(device->GetRenderTarget(backBuffer), DEV_OK);
  ASSERT_EQ(device->GetDepthStencilSurface(autoDepth), DEV_OK);
  graphics.ClearRecord();

  // Setting a target resets the viewport to that target's size, 16 by 8.
  ASSERT_EQ(device->SetRenderTarget(level, depth), DEV_OK);
  plat::Viewport viewport;
  device->GetViewport(viewport);
  EXPECT_EQ(viewport.width, 16u);
  EXPECT_EQ(viewport.height, 8u);
  viewport.width = 4;
  ASSERT_EQ(device->SetViewport(viewport), DEV_OK);
  // Only the 4x8 viewport is cleared: in the 16-wide texture, pixels 0 to 3 of row 0 take the
  // colour and pixel 4 stays black.
  device->Clear(0, nullptr, plat::CLEAR_TARGET, 0xFF102030u, 1.0f, 0);
  plat::Viewport tooLarge;
  tooLarge.width = 64;
  tooLarge.height = 32;
  // The viewport is checked against the current 16x8 target, not against the 64x32 back buffer.
  EXPECT_EQ(device->SetViewport(tooLarge), DEVERR_INVALIDCALL) << "the back buffer's size is too large now";

  std::shared_ptr<plat::ISurface> current;
  device->GetRenderTarget(current);
  EXPECT_EQ(current, level);
  std::vector<uint32_t> pixels;
  ASSERT_EQ(level->ReadPixels(pixels), DEV_OK);
  // 16 * 8 = 128 pixels.
  ASSERT_EQ(pixels.size(), 128u);
  EXPECT_EQ(pixels[0], 0xFF102030u);
  EXPECT_EQ(pixels[3], 0xFF102030u);
  EXPECT_EQ(pixels[4], 0xFF000000u) << "outside the viewport";

  ASSERT_EQ(device->SetRenderTarget(backBuffer, autoDepth), DEV_OK);
  device->Clear(0, nullptr, plat::CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  ASSERT_EQ(backBuffer->ReadPixels(pixels), DEV_OK);
  // Pixel 63 is the end of the back buffer's first row; it is reached only because switching
  // targets reset the viewport to 64x32.
  EXPECT_EQ(pixels[63], 0xFF0000FFu);
  // A refused call is recorded with its result appended after an arrow.
  EXPECT_EQ(graphics.GetRecord(), (Lines{"SetRenderTarget #1/0 ds1", "SetViewport 0 0 4 8",
                                         "Clear 1 0xFF102030 1 0", "SetViewport 0 0 64 32 -> 0x8876086C",
                                         "SetRenderTarget backbuffer autodepth", "Clear 1 0xFF0000FF 1 0"}));
}

TEST_F(FakeDeviceTest, RenderTargetMistakesLeaveTheTargets) {
  std::shared_ptr<plat::ITexture> plain;
  // A managed texture without render-target usage, whose level must be refused as a colour target.
  ASSERT_EQ(device->CreateTexture(8, 8, 1, plat::USAGE_NONE, plat::FMT_X8R8G8B8, plat::POOL_MANAGED, plain), DEV_OK);
  std::shared_ptr<plat::ITexture> target = Target(32, 32);
  std::shared_ptr<plat::ISurface> plainLevel, targetLevel, smallDepth, backBuffer, autoDepth;
  device->GetSurfaceLevel(plain, 0, plainLevel);
  device->GetSurfaceLevel(target, 0, targetLevel);
  device->CreateDepthStencilSurface(16, 16, plat::FMT_D16, 0, smallDepth);
  device->GetRenderTarget(backBuffer);
  device->GetDepthStencilSurface(autoDepth);
  std::shared_ptr<plat::ISurface> none;
  // The texture has one level, so level 1 does not exist.
  EXPECT_EQ(device->GetSurfaceLevel(target, 1, none), DEVERR_INVALIDCALL);
  // A colour format is refused for a depth-stencil surface.
  EXPECT_EQ(device->CreateDepthStencilSurface(16, 16, plat::FMT_X8R8G8B8, 0, none), DEVERR_INVALIDCALL);

  EXPECT_EQ(device->SetRenderTarget(nullptr, nullptr), DEVERR_INVALIDCALL);
  EXPECT_EQ(device->SetRenderTarget(plainLevel, nullptr), DEVERR_INVALIDCALL) << "not a render target";
  // A 16x16 depth surface is smaller than the 32x32 target.
  EXPECT_EQ(device->SetRenderTarget(targetLevel, smallDepth), DEVERR_INVALIDCALL) << "depth smaller than the target";
  EXPECT_EQ(device->SetRenderTarget(autoDepth, nullptr), DEVERR_INVALIDCALL) << "a depth surface as colour";
  EXPECT_EQ(device->SetRenderTarget(targetLevel, backBuffer), DEVERR_INVALIDCALL) << "a colour surface as depth";
  std::shared_ptr<plat::ISurface> current;
  device->GetRenderTarget(current);
  // None of the refused calls moved the target off the back buffer.
  EXPECT_EQ(current, backBuffer);

  // A reset makes the back buffer the target again; surfaces from before are stale.
  ASSERT_EQ(device->SetRenderTarget(targetLevel, nullptr), DEV_OK);
  // The parameters from device creation, so the reset changes nothing but the surfaces.
  plat::PresentParameters params = graphics.GetPresentParameters();
  ASSERT_EQ(device->Reset(params), DEV_OK);
  device->GetRenderTarget(current);
  EXPECT_NE(current, targetLevel);
  EXPECT_NE(current, backBuffer);
  plat::SurfaceDesc desc;
  EXPECT_EQ(current->GetDesc(desc), DEV_OK);
  EXPECT_EQ(desc.width, 64u);
  EXPECT_EQ(device->SetRenderTarget(backBuffer, nullptr), DEVERR_INVALIDCALL) << "stale";
  // Without strict reset a default-pool texture survives, and its level is still a valid target.
  EXPECT_EQ(device->SetRenderTarget(targetLevel, nullptr), DEV_OK) << "textures survive a reset";
}

TEST_F(FakeDeviceTest, StrictResetWaitsForEveryDefaultPoolResource) {
  // In strict mode a reset is refused while any default-pool resource is still held.
  graphics.SetStrictReset(true);
  const plat::PresentParameters params = graphics.GetPresentParameters();
  struct Case {
    const char* what;
    // Any resource type is kept as shared_ptr<void>, so one loop can hold and release each of
    // them.
    std::function<std::shared_ptr<void>()> make;
  };
  const Case cases[] = {
      {"a render-target texture", [&] { return std::static_pointer_cast<void>(Target(8, 8)); }},
      {"a depth surface",
       [&] {
         std::shared_ptr<plat::ISurface> depth;
         device->CreateDepthStencilSurface(8, 8, plat::FMT_D24X8, 0, depth);
         return std::static_pointer_cast<void>(depth);
       }},
      {"a default-pool vertex buffer",
       [&] {
         std::shared_ptr<plat::IVertexBuffer> buffer;
         device->CreateVertexBuffer(12, 0, 2, plat::POOL_DEFAULT, buffer);
         return std::static_pointer_cast<void>(buffer);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<void> resource = c.make();
    // Catches a creation failure, which the lambdas above ignore.
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(device->Reset(params), DEVERR_INVALIDCALL);
    // Drops the test's only reference, after which the reset must succeed.
    resource.reset();
    EXPECT_EQ(device->Reset(params), DEV_OK);
  }
  std::shared_ptr<plat::IVertexBuffer> managed;
  device->CreateVertexBuffer(12, 0, 2, plat::POOL_MANAGED, managed);
  // The managed buffer stays held across this reset and still does not block it.
  EXPECT_EQ(device->Reset(params), DEV_OK) << "managed buffers survive a reset";
}

TEST_F(FakeDeviceTest, ScriptedCreationFailures) {
  // Each scripted call returns the given result instead of creating anything.
  graphics.ScriptResult(plat::fake::FakeCall::CreateTexture, plat::DEV_E_OUTOFMEMORY);
  graphics.ScriptResult(plat::fake::FakeCall::CreateVertexBuffer, plat::DEV_E_OUTOFMEMORY);
  graphics.ScriptResult(plat::fake::FakeCall::CreateIndexBuffer, plat::DEV_E_OUTOFMEMORY);
  graphics.ScriptResult(plat::fake::FakeCall::CreateDepthStencilSurface, plat::DEV_E_OUTOFMEMORY);
  std::shared_ptr<plat::ITexture> texture;
  EXPECT_EQ(device->CreateTexture(8, 8, 1, plat::USAGE_RENDERTARGET, plat::FMT_X8R8G8B8, plat::POOL_DEFAULT, texture),
            plat::DEV_E_OUTOFMEMORY);
  std::shared_ptr<plat::IVertexBuffer> vertices;
  EXPECT_EQ(device->CreateVertexBuffer(12, 0, 2, plat::POOL_MANAGED, vertices), plat::DEV_E_OUTOFMEMORY);
  std::shared_ptr<plat::IIndexBuffer> indices;
  EXPECT_EQ(device->CreateIndexBuffer(6, 0, plat::FMT_INDEX16, plat::POOL_MANAGED, indices), plat::DEV_E_OUTOFMEMORY);
  std::shared_ptr<plat::ISurface> depth;
  EXPECT_EQ(device->CreateDepthStencilSurface(8, 8, plat::FMT_D24X8, 0, depth), plat::DEV_E_OUTOFMEMORY);
  // Failed creations leave every out pointer null.
  EXPECT_TRUE(!texture && !vertices && !indices && !depth);
  // The record names formats and pools and appends each failed result.
  EXPECT_EQ(graphics.GetRecord(),
            (Lines{"CreateTexture 8x8 levels 1 X8R8G8B8 default -> 0x8007000E",
                   "CreateVertexBuffer 12 0x2 managed -> 0x8007000E", "CreateIndexBuffer 6 managed -> 0x8007000E",
                   "CreateDepthStencilSurface 8x8 D24X8 -> 0x8007000E"}));
}
