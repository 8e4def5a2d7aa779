// The partner logo's three-second countdown and its one game event, and the loading screen's
// bar and moving picture by percent.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Gui/splash.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "frontend_fixture.h"

using Quenlor::CVector3;

namespace {

class SplashTest : public testsupport::FrontendFixture {};

}  // namespace

TEST_F(SplashTest, LogoCountsDownThreeSecondsOfFrameTime) {
  CPreSplash splash;
  EXPECT_FLOAT_EQ(splash.getCountdown().remaining, 3.0f);
  EXPECT_FLOAT_EQ(splash.getCountdown().duration, 3.0f);
  EXPECT_FALSE(splash.isDone());

  SetStep(100.0);
  Frame();
  splash.update();
  EXPECT_FLOAT_EQ(splash.getCountdown().remaining, 2.9f);
  EXPECT_FALSE(splash.isDone());
  EXPECT_TRUE(DrainEvents().empty());

  // The logo: loaded at once, filtered, centred on the screen.
  splash.render();
  EXPECT_EQ(Drawn(), std::vector<std::string>{"partner_logo.png@0,0"});
  EXPECT_TRUE(splash.getLogo()->isFiltered());
  EXPECT_EQ(splash.getLogo()->getWidth(), 64.0f);
}

TEST_F(SplashTest, StartMenuEventOnceOnTheFrameThatEndsTheCountdown) {
  // 62.5 ms is exact in binary and in the clock's microseconds: 48 frames make 3.0 s exactly.
  SetStep(62.5);
  CPreSplash splash;
  std::vector<int> posted;  // frames that posted the start-menu event
  for (int frame = 1; frame <= 100; ++frame) {
    Frame();
    splash.update();
    for (int code : DrainEvents()) {
      EXPECT_EQ(code, GE_START_MENU);
      posted.push_back(frame);
    }
    EXPECT_EQ(splash.isDone(), frame >= 48) << frame;
  }
  EXPECT_EQ(posted, std::vector<int>{48});
  EXPECT_EQ(splash.getCountdown().remaining, 0.0f);  // nothing counts once done
}

namespace {

class LoadingScreenTest : public testsupport::FrontendFixture {
 protected:
  // The bar's vertices as the fake device draws them.
  std::vector<SPRITE_VB_VERTEX> BarVertices(CSprite& bar) {
    queue->ClearContainers();
    bar.draw();
    queue->RenderContainers();
    queue->ClearContainers();
    const plat::fake::FakeDraw& draw = engine.graphics().GetLastDraw();
    std::vector<SPRITE_VB_VERTEX> vertices(draw.vertices.size() / sizeof(SPRITE_VB_VERTEX));
    if (!vertices.empty()) std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(SPRITE_VB_VERTEX));
    return vertices;
  }
};

}  // namespace

TEST_F(LoadingScreenTest, BarAndPictureFollowThePercent) {
  const CVector3 base(-512, -100, 0);
  CLoadingScreen screen(base);
  ASSERT_EQ(screen.getBar()->getWidth(), 1024.0f);
  ASSERT_EQ(screen.getBar()->getHeight(), 16.0f);
  EXPECT_EQ(screen.getBackground()->getAnchor(), 0);
  EXPECT_EQ(screen.getBar()->getAnchor(), 0);
  EXPECT_EQ(screen.getBackground()->getPosition(), base);
  EXPECT_EQ(screen.getBar()->getPosition(), base);

  const struct {
    int percent;
    float pictureX;
    int barWidth;
  } cases[] = {
      {0, -174.0f, 338},   // shown from the start
      {50, 3.5f, 515},     // 515.5, truncated
      {100, 181.0f, 693},
      {-5, -174.0f, 338},  // out of range: clamped
      {250, 181.0f, 693},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    if (!first) screen.setProgress(c.percent);
    first = false;
    const CVector3 at = screen.getMovingPicture()->getPosition();
    EXPECT_FLOAT_EQ(at.x, c.pictureX);
    EXPECT_FLOAT_EQ(at.y, -108.0f);  // the bar's middle
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_EQ(screen.getBar()->getQuadWidth(), static_cast<float>(c.barWidth));
    EXPECT_EQ(screen.getBar()->getQuadHeight(), 16.0f);

    std::vector<SPRITE_VB_VERTEX> v = BarVertices(*screen.getBar());
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_FLOAT_EQ(v[3].u, static_cast<float>(c.barWidth) / 1024.0f);
    EXPECT_EQ(v[3].x, static_cast<float>(c.barWidth));
    EXPECT_EQ(v[0].v, 1.0f);  // upright, as the whole picture
    EXPECT_EQ(v[3].v, 0.0f);
  }
  // The picture widens with every percent, never narrows.
  float last = 0.0f;
  for (int p = 0; p <= 100; ++p) {
    screen.setProgress(p);
    EXPECT_GE(screen.getBar()->getQuadWidth(), last) << p;
    last = screen.getBar()->getQuadWidth();
  }
}
