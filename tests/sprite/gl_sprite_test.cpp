// A sprite drawn through GL: white, 64 x 64, at alpha 0.5 over black with "TranspNoLight.fx",
// seen through an orthographic 800 x 600 camera (one unit a pixel, y up, origin at the centre).
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Sprites/sceneloader.h"
#include "Sprites/sprite.h"
#include "gl_engine.h"
#include "platform/draw_skips.h"
#include "platform/gl/gl_system.h"
#include "quenlor_camera.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_root.h"
#include "quenlor_rsbasic.h"
#include "quenlor_rsrendertargets.h"
#include "quenlor_texturemanager.h"
#include "temp_dir.h"

using namespace Quenlor;

namespace {

using testsupport::Channel;

::testing::AssertionResult Grey(uint32_t actual, int level, int tolerance) {
  for (int shift : {16, 8, 0})
    if (std::abs(Channel(actual, shift) - level) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not grey " << std::dec << level;
  return ::testing::AssertionSuccess();
}

class GlSpriteTest : public testsupport::GlSceneFixture {
 protected:
  void SetUp() override {
    GlEngineFixture::SetUp();
    dir.write("game/TranspNoLight.fx", testsupport::ReadFile(std::string(QUENLOR_DATA_EFFECTS) + "/TranspNoLight.fx"));
    const std::vector<uint8_t> white(64 * 64 * 4, 0xFF);
    ASSERT_TRUE(stbi_write_png(dir.file("game/glwhite64.png").c_str(), 64, 64, 4, white.data(), 64 * 4));
    CResourceManager::Instance().Init(dir.file("game").c_str(), true);
    // The sprites' quads lie at z = 1000: the far plane is beyond them.
    StartScene(2000.0f);
  }

  void TearDown() override {
    CTextureManager::Instance().DeleteTexture("glwhite64.png");
    GlSceneFixture::TearDown();
  }

  // The back buffer after drawing the sprite at the origin (texel (x, y) of a screen-sized
  // picture on pixel (x, y)) over a clear of `background`.
  std::vector<uint32_t> DrawOver(CSprite& sprite, uint32_t background) {
    device()->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, background, 1.0f, 0);
    CRSSetCamera(0).Execute();
    CRSSetCameraMatrices().Execute();
    sprite.drawAt(CVector3(0, 0, 0));
    CRSRenderTargets().Execute();
    CRSClearTargets().Execute();
    std::vector<uint32_t> pixels;
    EXPECT_EQ(window->GetBackBufferSurface()->ReadPixels(pixels), plat::DEV_OK);
    return pixels;
  }
};

}  // namespace

TEST_F(GlSpriteTest, WhiteSpriteOverBlackIsAsGreyAsItsAlpha) {
  CSprite sprite("glwhite64.png", 0xFFFFFFFFu, false, true);
  ASSERT_EQ(sprite.GetMaterial(0)->effect, queue->GetEffect("TranspNoLight.fx", false));
  struct Case {
    float alpha;
    int grey;
  } cases[] = {{0.5f, 127}, {1.0f, 255}, {0.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    device()->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    sprite.setAlpha(c.alpha);
    CRSSetCamera(0).Execute();
    CRSSetCameraMatrices().Execute();
    sprite.drawAt(CVector3(0, 0, 0));  // centred on the screen: pixels 368 .. 431 by 268 .. 331
    CRSRenderTargets().Execute();
    CRSClearTargets().Execute();

    std::vector<uint32_t> pixels;
    ASSERT_EQ(window->GetBackBufferSurface()->ReadPixels(pixels), plat::DEV_OK);
    auto at = [&](unsigned x, unsigned y) { return pixels.at(y * 800 + x); };
    EXPECT_TRUE(Grey(at(400, 300), c.grey, 3)) << "the sprite's centre";
    EXPECT_TRUE(Grey(at(369, 269), c.grey, 3)) << "inside its top-left corner";
    EXPECT_TRUE(Grey(at(430, 330), c.grey, 3)) << "inside its bottom-right corner";
    for (auto outside : {std::pair<unsigned, unsigned>{366, 300}, {433, 300}, {400, 266}, {400, 333}})
      EXPECT_TRUE(Grey(at(outside.first, outside.second), 0, 2))
          << "just outside at " << outside.first << ", " << outside.second;
  }
}

// A large picture that is mostly transparent is drawn as the quads of its visible parts: every
// pixel is what the whole quad gives.
TEST_F(GlSpriteTest, AMostlyTransparentPictureDrawnAsItsVisiblePartsShowsEveryPixel) {
  const uint32_t width = 800, height = 600;
  std::vector<uint32_t> texels(width * height, 0u);  // R, G, B, A bytes
  auto fill = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t rgba) {
    for (uint32_t y = y0; y < y1; ++y)
      for (uint32_t x = x0; x < x1; ++x) texels[y * width + x] = rgba;
  };
  fill(100, 400, 164, 464, 0xFF0000FFu);  // opaque red
  fill(600, 50, 640, 80, 0x8000FF00u);    // half green
  fill(400, 300, 401, 301, 0xFFFFFFFFu);  // one white texel
  ASSERT_TRUE(stbi_write_png(dir.file("game/glsparse.png").c_str(), width, height, 4, texels.data(), width * 4));
  CResourceManager::Instance().Init(dir.file("game").c_str(), true);

  CSprite sprite("glsparse.png", 0xFFFFFFFFu, false, true);
  ASSERT_NE(sprite.GetGeometry(), nullptr);
  EXPECT_GT(sprite.GetGeometry()->GetVertexCount(), 4u) << "drawn in parts";
  EXPECT_LT(sprite.GetGeometry()->GetVertexCount(), 40u);
  const uint32_t background = 0xFF0000FFu;  // ARGB blue
  const std::vector<uint32_t> pixels = DrawOver(sprite, background);
  ASSERT_EQ(pixels.size(), width * height);
  size_t wrong = 0;
  for (uint32_t i = 0; i < width * height; ++i) {
    const uint32_t t = texels[i];
    const int alpha = static_cast<int>(t >> 24);
    const int source[3] = {static_cast<int>(t & 0xFF), static_cast<int>((t >> 8) & 0xFF), static_cast<int>((t >> 16) & 0xFF)};
    bool same = true;
    for (int c = 0; c < 3; ++c) {
      const int back = Channel(background, 16 - 8 * c);
      const int expected = (source[c] * alpha + back * (255 - alpha) + 127) / 255;
      same = same && std::abs(Channel(pixels[i], 16 - 8 * c) - expected) <= 1;
    }
    wrong += !same;
  }
  EXPECT_EQ(wrong, 0u);
  // With the draw skips off, the quad is drawn whole, to the same pixels.
  plat::SetDrawSkipsOn(false);
  const std::vector<uint32_t> whole = DrawOver(sprite, background);
  EXPECT_EQ(sprite.GetGeometry()->GetVertexCount(), 4u);
  plat::SetDrawSkipsOn(true);
  EXPECT_TRUE(whole == pixels);
  CTextureManager::Instance().DeleteTexture("glsparse.png");
}

// Holes: a picture leaves out the world rectangles it is told will be covered, and every other
// pixel is what the whole quad gives, texel for texel; a trimmed picture keeps its parts too.
TEST_F(GlSpriteTest, APictureWithHolesLeavesThemOutAndDrawsEveryOtherPixelAsTheWholeQuad) {
  const uint32_t width = 800, height = 600;
  std::vector<uint32_t> opaque(width * height), sparse(width * height, 0u);  // R, G, B, A bytes
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) opaque[y * width + x] = 0xFF000000u | (x & 0xFF) | ((y & 0xFF) << 8) | ((x ^ y) & 0xFF) << 16;
  for (uint32_t y = 380; y < 480; ++y)
    for (uint32_t x = 80; x < 200; ++x) sparse[y * width + x] = opaque[y * width + x];
  ASSERT_TRUE(stbi_write_png(dir.file("game/glopaque.png").c_str(), width, height, 4, opaque.data(), width * 4));
  ASSERT_TRUE(stbi_write_png(dir.file("game/glsparse2.png").c_str(), width, height, 4, sparse.data(), width * 4));
  CResourceManager::Instance().Init(dir.file("game").c_str(), true);

  struct Case {
    const char* name;
    const std::vector<uint32_t>& texels;
    // World, edges between pixel centres: pixel (x, y) is centred on (x + 0.5 - 400, 299.5 - y).
    std::vector<CSprite::Rect> holes;
  } cases[] = {
      {"glopaque.png", opaque, {{-207.0f, -191.0f, 231.0f, 246.0f}}},  // the board's place
      {"glopaque.png", opaque, {{-500.0f, 250.0f, 500.0f, 400.0f}, {0.0f, -10.0f, 10.0f, 0.0f}}},  // past the edges
      {"glsparse2.png", sparse, {{-280.0f, -150.0f, -250.0f, -120.0f}}},                  // inside a part
      {"glopaque.png", opaque, {}},  // none told: the holes went with the drawing they were told for
  };
  CSprite opaqueSprite("glopaque.png", 0xFFFFFFFFu, false, true), sparseSprite("glsparse2.png", 0xFFFFFFFFu, false, true);
  const uint32_t background = 0xFF0000FFu;  // ARGB blue
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::to_string(c.holes.size()));
    CSprite& sprite = c.texels.data() == opaque.data() ? opaqueSprite : sparseSprite;
    if (!c.holes.empty()) sprite.setHoles(c.holes);
    const std::vector<uint32_t> pixels = DrawOver(sprite, background);
    ASSERT_EQ(pixels.size(), width * height);
    size_t wrong = 0, left = 0;
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) {
        const float cx = static_cast<float>(x) + 0.5f - 400.0f, cy = 300.0f - (static_cast<float>(y) + 0.5f);
        bool inHole = false;
        for (const CSprite::Rect& h : c.holes) inHole = inHole || (cx > h.left && cx < h.right && cy > h.bottom && cy < h.top);
        const uint32_t t = c.texels[y * width + x];
        const uint32_t argb = (t & 0xFF000000u) | (t & 0xFFu) << 16 | (t & 0xFF00u) | (t >> 16 & 0xFFu);
        const uint32_t expected = inHole || !(t >> 24) ? background : argb;
        if (inHole && pixels[y * width + x] == background) ++left;
        wrong += pixels[y * width + x] != expected;
      }
    EXPECT_EQ(wrong, 0u);
    if (!c.holes.empty()) {
      EXPECT_GT(left, 0u);
    }
  }
  CTextureManager::Instance().DeleteTexture("glopaque.png");
  CTextureManager::Instance().DeleteTexture("glsparse2.png");
}

// Pictures of screens not shown sleep: a large picture not drawn since the window of use began
// lets go of its device texture and, drawn again, is loaded anew to the same pixels with the same
// parts; pictures drawn in the window, smaller ones, image lists' frame counts, frames held
// elsewhere and made (raw) textures stay as they are; a file gone meanwhile leaves the picture
// empty, logged, without a crash.
TEST_F(GlSpriteTest, APictureNotDrawnSleepsAndDrawnAgainShowsTheSamePixels) {
  const uint32_t width = 800, height = 600;
  std::vector<uint32_t> texels(width * height, 0u);
  for (uint32_t y = 100; y < 500; ++y)
    for (uint32_t x = 50; x < 700; ++x) texels[y * width + x] = 0xFF000000u | (x * 0x010203u + y * 0x030101u);
  ASSERT_TRUE(stbi_write_png(dir.file("game/glscreen.png").c_str(), width, height, 4, texels.data(), width * 4));
  const std::vector<uint32_t> small(4 * 4, 0xFF00FF00u);
  ASSERT_TRUE(stbi_write_png(dir.file("game/glsmall.png").c_str(), 4, 4, 4, small.data(), 16));
  dir.write("game/glpair.ifl", "#5 glscreen.png glscreen.png");
  CResourceManager::Instance().Init(dir.file("game").c_str(), true);
  CTextureManager& textures = CTextureManager::Instance();

  CSprite sprite("glscreen.png", 0xFFFFFFFFu, false, true);
  const size_t parts = sprite.GetGeometry()->GetVertexCount();
  const std::vector<uint32_t> before = DrawOver(sprite, 0xFF0000FFu);
  CTexture* picture = textures.LoadTexture("glscreen.png", 0, 0, 1, plat::FMT_UNKNOWN).GetTexture();
  const plat::AlphaCoverage* coverage = picture->GetCoverage();
  ASSERT_NE(coverage, nullptr);
  CTextureInstance list = textures.LoadTexture("glpair.ifl", 0, 0, 1, plat::FMT_UNKNOWN);
  CTextureInstance little = textures.LoadTexture("glsmall.png", 0, 0, 1, plat::FMT_UNKNOWN);
  CTextureInstance made = textures.LoadTextureFromRawBuffer("::glmade", texels.data(), width * height * 4, width,
                                                            height, plat::FMT_A8R8G8B8, false);

  // Drawn in the window: stays.
  textures.BeginUseWindow();
  DrawOver(sprite, 0xFF0000FFu);
  EXPECT_EQ(textures.SleepUnused(200 * 1024), 2u * width * height * 4) << "the image list's two frames only";
  EXPECT_FALSE(picture->IsAsleep());
  EXPECT_TRUE(list.GetTexture()->IsAsleep());
  EXPECT_EQ(list.GetTexture()->GetFrameCount(), 2u) << "a sleeping list keeps its length";
  EXPECT_FALSE(little.GetTexture()->IsAsleep()) << "below the size asked for";
  EXPECT_FALSE(made.GetTexture()->IsAsleep()) << "made, not loaded: nothing to load it again from";

  // Not drawn in the window: sleeps and its device texture goes; a frame held elsewhere (here
  // the device's stage, which drew it last) keeps it awake.
  textures.BeginUseWindow();
  EXPECT_EQ(textures.SleepUnused(200 * 1024), 0u);
  CSprite other("glsmall.png", 0xFFFFFFFFu, false, true);
  DrawOver(other, 0xFF0000FFu);
  {
    std::shared_ptr<plat::ITexture> held = picture->GetFrame(0);
    textures.BeginUseWindow();
    EXPECT_EQ(textures.SleepUnused(200 * 1024), 0u);
    EXPECT_FALSE(picture->IsAsleep()) << "its frame is held elsewhere";
  }
  std::weak_ptr<plat::ITexture> frame = picture->GetFrame(0);
  textures.BeginUseWindow();
  EXPECT_EQ(textures.SleepUnused(200 * 1024), uint64_t{width} * height * 4);
  EXPECT_TRUE(picture->IsAsleep());
  EXPECT_TRUE(frame.expired()) << "the device texture is let go";
  EXPECT_EQ(picture->GetFrameCount(), 1u);
  EXPECT_EQ(picture->GetWidth(), width);

  // Drawn again: loaded anew, the same parts and pixels, the coverage handed out unchanged.
  const std::vector<uint32_t> after = DrawOver(sprite, 0xFF0000FFu);
  EXPECT_FALSE(picture->IsAsleep());
  EXPECT_EQ(picture->GetCoverage(), coverage);
  EXPECT_EQ(sprite.GetGeometry()->GetVertexCount(), parts);
  EXPECT_TRUE(after == before);
  EXPECT_EQ(list.GetCurrentFrame() != nullptr, true) << "a list wakes when a frame is asked for";

  // Its file gone while it sleeps: the picture comes back empty (LoadTexture logs a missing file).
  DrawOver(other, 0xFF0000FFu);
  textures.BeginUseWindow();
  ASSERT_EQ(textures.SleepUnused(200 * 1024), uint64_t{width} * height * 4 * 3);
  std::remove(dir.file("game/glscreen.png").c_str());
  CResourceManager::Instance().Init(dir.file("game").c_str(), true);
  EXPECT_EQ(picture->GetFrame(0), nullptr);
  EXPECT_FALSE(picture->IsAsleep());
  DrawOver(sprite, 0xFF0000FFu);
  for (const char* name : {"glscreen.png", "glpair.ifl", "glsmall.png", "::glmade"}) textures.DeleteTexture(name);
}
