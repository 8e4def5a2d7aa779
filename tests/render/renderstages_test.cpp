// The engine's render stages on the recording fake.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>

#include "math_compare.h"
#include "platform/draw_skips.h"
#include "platform/fake/fake_device_states.h"
#include "platform/vertex_format.h"
#include "quenlor_camera.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_geometry.h"
#include "quenlor_meshnode.h"
#include "quenlor_rsbasic.h"
#include "quenlor_rsrendertargets.h"
#include "quenlor_rsscreenquad.h"
#include "quenlor_texturemanager.h"
#include "render_support.h"

using namespace Quenlor;
using namespace rendertest;

namespace {

// The shared queue fixture, with helpers that read what the fake device recorded and what the back
// buffer holds.
class StageTest : public QueueFixture {
 protected:
  // Returns the recorded device calls from index from onward. Tests take record().size() before a
  // step and then read what that step added.
  Lines Since(size_t from) const { return Lines(record().begin() + static_cast<long>(from), record().end()); }
  // Reads the render window's back buffer surface, one 32-bit value per pixel.
  std::vector<uint32_t> BackBuffer() {
    std::vector<uint32_t> pixels;
    engine.renderSystem().GetRenderWindow()->GetBackBufferSurface()->ReadPixels(pixels);
    return pixels;
  }
  // Formats a value as "0x" followed by eight upper-case hex digits.
  static std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
  }
};

}  // namespace

// The first number of the record line carries the flags: 3 with target and depth, 2 with depth
// only, 1 with target only. The colour, the depth 0.5 and 0 follow it.
TEST_F(StageTest, ClearTakesItsFlagsColourAndDepth) {
  struct Case {
    bool target;
    bool z;
    const char* line;
  };
  // Seeds the back buffer with a known colour, so a clear without the target flag can be seen to
  // leave the pixels alone.
  device().Clear(0, nullptr, plat::CLEAR_TARGET, 0xFF000011u, 1.0f, 0);
  uint32_t expected = 0xFF000011u;
  for (const Case& c : {Case{true, true, "Clear 3 0xFF102030 0.5 0"}, Case{false, true, "Clear 2 0xFF405060 0.5 0"},
                        Case{true, false, "Clear 1 0xFF708090 0.5 0"}}) {
    SCOPED_TRACE(c.line);
    // The colour of each case matches the one in its expected line.
    const uint32_t colour = c.target ? (c.z ? 0xFF102030u : 0xFF708090u) : 0xFF405060u;
    CRSClear(colour, c.target, 0.5f, c.z).Execute();
    EXPECT_EQ(record().back(), c.line);
    // Only a clear with the target flag changes what the pixel must hold.
    if (c.target) expected = colour;
    // 799 * 600 / 2 is 239700, which is row 299, column 500 of the 800-wide buffer, a pixel well
    // inside it.
    EXPECT_EQ(BackBuffer()[799 * 600 / 2], expected) << "a clear without the target flag leaves the colours";
  }
}

using StageDeathTest = StageTest;

// CRSSetCamera selects by index in the current queue's camera list. Index 0 picks the one camera;
// index 1 goes past the end and stops at the assertion.
TEST_F(StageDeathTest, SetCameraBeyondTheListStops) {
  CCamera camera;
  queue->AddCamera(&camera);
  CRSSetCamera(0).Execute();
  EXPECT_EQ(queue->GetCamera(), &camera);
  EXPECT_DEATH(CRSSetCamera(1).Execute(), "Assertion failed: nIndex < m_Cameras.size\\(\\)");
}

TEST_F(StageTest, CameraMatricesGoToTheDevice) {
  CCamera first, second("second", CVector3(1, 2, -30), CVector3(0, 0, 0), 60.0f, 1.0f, 50.0f);
  // Only the second camera's world matrix is computed, and it is the camera selected.
  second.ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  queue->AddCamera(&first);
  queue->AddCamera(&second);
  CRSSetCamera(1).Execute();
  // Copies the current camera's view and projection into the device's transforms, which are then
  // read back and compared.
  CRSSetCameraMatrices().Execute();
  CMatrix view, projection;
  device().GetTransform(plat::TS_VIEW, &view.m[0][0]);
  device().GetTransform(plat::TS_PROJECTION, &projection.m[0][0]);
  EXPECT_TRUE(testsupport::MatrixEq(view, second.GetView()));
  EXPECT_TRUE(testsupport::MatrixEq(projection, second.GetProjection()));
}

TEST_F(StageTest, TreeTargetsAndClearStagesWorkOnTheCurrentQueue) {
  Lines lines;
  CBaseEffect* effect = queue->RegisterEffect(new RecordingEffect("E", "nosort", lines));
  CNode root;
  auto* mesh = new CMeshNode("mesh", CMatrix(true));
  CMaterial material;
  material.effect = effect;
  mesh->AddMaterial(material);
  root.AddChild(mesh);
  // This is set after the mesh joins the tree, and the world-matrix walk carries the y offset of 7
  // into the world matrix.
  mesh->GetLocalMatrix().m[3][1] = 7.0f;

  CRSProcessTree(&root, CNode::PROCESS_WORLD_MATRIX).Execute();
  EXPECT_EQ(mesh->GetWorldMatrix(0).m[3][1], 7.0f);
  CRSRenderTargets().Execute();
  EXPECT_TRUE(lines.empty()) << "nothing queued by the world-matrix walk";
  // The queue walk adds the mesh, and drawing it brackets the recording effect. No Render line
  // appears, because the mesh is not a recording target.
  CRSProcessTree(&root, CNode::PROCESS_QUEUE).Execute();
  CRSRenderTargets().Execute();
  EXPECT_EQ(lines, (Lines{"E.Begin", "E.BeginPass(0)", "E.End"}));
  lines.clear();
  // Clearing empties the containers, so the next draw records nothing.
  CRSClearTargets().Execute();
  CRSRenderTargets().Execute();
  EXPECT_TRUE(lines.empty());
  CRSProcessTree(nullptr, CNode::PROCESS_ALL).Execute();  // no tree: nothing happens
}

TEST_F(StageTest, ScreenQuadCoversTheBackBuffer) {
  Lines lines;
  CBaseEffect* effect = queue->RegisterEffect(new RecordingEffect("Q", "nosort", lines));
  // An empty texture instance goes with the quad.
  CRSScreenQuad quad(effect, CTextureInstance());
  quad.Execute();
  EXPECT_EQ(lines, (Lines{"Q.Begin", "Q.BeginPass(0)", "Q.End"}));
  // One draw from memory is recorded after the effect's brackets.
  EXPECT_EQ(record().back(), "DrawPrimitiveFromMemory 5 2 24");
  const plat::fake::FakeDraw& draw = engine.graphics().GetLastDraw();
  EXPECT_EQ(draw.format, 0x104u);
  // 96 bytes hold four vertices of six floats each.
  ASSERT_EQ(draw.vertices.size(), 96u);
  float v[4][6];
  std::memcpy(v, draw.vertices.data(), sizeof v);
  // Each vertex is x and y in pixels of the 800 x 600 back buffer, then z 0, w 1, u and v. The
  // corners at y 599 take v 1, and the corners at x 799 take u 1.
  const float expected[4][6] = {
      {0, 599, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 0}, {799, 599, 0, 1, 1, 1}, {799, 0, 0, 1, 1, 0}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 6; ++k) EXPECT_EQ(v[i][k], expected[i][k]) << "vertex " << i << " value " << k;
}

TEST_F(StageTest, ScreenQuadWithoutEffectDrawsWithTheDefault) {
  CTextureInstance texture = CTextureManager::Instance().CreateTexture("::quad");
  std::shared_ptr<plat::ITexture> frame;
  // A 4 x 4 managed texture becomes the one frame of "::quad".
  ASSERT_EQ(device().CreateTexture(4, 4, 1, 0, plat::FMT_X8R8G8B8, plat::POOL_MANAGED, frame), plat::DEV_OK);
  texture.GetTexture()->AddFrame(frame);
  // With no effect, the quad draws with the current queue's default effect and binds the texture
  // to its channel 0.
  CRSScreenQuad quad(nullptr, texture);
  size_t from = record().size();
  quad.Execute();
  Lines drawn = Since(from);
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Effect SetTexture quenlor_texchannel0 " +
                                                      plat::fake::TextureName(frame.get())),
            drawn.end());
  // The test looks for the draw first, then for the effect's End after it.
  auto draw = std::find(drawn.begin(), drawn.end(), "DrawPrimitiveFromMemory 5 2 24");
  EXPECT_NE(draw, drawn.end());
  EXPECT_NE(std::find(draw, drawn.end(), "Effect End"), drawn.end());
  // The frame is released and "::quad" is deleted before the second half of the test.
  texture.GetTexture()->ReleaseFrames();
  CTextureManager::Instance().DeleteTexture("::quad");

  // Without a current queue there is no default effect, and the quad records no call at all.
  getCurrentRenderQueue().reset();
  from = record().size();
  quad.Execute();
  EXPECT_TRUE(Since(from).empty()) << "no queue, no default effect: nothing is drawn";
}

TEST_F(StageTest, MultipleRenderTargetsBindTheirFirstTargetAndRestoreWhatWasThere) {
  // Two targets named by the prefix and their index, "::frame0" and "::frame1", each 1024 wide.
  CRSMultipleRenderTargets targets(2, "::frame", 1024, 1024);
  CRSRestoreRenderTargets restore(&targets);
  ASSERT_EQ(targets.GetCount(), 2u);
  for (unsigned i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(targets.GetDeviceTexture(i), nullptr);
    plat::SurfaceDesc desc;
    targets.GetDeviceTexture(i)->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.width, 1024u);
    EXPECT_EQ(desc.format, plat::FMT_X8R8G8B8);
    EXPECT_EQ(targets.GetDeviceTexture(i)->GetLevelCount(), 1u);
    // The device textures live in the default pool, with one level and X8R8G8B8 texels.
    EXPECT_EQ(static_cast<plat::fake::FakeTexture*>(targets.GetDeviceTexture(i).get())->GetPool(), plat::POOL_DEFAULT);
  }
  ASSERT_NE(targets.GetDepthSurface(), nullptr);
  CTextureInstance frame0 = CTextureManager::Instance().CreateTexture("::frame0");
  CTextureInstance frame1 = CTextureManager::Instance().CreateTexture("::frame1");
  // Creating a texture by either name returns the texture the stage already made, not a new one.
  EXPECT_EQ(frame0.GetTexture(), targets.GetTexture(0).GetTexture());
  EXPECT_EQ(frame1.GetTexture(), targets.GetTexture(1).GetTexture());

  // This viewport differs from the back buffer's, so the restore can be seen to bring it back.
  plat::Viewport before;
  before.x = 10;
  before.y = 20;
  before.width = 300;
  before.height = 200;
  device().SetViewport(before);
  size_t from = record().size();
  targets.Execute();
  const std::string target0 = plat::fake::TextureName(targets.GetDeviceTexture(0).get()) + "/0";
  // Only the first texture is bound as the render target, together with a depth surface. The
  // viewport becomes 800 x 600, the back buffer's size rather than the texture's.
  EXPECT_EQ(Since(from), (Lines{"SetRenderTarget " + target0 + " ds1", "SetViewport 0 0 800 600"}));
  // Both named textures now have their device texture as the current frame, one frame each.
  EXPECT_EQ(frame0.GetCurrentFrame(), targets.GetDeviceTexture(0));
  EXPECT_EQ(frame1.GetCurrentFrame(), targets.GetDeviceTexture(1));
  EXPECT_EQ(frame0.GetTexture()->GetFrameCount(), 1u);

  // Drawing now lands in the texture: a clear covers only the 800 x 600 viewport.
  CRSClear(0xFF00FF00u, true, 1.0f, true).Execute();
  std::vector<uint32_t> texels;
  static_cast<plat::fake::FakeTexture*>(targets.GetDeviceTexture(0).get())->ReadLevel(0, texels);
  // Texel (799, 599) holds the clear colour. (800, 599) and (0, 600) lie outside the viewport and
  // stay 0xFF000000.
  EXPECT_EQ(texels[599 * 1024 + 799], 0xFF00FF00u);
  EXPECT_EQ(texels[599 * 1024 + 800], 0xFF000000u);
  EXPECT_EQ(texels[600 * 1024], 0xFF000000u);

  from = record().size();
  // The restore binds the back buffer with its own depth and the saved viewport 10 20 300 200.
  restore.Execute();
  EXPECT_EQ(Since(from), (Lines{"SetRenderTarget backbuffer autodepth", "SetViewport 10 20 300 200"}));
  from = record().size();
  // A second restore finds nothing saved and records nothing.
  restore.Execute();
  EXPECT_TRUE(Since(from).empty()) << "nothing more to restore";

  targets.Execute();
  // The second Execute keeps the back buffer as what to restore, so the restore still ends on the
  // back buffer.
  targets.Execute();  // bound already: nothing saved over the first
  restore.Execute();
  std::shared_ptr<plat::ISurface> current;
  device().GetRenderTarget(current);
  EXPECT_EQ(current.get(), engine.renderSystem().GetRenderWindow()->GetBackBufferSurface());
}

// Switched off, the stage releases its textures and depth surface, binds nothing, and is not
// remade by a device reset. Switched on again, it makes them at once.
TEST_F(StageTest, MultipleRenderTargetsSwitchedOffBindNothingAndHoldNoFrame) {
  CRSMultipleRenderTargets targets(1, "::frame", 1024, 1024);
  CRSRestoreRenderTargets restore(&targets);
  EXPECT_TRUE(targets.IsEnabled());
  targets.Execute();
  EXPECT_TRUE(targets.HoldsFrame());
  restore.Execute();
  EXPECT_TRUE(targets.HoldsFrame()) << "the frame stays in the texture for the stages after the restore";

  targets.SetEnabled(false);
  size_t from = record().size();
  targets.Execute();
  restore.Execute();
  EXPECT_TRUE(Since(from).empty()) << "no target bound, none restored";
  EXPECT_FALSE(targets.HoldsFrame());
  EXPECT_EQ(targets.GetDeviceTexture(0), nullptr) << "no memory held while off";
  EXPECT_EQ(targets.GetDepthSurface(), nullptr);
  engine.renderSystem().RestoreLostDevice();
  EXPECT_EQ(targets.GetDeviceTexture(0), nullptr) << "nor made again by a reset";

  targets.SetEnabled(true);
  ASSERT_NE(targets.GetDeviceTexture(0), nullptr);
  targets.Execute();
  EXPECT_TRUE(targets.HoldsFrame());
  // Switched off while bound: what it holds stays for the rest of the frame.
  targets.SetEnabled(false);
  // The restore still binds back what was there, and the texture keeps its frame.
  restore.Execute();
  EXPECT_NE(targets.GetDeviceTexture(0), nullptr);
  EXPECT_EQ(targets.GetTexture(0).GetCurrentFrame(), targets.GetDeviceTexture(0));
  // The next Execute, run while the stage is off, releases the textures.
  targets.Execute();
  EXPECT_EQ(targets.GetDeviceTexture(0), nullptr) << "let go at the next frame";
}

TEST_F(StageTest, MultipleRenderTargetsAreRemadeAfterAResetThatTheyLetThrough) {
  engine.graphics().SetStrictReset(true);
  CRSMultipleRenderTargets targets(2, "::frame", 1024, 1024);
  CRSRestoreRenderTargets restore(&targets);
  targets.Execute();
  restore.Execute();
  std::shared_ptr<plat::ITexture> old0 = targets.GetDeviceTexture(0);
  CTexture* named = CTextureManager::Instance().CreateTexture("::frame0").GetTexture();
  // Drops the test's own reference, so only the stage could have kept the old texture through the
  // reset.
  old0.reset();

  // Loses and restores the device, so the stage must have released and remade its textures.
  engine.renderSystem().OnDeviceLost();
  EXPECT_NO_THROW(engine.renderSystem().RestoreLostDevice()) << "every default-pool texture was let go";
  EXPECT_FALSE(engine.renderSystem().IsDeviceLost());
  ASSERT_NE(targets.GetDeviceTexture(0), nullptr);
  EXPECT_EQ(CTextureManager::Instance().CreateTexture("::frame0").GetTexture(), named) << "the same name";
  EXPECT_EQ(named->GetFrameCount(), 0u) << "until the next Execute";
  targets.Execute();
  // After Execute, the named texture's first frame is the remade device texture.
  EXPECT_EQ(named->GetFrame(0), targets.GetDeviceTexture(0));
  restore.Execute();
}

TEST_F(StageTest, MultipleRenderTargetsFallBackToR5G6B5AndThenToTheBackBuffer) {
  // A scripted out-of-memory result makes the first creation fail. The stage falls back to R5G6B5
  // and logs the failure once.
  engine.graphics().ScriptResult(plat::fake::FakeCall::CreateTexture, plat::DEV_E_OUTOFMEMORY);
  {
    CRSMultipleRenderTargets targets(1, "::one", 64, 32);
    plat::SurfaceDesc desc;
    ASSERT_NE(targets.GetDeviceTexture(0), nullptr);
    targets.GetDeviceTexture(0)->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.format, plat::FMT_R5G6B5);
    EXPECT_EQ(log.Count(LOG_ERROR, "Failed to create MultipleRenderTargetTexture, reason: 0x8007000e"), 1);
  }

  log.Mark();
  // This time two creations fail, so both formats are refused, the stage has no texture, and two
  // errors are logged.
  engine.graphics().ScriptResult(plat::fake::FakeCall::CreateTexture, plat::DEV_E_OUTOFMEMORY, 2);
  CRSMultipleRenderTargets targets(1, "::none", 64, 32);
  CRSRestoreRenderTargets restore(&targets);
  EXPECT_EQ(targets.GetDeviceTexture(0), nullptr);
  EXPECT_EQ(log.Count(LOG_ERROR, "Failed to create MultipleRenderTargetTexture, reason: 0x8007000e"), 2);
  size_t from = record().size();
  // Over three frames nothing is bound or restored, and the missing texture of "::none0" is logged
  // only once.
  for (int frame = 0; frame < 3; ++frame) {
    targets.Execute();
    restore.Execute();
  }
  EXPECT_TRUE(Since(from).empty()) << "the back buffer stays bound";
  EXPECT_EQ(log.CountContaining(LOG_ERROR, "\"::none0\" has no texture"), 1) << log.Text();
}

// A negative width and height take the back buffer's 800 x 600, and the depth surface made for
// them is D24X8 at that size.
TEST_F(StageTest, MultipleRenderTargetsOfNegativeSizeTakeTheBackBuffers) {
  CRSMultipleRenderTargets targets(1, "::t", -1, -1);
  EXPECT_EQ(targets.GetWidth(), 800u);
  EXPECT_EQ(targets.GetHeight(), 600u);
  plat::SurfaceDesc desc;
  targets.GetDepthSurface()->GetDesc(desc);
  EXPECT_EQ(desc.width, 800u);
  EXPECT_EQ(desc.format, plat::FMT_D24X8);
}

// Items that lie off the target or inside a rectangle covered later in the frame are left out,
// up to the container that draws the covering pictures; an item that cannot tell is drawn.
TEST_F(StageTest, RenderTargetsLeaveOutWhatLiesOffTheTargetOrUnderACoveredRectangle) {
  Lines lines;
  // D draws before N. N's nosort container is named below as the one that holds the covering
  // pictures.
  CBaseEffect* before = queue->RegisterEffect(new RecordingEffect("D", "descsort", lines));
  CBaseEffect* covering = queue->RegisterEffect(new RecordingEffect("N", "nosort", lines));
  CCamera camera("camera", CVector3(0, 0, -5), CVector3(0, 0, 0), 45, 1, 100);
  camera.ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  queue->AddCamera(&camera);
  queue->SetCamera(0);
  // The covered rectangle: a square from -0.5 to 0.5 in x and y.
  const CScreenRect board{-0.5f, -0.5f, 0.5f, 0.5f};
  // under lies inside the rectangle. atTheEdge reaches 0.499, within a pixel of the right edge,
  // and is still drawn. partly crosses the edge. offTheLeft lies past -1 in x, and offTheTop lies
  // past 1 in y. unknown cannot tell its bounds, and coveringItself sits in the covering
  // container.
  struct Item {
    const char* name;
    bool covering;   // in the covering pictures' container
    bool knows;
    CScreenRect bounds;
  } items[] = {
      {"under", false, true, {-0.4f, -0.4f, 0.4f, 0.4f}},
      {"atTheEdge", false, true, {-0.4f, -0.4f, 0.499f, 0.4f}},  // within a pixel of the edge
      {"partly", false, true, {0.3f, 0.3f, 0.7f, 0.4f}},
      {"offTheLeft", false, true, {-1.8f, 0.0f, -1.1f, 0.2f}},
      {"offTheTop", false, true, {0.0f, 1.1f, 0.2f, 1.3f}},
      {"unknown", false, false, {-0.4f, -0.4f, 0.4f, 0.4f}},
      {"coveringItself", true, true, {-0.4f, -0.4f, 0.4f, 0.4f}},
  };
  std::deque<TestTarget> targets;
  // The deque is cleared before targets are added again, so the containers are emptied first with
  // CRSClearTargets, since their items point into it.
  auto queueAll = [&] {
    targets.clear();
    for (const Item& item : items) {
      targets.emplace_back(item.name, lines, item.covering ? covering : before);
      targets.back().knowsBounds = item.knows;
      targets.back().bounds = item.bounds;
      queue->Add(CRenderItem(&targets.back(), 0));
    }
  };
  // What was drawn, by name (the depth-sorted container keeps no order among equals).
  auto rendered = [&] {
    // Strips the seven characters of "Render ", empties lines for the next pass, and sorts the
    // names.
    Lines out;
    for (const std::string& line : lines)
      if (line.rfind("Render ", 0) == 0) out.push_back(line.substr(7));
    lines.clear();
    std::sort(out.begin(), out.end());
    return out;
  };

  CRSRenderTargets stage;
  // Covered rectangles come from the callback. Items up to the named container are tested against
  // them, so the nosort item is still drawn.
  stage.SetCoveredWhen([&] { return std::vector<CScreenRect>{board}; }, "nosort");
  queueAll();
  stage.Execute();
  // under, offTheLeft and offTheTop are left out. The edge item, the partly covered one, the one
  // without bounds and the covering one are drawn.
  EXPECT_EQ(rendered(), (Lines{"atTheEdge", "coveringItself", "partly", "unknown"}));
  CRSClearTargets().Execute();

  CRSRenderTargets everywhere;  // no covering container: every container may leave out
  // Without a container name, coveringItself is left out as well.
  everywhere.SetCoveredWhen([&] { return std::vector<CScreenRect>{board}; });
  queueAll();
  everywhere.Execute();
  EXPECT_EQ(rendered(), (Lines{"atTheEdge", "partly", "unknown"}));
  CRSClearTargets().Execute();

  CRSRenderTargets plain;
  queueAll();
  plain.Execute();
  // With no rule set, all seven items are drawn.
  EXPECT_EQ(rendered().size(), 7u);
  CRSClearTargets().Execute();

  // With the draw skips off, neither question is asked: everything is drawn.
  CRSRenderTargets hidden;
  hidden.SetCoveredWhen([&] { return std::vector<CScreenRect>{board}; });
  // A hidden rule that returns true leaves out every item, but only while the skips are on.
  hidden.SetHiddenWhen([] { return true; });
  queueAll();
  plat::SetDrawSkipsOn(false);
  hidden.Execute();
  plat::SetDrawSkipsOn(true);
  EXPECT_EQ(rendered().size(), 7u);
  CRSClearTargets().Execute();
  queueAll();
  hidden.Execute();
  // With the skips back on, the hidden rule leaves nothing drawn.
  EXPECT_EQ(rendered().size(), 0u);
  CRSClearTargets().Execute();
}

// A mesh tells where it draws from its box through world matrix 0, when every vertex follows
// that matrix and lies in front of the camera.
TEST_F(StageTest, AMeshBoundsItsDrawingByItsBoxOnTheScreen) {
  struct Vertex {
    float x, y, z;
  } vertices[3] = {{-1, -2, 0}, {3, 1, 0}, {0, 4, 1}};
  const uint16_t indices[3] = {0, 1, 2};
  auto geometry = std::make_shared<CGeometry>();
  // Three vertices of position only, with x from -1 to 3 and y from -2 to 4.
  geometry->SetData(vertices, sizeof vertices, indices, sizeof indices, plat::FVF_XYZ);
  CMeshNode mesh("mesh", CMatrix(true));
  mesh.SetGeometry(geometry);
  // Moving the mesh by 10 on x puts its box at x 9 to 13.
  mesh.GetLocalMatrix().m[3][0] = 10.0f;
  mesh.ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  CMatrix halve(true);  // an orthographic view that halves x and y
  halve.m[0][0] = 0.5f;
  halve.m[1][1] = 0.5f;
  CScreenRect bounds{};
  // Through halve, the box becomes x 4.5 to 6.5 and y -1 to 2.
  ASSERT_TRUE(mesh.GetScreenBounds(0, halve, bounds));
  EXPECT_FLOAT_EQ(bounds.left, 4.5f);
  EXPECT_FLOAT_EQ(bounds.right, 6.5f);
  EXPECT_FLOAT_EQ(bounds.bottom, -1.0f);
  EXPECT_FLOAT_EQ(bounds.top, 2.0f);

  CMatrix behind(true);  // w = -1 for every corner
  behind.m[3][3] = -1.0f;
  // A negative w puts every corner behind the camera, so no bounds are given.
  EXPECT_FALSE(mesh.GetScreenBounds(0, behind, bounds));
  struct Weighted {
    float x, y, z, weight;
  } weighted[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
  geometry->SetData(weighted, sizeof weighted, indices, sizeof indices, plat::FVF_XYZB1);
  // With a blend weight per vertex the answer is no, even though every weight is 1.
  EXPECT_FALSE(mesh.GetScreenBounds(0, halve, bounds)) << "blend weights: other matrices move vertices";
  EXPECT_FALSE(CMeshNode().GetScreenBounds(0, halve, bounds)) << "no geometry";
}
