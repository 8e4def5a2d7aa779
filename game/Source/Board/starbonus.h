// The star bonus (item type 13): trails run out from the star's cell along its row and column,
// and the cells go one after another, 0.05 s apart along each half-line, each 0.3 s after its
// trail shows. The star's own cell is not handed out: the board removes it.
#pragma once
#include <vector>

#include "Sprites/functions.h"
#include "destructor.h"

class CGameCell;
class CSprite;
class CSpriteWrap;

// One cell of a star: its trail shows at the appear offset, the cell goes a hold time later.
class CStarCellDestructor : public CBaseCellDestructor {
 public:
  // direction: 0 toward -x, 1 toward +y, 2 toward -y, 3 toward +x.
  CStarCellDestructor(CGameCell* cell, float appearOffset, float hold, int direction);
  ~CStarCellDestructor() override;
  CStarCellDestructor(const CStarCellDestructor&) = delete;
  CStarCellDestructor& operator=(const CStarCellDestructor&) = delete;

  // The hold becomes 0.3 whatever is passed.
  void setHold(float value);

  void update() override;
  void process(std::vector<CGameCell*>& cells, bool& animated) override;
  bool isFinished() override;
  void renderOverItems() override;
  void dump() override;

  CSpriteWrap* getTrail() const { return m_pTrail; }
  float getAppearOffset() const { return m_fAppearOffset; }
  float getHold() const { return m_fMaxAppearOffset; }

 private:
  bool isDue() const { return m_fTime - m_fAppearOffset >= m_fMaxAppearOffset; }

  CSpriteWrap* m_pTrail;          // "particle_seastar.ifl"
  CGameCell* m_pCell;             // null once handed out
  float m_fMaxAppearOffset;       // seconds, the hold
  float m_fAppearOffset;          // seconds, when the trail shows
  float m_fTime = 0.0f;           // seconds since creation
  CComplexFunction m_Function;    // never filled
};

class CStarBonus : public CBaseCellDestructor {
 public:
  CStarBonus() = default;
  ~CStarBonus() override;
  CStarBonus(const CStarBonus&) = delete;
  CStarBonus& operator=(const CStarBonus&) = delete;

  // The target's row split at the target toward -x and toward +x, its column toward -y and
  // toward +y, each list from the target outward and still holding the target.
  void start(CGameCell* target, std::vector<CGameCell*> towardLeft, std::vector<CGameCell*> towardRight,
             std::vector<CGameCell*> towardDown, std::vector<CGameCell*> towardUp);

  void update() override;
  void process(std::vector<CGameCell*>& cells, bool& animated) override;
  bool isFinished() override;
  void renderOverItems() override;
  void dump() override;

  const std::vector<CStarCellDestructor*>& getDestructors() const { return m_Destructors; }
  CSprite* getStar() const { return m_pStar; }

 private:
  std::vector<CStarCellDestructor*> m_Destructors;
  CSprite* m_pStar = nullptr;  // "seastar_move.ifl"
};
