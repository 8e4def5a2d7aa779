/*
 * Draws the ocean map's trail between levels. CMap owns the background and the markers, CMapMarker
 * owns its dot sprites and two static cross sprites, and CPointPath turns elapsed frame time into
 * a point count and a travelled distance. setLevel picks the current marker, resets its path and
 * advances it once. Each render then advances only that marker and draws every earlier marker
 * complete. The current marker is drawn only up to the point its path time has reached.
 */
#include "map.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

#include "Sprites/sprite.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

namespace {

const uint32_t WHITE = 0xFFFFFFFFu;
const char* const BACKGROUND_PICTURE = "map.jpg";
const char* const STATIC_CROSS_PICTURE = "x_map.dds";
const char* const CROSS_PICTURE = "X_map.ifl";
const char* const DOT_PICTURE = "small_map.ifl";
const float MARKER_SPEED = 30.0f;
// A dot that has played through shows its last frame: just short of the end of its list.
const float LAST_FRAME_OFFSET = 0.001f;

// trunc(value) as an int, saturated: a path left running for ages, or a NaN, must not reach an
// out-of-range conversion.
int truncToInt(double value) {
  // NaN fails both comparisons here and maps to 0, while values at or below INT_MIN map to
  // INT_MIN.
  if (!(value > static_cast<double>(INT_MIN))) return value < 0.0 ? INT_MIN : 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(std::trunc(value));
}

// Pins the sprite just before the end of its animation list, so an animated dot rests on its final
// frame.
void holdLastFrame(CSprite* sprite) { sprite->setAnimationTime(sprite->getAnimationLength() - LAST_FRAME_OFFSET); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// CMap::CPointPath

CMap::CPointPath::CPointPath(const std::vector<CVector3>& points) : m_points(points) {
  // Each map entry is keyed by the cumulative length after the segment and holds the index of that
  // segment's end point.
  for (size_t i = 1; i < m_points.size(); ++i) {
    // The total is truncated after every segment, so fractions are lost step by step. Two segments
    // of 2.7 give totals 2 and then trunc(4.7) = 4, not 5.
    m_totalLength = truncToInt(static_cast<double>(m_totalLength) + (m_points[i] - m_points[i - 1]).Length());
    // A segment too short to add a whole unit keeps the earlier entry, so every entry spans a
    // segment of non-zero length.
    m_lengths.emplace(m_totalLength, static_cast<int>(i));
  }
}

bool CMap::CPointPath::update(float frameMs, float speed, const CVector3&) {
  // frameMs is in milliseconds, and the factor 2 makes time advance by two points per second.
  m_time += 2.0f * frameMs / 1000.0f;
  // At speed 30, one second of frames gives time 2 and distance 60.
  m_distance = truncToInt(static_cast<double>(m_time * speed));
  return !isFinished();
}

bool CMap::CPointPath::isFinished() {
  if (m_points.size() < 2) return true;
  // Finishing depends on time alone, not on distance. A four-point path finishes once time reaches
  // 4, after two seconds of frames.
  return std::trunc(static_cast<double>(m_time)) >= static_cast<double>(m_points.size());
}

void CMap::CPointPath::getPosition(CVector3& out) {
  if (m_lengths.empty()) {
    out = m_points.empty() ? CVector3() : m_points.front();
    return;
  }
  // upper_bound finds the first segment whose cumulative length is beyond the distance, which is
  // the segment the distance lies in. With lengths {5 -> 1, 12 -> 2} and distance 7, end is 12 ->
  // 2, startLength is 5, and the result is point 1 plus 2 units toward point 2.
  auto end = m_lengths.upper_bound(m_distance);
  if (end == m_lengths.end()) {
    // When the distance reaches or passes the last cumulative length, the result is the end point
    // of the last recorded segment.
    out = m_points[static_cast<size_t>(m_lengths.rbegin()->second)];
    return;
  }
  // The first segment's distance is counted from 0.
  const int startLength = end == m_lengths.begin() ? 0 : std::prev(end)->first;
  const int e = end->second;
  const int s = e - 1;
  const CVector3 direction = (m_points[static_cast<size_t>(e)] - m_points[static_cast<size_t>(s)]).Normalized();
  out = m_points[static_cast<size_t>(s)] + direction * static_cast<float>(m_distance - startLength);
  // The segment index changes only in this interpolating branch, and reset does not clear it.
  m_segment = s;
}

void CMap::CPointPath::reset() {
  m_time = 0.0f;
  m_distance = 0;
}

// ---------------------------------------------------------------------------------------------
// CMapMarker

CMapMarker::CMapMarker(const std::vector<CVector3>& points, int start)
    : m_path(points),
      m_startCross(new CSprite(STATIC_CROSS_PICTURE, WHITE, false, false)),
      m_endCross(new CSprite(STATIC_CROSS_PICTURE, WHITE, false, false)) {
  const int count = static_cast<int>(points.size());
  for (int i = 0; i < count; ++i) {
    // The cross picture goes on point count - 2, the last drawn point, and on point 0 of the very
    // first segment. With five points and start 0, dots 0 and 3 get the cross.
    const bool cross = i == count - 2 || (i == 0 && start == 0);
    CSprite* dot = new CSprite(cross ? CROSS_PICTURE : DOT_PICTURE, WHITE, false, false);
    dot->setPosition(points[static_cast<size_t>(i)]);
    // Each dot's animation starts from its first frame.
    dot->setAnimationTime(0.0f);
    m_dots.push_back(dot);
    m_crossPictures.push_back(cross);
  }
}

CMapMarker::~CMapMarker() {
  for (CSprite* dot : m_dots) delete dot;
  delete m_endCross;
  delete m_startCross;
}

void CMapMarker::update() {
  // The timer's elapsed time is passed as frame milliseconds, and the item position argument is
  // ignored by CPointPath.
  m_path.update(static_cast<float>(Quenlor::CTimer::Instance().GetElapsed()), MARKER_SPEED, CVector3());
}

bool CMapMarker::isCross(int index) const { return m_crossPictures[static_cast<size_t>(index)]; }

void CMapMarker::render(bool complete) {
  // Points 0 to count - 2: the last point is never drawn, so fewer than two points draw nothing.
  const int count = static_cast<int>(m_dots.size());
  // Whole time units reached, capped at the point count. Time 1.6 gives 1, so points 0 and 1 are
  // drawn.
  const double reached = std::min(std::trunc(static_cast<double>(m_path.getTime())), static_cast<double>(count));
  for (int i = 0; i <= count - 2; ++i) {
    if (!complete && i > reached) continue;
    renderPoint(i, complete);
  }
}

void CMapMarker::renderFirstPoint() {
  // Needs at least two points, matching render, which never draws the last point.
  if (m_dots.size() >= 2) renderPoint(0, true);
}

void CMapMarker::renderPoint(int index, bool complete) {
  const int count = static_cast<int>(m_dots.size());
  CSprite* dot = m_dots[static_cast<size_t>(index)];
  // Only dots after the first animate while a segment is in progress. Point 0 falls through to the
  // static drawing below.
  if (!complete && index > 0) {
    if (index == count - 2) {
      dot->updateAndDraw();  // the cross at the end keeps animating
    } else {
      // When updateAnimation returns false, the dot is pinned to its last frame before drawing.
      if (!dot->updateAnimation()) holdLastFrame(dot);
      dot->draw();
    }
    return;
  }
  // In complete mode, and for point 0, sprites are drawn at the path's own point.
  const CVector3& at = m_path.getPoints()[static_cast<size_t>(index)];
  // A single static cross sprite per end is moved with drawAt rather than drawing the animated
  // dot.
  if (isCross(index) && index == count - 2) {
    m_endCross->drawAt(at);
  } else if (isCross(index) && index == 0) {
    m_startCross->drawAt(at);
  } else {
    holdLastFrame(dot);
    dot->draw();
  }
}

// ---------------------------------------------------------------------------------------------
// CMap

CMap::CMap() : m_background(new CSprite(BACKGROUND_PICTURE, WHITE, false, false)) {}

CMap::~CMap() {
  for (CMapMarker* marker : m_markers) delete marker;
  delete m_background;
}

void CMap::addMarker(CMapMarker* marker) {
  // A null marker is ignored.
  if (marker) m_markers.push_back(marker);
}

void CMap::setLevel(int level) {
  // The guard keeps level - 1 from overflowing for INT_MIN.
  m_index = level > INT_MIN ? level - 1 : INT_MIN;
  // Level 0 shows the first marker too; a level past the trail has no marker of its own.
  const long long pick = m_index >= 0 ? m_index : level;
  m_current = pick >= 0 && pick < static_cast<long long>(m_markers.size()) ? m_markers[static_cast<size_t>(pick)]
                                                                          : nullptr;
  if (m_current) {
    // The path is reset and then advanced once, so the growth starts from time 0 plus one frame.
    m_current->getPath().reset();
    m_current->update();
  }
}

bool CMap::render() {
  m_background->updateAndDraw();
  if (m_markers.empty()) return true;
  // Level 0 or below shows only the first point of the first marker.
  if (m_index < 0) {
    m_markers.front()->renderFirstPoint();
    return true;
  }
  // Only the current marker's path advances, while earlier markers draw complete and need no time.
  if (m_current) m_current->update();
  // With index 1 and three markers, marker 0 is drawn complete and marker 1 in progress. With an
  // index past the trail, every marker is complete.
  const size_t shown = std::min(static_cast<size_t>(m_index) + 1, m_markers.size());
  for (size_t i = 0; i < shown; ++i) m_markers[i]->render(static_cast<int>(i) < m_index);
  return false;
}
