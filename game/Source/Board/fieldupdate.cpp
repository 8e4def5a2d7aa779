// The board's frame: cells and items advance, queued requests go out once everything rests, the
// destroyers run and hand over their cells, and everything is drawn in a fixed order between
// the sheet reset and the sheet submission.
#include <algorithm>

#include "Services/services.h"
#include "Sprites/simpleanim.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "World/fish.h"
#include "World/food.h"
#include "World/sceneman.h"
#include "destructor.h"
#include "field.h"
#include "quenlor_timer.h"

using Quenlor::CVector3;

// ---------------------------------------------------------------------------------------------
// The board

bool CGameField::allCellsIdle() const {
  // A single non-idle cell is enough to hold back posted records and the settled state.
  for (const CGameCell* cell : m_Cells)
    if (!cell->isIdle()) return false;
  return true;
}

bool CGameField::isSettled() const {
  // A falling item, a running destroyer, a moving cell or the chest effect each keep the board
  // from being settled.
  return m_nFalling == 0 && m_ActiveDestructors.empty() && allCellsIdle() && !m_TrunkEffect.isPlaying();
}

// A destroyer added during runDestructors first runs in the next frame's loop.
void CGameField::addDestructor(CBaseCellDestructor* destructor) { m_ActiveDestructors.push_back(destructor); }

void CGameField::update() {
  CGameServices& services = CGameServices::getSingleton();
  // The attraction point is parked far below the board, except while the chest effect plays.
  if (!m_TrunkEffect.isPlaying()) services.attractionPoint = CVector3(0.0f, -1000.0f, 0.0f);
  // Sheets are reset before cells update, and render submits them with queueAll at the end of the
  // frame.
  CSpriteVBArray::getSingleton().resetAll();
  for (auto& row : m_ppCells)
    for (CGameCell* cell : row)
      if (cell) cell->update();

  // Records go out only when nothing moves and no destroyer runs. The queue is swapped out and
  // m_bChanged cleared first, so a setState called while posting starts a fresh queue.
  if (m_bChanged && m_ActiveDestructors.empty() && allCellsIdle()) {
    std::vector<GAME_EVENT> records;
    records.swap(m_Pending);
    m_bChanged = false;
    for (const GAME_EVENT& record : records) services.postEventRecord(record);
  }

  // True when at least one destroyer finished this frame.
  const bool finished = runDestructors();

  std::vector<CSimpleAnimation*> effects;
  // Finished effects are deleted, and the rest keep their order.
  for (CSimpleAnimation* effect : m_Effects) {
    effect->update();
    if (effect->isFinished())
      delete effect;
    else
      effects.push_back(effect);
  }
  m_Effects.swap(effects);

  // The refill starts in the frame the last destroyer finishes, not in later frames.
  if (m_ActiveDestructors.empty() && finished) {
    // Records queued while the destroyers ran (a disintegration that ended, a fall cut short)
    // still wait for the board to come to rest.
    m_bChanged = !m_Pending.empty();
    startFalling();
  }
}

// Cells are collected from every destroyer and split by whether they are deleted animated or
// immediately. Finished destroyers are kept, still updated and drawn, until canBeDeleted allows
// them to be freed.
bool CGameField::runDestructors() {
  CellLine animated, immediate;
  std::vector<CBaseCellDestructor*> finishedNow;
  // By index: destroying a bonus item may add destroyers, which start next frame.
  const size_t count = m_ActiveDestructors.size();
  for (size_t i = 0; i < count; ++i) {
    CBaseCellDestructor* destructor = m_ActiveDestructors[i];
    destructor->update();
    CellLine cells;
    bool animate = true;
    destructor->process(cells, animate);
    CellLine& target = animate ? animated : immediate;
    target.insert(target.end(), cells.begin(), cells.end());
    if (destructor->isFinished()) finishedNow.push_back(destructor);
    // Each running destroyer holds back the queued records for this frame.
    m_bChanged = true;
  }

  CellLines gone;
  // Animated deletions use style false, and immediate ones skip the animation altogether.
  deleteCells(animated, gone, true, false);
  deleteCells(immediate, gone, false, true);

  // Only destroyers that finished in earlier frames are updated here, so those that finished now
  // are not updated twice.
  for (CBaseCellDestructor* destructor : m_FinishedDestructors) destructor->update();
  for (CBaseCellDestructor* destructor : finishedNow) {
    m_ActiveDestructors.erase(std::find(m_ActiveDestructors.begin(), m_ActiveDestructors.end(), destructor));
    m_FinishedDestructors.push_back(destructor);
  }
  std::vector<CBaseCellDestructor*> keep;
  for (CBaseCellDestructor* destructor : m_FinishedDestructors) {
    // A finished destroyer is freed only once canBeDeleted allows it.
    if (destructor->canBeDeleted())
      delete destructor;
    else
      keep.push_back(destructor);
  }
  m_FinishedDestructors.swap(keep);
  return !finishedNow.empty();
}

void CGameField::render() {
  CFishManager& fish = CFishManager::getSingleton();
  CFoodManager& food = CFoodManager::getSingleton();
  fish.processFish();
  CSceneManager::getSingleton().drawFrontLayers();
  food.update();
  food.forEachResting();
  fish.processFishInFog();

  // Draw order from back to front: cell backgrounds, effects, destroyers under items, items,
  // destroyers over items, then the chest effect.
  for (CGameCell* cell : m_Cells)
    if (cell->isEnabled()) cell->drawBackground();
  for (CSimpleAnimation* effect : m_Effects) effect->renderAtOwnPosition();
  for (CBaseCellDestructor* destructor : m_FinishedDestructors) destructor->renderUnderItems();
  for (CBaseCellDestructor* destructor : m_ActiveDestructors) destructor->renderUnderItems();
  for (CGameCell* cell : m_Cells)
    if (cell->isEnabled()) cell->drawItems();
  for (CBaseCellDestructor* destructor : m_FinishedDestructors) destructor->renderOverItems();
  for (CBaseCellDestructor* destructor : m_ActiveDestructors) destructor->renderOverItems();
  if (m_TrunkEffect.isPlaying()) m_TrunkEffect.render();
  // Submits every sprite queued since resetAll in update.
  CSpriteVBArray::getSingleton().queueAll();
  food.forEachSinking();
}
