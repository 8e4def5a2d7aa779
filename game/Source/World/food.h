// Fish food: the pieces that drop where items are destroyed, sink to the floor line, rest there
// and are eaten by the fish; and the floor line itself.
#pragma once
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "quenlor_math.h"

class CSprite;

// The floor of the scene under any x, from the control points of the scene's floor line (in
// increasing x; only x and y count).
class CHeights {
 public:
  virtual ~CHeights() = default;

  void setPoints(const std::vector<Quenlor::CVector3>& points);
  // Left of the first point its height; right of the last the last height - 5; between, the line
  // 5 lower. With no points the bottom of the view (-300), so food still comes to rest.
  float getHeight(float x) const;
  int getCount() const { return m_nCount; }

 private:
  std::vector<Quenlor::CVector3> m_Points;
  int m_nCount = 0;
};

// The floor line of the game, set once at start-up.
extern CHeights g_heights;

class CFoodManager {
 public:
  using DropObserver = std::function<void(const Quenlor::CVector3& position)>;

  struct CPiece {
    CPiece();
    ~CPiece();
    std::unique_ptr<CSprite> sprite;
    Quenlor::CVector3 position;
    float sinkSpeed = 60.0f;  // units per second
    bool sinking = true;
    float restOffset = 0.0f;
    bool alive = true;  // false while it fades out
  };

  static CFoodManager& getSingleton();

  CFoodManager() = default;
  CFoodManager(const CFoodManager&) = delete;
  CFoodManager& operator=(const CFoodManager&) = delete;

  // Drops one or two pieces within 30 units of a world position (the board, for every destroyed
  // item).
  void dropFood(const Quenlor::CVector3& position);
  // Once per frame, from the board's drawing: sinks, rests, and fades one piece out when more
  // than ten rest.
  void update();
  // Updates and queues the sinking pieces, respectively the resting ones, in drop order.
  void forEachSinking();
  void forEachResting();
  // A piece within 30 units of `position` is eaten: the answer is true. Otherwise the nearest
  // piece becomes the target (its y -500 when its x is within 100 of the position's); with no
  // pieces the target stays.
  bool eatNearest(const Quenlor::CVector3& position, Quenlor::CVector3& target);

  // Stored for the panel and the controller.
  void setEnabled(bool enabled) { m_bEnabled = enabled; }
  bool isEnabled() const { return m_bEnabled; }
  // Deletes every piece.
  void reset() { m_Pieces.clear(); }

  const std::list<CPiece>& getPieces() const { return m_Pieces; }

  // Told of every dropFood call; an empty function for none.
  void setDropObserver(DropObserver observer) { m_DropObserver = std::move(observer); }


 private:
  std::list<CPiece> m_Pieces;
  bool m_bEnabled = true;
  DropObserver m_DropObserver;
};
