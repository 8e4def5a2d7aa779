/*
 * Holds the board model's life cycle: building the 8 by 8 cells and item tooltips, loading a level
 * file onto them, and the queries the rest of the board and the controller use. buildField creates
 * the cells, and Load then resets play state, lays the level's items, rebuilds the row and column
 * lines, rejects a level that already holds a run, and fills the empty cells without making runs.
 * findLineMatches is the single run search: checkLevel and fillEmptyCells use it here. clearCells
 * and the destructor delete what the field owns and null every pointer that could still reach a
 * deleted cell.
 */
#include "field.h"

#include <cmath>
#include <memory>
#include <set>

#include "Services/kxmlwrapper.h"
#include "Services/services.h"
#include "Sprites/simpleanim.h"
#include "Sprites/sprite.h"
#include "destructor.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_resource.h"
#include "tooltips.h"
#include "type.h"

using Quenlor::CVector3;

namespace {

const uint32_t WHITE = 0xFFFFFFFFu;

void logInfo(const std::string& text) { Quenlor::LogWrite(Quenlor::LOG_INFO, text); }

std::string formatPosition(const CVector3& p) {
  std::string text;
  return Quenlor::FormatString(text, "{%f;%f;%f}", static_cast<double>(p.x), static_cast<double>(p.y),
                               static_cast<double>(p.z));
}

}  // namespace


CGameField::CGameField(const CVector3& origin, float value, int32_t count)
    : m_Origin(origin), m_fValue(value), m_nCount(count) {
  setEnabled(true);
  // Changes a flag on the shared services singleton, so it affects every user of that singleton,
  // not just this field.
  CGameServices::getSingleton().smoothFalling = false;
}

CGameField::~CGameField() {
  clearCells();
  // clearCells already deleted the destroyers, so this pass deletes only the effects and clears
  // the emptied vectors.
  deleteDestructorsAndEffects();
}

void CGameField::deleteDestructorsAndEffects() {
  for (CBaseCellDestructor* destructor : m_ActiveDestructors) delete destructor;
  for (CBaseCellDestructor* destructor : m_FinishedDestructors) delete destructor;
  for (CSimpleAnimation* effect : m_Effects) delete effect;
  m_ActiveDestructors.clear();
  m_FinishedDestructors.clear();
  m_Effects.clear();
}

void CGameField::buildField(const std::string& picture) {
  // Must run before the cells are created, because each new cell draws a random item from the
  // active types.
  CItemTypeRegistry::getSingleton().setActiveTypes("0102030405060708090A");
  clearCells();
  for (int32_t row = 0; row < FIELD_SIZE; ++row) {
    for (int32_t column = 0; column < FIELD_SIZE; ++column) {
      // Row 0 is the top row and y shrinks downwards: cell (row 2, column 3) sits at (3·CELL_SIZE
      // − 180, 220 − 2·CELL_SIZE, 0).
      const CVector3 position(CELL_SIZE * static_cast<float>(column) - 180.0f,
                              220.0f - CELL_SIZE * static_cast<float>(row), 0.0f);
      CGameCell* cell = new CGameCell(position, column, row, picture);
      m_ppCells[row][column] = cell;
      // m_Cells is row-major, so a cell's index is row·8 + column.
      m_Cells.push_back(cell);
      cell->setNewRandomItem(true);
    }
  }

  CItemTooltips& tooltips = CItemTooltips::getSingleton();
  std::string shown;
  // Which tooltips were already shown is saved before clear() and restored below, so a rebuild
  // does not show them again.
  tooltips.getShownData(shown);
  const bool wasOn = g_bTooltipsOn;
  tooltips.clear();
  // One after the other: the second failing must not leave the first behind.
  std::unique_ptr<CSprite> cross(new CSprite("x.png", WHITE, false, false));
  std::unique_ptr<CSprite> check(new CSprite("check.png", WHITE, false, false));
  tooltips.setSharedPictures(cross.release(), check.release());
  const CVector3 later;  // placed when shown
  tooltips.addForType(eTrunk, new CItemTooltip(38, later));
  tooltips.addForType(eHorz, new CItemTooltip(53, later));
  tooltips.addForType(eVertHorz, new CItemTooltip(37, later));
  tooltips.addForType(TOOLTIP_DOUBLE_ITEM, new CItemTooltip(54, later));
  tooltips.addForType(eTimeFreeze, new CItemTooltip(42, later));
  // Indices 21 and 22 are row 2, columns 5 and 6; the tooltip's position is then derived from its
  // own background size.
  CItemTooltip* hint = new CItemTooltip(35, later, m_Cells[21], m_Cells[22]);
  hint->position = CVector3(50.0f - hint->background->getWidth(), 60.0f + hint->background->getHeight(), 0.0f);
  tooltips.addForNumber(0, hint);
  tooltips.addForNumber(1, new CItemTooltip(40, CVector3(50.0f, 50.0f, 0.0f)));
  tooltips.addForNumber(2, new CItemTooltip(55, CVector3(-100.0f, 150.0f, 0.0f)));
  tooltips.addForNumber(3, new CItemTooltip(56, CVector3(-100.0f, 150.0f, 0.0f)));
  tooltips.addToSequence(new CItemTooltip(39, CVector3(50.0f, 50.0f, 0.0f)));
  // With no saved data (a first build) tooltips stay on; otherwise the previous on/off state is
  // put back.
  g_bTooltipsOn = true;
  if (!shown.empty()) {
    tooltips.setShownData(shown);
    g_bTooltipsOn = wasOn;
  }
}

void CGameField::clearCells() {
  // Items stop reporting falls before their cells, and so the items, are deleted.
  forgetFalls();
  for (auto& row : m_ppCells) {
    for (CGameCell*& cell : row) {
      delete cell;
      cell = nullptr;
    }
  }
  m_Cells.clear();
  // Nothing may keep pointing at a deleted cell.
  CItemTooltips::getSingleton().forgetCells();
  m_ColumnLines.clear();
  m_RowLines.clear();
  m_pSelected = nullptr;
  m_pLastSwapTarget = nullptr;
  m_pSwapFirst = nullptr;
  m_pSwapSecond = nullptr;
  // Unlike deleteDestructorsAndEffects, the effects in m_Effects are left alone here.
  for (CBaseCellDestructor* destructor : m_ActiveDestructors) delete destructor;
  for (CBaseCellDestructor* destructor : m_FinishedDestructors) delete destructor;
  m_ActiveDestructors.clear();
  m_FinishedDestructors.clear();
}

void CGameField::reset() {
  m_bChanged = false;
  m_pSelected = nullptr;
  m_pSwapFirst = nullptr;
  m_pSwapSecond = nullptr;
  m_bButtonHeld = false;
  forgetFalls();
  m_nFalling = 0;
  m_bComboMark = false;
  deleteDestructorsAndEffects();
  m_Pending.clear();
  m_TrunkEffect.prepare();
}

void CGameField::Load(const std::string& name) {
  // A retried level comes here without a reset of its own.
  reset();
  std::string line;
  logInfo(Quenlor::FormatString(line, "Loading level [%s]", name.c_str()));

  std::string text;
  if (!name.empty()) {
    Quenlor::CResource file(name);
    // An empty resource leaves text empty, which the parse below is expected to reject.
    file.Acquire();
    if (file.GetSize() > 0) text.assign(static_cast<const char*>(file.GetData()), file.GetSize());
  }
  KXmlWrapper xml;
  if (name.empty() || !xml.parse(text.c_str()))
    QUENLOR_EXCEPT_AT(0, Quenlor::FormatString(line, "Failed to load level file [%s]", name.c_str()),
                      "CGameField::Load()", "Source/Game/field", 518);

  // A disintegration left from a level cut short would ask the new one for a resolve.
  for (CGameCell* cell : m_Cells) {
    cell->deleteItems();
    cell->stopAnimation();
  }
  m_ColumnLines.clear();
  m_RowLines.clear();

  m_Level.load(xml.getDocument(), m_Cells, name);

  // Fewer than three kinds cannot be filled without runs, nor refilled without endless cascades.
  std::set<int32_t> kinds;
  // The set removes duplicates, so a type listed twice in the active list counts once.
  for (int32_t type : CItemTypeRegistry::getSingleton().getActiveTypes())
    if (CItemTypeRegistry::isOrdinaryType(type)) kinds.insert(type);
  if (kinds.size() < 3) {
    Quenlor::LogWrite(Quenlor::LOG_ERROR,
                      Quenlor::FormatString(line, "Level [%s] has %d ordinary item types; 3 are needed", name.c_str(),
                                            static_cast<int>(kinds.size())));
    QUENLOR_EXCEPT(0, "Incorrect level file", "CGameField::Load()");
  }

  // The lines must exist before any match search. checkLevel runs before the fill, so it judges
  // only the items the level file placed.
  rebuildLines();
  checkLevel();
  fillEmptyCells();
}

// A null cell is skipped without splitting a line, while a disabled cell ends one: a row whose
// column 3 is disabled gives two lines, of 3 and 4 cells.
void CGameField::rebuildLines() {
  m_RowLines.clear();
  m_ColumnLines.clear();
  for (int32_t row = 0; row < FIELD_SIZE; ++row) {
    CellLine line;
    for (int32_t column = 0; column < FIELD_SIZE; ++column) {
      CGameCell* cell = m_ppCells[row][column];
      if (!cell) continue;
      // Marks are cleared only in the row pass, which visits every non-null cell once.
      cell->setMarked(false);
      if (cell->isEnabled()) {
        line.push_back(cell);
      } else {
        if (!line.empty()) m_RowLines.push_back(line);
        line.clear();
      }
    }
    if (!line.empty()) m_RowLines.push_back(line);
  }
  for (int32_t column = 0; column < FIELD_SIZE; ++column) {
    CellLine line;
    // Columns run from row 7 upwards, so each column line starts at its bottom cell.
    for (int32_t row = FIELD_SIZE - 1; row >= 0; --row) {
      CGameCell* cell = m_ppCells[row][column];
      if (!cell) continue;
      if (cell->isEnabled()) {
        line.push_back(cell);
      } else {
        if (!line.empty()) m_ColumnLines.push_back(line);
        line.clear();
      }
    }
    if (!line.empty()) m_ColumnLines.push_back(line);
  }
}

void CGameField::checkLevel() {
  CellLines columns, rows;
  findLineMatches(m_ColumnLines, columns);
  findLineMatches(m_RowLines, rows);
  if (!columns.empty() || !rows.empty())
    QUENLOR_EXCEPT_AT(0, "level contains matches", "CGameField::checkLevel()", "Source/Game/field", 1989);
}

void CGameField::fillEmptyCells() {
  CItemTypeRegistry& registry = CItemTypeRegistry::getSingleton();
  // Enough draws for every active type to come out at least once, whatever the bag held.
  const size_t maxDraws = 2 * registry.getActiveTypes().size();
  for (CGameCell* cell : m_Cells) {
    if (!cell->isEnabled()) continue;
    // Every enabled cell gets this field as listener, including cells that the level already
    // filled.
    cell->setListener(this);
    if (cell->getItem()) continue;
    for (size_t draws = 1;; ++draws) {
      cell->setNewItem(registry.nextRandomType(), true);
      CellLines runs;
      // The whole board is searched after each draw, not only the lines through this cell.
      findLineMatches(m_ColumnLines, runs);
      findLineMatches(m_RowLines, runs);
      if (runs.empty()) break;
      if (draws >= maxDraws) {
        const GRID_POS pos = cell->getGridPos();
        std::string line;
        Quenlor::LogWrite(Quenlor::LOG_ERROR,
                          Quenlor::FormatString(line, "No item type fits cell m_ppCells[%i][%i] without a match; "
                                                      "keeping type [%d]",
                                                pos.y, pos.x, cell->getItem()->getType()));
        break;
      }
    }
  }
}

// Results are appended to out without clearing it, so callers can gather column and row runs into
// one list.
void CGameField::findLineMatches(const CellLines& lines, CellLines& out) {
  CellLines result;
  for (const CellLine& line : lines) {
    CellLine found;
    int32_t current = 0;
    size_t start = 0;
    bool started = false;
    auto close = [&](size_t end) {
      // end − start > 2 means at least three cells: with types A A A B, the B at i = 3 closes
      // cells 0 to 2. Every run of a line is added to the same vector found.
      if (started && end - start > 2 && CItemTypeRegistry::isOrdinaryType(current))
        found.insert(found.end(), line.begin() + static_cast<long>(start), line.begin() + static_cast<long>(end));
    };
    for (size_t i = 0; i < line.size(); ++i) {
      const CGameItem* item = line[i]->getItem();
      if (!item) {
        // An empty cell ends the run before it and begins a new one of type 0. That run counts
        // only if isOrdinaryType accepts 0.
        close(i);
        current = 0;
        start = i;
        started = true;
        continue;
      }
      const int32_t type = item->getType();
      if (type != current) {
        close(i);
        start = i;
        started = true;
        current = type;
      }
      // A bonus item breaks a run and never begins one.
      if (!CItemTypeRegistry::isOrdinaryType(type)) {
        current = type;
        start = i;
        started = true;
      }
    }
    close(line.size());
    if (found.empty()) continue;
    bool swapped = false;
    // One swapped item in any run of the line marks every item in those runs as swapped.
    for (const CGameCell* cell : found) swapped = swapped || cell->getItem()->isSwapped();
    if (swapped)
      for (CGameCell* cell : found) cell->getItem()->setSwapped();
    result.push_back(std::move(found));
  }
  // Only items at rest match.
  for (CellLine& cells : result) {
    bool idle = true;
    for (const CGameCell* cell : cells) idle = idle && cell->isIdle();
    // A line with any busy cell is dropped whole, even when its other runs are at rest.
    if (idle) out.push_back(std::move(cells));
  }
}

bool CGameField::isIdle() const {
  // A swap at rest still waits for its resolve.
  if (!m_Pending.empty() || m_nFalling != 0 || !m_ActiveDestructors.empty() || m_pSwapFirst || m_pSwapSecond)
    return false;
  for (const CGameCell* cell : m_Cells)
    if (!cell->isIdle()) return false;
  return true;
}

CGameCell* CGameField::hitTest(const CVector3& point) const {
  const float half = CELL_SIZE / 2.0f;
  for (int32_t column = 0; column < FIELD_SIZE; ++column) {
    for (int32_t row = 0; row < FIELD_SIZE; ++row) {
      CGameCell* cell = m_ppCells[row][column];
      if (!cell) continue;
      const CVector3& p = cell->getPosition();
      // The bounds are strict, so a point exactly on the border between two cells hits neither of
      // them.
      if (point.x > p.x - half && point.x < p.x + half && point.y > p.y - half && point.y < p.y + half) return cell;
    }
  }
  return nullptr;
}

bool CGameField::isAdjacent(const CGameCell* a, const CGameCell* b) {
  if (!a || !b) return false;
  const GRID_POS pa = a->getGridPos(), pb = b->getGridPos();
  const int32_t dx = std::abs(pa.x - pb.x), dy = std::abs(pa.y - pb.y);
  // Only orthogonal neighbours count: a diagonal pair has dx = 1 and dy = 1 and is rejected.
  return (dx == 1 && dy == 0) || (dx == 0 && dy == 1);
}

bool CGameField::isMovable(const CGameCell* cell) const {
  // Trunk items can never be selected or swapped.
  return cell && cell->isEnabled() && cell->getItem() && cell->isIdle() && cell->getItem()->getType() != eTrunk;
}

void CGameField::getBonusCells(std::vector<CGameCell*>& out) const {
  if (!isIdle()) return;
  for (int32_t column = 0; column < FIELD_SIZE; ++column) {
    for (int32_t row = 0; row < FIELD_SIZE; ++row) {
      CGameCell* cell = m_ppCells[row][column];
      if (cell && cell->getItem() && CItemTypeRegistry::isBonusType(cell->getItem()->getType())) out.push_back(cell);
    }
  }
}

CGameCell* CGameField::findDoubleItemCell() const {
  if (!isIdle()) return nullptr;
  for (int32_t column = 0; column < FIELD_SIZE; ++column) {
    for (int32_t row = 0; row < FIELD_SIZE; ++row) {
      CGameCell* cell = m_ppCells[row][column];
      // An item with more than one layer counts as double.
      if (cell && cell->getItem() && cell->getItem()->getLayers() > 1) return cell;
    }
  }
  return nullptr;
}

void CGameField::dump() {
  std::string line;
  // Each line carries the "!+ " prefix so the dump can be picked out of the log.
  logInfo("!+ ========== dumping game field ===========");
  for (int32_t row = 0; row < FIELD_SIZE; ++row) {
    for (int32_t column = 0; column < FIELD_SIZE; ++column) {
      const CGameCell* cell = m_ppCells[row][column];
      if (!cell) continue;
      if (!cell->isEnabled()) {
        logInfo(Quenlor::FormatString(line, "!+ m_ppCells[%i][%i] is disabled", row, column));
        continue;
      }
      logInfo(Quenlor::FormatString(line, "!+ m_ppCells[%i][%i] {", row, column));
      if (const CGameItem* item = cell->getItem()) {
        logInfo("!+ type: " + typeToCodeString(item->getType()));
        logInfo("!+ itemPos: " + formatPosition(item->getAnimator().getSpritePosition()));
      }
      if (const CGameItem* item = cell->getItemToDelete()) {
        logInfo("!+ toDeleteType: " + typeToCodeString(item->getType()));
        logInfo("!+ itemPos: " + formatPosition(item->getAnimator().getSpritePosition()));
      }
      logInfo("!+ }");
    }
  }
  logInfo("!+ cell destructors");
  // Each destroyer writes its own lines, first the active ones and then those waiting to be
  // deleted.
  for (CBaseCellDestructor* destructor : m_ActiveDestructors) destructor->dump();
  logInfo("!+ cell destructors to delete");
  for (CBaseCellDestructor* destructor : m_FinishedDestructors) destructor->dump();
  logInfo("!+ ========== end of field dump ============");
}


