// Debug boxes on GL: the edges of a box around a cube land in the box colour at the projected
// corners while debug drawing is on, and are gone the frame after it is switched off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "gl_engine.h"
#include "platform/vertex_format.h"
#include "quenlor_annotation.h"
#include "quenlor_geometry.h"
#include "quenlor_material.h"
#include "quenlor_meshnode.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_rsannotation.h"
#include "quenlor_rsbasic.h"
#include "quenlor_rsrendertargets.h"
#include "quenlor_texture.h"
#include "temp_dir.h"

using namespace Quenlor;
using testsupport::ColourNear;

namespace {

constexpr uint32_t kBoxColour = 0xFF00FFFFu;
constexpr uint32_t kCubeColour = 0xFFC02020u;

class GlAnnotationTest : public testsupport::GlSceneFixture {
 protected:
  void SetUp() override {
    GlEngineFixture::SetUp();
    dir.write("game/Diffuse.fx", testsupport::ReadFile(std::string(QUENLOR_DATA_EFFECTS) + "/Diffuse.fx"));
    CResourceManager::Instance().Init(dir.file("game").c_str(), true);
    StartScene(1000.0f);
    if (HasFatalFailure()) return;
    handler = std::make_unique<CAnnotation>();
  }
  void TearDown() override {
    handler.reset();
    cube.reset();
    GlSceneFixture::TearDown();
  }

  // The cube's face towards the camera (at z -10), a vertex-coloured quad from -100 to 100.
  void MakeCube() {
    struct Vertex {
      float x, y, z;
      uint32_t colour;
    };
    const Vertex vertices[4] = {{-100, 100, 50, kCubeColour},
                                {100, 100, 50, kCubeColour},
                                {-100, -100, 50, kCubeColour},
                                {100, -100, 50, kCubeColour}};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    auto geometry = std::make_shared<CGeometry>();
    ASSERT_TRUE(geometry->SetData(vertices, sizeof vertices, indices, sizeof indices, plat::FVF_XYZ | plat::FVF_DIFFUSE));
    geometry->SetSubsets({{0, 2}});
    cube = std::make_unique<CMeshNode>("cube", CMatrix(true));
    cube->SetGeometry(geometry);
    CMaterial material;
    material.effect = queue->GetEffect("Diffuse.fx", true);
    cube->AddMaterial(material);
  }

  // One frame: the cube, the annotations, drawn and emptied; the handler's frame ends.
  std::vector<uint32_t> Frame() {
    device()->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    CRSSetCamera(0).Execute();
    CRSSetCameraMatrices().Execute();
    CRSProcessTree(cube.get(), CNode::PROCESS_ALL).Execute();
    CRSAnnotation(handler.get()).Execute();
    CRSRenderTargets().Execute();
    CRSClearTargets().Execute();
    std::vector<uint32_t> pixels = BackBuffer();
    handler->FrameEnded(CFrameEvent());
    return pixels;
  }

  // Whether a pixel within one of (x, y) shows the colour.
  static bool Near(const std::vector<uint32_t>& pixels, int x, int y, uint32_t colour) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (ColourNear(pixels.at(static_cast<size_t>(y + dy) * 800 + static_cast<size_t>(x + dx)), colour)) return true;
    return false;
  }

  std::unique_ptr<CAnnotation> handler;
  std::unique_ptr<CMeshNode> cube;
};

TEST_F(GlAnnotationTest, BoxEdgesShowWhileOnAndVanishAfterToggle) {
  MakeCube();
  ASSERT_FALSE(HasFatalFailure());
  handler->Toggle();
  handler->AddBox(CVector3(-100, -100, 10), CVector3(100, 100, 210), kBoxColour, nullptr);
  std::vector<uint32_t> pixels = Frame();
  // The corners land 100 units around the centre of the 800 x 600 view.
  const int corners[4][2] = {{300, 200}, {500, 200}, {300, 400}, {500, 400}};
  for (const auto& corner : corners)
    EXPECT_TRUE(Near(pixels, corner[0], corner[1], kBoxColour)) << corner[0] << ", " << corner[1];
  const int edges[4][2] = {{400, 200}, {400, 400}, {300, 300}, {500, 300}};
  for (const auto& edge : edges) EXPECT_TRUE(Near(pixels, edge[0], edge[1], kBoxColour)) << edge[0] << ", " << edge[1];
  EXPECT_TRUE(ColourNear(pixels.at(300 * 800 + 400), kCubeColour)) << "the cube inside";
  EXPECT_TRUE(ColourNear(pixels.at(300 * 800 + 200), 0xFF000000u)) << "nothing outside";

  handler->Toggle();
  handler->AddBox(CVector3(-100, -100, 10), CVector3(100, 100, 210), kBoxColour, nullptr);
  pixels = Frame();
  for (const auto& edge : edges) EXPECT_FALSE(Near(pixels, edge[0], edge[1], kBoxColour)) << edge[0] << ", " << edge[1];
  EXPECT_TRUE(ColourNear(pixels.at(300 * 800 + 400), kCubeColour));
}

}  // namespace
