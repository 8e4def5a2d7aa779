// Cell destructors: everything that destroys board cells over time (the moving crab, the star,
// the bombs and the power-ups). The board keeps them in its list of active destructors, updates
// them every frame, asks them which cells go now, and keeps the finished ones, still updated and
// drawn, until they allow their deletion.
#pragma once
#include <vector>

class CGameCell;

class CBaseCellDestructor {
 public:
  virtual ~CBaseCellDestructor() = default;
  // Advances positions, timers and animations by the engine timer's frame time.
  virtual void update() = 0;
  // Appends the cells to destroy now. `animated` comes in true: true asks for the animated
  // destruction, false for the immediate one.
  virtual void process(std::vector<CGameCell*>& cells, bool& animated) = 0;
  // No more cells will come.
  virtual bool isFinished() = 0;
  virtual void renderUnderItems() {}
  virtual void renderOverItems() = 0;
  virtual bool canBeDeleted() { return isFinished(); }
  // Writes the destroyer's state to the log.
  virtual void dump() = 0;
};
