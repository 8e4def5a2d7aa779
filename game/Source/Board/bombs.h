// The bombs of three power-ups: the urchin (CSplinterBomb), the mussel (COneTypeBomb) and the
// cara (CBomb). The board picks the cells, constructs the bomb empty, starts it once with the
// clicked cell and those cells, and from then on runs it as any cell destructor. Times are
// milliseconds of the engine timer's frame time unless named seconds.
#pragma once
#include <vector>

#include "Sprites/functions.h"
#include "destructor.h"

class CGameCell;
class CSimpleAnimation;
class CFlareAnimation;
class CSprite;
class CSpriteWrap;

// Each chosen cell shows a fade-in and then a splinter hit, starting at a random moment within
// the first 0.7 s, and goes one start delay after that moment; the clicked cell goes last.
class CSplinterBomb : public CBaseCellDestructor {
 public:
  struct SPLINTER {
    CSimpleAnimation* fadeIn = nullptr;    // "seaurchin_fade_in.ifl"
    CSimpleAnimation* splinter = nullptr;  // "seaurchin.ifl"
    CFlareAnimation* flare = nullptr;
    CGameCell* cell = nullptr;
    float delay = 0.0f;  // when the cell goes
  };

  CSplinterBomb() = default;
  ~CSplinterBomb() override;
  CSplinterBomb(const CSplinterBomb&) = delete;
  CSplinterBomb& operator=(const CSplinterBomb&) = delete;

  void start(CGameCell* target, const std::vector<CGameCell*>& cells);

  void update() override;
  void process(std::vector<CGameCell*>& cells, bool& animated) override;
  bool isFinished() override;
  void renderOverItems() override;
  void dump() override;

  float getStartDelay() const { return m_fStartDelay; }
  const std::vector<SPLINTER>& getSplinters() const { return m_Splinters; }

 private:
  static void deleteSplinter(SPLINTER& splinter);
  bool hasBegun(const SPLINTER& splinter) const { return splinter.delay - m_fStartDelay < m_fTime; }

  float m_fTime = 0.0f;
  float m_fStartDelay = 0.0f;
  CSprite* m_pUrchin = nullptr;  // "seaurchin.ifl" on the target
  CFlareAnimation* m_pFlare = nullptr;
  CGameCell* m_pTarget = nullptr;  // null once handed out
  bool m_bTargetDone = false;
  std::vector<SPLINTER> m_Splinters;
};

// A pearl grows on every cell of the clicked item's type; each cell goes after its pearl has
// shown for about the start delay, the clicked cell last.
class COneTypeBomb : public CBaseCellDestructor {
 public:
  struct PEARL {
    CGameCell* cell = nullptr;
    float delay = 0.0f;
    CSpriteWrap* bottom = nullptr;  // "pearl_lev1.ifl"
    CSpriteWrap* top = nullptr;     // "pearl_lev2.ifl"
    CFlareAnimation* flare = nullptr;
    CIncrementFunction fade;        // 0 to 1 over the fade time
  };

  COneTypeBomb() = default;
  ~COneTypeBomb() override;
  COneTypeBomb(const COneTypeBomb&) = delete;
  COneTypeBomb& operator=(const COneTypeBomb&) = delete;

  void start(CGameCell* target, const std::vector<CGameCell*>& cells);

  void update() override;
  void process(std::vector<CGameCell*>& cells, bool& animated) override;
  bool isFinished() override;
  void renderUnderItems() override;
  void renderOverItems() override;
  void dump() override;

  float getStartDelay() const { return m_fStartDelay; }
  const std::vector<PEARL>& getPearls() const { return m_Pearls; }

 private:
  static void deletePearl(PEARL& pearl);
  void deleteTargetParts();
  bool hasBegun(const PEARL& pearl) const { return pearl.delay - m_fStartDelay < m_fTime; }

  CGameCell* m_pTarget = nullptr;
  bool m_bTargetDone = false;
  CFlareAnimation* m_pFlare = nullptr;
  CSpriteWrap* m_pPearlTop = nullptr;     // "pearl_lev2.ifl" on the target
  CSpriteWrap* m_pPearlBottom = nullptr;  // "pearl_lev1.ifl" on the target
  std::vector<PEARL> m_Pearls;
  float m_fTime = 0.0f;
  float m_fStartDelay = 0.0f;
  float m_fLastFrameTime = 0.0f;
  float m_fFadeTime = 0.3f;  // seconds
};

// The cara's spray over a 3 by 3 square: every cell, the clicked one included, goes at once
// 300 ms before the spray ends, without its own deletion animation.
class CBomb : public CBaseCellDestructor {
 public:
  // The timer starts at the spray's image-list length.
  CBomb();
  ~CBomb() override;
  CBomb(const CBomb&) = delete;
  CBomb& operator=(const CBomb&) = delete;

  void start(CGameCell* target, const std::vector<CGameCell*>& cells);

  void update() override;
  void process(std::vector<CGameCell*>& cells, bool& animated) override;
  bool isFinished() override;
  void renderOverItems() override;
  bool canBeDeleted() override;
  void dump() override;

  float getTimer() const { return m_fTimer; }
  // The cells still to hand out, the target last.
  const std::vector<CGameCell*>& getCells() const { return m_Cells; }
  CSpriteWrap* getSpray() const { return m_pSpray; }

 private:
  std::vector<CGameCell*> m_Cells;
  float m_fTimer = 0.0f;
  CSimpleAnimation* m_pFadeOut = nullptr;  // "cara_fade_out.ifl"
  CFlareAnimation* m_pFlare = nullptr;
  CSpriteWrap* m_pSpray = nullptr;  // "cara_spray.ifl", 320 by 320
};
