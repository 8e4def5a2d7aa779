// The ocean map between levels: a background picture and a trail of dots, one trail segment
// (marker) per level. Segments of levels already played are drawn complete; the segment of the
// level about to be played grows two dots per second up to its animated cross.
//
// Markers are added in level order by the start-up; setLevel picks the current one each time
// the map is entered and render draws one frame. Levels beyond the trail select no current
// marker and draw the whole trail complete.
#pragma once
#include <map>
#include <vector>

#include "Sprites/paths.h"
#include "quenlor_math.h"

class CSprite;
class CMapMarker;

class CMap {
 public:
  // A walk along a polyline whose time counts points: two per second of frame time. The
  // lengths are whole numbers (truncated after each segment is added).
  class CPointPath : public CBasePath {
   public:
    explicit CPointPath(const std::vector<Quenlor::CVector3>& points);

    // time += 2 x frameMs / 1000, distance = trunc(time x speed); the item position is not used.
    // True while not finished.
    bool update(float frameMs, float speed, const Quenlor::CVector3& itemPosition) override;
    // trunc(time) has reached the number of points; a path of fewer than two points has nothing
    // to walk and is always finished.
    bool isFinished() override;
    // The point at the travelled distance along the polyline; past the end the last point;
    // without any segment the first point (the origin without points).
    void getPosition(Quenlor::CVector3& out) override;

    // Back to the start: time 0, distance 0.
    void reset();

    const std::vector<Quenlor::CVector3>& getPoints() const { return m_points; }
    float getTime() const { return m_time; }
    int getTotalLength() const { return m_totalLength; }
    int getDistance() const { return m_distance; }
    int getSegment() const { return m_segment; }
    // Cumulative length after a segment -> index of the segment's end point.
    const std::map<int, int>& getLengths() const { return m_lengths; }

   private:
    std::vector<Quenlor::CVector3> m_points;
    float m_time = 0.0f;
    int m_totalLength = 0;
    int m_distance = 0;
    int m_segment = 0;
    std::map<int, int> m_lengths;
  };

  CMap();
  virtual ~CMap();
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

  // Takes ownership; markers keep the order they are added in.
  void addMarker(CMapMarker* marker);
  // Current index = level - 1. Level n >= 1 selects marker n - 1, level 0 the first marker;
  // the selected marker's growth restarts. A level with no marker of its own selects none.
  void setLevel(int level);
  // Draws the background and the trail for this frame. True only before the first level (and
  // with no trail at all); false whenever a level is under way.
  bool render();

  size_t getMarkerCount() const { return m_markers.size(); }
  CMapMarker* getMarker(size_t index) const { return m_markers[index]; }
  CMapMarker* getCurrentMarker() const { return m_current; }
  int getCurrentIndex() const { return m_index; }
  CSprite* getBackground() const { return m_background; }

 private:
  std::vector<CMapMarker*> m_markers;  // owned
  CSprite* m_background;
  CMapMarker* m_current = nullptr;
  int m_index = -1;
};

// One trail segment: its point path, a dot picture per point and the static crosses for its
// first and end points. The last point has a picture but is never drawn.
class CMapMarker {
 public:
  // start 0 marks the very first segment, which begins with a static cross instead of a dot.
  CMapMarker(const std::vector<Quenlor::CVector3>& points, int start);
  ~CMapMarker();
  CMapMarker(const CMapMarker&) = delete;
  CMapMarker& operator=(const CMapMarker&) = delete;

  // Advances the path by this frame's time at speed 30.
  void update();
  // Draws the segment complete, or in progress up to the point its path has reached.
  void render(bool complete);
  // Draws only the segment's first point (the map before the first level).
  void renderFirstPoint();

  CMap::CPointPath& getPath() { return m_path; }
  size_t getPointCount() const { return m_dots.size(); }
  CSprite* getDot(size_t index) const { return m_dots[index]; }

 private:
  void renderPoint(int index, bool complete);
  bool isCross(int index) const;

  CMap::CPointPath m_path;
  CSprite* m_startCross;
  CSprite* m_endCross;
  std::vector<CSprite*> m_dots;  // owned, one per point
  std::vector<bool> m_crossPictures;  // which dots show the animated cross
};
