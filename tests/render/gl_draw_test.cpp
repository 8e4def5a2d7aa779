// Drawing and render targets of the GL device on SDL's offscreen driver: what lands in which
// pixel. Pre-transformed vertices use the pixel centres of the device the engine was written
// for (pixel (i, j) is centred at (i, j)); triangles counter-clockwise on the final picture are
// culled by default.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "gl_fixture.h"
#include "platform/draw_skips.h"
#include "platform/gl/gl_batch.h"
#include "platform/gl/gl_buffers.h"
#include "platform/gl/gl_calls.h"
#include "platform/vertex_format.h"

namespace {

using plat::DEV_OK;

struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
};

class GlDrawTest : public testsupport::GlDeviceFixture {
 protected:
  void SetUp() override {
    GlDeviceFixture::SetUp();
    if (HasFatalFailure()) return;
    device->SetRenderState(plat::fx::RS_LIGHTING, 0);
    device->SetRenderState(plat::fx::RS_ZENABLE, 0);
    ASSERT_EQ(device->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), DEV_OK);
  }

  // A rectangle of two triangles, clockwise on the picture, in one colour.
  void Rectangle(float x0, float y0, float x1, float y1, uint32_t colour) {
    const ScreenVertex quad[4] = {{x0, y0, 0, 1, colour}, {x1, y0, 0, 1, colour}, {x0, y1, 0, 1, colour},
                                  {x1, y1, 0, 1, colour}};
    device->SetVertexFormat(plat::FVF_XYZRHW | plat::FVF_DIFFUSE);
    ASSERT_EQ(device->DrawPrimitiveFromMemory(plat::PT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), DEV_OK);
  }
};

}  // namespace

TEST_F(GlDrawTest, PreTransformedVerticesCoverPixelsByTheirCentres) {
  Rectangle(10, 20, 20, 25, 0xFF112233u);
  std::vector<uint32_t> pixels = BackBuffer();
  auto at = [&](unsigned x, unsigned y) { return pixels.at(y * 800 + x); };
  EXPECT_EQ(at(10, 20), 0xFF112233u) << "colours arrive as ARGB words";
  EXPECT_EQ(at(19, 24), 0xFF112233u);
  EXPECT_EQ(at(20, 24), 0xFF000000u) << "x 20 is the edge, not covered";
  EXPECT_EQ(at(19, 25), 0xFF000000u);
  EXPECT_EQ(at(9, 20), 0xFF000000u);
  EXPECT_EQ(at(10, 19), 0xFF000000u);

  // Within a viewport the coordinates stay those of the target; outside it nothing is drawn.
  plat::Viewport viewport;
  viewport.x = 100;
  viewport.y = 50;
  viewport.width = 200;
  viewport.height = 100;
  ASSERT_EQ(device->SetViewport(viewport), DEV_OK);
  Rectangle(90, 140, 110, 160, 0xFF00FF00u);
  pixels = BackBuffer();
  EXPECT_EQ(at(100, 140), 0xFF00FF00u);
  EXPECT_EQ(at(109, 149), 0xFF00FF00u);
  EXPECT_EQ(at(99, 140), 0xFF000000u);
  EXPECT_EQ(at(100, 150), 0xFF000000u);
}

TEST_F(GlDrawTest, CounterClockwiseTrianglesAreCulledByDefault) {
  const uint32_t red = 0xFFFF0000u;
  // (0, 0) -> (0, 100) -> (100, 0): down, then up to the right: counter-clockwise on the picture.
  const ScreenVertex counter[3] = {{0, 0, 0, 1, red}, {0, 100, 0, 1, red}, {100, 0, 0, 1, red}};
  const ScreenVertex clockwise[3] = {{200, 0, 0, 1, red}, {300, 0, 0, 1, red}, {200, 100, 0, 1, red}};
  device->SetVertexFormat(plat::FVF_XYZRHW | plat::FVF_DIFFUSE);
  ASSERT_EQ(device->DrawPrimitiveFromMemory(plat::PT_TRIANGLELIST, 1, counter, sizeof(ScreenVertex)), DEV_OK);
  ASSERT_EQ(device->DrawPrimitiveFromMemory(plat::PT_TRIANGLELIST, 1, clockwise, sizeof(ScreenVertex)), DEV_OK);
  EXPECT_EQ(Pixel(10, 10), 0xFF000000u) << "culled";
  EXPECT_EQ(Pixel(210, 10), red);

  device->SetRenderState(plat::fx::RS_CULLMODE, plat::fx::CULL_NONE);
  ASSERT_EQ(device->DrawPrimitiveFromMemory(plat::PT_TRIANGLELIST, 1, counter, sizeof(ScreenVertex)), DEV_OK);
  EXPECT_EQ(Pixel(10, 10), red);

  device->SetRenderState(plat::fx::RS_CULLMODE, plat::fx::CULL_CW);
  device->Clear(0, nullptr, plat::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device->DrawPrimitiveFromMemory(plat::PT_TRIANGLELIST, 1, counter, sizeof(ScreenVertex));
  device->DrawPrimitiveFromMemory(plat::PT_TRIANGLELIST, 1, clockwise, sizeof(ScreenVertex));
  EXPECT_EQ(Pixel(10, 10), red);
  EXPECT_EQ(Pixel(210, 10), 0xFF000000u);
}

TEST_F(GlDrawTest, BuffersDrawThroughTheTransforms) {
  // Two triangles in world units, an identity view and a projection scaling by 1/100: the
  // quad (-50, 50) .. (0, 0) fills the upper left quarter of the upper left quarter.
  struct Vertex {
    float x, y, z;
    uint32_t colour;
  };
  const Vertex vertices[4] = {{-50, 50, 0.5f, 0xFF0000FFu}, {0, 50, 0.5f, 0xFF0000FFu}, {-50, 0, 0.5f, 0xFF0000FFu},
                              {0, 0, 0.5f, 0xFF0000FFu}};
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  std::shared_ptr<plat::IVertexBuffer> vertexBuffer;
  std::shared_ptr<plat::IIndexBuffer> indexBuffer;
  ASSERT_EQ(device->CreateVertexBuffer(sizeof vertices, 0, 0x042, plat::POOL_MANAGED, vertexBuffer), DEV_OK);
  ASSERT_EQ(device->CreateIndexBuffer(sizeof indices, 0, plat::FMT_INDEX16, plat::POOL_MANAGED, indexBuffer), DEV_OK);
  void* data = nullptr;
  ASSERT_EQ(vertexBuffer->Lock(0, 0, data), DEV_OK);
  std::memcpy(data, vertices, sizeof vertices);
  vertexBuffer->Unlock();
  ASSERT_EQ(indexBuffer->Lock(0, 0, data), DEV_OK);
  std::memcpy(data, indices, sizeof indices);
  indexBuffer->Unlock();

  float projection[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  device->SetTransform(plat::TS_PROJECTION, projection);
  device->SetRenderState(plat::fx::RS_CULLMODE, plat::fx::CULL_NONE);
  device->SetStreamSource(0, vertexBuffer, sizeof(Vertex));
  device->SetIndices(indexBuffer, 0);
  device->SetVertexFormat(0x042);
  ASSERT_EQ(device->DrawIndexedPrimitive(plat::PT_TRIANGLELIST, 0, 4, 0, 2), DEV_OK);
  EXPECT_EQ(Pixel(210, 160), 0xFF0000FFu) << "upper left, y up in world units";
  EXPECT_EQ(Pixel(390, 290), 0xFF0000FFu);
  EXPECT_EQ(Pixel(410, 160), 0xFF000000u);
  EXPECT_EQ(Pixel(210, 310), 0xFF000000u);

  // Moved by the world matrix, drawn without indices from the same buffer.
  float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 50, -50, 0, 1};
  device->SetTransform(plat::TS_WORLD, world);
  ASSERT_EQ(device->DrawPrimitive(plat::PT_TRIANGLELIST, 0, 1), DEV_OK);
  EXPECT_EQ(Pixel(410, 310), 0xFF0000FFu);
}

// GL keeps each array pointer from draw to draw and is told again only what changes. A draw from
// another buffer at the same place reads that buffer; a buffer let go while GL still points into
// it (an array the next draw does not use) is not taken for the buffer made after it.
TEST_F(GlDrawTest, EachDrawReadsItsOwnBufferWhereverTheOthersLeftTheArrays) {
  struct Vertex {
    float x, y, z;
    uint32_t colour;
  };
  // Each a GL buffer object: a quad, then room past what small buffers drawn from memory hold.
  auto make = [&](float x0, uint32_t colour, uint32_t format, std::shared_ptr<plat::IVertexBuffer>& buffer) {
    std::vector<Vertex> quad = {{x0, 50, 0.5f, colour}, {x0 + 20, 50, 0.5f, colour}, {x0, 0, 0.5f, colour},
                                {x0 + 20, 0, 0.5f, colour}};
    quad.resize(plat::gl::kMemoryDrawnBytes / sizeof(Vertex) + 1, quad.back());
    const uint32_t bytes = static_cast<uint32_t>(quad.size() * sizeof(Vertex));
    ASSERT_EQ(device->CreateVertexBuffer(bytes, 0, format, plat::POOL_MANAGED, buffer), DEV_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, data), DEV_OK);
    std::memcpy(data, quad.data(), bytes);
    buffer->Unlock();
  };
  auto draw = [&](const std::shared_ptr<plat::IVertexBuffer>& buffer, uint32_t format, unsigned stride) {
    device->SetStreamSource(0, buffer, stride);
    device->SetVertexFormat(format);
    ASSERT_EQ(device->DrawPrimitive(plat::PT_TRIANGLESTRIP, 0, 2), DEV_OK);
  };
  float projection[16] = {0.01f, 0, 0, 0, 0, 0.01f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  device->SetTransform(plat::TS_PROJECTION, projection);
  device->SetRenderState(plat::fx::RS_CULLMODE, plat::fx::CULL_NONE);
  const uint32_t coloured = plat::FVF_XYZ | plat::FVF_DIFFUSE;
  std::shared_ptr<plat::IVertexBuffer> red, green, plain, blue;
  make(-60, 0xFFFF0000u, coloured, red);
  make(-30, 0xFF00FF00u, coloured, green);
  draw(red, coloured, sizeof(Vertex));
  draw(green, coloured, sizeof(Vertex));
  draw(red, coloured, sizeof(Vertex));
  // Positions alone (white), read at the stride of the coloured vertices; the colour array stays
  // pointed into the red buffer, which then goes.
  make(0, 0xFF000000u, plat::FVF_XYZ, plain);
  draw(plain, plat::FVF_XYZ, sizeof(Vertex));
  device->SetStreamSource(0, nullptr, 0);
  red.reset();
  make(30, 0xFF0000FFu, coloured, blue);
  draw(blue, coloured, sizeof(Vertex));
  EXPECT_EQ(Pixel(200, 290), 0xFFFF0000u);
  EXPECT_EQ(Pixel(320, 290), 0xFF00FF00u);
  EXPECT_EQ(Pixel(440, 290), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(560, 290), 0xFF0000FFu);
}

TEST_F(GlDrawTest, TexturesOfRenderTargetsHoldTheirTopRowFirst) {
  std::shared_ptr<plat::ITexture> texture;
  ASSERT_EQ(device->CreateTexture(64, 32, 1, plat::USAGE_RENDERTARGET, plat::FMT_X8R8G8B8, plat::POOL_DEFAULT, texture),
            DEV_OK);
  std::shared_ptr<plat::ISurface> level, depth, backBuffer, autoDepth;
  ASSERT_EQ(device->GetSurfaceLevel(texture, 0, level), DEV_OK);
  ASSERT_EQ(device->CreateDepthStencilSurface(64, 32, plat::FMT_D24X8, 0, depth), DEV_OK);
  device->GetRenderTarget(backBuffer);
  device->GetDepthStencilSurface(autoDepth);

  ASSERT_EQ(device->SetRenderTarget(level, depth), DEV_OK);
  plat::Viewport viewport;
  device->GetViewport(viewport);
  EXPECT_EQ(viewport.width, 64u);
  device->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
  Rectangle(0, 0, 32, 8, 0xFFFF0000u);  // the top left corner
  std::vector<uint32_t> texels;
  ASSERT_EQ(level->ReadPixels(texels), DEV_OK);
  ASSERT_EQ(texels.size(), 64u * 32u);
  EXPECT_EQ(texels[0], 0xFFFF0000u);
  EXPECT_EQ(texels[7 * 64 + 31], 0xFFFF0000u);
  EXPECT_EQ(texels[8 * 64], 0xFF0000FFu);
  EXPECT_EQ(texels[32], 0xFF0000FFu);

  // Back on the back buffer, the texture drawn over the whole target keeps its orientation.
  ASSERT_EQ(device->SetRenderTarget(backBuffer, autoDepth), DEV_OK);
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, plat::fx::TSS_COLOROP, plat::fx::TOP_SELECTARG1);
  device->SetTextureStageState(0, plat::fx::TSS_COLORARG1, plat::fx::TA_TEXTURE);
  struct TexturedVertex {
    float x, y, z, rhw, u, v;
  };
  const TexturedVertex quad[4] = {{0, 600, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 0}, {800, 600, 0, 1, 1, 1}, {800, 0, 0, 1, 1, 0}};
  device->SetVertexFormat(plat::FVF_XYZRHW | plat::FVF_TEX1);
  ASSERT_EQ(device->DrawPrimitiveFromMemory(plat::PT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex)), DEV_OK);
  EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(Pixel(390, 140), 0xFFFF0000u);
  EXPECT_EQ(Pixel(10, 300), 0xFF0000FFu);
  EXPECT_EQ(Pixel(600, 10), 0xFF0000FFu);
  device->SetTexture(0, nullptr);
}

TEST_F(GlDrawTest, TargetsWithTheirOwnDepthTestAgainstIt) {
  std::shared_ptr<plat::ITexture> texture;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, plat::USAGE_RENDERTARGET, plat::FMT_X8R8G8B8, plat::POOL_DEFAULT, texture),
            DEV_OK);
  std::shared_ptr<plat::ISurface> level, depth;
  device->GetSurfaceLevel(texture, 0, level);
  ASSERT_EQ(device->CreateDepthStencilSurface(16, 16, plat::FMT_D24X8, 0, depth), DEV_OK);
  ASSERT_EQ(device->SetRenderTarget(level, depth), DEV_OK);
  device->SetRenderState(plat::fx::RS_ZENABLE, 1);
  device->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  const ScreenVertex nearQuad[4] = {{0, 0, 0.2f, 1, 0xFF00FF00u}, {16, 0, 0.2f, 1, 0xFF00FF00u},
                                    {0, 16, 0.2f, 1, 0xFF00FF00u}, {16, 16, 0.2f, 1, 0xFF00FF00u}};
  ScreenVertex farQuad[4];
  std::memcpy(farQuad, nearQuad, sizeof farQuad);
  for (ScreenVertex& v : farQuad) {
    v.z = 0.8f;
    v.colour = 0xFFFF0000u;
  }
  device->SetVertexFormat(plat::FVF_XYZRHW | plat::FVF_DIFFUSE);
  device->DrawPrimitiveFromMemory(plat::PT_TRIANGLESTRIP, 2, nearQuad, sizeof(ScreenVertex));
  device->DrawPrimitiveFromMemory(plat::PT_TRIANGLESTRIP, 2, farQuad, sizeof(ScreenVertex));
  std::vector<uint32_t> texels;
  ASSERT_EQ(level->ReadPixels(texels), DEV_OK);
  EXPECT_EQ(texels[8 * 16 + 8], 0xFF00FF00u) << "the far quad is behind";

  std::shared_ptr<plat::ISurface> smallDepth;
  device->CreateDepthStencilSurface(8, 8, plat::FMT_D16, 0, smallDepth);
  EXPECT_EQ(device->SetRenderTarget(level, smallDepth), plat::DEVERR_INVALIDCALL);
  std::shared_ptr<plat::ISurface> current;
  device->GetRenderTarget(current);
  EXPECT_EQ(current, level);
}

TEST_F(GlDrawTest, AResetBringsTheBackBufferBack) {
  std::shared_ptr<plat::ITexture> texture;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, plat::USAGE_RENDERTARGET, plat::FMT_X8R8G8B8, plat::POOL_DEFAULT, texture),
            DEV_OK);
  std::shared_ptr<plat::ISurface> level, before;
  device->GetRenderTarget(before);
  device->GetSurfaceLevel(texture, 0, level);
  ASSERT_EQ(device->SetRenderTarget(level, nullptr), DEV_OK);
  ASSERT_EQ(device->Reset(presentParams), DEV_OK);
  std::shared_ptr<plat::ISurface> current;
  device->GetRenderTarget(current);
  plat::SurfaceDesc desc;
  ASSERT_EQ(current->GetDesc(desc), DEV_OK);
  EXPECT_EQ(desc.width, 800u);
  EXPECT_EQ(device->SetRenderTarget(before, nullptr), plat::DEVERR_INVALIDCALL) << "from before the reset";
  device->Clear(0, nullptr, plat::CLEAR_TARGET, 0xFF123456u, 1.0f, 0);
  EXPECT_EQ(Pixel(799, 599), 0xFF123456u);
  EXPECT_EQ(device->SetRenderTarget(level, nullptr), DEV_OK) << "textures survive";
}

namespace {

// Quads of 20 x 20 units, centred on (x, y) units from the middle of the picture (one unit one
// pixel, y up), each drawn by itself as the sprites are: a small indexed list in memory.
class GlBatchTest : public GlDrawTest {
 protected:
  struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
  };
  void SetUp() override {
    GlDrawTest::SetUp();
    if (HasFatalFailure()) return;
    PlainDrawing();
    const float projection[16] = {1 / 400.0f, 0, 0, 0, 0, 1 / 300.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device->SetTransform(plat::TS_PROJECTION, projection);
    device->SetTextureStageState(0, plat::fx::TSS_COLOROP, plat::fx::TOP_SELECTARG2);  // the diffuse colour
  }
  void TearDown() override {
    plat::SetDrawSkipsOn(true);
    GlDrawTest::TearDown();
  }
  void Quad(float x, float y, uint32_t colour) {
    const plat::Matrix16 world = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1};
    Quad(world, colour);
  }
  // Each vertex `padding` bytes longer than its format: the device takes any stride that holds
  // it. `spare` vertices no index names follow the quad's four.
  void Quad(const plat::Matrix16& world, uint32_t colour, uint32_t spare = 0) {
    device->SetTransform(plat::TS_WORLD, world.data());
    const Vertex quad[4] = {{-10, 10, 0.5f, colour, 0, 0}, {10, 10, 0.5f, colour, 1, 0},
                            {-10, -10, 0.5f, colour, 0, 1}, {10, -10, 0.5f, colour, 1, 1}};
    const size_t stride = sizeof(Vertex) + padding;
    std::vector<uint8_t> bytes((4 + spare) * stride, 0xEE);
    for (size_t i = 0; i < 4 + spare; ++i) std::memcpy(&bytes[i * stride], &quad[i % 4], sizeof(Vertex));
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    device->SetVertexFormat(plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1);
    ASSERT_EQ(device->DrawIndexedPrimitiveFromMemory(plat::PT_TRIANGLELIST, 0, 4 + spare, 2, indices,
                                                      plat::FMT_INDEX16, bytes.data(), static_cast<uint32_t>(stride)),
              DEV_OK);
  }
  uint32_t At(float x, float y) { return Pixel(static_cast<unsigned>(400 + x), static_cast<unsigned>(300 - y)); }
  std::shared_ptr<plat::ITexture> texture, other;
  size_t padding = 0;
};

}  // namespace

// Sprites of one state go to GL as one draw; what lies between two of them (a state told and
// told back, another state, a texture written or bound, vertices of another stride) shows as it
// would draw each alone. Skips off, each draw goes alone by the same path: the pictures must not
// differ.
TEST_F(GlBatchTest, SmallDrawsOfOneStateJoinAndDrawAsEachAlone) {
  const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, black = 0xFF000000u;
  const struct Case {
    const char* name;
    std::function<void(plat::IDevice&, plat::ITexture&)> between;  // after the first quad
    uint32_t second;                              // what the second quad shows
    bool textured = false;                        // the quads show the texture, not their colour
    bool joins = false;                           // all three go to GL as one draw
  } cases[] = {
      {"nothing between", [](plat::IDevice&, plat::ITexture&) {}, green, false, true},
      {"8 more bytes a vertex", [this](plat::IDevice&, plat::ITexture&) { padding = 8; }, green},
      {"a render state",
       [](plat::IDevice& device, plat::ITexture&) {
         device.SetRenderState(plat::fx::RS_CULLMODE, plat::fx::CULL_CW);  // the quads' turn
       },
       black},
      {"another texture", [this](plat::IDevice& device, plat::ITexture&) { device.SetTexture(0, other); },
       0xFF00FFFFu, true},
      {"a state told and told back",
       [](plat::IDevice& device, plat::ITexture&) {
         device.SetRenderState(plat::fx::RS_TEXTUREFACTOR, 0xFF123456u);
         device.SetTextureStageState(0, plat::fx::TSS_COLORARG2, plat::fx::TA_TFACTOR);
         device.SetTextureStageState(0, plat::fx::TSS_COLORARG2, plat::fx::TA_DIFFUSE);
       },
       green},
      {"a stage state",
       [](plat::IDevice& device, plat::ITexture&) {
         device.SetTextureStageState(0, plat::fx::TSS_COLORARG2, plat::fx::TA_TFACTOR);
       },
       0xFF123456u},
      {"a texture written",
       [](plat::IDevice&, plat::ITexture& texture) {
         const uint32_t texel = 0xFF0000FFu;
         ASSERT_EQ(texture.UploadLevel(0, &texel, 4), DEV_OK);
       },
       blue, true},
  };
  std::vector<uint32_t> pictures[2];
  uint64_t calls[2] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int skips = 0; skips < 2; ++skips) {
      plat::SetDrawSkipsOn(skips == 1);
      padding = 0;
      device->SetRenderState(plat::fx::RS_CULLMODE, plat::fx::CULL_NONE);
      texture = Texel(red);
      other = Texel(0xFF00FFFFu);  // made before: a texture written draws the batch
      device->SetTexture(0, texture);
      device->SetRenderState(plat::fx::RS_TEXTUREFACTOR, 0xFF123456u);
      device->SetTextureStageState(0, plat::fx::TSS_COLORARG2, plat::fx::TA_DIFFUSE);
      device->SetTextureStageState(0, plat::fx::TSS_COLORARG1, plat::fx::TA_TEXTURE);
      device->SetTextureStageState(0, plat::fx::TSS_COLOROP,
                                   c.textured ? plat::fx::TOP_SELECTARG1 : plat::fx::TOP_SELECTARG2);
      ASSERT_EQ(device->Clear(0, nullptr, plat::CLEAR_TARGET, 0xFF000000u, 1.0f, 0), DEV_OK);
      ASSERT_EQ(device->BeginScene(), DEV_OK);
      const uint64_t before = plat::gl::GlCallCount();
      ASSERT_NO_FATAL_FAILURE(Quad(-100, 50, c.textured ? blue : green));
      c.between(*device, *texture);
      ASSERT_NO_FATAL_FAILURE(Quad(100, -50, c.textured ? blue : green));
      ASSERT_NO_FATAL_FAILURE(Quad(0, 0, c.textured ? blue : green));
      calls[skips] = plat::gl::GlCallCount() - before;
      ASSERT_EQ(device->EndScene(), DEV_OK);
      EXPECT_EQ(At(-100, 50), c.textured ? red : green) << "the first quad, skips " << skips;
      EXPECT_EQ(At(100, -50), c.second) << "the second quad, skips " << skips;
      EXPECT_EQ(At(0, 0), c.second) << "the third quad, skips " << skips;
      EXPECT_EQ(At(50, 50), black);
      pictures[skips] = BackBuffer();
      device->SetTexture(0, nullptr);
      texture.reset();
      other.reset();
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << "skips on and off draw the same";
    if (c.joins) {
      EXPECT_LT(calls[1], calls[0]) << "joined: fewer GL calls than three draws alone";
    }
  }
}

// A read of pixels inside a scene draws the batch waiting for GL first, whichever target it reads.
TEST_F(GlBatchTest, ReadsInsideASceneDrawTheWaitingBatchFirst) {
  std::shared_ptr<plat::ITexture> target;
  ASSERT_EQ(device->CreateTexture(32, 32, 1, plat::USAGE_RENDERTARGET, plat::FMT_X8R8G8B8, plat::POOL_DEFAULT, target),
            DEV_OK);
  std::shared_ptr<plat::ISurface> backBuffer, level;
  ASSERT_EQ(device->GetRenderTarget(backBuffer), DEV_OK);
  ASSERT_EQ(device->GetSurfaceLevel(target, 0, level), DEV_OK);
  const float projection[16] = {0.1f, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // the quad fills the target
  for (const auto& surface : {backBuffer, level}) {
    SCOPED_TRACE(surface == level ? "a texture's level" : "the back buffer");
    ASSERT_EQ(device->SetRenderTarget(surface, nullptr), DEV_OK);
    device->SetTransform(plat::TS_PROJECTION, projection);
    ASSERT_EQ(device->Clear(0, nullptr, plat::CLEAR_TARGET, 0xFF000000u, 1.0f, 0), DEV_OK);
    ASSERT_EQ(device->BeginScene(), DEV_OK);
    ASSERT_NO_FATAL_FAILURE(Quad(0, 0, 0xFF00FF00u));
    std::vector<uint32_t> pixels;
    ASSERT_EQ(surface->ReadPixels(pixels), DEV_OK);
    ASSERT_EQ(device->EndScene(), DEV_OK);
    plat::SurfaceDesc desc;
    ASSERT_EQ(surface->GetDesc(desc), DEV_OK);
    EXPECT_EQ(pixels.at(desc.height / 2 * desc.width + desc.width / 2), 0xFF00FF00u);
  }
}

namespace {

plat::Matrix16 Scaling(float x, float y, float z) { return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1}; }
plat::Matrix16 Translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }
// Row vectors: turning x towards y (about z) and y towards z (about x) by `degrees`.
plat::Matrix16 TurnAboutZ(float degrees) {
  const float c = std::cos(degrees * 3.14159265f / 180), s = std::sin(degrees * 3.14159265f / 180);
  return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
plat::Matrix16 TurnAboutX(float degrees) {
  const float c = std::cos(degrees * 3.14159265f / 180), s = std::sin(degrees * 3.14159265f / 180);
  return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}

}  // namespace

// A draw that joins has its positions moved into view space on the CPU, with the skips on or off;
// one too large to join goes through GL's own transform. Under a turned, unevenly scaled world and
// a tilted, turned and moved view both land on the same pixels (but for rounding on the edges).
TEST_F(GlBatchTest, JoinedDrawsLandWhereGlsOwnTransformPutsThem) {
  using plat::Multiply;
  const plat::Matrix16 world =
      Multiply(Multiply(Scaling(5, 2, 1), TurnAboutZ(30)), Translation(40, -20, 3));
  const plat::Matrix16 view = Multiply(Multiply(TurnAboutX(35), TurnAboutZ(-70)), Translation(-30, 15, 10));
  // Depth from -500 to 500 units within the clip volume.
  const float projection[16] = {1 / 400.0f, 0, 0, 0, 0, 1 / 300.0f, 0, 0, 0, 0, 1 / 1000.0f, 0, 0, 0, 0.5f, 1};
  device->SetTransform(plat::TS_PROJECTION, projection);
  device->SetTransform(plat::TS_VIEW, view.data());
  const uint32_t green = 0xFF00FF00u;
  std::vector<uint32_t> pictures[2];
  for (int glTransform = 0; glTransform < 2; ++glTransform) {
    ASSERT_EQ(device->Clear(0, nullptr, plat::CLEAR_TARGET, 0xFF000000u, 1.0f, 0), DEV_OK);
    ASSERT_EQ(device->BeginScene(), DEV_OK);
    ASSERT_NO_FATAL_FAILURE(Quad(world, green, glTransform ? plat::gl::GlDrawBatch::kMaxDrawVertices : 0));
    ASSERT_EQ(device->EndScene(), DEV_OK);
    pictures[glTransform] = BackBuffer();
  }
  size_t covered = 0, differing = 0;
  for (size_t i = 0; i < pictures[0].size(); ++i) {
    covered += pictures[1][i] == green;
    differing += pictures[0][i] != pictures[1][i];
  }
  EXPECT_GT(covered, 1000u) << "the quad shows";
  EXPECT_LE(differing, 8u) << "of " << covered << " pixels covered";
}
