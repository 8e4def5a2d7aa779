// The game's own render stages: the screen quad's corners with and without the map zoom, its
// offscreen pass only while the zoom runs, the fade stage's order of drawing, and the scene stages without a visible scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Services/services.h"
#include "World/animals.h"
#include "World/sceneman.h"
#include "quenlor_meshnode.h"
#include "quenlor_rsrendertargets.h"
#include "quenlor_timer.h"
#include "sprite_kit_fixture.h"
#include "stages.h"

using namespace testsupport;

namespace {

using Vertex = CRSScreenQuadChild::Vertex;

// The back buffer of 800 x 600 as the stage sees it (sizes less 1).
const float W = 799.0f, H = 599.0f;
const float U = 0.7813f, V = 0.586f;

struct Corners {
  float left, right, top, bottom;  // u of the left edge, u of the right, v of the top, v of the bottom
};

Corners CornersOf(const Vertex (&v)[4]) { return {v[1].u, v[3].u, v[1].v, v[0].v}; }

// The spot rectangle for a spot (x, y) from the screen centre: 50 pixels either side across,
// as many across the height as the aspect gives, in the used part of the target.
Corners SpotRectangle(float x, float y) {
  const float r = 50.0f, rH = r / (W / H);
  return {U * ((W / 2 + x) - r) / W, U * ((W / 2 + x) + r) / W, V * (1.0f - ((H / 2 + y) + rH) / H),
          V * (1.0f - ((H / 2 + y) - rH) / H)};
}

Corners Between(const Corners& a, const Corners& b, float t) {
  return {a.left + (b.left - a.left) * t, a.right + (b.right - a.right) * t, a.top + (b.top - a.top) * t,
          a.bottom + (b.bottom - a.bottom) * t};
}

const Corners kFull = {0.0f, U, 0.0f, V};

}  // namespace

TEST(ScreenQuad, CornersFollowTheZoomOverOneAndAHalfSeconds) {
  const float T = 12.0f;
  CRSScreenQuadChild::Zoom zoom;
  zoom.active = true;
  zoom.startSeconds = T;
  zoom.spotX = 100.0f;
  zoom.spotY = 50.0f;
  const Corners spot = SpotRectangle(100.0f, 50.0f);
  struct Case {
    const char* what;
    bool active;
    float now;
    Corners expected;
  } cases[] = {
      {"at the start", true, T, kFull},
      {"half way", true, T + 0.75f, Between(kFull, spot, 0.5f)},
      {"at the end", true, T + 1.5f, spot},
      {"long after", true, T + 3.0f, spot},
      {"stopped", false, T + 3.0f, kFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zoom.active = c.active;
    Vertex v[4];
    CRSScreenQuadChild::buildVertices(W, H, zoom, c.now, v);
    const Corners got = CornersOf(v);
    EXPECT_NEAR(got.left, c.expected.left, 1e-5f);
    EXPECT_NEAR(got.right, c.expected.right, 1e-5f);
    EXPECT_NEAR(got.top, c.expected.top, 1e-5f);
    EXPECT_NEAR(got.bottom, c.expected.bottom, 1e-5f);
    // The strip: bottom left, top left, bottom right, top right, half a pixel past the edges.
    const float xy[4][2] = {{0.0f, H + 0.5f}, {0.0f, 0.0f}, {W + 0.5f, H + 0.5f}, {W + 0.5f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].x, xy[i][0]);
      EXPECT_EQ(v[i].y, xy[i][1]);
      EXPECT_EQ(v[i].z, 0.0f);
      EXPECT_EQ(v[i].rhw, 1.0f);
    }
    EXPECT_EQ(v[0].u, v[1].u);
    EXPECT_EQ(v[2].u, v[3].u);
    EXPECT_EQ(v[0].v, v[2].v);
    EXPECT_EQ(v[1].v, v[3].v);
  }
}

class GameStages : public SpriteKitFixture {
 protected:
  GameStages() { loaderDone = true; }
  void WriteDataSet() override {
    Write("fade.fx", ReadFile(std::string(QUENLOR_DATA_EFFECTS) + "/fade.fx"));
    WritePng("pause.png", 64, 32, 0xFFFFFFFFu);
    WritePng("cur0.png", 16, 16, 0xFFFF0000u);
    WritePng("cur1.png", 16, 16, 0xFF00FF00u);
    Write("cursor.ifl", "#10 cur0.png cur1.png");
  }
};

TEST_F(GameStages, ZoomStartsAtTheTimersTimeAndStopsAtOnce) {
  for (int i = 0; i < 25; ++i) Frame();  // 250 ms
  CRSScreenQuadChild quad(nullptr, Quenlor::CTextureInstance());
  EXPECT_FALSE(quad.getZoom().active);
  quad.start(Quenlor::CVector3(-30.0f, 40.0f, 7.0f));
  EXPECT_TRUE(quad.getZoom().active);
  EXPECT_FLOAT_EQ(quad.getZoom().startSeconds, 0.25f);
  EXPECT_EQ(quad.getZoom().spotX, -30.0f);
  EXPECT_EQ(quad.getZoom().spotY, 40.0f);
  quad.stop();
  EXPECT_FALSE(quad.getZoom().active);
}

// The offscreen pass runs only for the zoom: the quad shows a frame only when the targets took it.
TEST_F(GameStages, ScreenQuadSwitchesItsTargetsWithTheZoomAndDrawsOnlyTheFramesTheyTook) {
  Quenlor::CRSMultipleRenderTargets targets(1, "::zoom", 1024, 1024);
  Quenlor::CRSRestoreRenderTargets restore(&targets);
  CRSScreenQuadChild quad(nullptr, targets.GetTexture(0), &targets);
  // Binds and draws since `from`.
  auto count = [&](size_t from) {
    int binds = 0, draws = 0;
    for (size_t i = from; i < record().size(); ++i) {
      binds += record()[i].rfind("SetRenderTarget", 0) == 0;
      draws += record()[i].rfind("DrawPrimitiveFromMemory", 0) == 0;
    }
    return std::make_pair(binds, draws);
  };
  auto frame = [&] {
    const size_t from = record().size();
    targets.Execute();
    restore.Execute();
    quad.Execute();
    return count(from);
  };
  EXPECT_FALSE(targets.IsEnabled());
  EXPECT_EQ(frame(), std::make_pair(0, 0)) << "no zoom: drawn straight, no pass, no quad";
  quad.start(Quenlor::CVector3());
  EXPECT_TRUE(targets.IsEnabled());
  EXPECT_EQ(frame(), std::make_pair(2, 1)) << "zoom: bound, restored, the quad drawn";

  // Stopped while a frame goes into the targets: that frame is still shown, whole.
  const size_t from = record().size();
  targets.Execute();
  quad.stop();
  restore.Execute();
  quad.Execute();
  EXPECT_EQ(count(from), std::make_pair(2, 1));
  EXPECT_EQ(frame(), std::make_pair(0, 0));
}

TEST_F(GameStages, FadeStageDrawsTheFadeThenThePausePictureThenTheCursor) {
  CFadeRenderStage stage(800, 600);
  stage.getFadeMesh()->SetColour(0x80000000u);
  CGameServices::getSingleton().cursorPosition = Quenlor::CVector3(10.0f, 20.0f, 0.0f);
  struct Case {
    bool paused;
    std::vector<std::string> names;
  } cases[] = {{false, {"fade", "cursor.ifl"}}, {true, {"fade", "pause.png", "cursor.ifl"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paused);
    Quenlor::CTimer::Instance().SetPaused(c.paused);
    renderLog->Clear();
    stage.Execute();
    Quenlor::CTimer::Instance().SetPaused(false);
    const auto& entries = renderLog->Entries();
    ASSERT_EQ(entries.size(), c.names.size()) << ::testing::PrintToString(renderLog->Lines());
    EXPECT_EQ(entries[0].kind, RenderLogEntry::OTHER);
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_EQ(entries[i].name, c.names[i]);
    // The cursor's top-left corner (anchor 0) at the cursor position.
    const RenderLogEntry& cursor = entries.back();
    EXPECT_FLOAT_EQ(cursor.translation.x, 10.0f);
    EXPECT_FLOAT_EQ(cursor.translation.y + cursor.height, 20.0f);
  }
  CGameServices::getSingleton().cursorPosition = Quenlor::CVector3();
}

TEST_F(GameStages, SceneStagesDrawNothingWithoutAVisibleScene) {
  ASSERT_EQ(CSceneManager::getSingleton().getScene(), nullptr);
  CSceneLoaderRenderStage background;
  CAnimalRenderStage animals;
  background.Execute();
  animals.Execute();
  EXPECT_TRUE(renderLog->Entries().empty()) << ::testing::PrintToString(renderLog->Lines());
}
