// Cell destructors: everything that destroys board cells over time (the moving crab, the star,
// the bombs and the power-ups). The board keeps them in its list of active destructors, updates
// them every frame, asks them which cells go now, and keeps the finished ones, still updated and
// drawn, until they allow their deletion.
#pragma once
#include <string>
#include <vector>

#include "quenlor_math.h"

class CBaseSprite;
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

// The plain destroyer: an animation moving in a straight line from a start point to a target
// point, destroying each of its cells as it passes it; the crabs send it along their lines.
class CCellDestructor : public CBaseCellDestructor {
 public:
  // animation: a ".map" sheet or an image list; angle in radians.
  CCellDestructor(const Quenlor::CVector3& start, const Quenlor::CVector3& target, float speed,
                  const std::vector<CGameCell*>& cells, const std::string& animation, float angle);
  ~CCellDestructor() override;
  CCellDestructor(const CCellDestructor&) = delete;
  CCellDestructor& operator=(const CCellDestructor&) = delete;

  // Moves the point by the frame time; a step past the target ends exactly on it.
  void update() override;
  // The cells the point has passed; once finished, every remaining one.
  void process(std::vector<CGameCell*>& cells, bool& animated) override;
  // The point stands on the target.
  bool isFinished() override;
  void renderOverItems() override;
  void dump() override;

  const Quenlor::CVector3& getPosition() const { return m_Position; }
  const std::vector<CGameCell*>& getCells() const { return m_Cells; }
  CBaseSprite* getSprite() const { return m_pSprite; }

 private:
  CBaseSprite* m_pSprite;
  Quenlor::CVector3 m_Position;
  Quenlor::CVector3 m_Start;
  Quenlor::CVector3 m_Target;
  float m_fSpeed;
  std::vector<CGameCell*> m_Cells;
};
