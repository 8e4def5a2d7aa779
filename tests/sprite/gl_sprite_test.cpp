// A sprite drawn through GL: white, 64 x 64, at alpha 0.5 over black with "TranspNoLight.fx",
// seen through an orthographic 800 x 600 camera (one unit a pixel, y up, origin at the centre).
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/gl_system.h"
#include "quenlor_camera.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_root.h"
#include "quenlor_rsbasic.h"
#include "quenlor_rsrendertargets.h"
#include "quenlor_texturemanager.h"
#include "sceneloader.h"
#include "sprite.h"
#include "temp_dir.h"

using namespace Quenlor;

namespace {

int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

::testing::AssertionResult Grey(uint32_t actual, int level, int tolerance) {
  for (int shift : {16, 8, 0})
    if (std::abs(Channel(actual, shift) - level) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not grey " << std::dec << level;
  return ::testing::AssertionSuccess();
}

class GlSpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::shared_ptr<plat::IGraphicsSystem> graphics = plat::gl::CreateGlGraphicsSystem();
    ASSERT_NE(graphics, nullptr);
    root = std::make_unique<CRoot>();
    CRoot::ReplaceInstance(root.get());
    renderSystem = std::make_unique<CD3D9RenderSystem>(graphics);
    CD3D9RenderSystem::ReplaceInstance(renderSystem.get());
    int mode = -1;
    ASSERT_TRUE(renderSystem->FindVideoMode(mode, 800, 600, 32));
    window = root->CreateRenderWindow(static_cast<unsigned>(mode), plat::GetModuleInstance(), "", false);
    ASSERT_NE(window, nullptr);

    dir.write("game/TranspNoLight.fx", testsupport::ReadFile(std::string(QUENLOR_DATA_EFFECTS) + "/TranspNoLight.fx"));
    const std::vector<uint8_t> white(64 * 64 * 4, 0xFF);
    ASSERT_TRUE(stbi_write_png(dir.file("game/glwhite64.png").c_str(), 64, 64, 4, white.data(), 64 * 4));
    CResourceManager::Instance().Init(dir.file("game").c_str(), true);

    queue = std::make_shared<CRenderQueue>();
    getCurrentRenderQueue() = queue;
    // The sprites' quads lie at z = 1000: the far plane is beyond them.
    camera = std::make_unique<CCamera>("ortho", CVector3(0, 0, -10), CVector3(0, 0, 0), 45.0f, 1.0f, 2000.0f);
    camera->SetOrthographic(true);
    camera->UpdateProjection();
    camera->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
    queue->AddCamera(camera.get());
    device()->BeginScene();
  }

  void TearDown() override {
    if (renderSystem && renderSystem->GetDevice()) device()->EndScene();
    getCurrentRenderQueue().reset();
    queue.reset();
    CTextureManager::Instance().DeleteTexture("glwhite64.png");
    CD3D9RenderSystem::ReplaceInstance(nullptr);
    CRoot::ReplaceInstance(nullptr);
  }

  plat::IDevice* device() { return renderSystem->GetDevice(); }

  testsupport::TempDir dir;
  std::unique_ptr<CRoot> root;
  std::unique_ptr<CD3D9RenderSystem> renderSystem;
  CD3D9RenderWindow* window = nullptr;
  std::shared_ptr<CRenderQueue> queue;
  std::unique_ptr<CCamera> camera;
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
