// The ocean map: the point path's lengths and positions, the trail drawn level by level through
// the render log, and levels or segments the trail does not cover.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Gui/map.h"
#include "Sprites/sceneloader.h"
#include "Sprites/sprite.h"
#include "frontend_fixture.h"
#include "math_compare.h"

using Quenlor::CVector3;
using testsupport::VectorNear;

namespace {

// The path's distance after one 1000 ms frame at speed d / 2: time 2, distance trunc(2 x d / 2).
void WalkTo(CMap::CPointPath& path, int distance) {
  path.update(1000.0f, static_cast<float>(distance) / 2.0f, CVector3());
  ASSERT_EQ(path.getDistance(), distance);
}

// Within 1 % (the engine's normalisation is approximate), and exactly at whole points.
::testing::AssertionResult PositionNear(const CVector3& actual, const CVector3& expected) {
  return VectorNear(actual, expected, std::max(0.01f * expected.Length(), 1e-4f));
}

}  // namespace

TEST(MapPointPath, LengthsAndPositions) {
  struct Position {
    int distance;
    CVector3 expected;
  };
  struct Case {
    const char* name;
    std::vector<CVector3> points;
    int total;
    std::map<int, int> lengths;
    std::vector<Position> positions;
  } cases[] = {
      {"bend",
       {CVector3(0, 0, 0), CVector3(3, 4, 0), CVector3(3, 10, 0)},
       11,
       {{5, 1}, {11, 2}},
       {{0, CVector3(0, 0, 0)},
        {2, CVector3(1.2f, 1.6f, 0)},
        {5, CVector3(3, 4, 0)},
        {8, CVector3(3, 7, 0)},
        {20, CVector3(3, 10, 0)}}},
      // Truncated after each addition: 1.5 -> 1, then 2.5 -> 2 (not 3).
      {"half units", {CVector3(0, 0, 0), CVector3(1.5f, 0, 0), CVector3(3, 0, 0)}, 2, {{1, 1}, {2, 2}}, {}},
      // A repeated point adds no length and keeps the earlier entry: no direction of zero length.
      {"repeated point",
       {CVector3(0, 0, 0), CVector3(3, 4, 0), CVector3(3, 4, 0), CVector3(3, 10, 0)},
       11,
       {{5, 1}, {11, 3}},
       {{2, CVector3(1.2f, 1.6f, 0)}, {8, CVector3(3, 7, 0)}, {11, CVector3(3, 10, 0)}}},
      {"two points", {CVector3(0, 0, 0), CVector3(10, 0, 0)}, 10, {{10, 1}}, {{4, CVector3(4, 0, 0)}, {10, CVector3(10, 0, 0)}}},
      // Nothing to walk: the first point, or the origin.
      {"one point", {CVector3(5, 6, 0)}, 0, {}, {{0, CVector3(5, 6, 0)}, {7, CVector3(5, 6, 0)}}},
      {"no points", {}, 0, {}, {{0, CVector3(0, 0, 0)}, {7, CVector3(0, 0, 0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMap::CPointPath path(c.points);
    EXPECT_EQ(path.getTotalLength(), c.total);
    EXPECT_EQ(path.getLengths(), c.lengths);
    for (const Position& p : c.positions) {
      SCOPED_TRACE(p.distance);
      CMap::CPointPath walked(c.points);
      WalkTo(walked, p.distance);
      CVector3 at(-1, -1, -1);
      walked.getPosition(at);
      EXPECT_TRUE(PositionNear(at, p.expected));
      EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    }
  }
}

TEST(MapPointPath, SegmentFollowsTheDistance) {
  CMap::CPointPath path({CVector3(0, 0, 0), CVector3(3, 4, 0), CVector3(3, 10, 0)});
  CVector3 at;
  WalkTo(path, 8);
  path.getPosition(at);
  EXPECT_EQ(path.getSegment(), 1);
  path.reset();
  EXPECT_EQ(path.getTime(), 0.0f);
  EXPECT_EQ(path.getDistance(), 0);
  path.getPosition(at);
  EXPECT_EQ(path.getSegment(), 0);
  EXPECT_EQ(at, CVector3(0, 0, 0));
}

TEST(MapPointPath, TimeRunsAtTwiceTheFrameTimeAndCountsPoints) {
  CMap::CPointPath first({CVector3(0, 0, 0), CVector3(100, 0, 0), CVector3(200, 0, 0)});
  EXPECT_TRUE(first.update(100.0f, 30.0f, CVector3()));
  EXPECT_FLOAT_EQ(first.getTime(), 0.2f);

  // 125 ms frames add exactly 0.25: three points end on the 12th frame, at time 3.
  CMap::CPointPath path({CVector3(0, 0, 0), CVector3(100, 0, 0), CVector3(200, 0, 0)});
  int finishedAt = 0;
  for (int frame = 1; frame <= 20 && !finishedAt; ++frame) {
    const bool running = path.update(125.0f, 30.0f, CVector3());
    EXPECT_EQ(running, !path.isFinished());
    EXPECT_EQ(path.isFinished(), std::trunc(path.getTime()) >= 3.0f) << frame;
    EXPECT_EQ(path.getDistance(), static_cast<int>(path.getTime() * 30.0f));
    if (!running) finishedAt = frame;
  }
  EXPECT_EQ(finishedAt, 12);

  // Fewer than two points: finished from the start, and it stays so.
  for (const std::vector<CVector3>& points : {std::vector<CVector3>{}, std::vector<CVector3>{CVector3(1, 2, 0)}}) {
    CMap::CPointPath none(points);
    EXPECT_TRUE(none.isFinished());
    EXPECT_FALSE(none.update(100.0f, 30.0f, CVector3()));
  }
}

// ---------------------------------------------------------------------------------------------
// The trail

namespace {

const char* const STATIC_CROSS = "x_map.dds";
const char* const CROSS = "X_map.ifl";
const char* const DOT = "small_map.ifl";
const char* const BACKGROUND = "map.jpg@0,0";
const int POINTS = 5;

CVector3 TrailPoint(int marker, int point) {
  return CVector3(static_cast<float>(100 * marker + 20 * point - 200), static_cast<float>(50 * marker - 100), 0);
}

std::string At(const char* picture, const CVector3& point) {
  char text[160];
  std::snprintf(text, sizeof text, "%s@%g,%g", picture, static_cast<double>(point.x), static_cast<double>(point.y));
  return text;
}

// Points 0 to 3 of a marker drawn complete: crosses at the ends of the first, a dot then a
// cross for the others.
void Complete(std::vector<std::string>& drawn, int marker) {
  for (int j = 0; j <= POINTS - 2; ++j) {
    const bool cross = j == POINTS - 2 || (j == 0 && marker == 0);
    drawn.push_back(At(cross ? STATIC_CROSS : DOT, TrailPoint(marker, j)));
  }
}

// Points 0 to `reached` of the marker in progress; the animated cross stands at point 3.
void Growing(std::vector<std::string>& drawn, int marker, int reached) {
  for (int j = 0; j <= std::min(reached, POINTS - 2); ++j) {
    const char* picture = j == POINTS - 2 ? CROSS : (j == 0 && marker == 0 ? STATIC_CROSS : DOT);
    drawn.push_back(At(picture, TrailPoint(marker, j)));
  }
}

class MapTest : public testsupport::FrontendFixture {
 protected:
  void AddTrail(CMap& map, int markers = 4) {
    for (int k = 0; k < markers; ++k) {
      std::vector<CVector3> points;
      for (int j = 0; j < POINTS; ++j) points.push_back(TrailPoint(k, j));
      map.addMarker(new CMapMarker(points, k == 0 ? 0 : (k == 1 ? 1 : 5)));
    }
  }

  // Enters the map at `level` on 50 ms frames and draws `frames` frames; the render log keeps
  // the last one. The time since entering is (frames + 1) x 50 ms: setLevel advances once.
  bool Enter(CMap& map, int level, int frames) {
    SetStep(50.0);
    Frame();
    map.setLevel(level);
    return Run(map, frames);
  }
  bool Run(CMap& map, int frames) {
    bool answer = false;
    for (int i = 0; i < frames; ++i) {
      Frame();
      renderLog->Clear();
      answer = map.render();
    }
    return answer;
  }
};

}  // namespace

TEST_F(MapTest, TrailByLevelAndTime) {
  struct Case {
    const char* name;
    int level;
    int frames;
    std::vector<std::string> expected;  // after the background
    bool answer;
  };
  auto with = [](std::initializer_list<std::pair<int, int>> markers) {
    // (marker, -1): complete; (marker, n): growing up to point n.
    std::vector<std::string> drawn;
    for (const auto& m : markers) {
      if (m.second < 0)
        Complete(drawn, m.first);
      else
        Growing(drawn, m.first, m.second);
    }
    return drawn;
  };
  const Case cases[] = {
      {"before the first level", 0, 1, {At(STATIC_CROSS, TrailPoint(0, 0))}, true},
      {"before the first level, later", 0, 40, {At(STATIC_CROSS, TrailPoint(0, 0))}, true},
      {"level 1 on entering", 1, 1, with({{0, 0}}), false},
      {"level 1 at 1.05 s", 1, 20, with({{0, 2}}), false},
      {"level 1 at 1.45 s", 1, 28, with({{0, 2}}), false},
      {"level 1 at 1.55 s", 1, 30, with({{0, 3}}), false},
      {"level 1 at 10 s: the last point never shows", 1, 199, with({{0, 3}}), false},
      {"level 3 on entering", 3, 1, with({{0, -1}, {1, -1}, {2, 0}}), false},
      {"level 3 at 0.55 s", 3, 10, with({{0, -1}, {1, -1}, {2, 1}}), false},
      {"level 3 at 1.55 s", 3, 30, with({{0, -1}, {1, -1}, {2, 3}}), false},
      {"level 4, the last marker", 4, 30, with({{0, -1}, {1, -1}, {2, -1}, {3, 3}}), false},
      // Past the trail: every marker complete, none growing.
      {"level 5, past the trail", 5, 1, with({{0, -1}, {1, -1}, {2, -1}, {3, -1}}), false},
      {"level 50", 50, 1, with({{0, -1}, {1, -1}, {2, -1}, {3, -1}}), false},
      {"level -1", -1, 1, {At(STATIC_CROSS, TrailPoint(0, 0))}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMap map;
    AddTrail(map);
    const bool answer = Enter(map, c.level, c.frames);
    std::vector<std::string> expected{BACKGROUND};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(Drawn(), expected);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(map.getCurrentIndex(), c.level - 1);
  }
}

TEST_F(MapTest, LevelsSelectTheirMarker) {
  CMap map;
  AddTrail(map);
  EXPECT_EQ(map.getCurrentMarker(), nullptr);
  EXPECT_EQ(map.getCurrentIndex(), -1);
  const struct {
    int level;
    int marker;  // -1: none
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 3}, {5, -1}, {1000, -1}, {-1, -1}, {INT_MIN, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    map.setLevel(c.level);
    EXPECT_EQ(map.getCurrentMarker(), c.marker < 0 ? nullptr : map.getMarker(static_cast<size_t>(c.marker)));
  }
}

TEST_F(MapTest, DotsHoldTheirLastFrameAndTheCrossKeepsAnimating) {
  CMap map;
  AddTrail(map);
  Enter(map, 2, 20);  // 1.05 s: points 0 to 2 of marker 1
  CMapMarker* growing = map.getMarker(1);
  const float dotEnd = growing->getDot(1)->getAnimationLength() - 0.001f;
  ASSERT_FLOAT_EQ(dotEnd, 0.299f);
  EXPECT_FLOAT_EQ(growing->getDot(0)->getAnimationTime(), dotEnd);  // the first point at once
  EXPECT_FLOAT_EQ(growing->getDot(1)->getAnimationTime(), dotEnd);  // appeared at 0.5 s, played through
  const float playing = growing->getDot(2)->getAnimationTime();     // appeared at 1.0 s
  EXPECT_GT(playing, 0.0f);
  EXPECT_LT(playing, 0.15f);
  EXPECT_FLOAT_EQ(growing->getDot(3)->getAnimationTime(), 0.0f);  // not reached yet

  // Complete markers show every dot at its last frame.
  EXPECT_FLOAT_EQ(map.getMarker(0)->getDot(1)->getAnimationTime(), dotEnd);
  EXPECT_FLOAT_EQ(map.getMarker(0)->getDot(2)->getAnimationTime(), dotEnd);

  Run(map, 100);  // 6.05 s
  EXPECT_FLOAT_EQ(growing->getDot(2)->getAnimationTime(), dotEnd);
  // The cross appeared at 1.5 s and plays on: 4.5 s is many passes of its 0.2 s list.
  EXPECT_GT(growing->getDot(3)->getAnimationTime(), 4.0f);
}

TEST_F(MapTest, EnteringAgainRestartsTheGrowth) {
  CMap map;
  AddTrail(map);
  Enter(map, 2, 40);
  std::vector<std::string> expected{BACKGROUND};
  Complete(expected, 0);
  Growing(expected, 1, 3);
  EXPECT_EQ(Drawn(), expected);

  Enter(map, 2, 1);
  EXPECT_FLOAT_EQ(map.getMarker(1)->getPath().getTime(), 0.2f);
  expected = {BACKGROUND};
  Complete(expected, 0);
  Growing(expected, 1, 0);
  EXPECT_EQ(Drawn(), expected);
}

TEST_F(MapTest, NoTrailDrawsOnlyTheBackground) {
  for (int level : {0, 1, 3}) {
    SCOPED_TRACE(level);
    CMap map;
    EXPECT_TRUE(Enter(map, level, 3));
    EXPECT_EQ(Drawn(), std::vector<std::string>{BACKGROUND});
    EXPECT_EQ(map.getCurrentMarker(), nullptr);
  }
  // Drawn before any level is chosen.
  CMap map;
  renderLog->Clear();
  EXPECT_TRUE(map.render());
  EXPECT_EQ(Drawn(), std::vector<std::string>{BACKGROUND});
}

TEST_F(MapTest, SegmentsOfFewerThanTwoPointsDrawNothing) {
  const CVector3 single(30, 40, 0), pairStart(-60, 10, 0), pairEnd(-20, 10, 0);
  auto build = [&](CMap& map) {
    map.addMarker(new CMapMarker({}, 0));
    map.addMarker(new CMapMarker({single}, 1));
    map.addMarker(new CMapMarker({pairStart, pairEnd}, 5));
  };
  // Two points: the only drawn point is the one before the last, shown as the end cross.
  const std::string pairCross = At(STATIC_CROSS, pairStart);
  const struct {
    int level;
    int frames;
    std::vector<std::string> expected;  // after the background
    bool answer;
  } cases[] = {
      {0, 1, {}, true},             // the first segment is empty
      {1, 1, {}, false},            // growing an empty segment
      {2, 1, {}, false},            // growing a single point
      {3, 1, {pairCross}, false},   // growing a pair
      {3, 40, {pairCross}, false},  // and later
      {4, 1, {pairCross}, false},   // all complete
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.frames);
    CMap map;
    build(map);
    EXPECT_EQ(Enter(map, c.level, c.frames), c.answer);
    std::vector<std::string> expected{BACKGROUND};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(Drawn(), expected);
  }
  CMap map;
  build(map);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(map.getMarker(i)->getPath().isFinished()) << i;
  }
  EXPECT_FALSE(map.getMarker(2)->getPath().isFinished());
}

TEST_F(MapTest, PicturesWaitForTheLoaderWhenLoadingRuns) {
  CSceneLoader::getSingleton().setDone(false);
  CMap map;
  AddTrail(map, 1);
  EXPECT_FALSE(map.getBackground()->isQuadBuilt());
  EXPECT_FALSE(map.getMarker(0)->getDot(1)->isQuadBuilt());
  CSceneLoader::getSingleton().loadAllSprites();
  EXPECT_TRUE(map.getBackground()->isQuadBuilt());
  EXPECT_TRUE(map.getMarker(0)->getDot(1)->isQuadBuilt());
  EXPECT_EQ(map.getMarker(0)->getDot(1)->getAnimationTime(), 0.0f);  // not a random phase
  EXPECT_EQ(map.getMarker(0)->getDot(1)->getPosition(), TrailPoint(0, 1));
}
