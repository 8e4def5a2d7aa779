// Destroyers of the power-ups that are not plain bombs: the base CBasePowerup with its flare,
// the ray's lightning (CLightningBomb) and the turtle's diagonal rays (CDiagonalBomb). The board
// picks the cells and starts the destroyer once with the clicked cell and those cells.
#pragma once
#include <utility>
#include <vector>

#include "Sprites/functions.h"
#include "destructor.h"

class CCellDestructor;
class CFlareAnimation;
class CGameCell;
class CSimpleAnimation;
class CSprite;

// A destroyer with the flare "flare.ifl" on its target.
class CBasePowerup : public CBaseCellDestructor {
 public:
  CBasePowerup();
  ~CBasePowerup() override;
  CBasePowerup(const CBasePowerup&) = delete;
  CBasePowerup& operator=(const CBasePowerup&) = delete;

  // Places the flare on the target.
  virtual void start(CGameCell* target, const std::vector<CGameCell*>& cells);

  void update() override;
  void renderOverItems() override;
  // Finished and the flare gone.
  bool canBeDeleted() override;

  // Seconds: the flare's image-list length, read when it is made.
  float getFlareDuration() const { return m_fFlareDuration; }

 protected:
  CSimpleAnimation* m_pFlare;
  float m_fFlareDuration;
};

// The ray: a bolt of cells that vanish one by one 50 ms apart, starting 200 ms after half the
// flare, under a flickering flash laid over the part of the board the bolt crosses.
class CLightningBomb : public CBasePowerup {
 public:
  // flipX: the target lies on the left half of the board; flipY: on the lower half.
  CLightningBomb(bool flipX, bool flipY);
  ~CLightningBomb() override;

  // The target goes at the first process, the cells in the given order.
  void start(CGameCell* target, const std::vector<CGameCell*>& cells) override;

  void update() override;
  void process(std::vector<CGameCell*>& cells, bool& animated) override;
  bool isFinished() override;
  void renderOverItems() override;
  void dump() override;

  CSprite* getFlash() const { return m_pFlash; }
  bool isFlipX() const { return m_bFlipX; }
  bool isFlipY() const { return m_bFlipY; }
  const std::vector<std::pair<CGameCell*, float>>& getHits() const { return m_Hits; }

 private:
  CGameCell* m_pTarget = nullptr;
  bool m_bTargetDone = false;
  float m_fTime = 0.0f;
  CSprite* m_pFlash = nullptr;  // "flash-02.dds"
  bool m_bFlipX;
  bool m_bFlipY;
  CSimpleAnimation* m_pFadeOut = nullptr;  // "ray_fade_out.ifl"
  std::vector<std::pair<CGameCell*, float>> m_Hits;  // cell, due time
  CComplexFunction m_Brightness;
};

// The turtle: one turtle runs along each diagonal ray from the clicked cell, destroying the
// cells as it passes them; the clicked cell goes at the first process.
class CDiagonalBomb : public CBaseCellDestructor {
 public:
  CDiagonalBomb();
  ~CDiagonalBomb() override;
  CDiagonalBomb(const CDiagonalBomb&) = delete;
  CDiagonalBomb& operator=(const CDiagonalBomb&) = delete;

  // Keeps a ray for start: its cells from the clicked cell outward, the turtle's angle and speed.
  void addRay(const std::vector<CGameCell*>& cells, float angle, float speed);
  // One turtle per non-empty ray, from the target to the ray's last cell; `cells` is unused,
  // the rays carry them.
  void start(CGameCell* target, const std::vector<CGameCell*>& cells);

  void update() override;
  void process(std::vector<CGameCell*>& cells, bool& animated) override;
  bool isFinished() override;
  void renderOverItems() override;
  void dump() override;

  const std::vector<CCellDestructor*>& getRayDestructors() const { return m_Rays; }
  CFlareAnimation* getFlare() const { return m_pFlare; }

 private:
  struct RAY {
    std::vector<CGameCell*> cells;
    float angle;
    float speed;
  };
  std::vector<RAY> m_PendingRays;  // added, not yet started
  std::vector<CCellDestructor*> m_Rays;
  CFlareAnimation* m_pFlare;
  CGameCell* m_pTarget = nullptr;
  bool m_bTargetDone = false;
};
