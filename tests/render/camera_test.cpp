// Cameras: the basis built from a position and a target, the view that follows the world
// matrix, and the projections.
#include <gtest/gtest.h>

#include <cmath>

#include "device_fixture.h"
#include "fake_engine.h"
#include "math_compare.h"
#include "quenlor_camera.h"

using namespace Quenlor;
using testsupport::MatrixEq;
using testsupport::VectorNear;

namespace {

// Uses a device fixture so the camera can read the viewport. SetViewport sets only width and
// height, leaves the other fields at the type's defaults, and fails the test if the device rejects
// the viewport.
class CameraTest : public testsupport::DeviceFixture {
 protected:
  void SetViewport(unsigned width, unsigned height) {
    plat::Viewport viewport;
    viewport.width = width;
    viewport.height = height;
    ASSERT_EQ(device().SetViewport(viewport), plat::DEV_OK);
  }
};

}  // namespace

TEST_F(CameraTest, DefaultPerspectiveFollowsTheViewport) {
  CCamera camera;
  EXPECT_FLOAT_EQ(camera.GetFov(), 45.0f);
  EXPECT_FLOAT_EQ(camera.GetNear(), 0.1f);
  EXPECT_FLOAT_EQ(camera.GetFar(), 5000.0f);
  EXPECT_FALSE(camera.IsOrthographic());
  // A new camera takes its aspect from the fixture's 800 by 600 viewport. [2][2] is far / (far -
  // near) = 5000 / 4999.9, and the view stays identity until the world matrix is processed.
  EXPECT_FLOAT_EQ(camera.GetProjection().m[2][2], 5000.0f / 4999.9f);
  EXPECT_TRUE(MatrixEq(camera.GetProjection(), CMatrix::Perspective(45.0f, 800.0f / 600.0f, 0.1f, 5000.0f)));
  EXPECT_TRUE(MatrixEq(camera.GetView(), CMatrix::Identity()));
}

TEST_F(CameraTest, LookingAtTheOriginFromBehind) {
  CCamera camera("eye", CVector3(0, 0, -10), CVector3(0, 0, 0), 45.0f, 1.0f, 100.0f);
  const CMatrix& local = camera.GetLocalMatrix();
  // Looking from (0, 0, -10) at the origin, the rows come out near -x, +y and +z, but only within
  // 0.005 because of the approximate normalisation.
  EXPECT_TRUE(VectorNear(local.GetRow(0), CVector3(-1, 0, 0), 0.005f));
  EXPECT_TRUE(VectorNear(local.GetRow(1), CVector3(0, 1, 0), 0.005f));
  EXPECT_TRUE(VectorNear(local.GetRow(2), CVector3(0, 0, 1), 0.005f));
  EXPECT_NEAR(local.m[2][2], 0.99649f, 0.00001f) << "the approximate normalisation";
  EXPECT_EQ(local.GetRow(3), CVector3(0, 0, -10));
  EXPECT_EQ(local.m[3][3], 1.0f);
  EXPECT_EQ(local.m[0][3], 0.0f);
  EXPECT_STREQ(camera.GetName(), "eye");

  // The view is built when the world matrix is processed, after which the origin lands 10 ahead on
  // z.
  camera.ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  EXPECT_TRUE(VectorNear(CVector3(0, 0, 0) * camera.GetView(), CVector3(0, 0, 10), 0.01f));
  EXPECT_TRUE(VectorNear(CVector3(0, 0, -10) * camera.GetView(), CVector3(0, 0, 0), 0.001f));

  // The view follows the parent too.
  CNode parent("parent", CMatrix(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, -5));
  CCamera* child = new CCamera("child", CVector3(0, 0, -10), CVector3(0, 0, 0), 45.0f, 1.0f, 100.0f);
  parent.AddChild(child);
  parent.ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  EXPECT_TRUE(VectorNear(CVector3(0, 0, 0) * child->GetView(), CVector3(0, 0, 15), 0.02f));
}

// Maps x from -400 to 400 and y from -300 to 300 onto -1 to 1, and depth from near 1 to far 101
// onto 0 to 1. [2][2] is 1 / (101 - 1) = 0.01 and [3][2] is -1 * 0.01.
TEST_F(CameraTest, OrthographicShowsAFixed800By600Area) {
  CCamera camera("ortho", CMatrix(true), 45.0f, 1.0f, 101.0f);
  camera.SetOrthographic(true);
  EXPECT_NE(camera.GetProjection().m[0][0], 0.0025f) << "the flag alone changes nothing yet";
  camera.UpdateProjection();
  const CMatrix& p = camera.GetProjection();
  EXPECT_FLOAT_EQ(p.m[0][0], 0.0025f);
  EXPECT_FLOAT_EQ(p.m[1][1], 2.0f / 600.0f);
  EXPECT_FLOAT_EQ(p.m[2][2], 0.01f);
  EXPECT_FLOAT_EQ(p.m[3][2], -0.01f);
  EXPECT_TRUE(VectorNear(CVector3(400, 300, 1) * p, CVector3(1, 1, 0), 1e-6f));
  EXPECT_TRUE(VectorNear(CVector3(-400, -300, 101) * p, CVector3(-1, -1, 1), 1e-6f));
  // Changing the viewport leaves the orthographic scale at its fixed 800 by 600.
  SetViewport(400, 100);
  camera.Update();
  EXPECT_FLOAT_EQ(camera.GetProjection().m[0][0], 0.0025f) << "whatever the viewport";
}

// Each setter rebuilds the projection at once, using the aspect the camera already holds. A
// viewport change takes effect only on Update, which here turns the aspect from 4:3 to 1.
TEST_F(CameraTest, SettersAndUpdateRebuildTheProjection) {
  CCamera camera;
  camera.SetFov(60.0f);
  EXPECT_TRUE(MatrixEq(camera.GetProjection(), CMatrix::Perspective(60.0f, 800.0f / 600.0f, 0.1f, 5000.0f)));
  camera.SetNear(2.0f);
  camera.SetFar(200.0f);
  EXPECT_TRUE(MatrixEq(camera.GetProjection(), CMatrix::Perspective(60.0f, 800.0f / 600.0f, 2.0f, 200.0f)));
  SetViewport(600, 600);
  EXPECT_FLOAT_EQ(camera.GetProjection().m[1][1], CMatrix::Perspective(60.0f, 800.0f / 600.0f, 2, 200).m[1][1]);
  camera.Update();
  EXPECT_TRUE(MatrixEq(camera.GetProjection(), CMatrix::Perspective(60.0f, 1.0f, 2.0f, 200.0f)));
}

TEST_F(CameraTest, AViewportWithoutHeightKeepsTheProjection) {
  CCamera camera;
  const CMatrix before = camera.GetProjection();
  // With a zero-height viewport, Update leaves the projection as it was, even though SetFov asked
  // for 90 degrees, and every element stays finite.
  SetViewport(800, 0);
  camera.SetFov(90.0f);
  camera.Update();
  EXPECT_TRUE(MatrixEq(camera.GetProjection(), before));
  EXPECT_TRUE(testsupport::AllFinite(camera.GetProjection()));
}

// With no window or device created, the projection stays identity.
TEST(CameraWithoutDevice, KeepsTheIdentityProjection) {
  testsupport::FakeEngine engine;
  CCamera camera;
  EXPECT_TRUE(MatrixEq(camera.GetProjection(), CMatrix::Identity()));
}

TEST(CameraAspect, ComesFromA1024By768Viewport) {
  testsupport::FakeEngine engine;
  int mode = -1;
  // FindVideoMode writes the index of the 1024 by 768, 32-bit mode into mode, and CreateWindow
  // then uses that mode.
  ASSERT_TRUE(engine.renderSystem().FindVideoMode(mode, 1024, 768, 32));
  engine.CreateWindow(false, static_cast<unsigned>(mode));
  CCamera camera;
  const float aspect = 1024.0f / 768.0f;
  EXPECT_NEAR(aspect, 1.3333f, 0.0001f);
  const float fov = 45.0f / 180.0f * 3.141592f;
  // [1][1] uses the 45 degree field divided by the aspect, and [0][0] uses the full field. The
  // expected values take pi as 3.141592.
  EXPECT_FLOAT_EQ(camera.GetProjection().m[1][1], 1.0f / std::tan(fov / aspect / 2.0f));
  EXPECT_FLOAT_EQ(camera.GetProjection().m[0][0], 1.0f / std::tan(fov / 2.0f));
}
