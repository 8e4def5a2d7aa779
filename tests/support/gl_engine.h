// The engine over GL for pixel tests: a root and a render system answering Instance() while
// they live, the game's 800 x 600 window, and (for scene tests) a current render queue with an
// orthographic camera at (0, 0, -10) looking along +z. Only GL test programs include this.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/gl/gl_system.h"
#include "quenlor_camera.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_renderqueue.h"
#include "quenlor_root.h"
#include "temp_dir.h"

namespace testsupport {

inline int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

// Red, green and blue each within `tolerance` of the expected colour.
inline ::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance = 2) {
  for (int shift : {16, 8, 0})
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance)
      return ::testing::AssertionFailure() << std::hex << "0x" << actual << " is not near 0x" << expected;
  return ::testing::AssertionSuccess();
}

class GlEngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::shared_ptr<plat::IGraphicsSystem> graphics = plat::gl::CreateGlGraphicsSystem();
    ASSERT_NE(graphics, nullptr);
    root = std::make_unique<Quenlor::CRoot>();
    Quenlor::CRoot::ReplaceInstance(root.get());
    renderSystem = std::make_unique<Quenlor::CD3D9RenderSystem>(graphics);
    Quenlor::CD3D9RenderSystem::ReplaceInstance(renderSystem.get());
  }

  void TearDown() override {
    Quenlor::CD3D9RenderSystem::ReplaceInstance(nullptr);
    Quenlor::CRoot::ReplaceInstance(nullptr);
  }

  // The window in the game's video mode, 800 x 600 x 32, windowed.
  Quenlor::CD3D9RenderWindow* Open() {
    int mode = -1;
    EXPECT_TRUE(renderSystem->FindVideoMode(mode, 800, 600, 32));
    return root->CreateRenderWindow(static_cast<unsigned>(mode), plat::GetModuleInstance(), "", false);
  }

  plat::IDevice* device() { return renderSystem->GetDevice(); }

  std::unique_ptr<Quenlor::CRoot> root;
  std::unique_ptr<Quenlor::CD3D9RenderSystem> renderSystem;
};

// A derived SetUp calls GlEngineFixture::SetUp, writes its data files below dir/"game", then
// calls StartScene.
class GlSceneFixture : public GlEngineFixture {
 protected:
  void StartScene(float farPlane) {
    window = Open();
    ASSERT_NE(window, nullptr);
    queue = std::make_shared<Quenlor::CRenderQueue>();
    Quenlor::getCurrentRenderQueue() = queue;
    camera = std::make_unique<Quenlor::CCamera>("ortho", Quenlor::CVector3(0, 0, -10), Quenlor::CVector3(0, 0, 0),
                                                45.0f, 1.0f, farPlane);
    camera->SetOrthographic(true);
    camera->UpdateProjection();
    camera->ProcessTree(Quenlor::CNode::PROCESS_WORLD_MATRIX);
    queue->AddCamera(camera.get());
    device()->BeginScene();
  }

  void TearDown() override {
    if (renderSystem && renderSystem->GetDevice()) device()->EndScene();
    Quenlor::getCurrentRenderQueue().reset();
    queue.reset();
    GlEngineFixture::TearDown();
  }

  std::vector<uint32_t> BackBuffer() {
    std::vector<uint32_t> pixels;
    EXPECT_EQ(window->GetBackBufferSurface()->ReadPixels(pixels), plat::DEV_OK);
    return pixels;
  }

  TempDir dir;
  Quenlor::CD3D9RenderWindow* window = nullptr;
  std::shared_ptr<Quenlor::CRenderQueue> queue;
  std::unique_ptr<Quenlor::CCamera> camera;
};

}  // namespace testsupport
