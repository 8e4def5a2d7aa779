// The engine drawing through GL: meshes through effects, the fade quad, and a frame drawn into
// an offscreen target and shown through the screen quad. Channels within 2 of the expected.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "log_capture.h"
#include "platform/gl/gl_system.h"
#include "platform/vertex_format.h"
#include "quenlor_camera.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_meshnode.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_root.h"
#include "quenlor_rsbasic.h"
#include "quenlor_rsrendertargets.h"
#include "quenlor_rsscreenquad.h"
#include "quenlor_texturemanager.h"
#include "gl_engine.h"
#include "render_support.h"
#include "temp_dir.h"

using namespace Quenlor;

namespace {

const uint32_t RED = 0xFFFF0000u, GREEN = 0xFF00FF00u, BLUE = 0xFF0000FFu, WHITE = 0xFFFFFFFFu;

using testsupport::ColourNear;

class GlRenderTest : public testsupport::GlSceneFixture {
 protected:
  void SetUp() override {
    GlEngineFixture::SetUp();
    for (const char* name : {"textured.fx", "blend.fx", "fade.fx"})
      dir.write(std::string("game/") + name, rendertest::TestData(name));
    CResourceManager::Instance().Init(dir.file("game").c_str(), true);
    StartScene(100.0f);
  }

  void TearDown() override {
    tree.reset();
    CTextureManager::Instance().DeleteTexture("::rgbw");
    GlSceneFixture::TearDown();
  }

  // The 2 x 2 texture red, green over blue, white.
  CTextureInstance Quadrants() {
    const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return CTextureManager::Instance().LoadTextureFromRawBuffer("::rgbw", rgba, sizeof rgba, 2, 2,
                                                                plat::FMT_A8R8G8B8);
  }

  // A quad mesh from (x0, y0) at the top left to (x1, y1) at the bottom right, in world units
  // (y up), showing the texture through the effect; it hangs under the tree's root.
  CMeshNode* Quad(float x0, float y0, float x1, float y1, const char* effect, const CTextureInstance& texture) {
    struct Vertex {
      float x, y, z, u, v;
    };
    const Vertex vertices[4] = {{x0, y0, 0, 0, 0}, {x1, y0, 0, 1, 0}, {x0, y1, 0, 0, 1}, {x1, y1, 0, 1, 1}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    auto geometry = std::make_shared<CGeometry>();
    EXPECT_TRUE(geometry->SetData(vertices, sizeof vertices, indices, sizeof indices, plat::FVF_XYZ | plat::FVF_TEX1));
    geometry->SetSubsets({{0, 2}});
    auto* node = new CMeshNode("quad", CMatrix(true));
    node->SetGeometry(geometry);
    CMaterial material;
    material.effect = queue->GetEffect(effect, true);
    EXPECT_EQ(material.effect->GetName(), effect);
    material.textures[0] = texture;
    node->AddMaterial(material);
    if (!tree) tree = std::make_unique<CNode>();
    tree->AddChild(node);
    return node;
  }

  void Clear(uint32_t colour) { device()->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, colour, 1.0f, 0); }

  // Camera 0's matrices, the tree walked and queued, the containers drawn and emptied.
  void DrawTree() {
    CRSSetCamera(0).Execute();
    CRSSetCameraMatrices().Execute();
    CRSProcessTree(tree.get(), CNode::PROCESS_ALL).Execute();
    CRSRenderTargets().Execute();
    CRSClearTargets().Execute();
  }

  std::unique_ptr<CNode> tree;
};

}  // namespace

TEST_F(GlRenderTest, TexturedQuadLandsWithRedAtTheTopLeft) {
  Clear(0xFF000000u);
  Quad(-200, 150, 200, -150, "textured.fx", Quadrants());
  DrawTree();
  std::vector<uint32_t> pixels = BackBuffer();
  auto at = [&](unsigned x, unsigned y) { return pixels.at(y * 800 + x); };
  EXPECT_TRUE(ColourNear(at(250, 200), RED));
  EXPECT_TRUE(ColourNear(at(550, 200), GREEN));
  EXPECT_TRUE(ColourNear(at(250, 400), BLUE));
  EXPECT_TRUE(ColourNear(at(550, 400), WHITE));
  EXPECT_TRUE(ColourNear(at(190, 200), 0xFF000000u)) << "outside the quad";
  EXPECT_TRUE(ColourNear(at(250, 460), 0xFF000000u));
}

TEST_F(GlRenderTest, BlendedQuadMixesWithTheTextureFactorsAlpha) {
  Clear(BLUE);
  Quad(-200, 150, 200, -150, "blend.fx", Quadrants());
  DrawTree();
  std::vector<uint32_t> pixels = BackBuffer();
  EXPECT_TRUE(ColourNear(pixels.at(200 * 800 + 250), 0xFF80007Fu));
  EXPECT_TRUE(ColourNear(pixels.at(10 * 800 + 10), BLUE));
  uint32_t factor = 0;
  device()->GetRenderState(plat::fx::RS_TEXTUREFACTOR, factor);
  EXPECT_EQ(factor, 0xFFFFFFFFu) << "the effect put the factor back";
}

TEST_F(GlRenderTest, FadeQuadCoversTheScreenInItsColour) {
  Clear(BLUE);
  CFadeMeshNode fade(800, 600);
  fade.SetColour(0x80FF0000u);
  ASSERT_EQ(fade.QueueForRendering(), 1);
  queue->RenderContainers();
  queue->ClearContainers();
  std::vector<uint32_t> pixels = BackBuffer();
  for (unsigned y : {0u, 300u, 599u})
    for (unsigned x : {0u, 400u, 799u}) EXPECT_TRUE(ColourNear(pixels.at(y * 800 + x), 0xFF80007Fu)) << x << ", " << y;

  fade.SetColour(0x00FF0000u);
  EXPECT_EQ(fade.QueueForRendering(), 0);
}

TEST_F(GlRenderTest, OffscreenFrameShownThroughTheScreenQuadKeepsItsOrientation) {
  // The frame: the quadrant pattern over the whole 800 x 600 picture, drawn into "::t0".
  Quad(-400, 300, 400, -300, "textured.fx", Quadrants());
  auto* targets = new CRSMultipleRenderTargets(1, "::t", -1, -1);
  queue->AddStage(targets, true);
  queue->AddStage(new CRSClear(0xFF000000u, true, 1.0f, true), true);
  queue->AddStage(new CRSSetCamera(0), true);
  queue->AddStage(new CRSSetCameraMatrices(), true);
  queue->AddStage(new CRSProcessTree(tree.get(), CNode::PROCESS_ALL), true);
  queue->AddStage(new CRSRenderTargets(), true);
  queue->AddStage(new CRSClearTargets(), true);
  queue->AddStage(new CRSRestoreRenderTargets(targets), true);
  queue->AddStage(new CRSClear(0xFF336699u, true, 1.0f, true), true);
  queue->AddStage(new CRSScreenQuad(queue->GetEffect("textured.fx", true), CTextureManager::Instance().CreateTexture("::t0")),
                  true);
  ASSERT_NE(targets->GetDeviceTexture(0), nullptr);
  queue->ExecuteStages();

  std::vector<uint32_t> pixels = BackBuffer();
  size_t wrong = 0;
  uint32_t firstWrong = 0;
  for (unsigned y = 0; y <= 598; ++y)
    for (unsigned x = 0; x <= 798; ++x) {
      if ((x >= 396 && x <= 403) || (y >= 296 && y <= 303)) continue;  // the seams between quadrants
      uint32_t expected = y < 300 ? (x < 400 ? RED : GREEN) : (x < 400 ? BLUE : WHITE);
      if (!ColourNear(pixels[y * 800 + x], expected) && wrong++ == 0) firstWrong = y * 800 + x;
    }
  EXPECT_EQ(wrong, 0u) << "first at " << firstWrong % 800 << ", " << firstWrong / 800;
  // The quad's vertices end at 799 and 599: the last column and row keep the clear colour.
  EXPECT_TRUE(ColourNear(pixels[100 * 800 + 799], 0xFF336699u));
  EXPECT_TRUE(ColourNear(pixels[599 * 800 + 100], 0xFF336699u));

  // After a reset the stage draws into new textures under the same name.
  std::shared_ptr<plat::ITexture> before = targets->GetDeviceTexture(0);
  device()->EndScene();
  renderSystem->OnDeviceLost();
  window->Present();  // resets the device
  ASSERT_FALSE(renderSystem->IsDeviceLost());
  EXPECT_NE(targets->GetDeviceTexture(0), before);
  device()->BeginScene();
  queue->ExecuteStages();
  pixels = BackBuffer();
  EXPECT_TRUE(ColourNear(pixels[10 * 800 + 10], RED));
  EXPECT_TRUE(ColourNear(pixels[590 * 800 + 790], WHITE));
}
