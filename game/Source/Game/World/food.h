// Fish food: the pieces that drop where items are destroyed, sink, rest and are eaten.
//
// For now a stand-in that keeps and draws nothing: dropFood only tells its observer, so that
// tests can see where the board drops food. The per-frame and drawing operations have their
// final names and do nothing yet.
#pragma once
#include <functional>

#include "quenlor_math.h"

class CFoodManager {
 public:
  using DropObserver = std::function<void(const Quenlor::CVector3& position)>;

  static CFoodManager& getSingleton();

  CFoodManager() = default;
  CFoodManager(const CFoodManager&) = delete;
  CFoodManager& operator=(const CFoodManager&) = delete;

  // Drops pieces near a world position (the board, for every destroyed item).
  void dropFood(const Quenlor::CVector3& position);
  // Once per frame, from the board's drawing.
  void update();
  // Updates and queues the sinking pieces, respectively the resting ones, in drop order.
  void forEachSinking();
  void forEachResting();

  // Told of every dropFood call; an empty function for none.
  void setDropObserver(DropObserver observer) { m_DropObserver = std::move(observer); }

 private:
  DropObserver m_DropObserver;
};
