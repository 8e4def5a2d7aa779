// The board model: the 8 by 8 field of cells and the play on it; the façade the controller calls.
//
// Geometry: the cell in row r (0 = top) and column c (0 = left) lies at (55c - 180, 220 - 55r, 0)
// in the board's local coordinates, y growing upwards. Cells are created row by row; that
// creation order is the order of a level file's cell codes. Row lines are the runs of enabled
// cells of a row from left to right, column lines those of a column from the bottom up; match
// searches, gravity and move searches walk only these lines.
//
// Ownership: the field owns its cells, a cell its item, its item to delete, its sprites and its
// animation, an item its overlay and attached animation. Items report the end of their
// animations to their cell, cells to the field.
//
// Play: the board queues its requests (a resolve after a swap, a fall or a reshuffle) and posts
// them as game events once everything rests; the controller answers GE_BOARD_SETTLED with resolve.
// The field is spread over field.cpp (the model and loading), fieldplay.cpp (selection, swaps and
// the resolve), fieldfall.cpp (destruction, gravity, refill, the chest), fieldmoves.cpp (the
// move search and the reshuffle), fieldbonus.cpp (bonus items and power-ups) and fieldupdate.cpp
// (the frame and the drawing). The cells and items are in cell.h and item.h.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "Services/animation_callback.h"
#include "Services/game_event.h"
#include "cell.h"
#include "item.h"
#include "level.h"
#include "quenlor_math.h"
#include "trunkeffect.h"

class CBaseCellDestructor;
class CGameFieldTestAccess;
class CSimpleAnimation;

constexpr int FIELD_SIZE = 8;

// What a resolve answers: nothing matched; something matched or a swapped bonus item fired; or
// the player's pair still slides, so this record judged nothing and the pair waits for its own.
enum ResolveAnswer : int { RESOLVE_NO_MATCH = 0, RESOLVE_MATCHED = 1, RESOLVE_PAIR_MOVING = 2 };

class CGameField : public IAnimationCallback, public IFallListener {
 public:
  using CellLine = std::vector<CGameCell*>;
  using CellLines = std::list<CellLine>;

  // value and count come from the game controller and are kept unread.
  CGameField(const Quenlor::CVector3& origin, float value, int32_t count);
  ~CGameField() override;
  CGameField(const CGameField&) = delete;
  CGameField& operator=(const CGameField&) = delete;

  // Types 1 to 10 active, 64 enabled cells with random items, and the item tooltips rebuilt
  // keeping which were shown.
  void buildField(const std::string& picture);
  // Deletes every cell and forgets everything that pointed at one.
  void clearCells();
  // Loads a level file onto the cells (built first) and fills the empty enabled cells with
  // random items that make no run.
  void Load(const std::string& name);
  // Throws when the board holds a run.
  void checkLevel();
  // Writes every cell and destructor to the log.
  void dump();
  // Forgets the transient state of play: selection, swap, counters, destructors, effects,
  // pending records; stops the chest effect.
  void reset();
  void setEnabled(bool enabled) { m_bEnabled = enabled; }
  bool isEnabled() const { return m_bEnabled; }

  // The cell whose square strictly contains the point (board-local); cells are tried column
  // by column.
  CGameCell* hitTest(const Quenlor::CVector3& point) const;
  static bool isAdjacent(const CGameCell* a, const CGameCell* b);
  bool isMovable(const CGameCell* cell) const;
  // Only on an idle board: the cells holding bonus items, column by column.
  void getBonusCells(std::vector<CGameCell*>& out) const;
  // Only on an idle board: the first cell (column by column, top down) with a double item.
  CGameCell* findDoubleItemCell() const;
  // Appends, per line with runs of three or more equal ordinary items, the cells of its runs;
  // lines with a busy cell are left out.
  void findLineMatches(const CellLines& lines, CellLines& out);
  // Nothing pending, nothing falling, every cell idle, no destructor active, no swap waiting
  // for its resolve.
  bool isIdle() const;
  // Nothing falling, no destructor active, every cell idle, no chest effect playing.
  bool isSettled() const;

  // --- the player's input, at board-local points ---
  void onMouseDown(const Quenlor::CVector3& point);
  void onMouseMove(const Quenlor::CVector3& point);
  void onMouseUp(const Quenlor::CVector3& point);
  // Exchanges the two items with a slide at `speed` and queues a resolve; `mark` marks them as
  // the player's swap.
  void swapCells(CGameCell* first, CGameCell* second, bool mark, float speed);
  // Queues a record to post once the board is idle (no record twice) and sets changed.
  void setState(const GAME_EVENT& record);

  // --- resolving ---
  // Fires a swapped bonus item, destroys every run, makes bonus items of big groups, swaps an
  // unmatched pair back and starts gravity. `combo`: the player's swap made runs in more than
  // one line. While the player's pair slides nothing is touched.
  ResolveAnswer resolve(bool& combo);
  // resolve, answering true only for RESOLVE_MATCHED: the test harnesses' and benchmarks' form.
  bool resolveSwap(bool& combo) { return resolve(combo) == RESOLVE_MATCHED; }
  // A crab in a random cell of each group of 4, a star in one of 5; a snowflake while the combo
  // mark is set.
  void createBonusItems(const CellLines& groups);

  // --- destruction, gravity and refill ---
  // True when the cell's item is gone or there was none; false when a double item only lost a
  // layer. `style`: the swapped deletion style.
  bool deleteCell(CGameCell* cell, bool animated, bool style);
  // deleteCell on each cell; those that answered true become one vector of `out`.
  void deleteCells(const CellLine& cells, CellLines& out, bool animated, bool style);
  // The same per vector; empty groups are left out.
  void deleteLineCells(const CellLines& lines, CellLines& groups, bool animated, bool style);
  // Items fall into the gaps of every column segment, new ones fall in from just above the
  // screen, and once every cell is marked the chest drops into one refilled column top.
  void startFalling();
  bool canDropChest() const;
  // No cell of the column's lines lies higher (isTopOfColumn) or lower (isGoalAtBottom).
  bool isTopOfColumn(const CGameCell* cell) const;
  bool isGoalAtBottom(const CGameCell* cell) const;
  // The bottom cell of the next segment up the same column when it holds the chest.
  CGameCell* findChestAbove(const CGameCell* gap) const;
  bool findChestAtBottom(CGameCell*& out) const;
  // GE_ITEM_DESTROYED with a new EFFECT_DATA (count 1, flag false, at the origin) unless count is 0.
  void postScore(int32_t count, bool flag);

  // --- moves ---
  // Every neighbouring pair whose exchange makes a run: column lines first, then row lines.
  void findPossibleMoves(std::vector<std::pair<CGameCell*, CGameCell*>>& out);
  // Moves the items' pointers across; either may be null.
  void exchangeItems(CGameCell* a, CGameCell* b);
  // Mixes every item but the chest, breaks runs in up to 10 passes, slides the items to their
  // new cells and queues a resolve.
  void shuffle();

  // --- bonus items and power-ups ---
  // Fires the bonus item standing in the cell (from deleteCell, before it goes).
  void useBonusItem(CGameCell* cell);
  // Applies the armed power-up at the cell, posts GE_POWERUP_USED and answers true; false when none
  // is armed. The power-up stays armed: the controller disarms it.
  bool usePowerup(CGameCell* cell);
  // The crabs send destroyers along their row (horizontal) or column (vertical); the star
  // (both) sends its trails along the two.
  void fireLines(CGameCell* cell, bool horizontal, bool vertical);
  // A destroyer from the cell to each end of its line segment that holds more than the cell.
  void fireCrab(const CellLines& lines, CGameCell* cell, const std::string& animation);
  // The cell's line split at the cell, both halves starting at it: before runs to the line's
  // first cell (leftwards, downwards), after to its last. Both stay empty when no line holds it.
  void getHalfLines(CGameCell* cell, const CellLines& lines, CellLine& before, CellLine& after) const;
  // The board owns the destroyer from here on.
  void addDestructor(CBaseCellDestructor* destructor);

  // --- per frame ---
  void update();
  void render();

  void onAnimationEvent(const std::string& name) override;
  void onFallEnded(bool cutShort) override;

  bool getComboMark() const { return m_bComboMark; }
  void setComboMark(bool mark) { m_bComboMark = mark; }
  bool isChanged() const { return m_bChanged; }
  int32_t getFallingCount() const { return m_nFalling; }
  const std::vector<GAME_EVENT>& getPending() const { return m_Pending; }
  CGameCell* getSelected() const { return m_pSelected; }
  CGameCell* getSwapFirst() const { return m_pSwapFirst; }
  CGameCell* getSwapSecond() const { return m_pSwapSecond; }
  CGameCell* getLastSwapTarget() const { return m_pLastSwapTarget; }
  const std::vector<CBaseCellDestructor*>& getActiveDestructors() const { return m_ActiveDestructors; }
  const std::vector<CBaseCellDestructor*>& getFinishedDestructors() const { return m_FinishedDestructors; }

  CLevel& getLevel() { return m_Level; }
  // Null before buildField.
  CGameCell* getCell(int32_t column, int32_t row) const { return m_ppCells[row][column]; }
  const std::vector<CGameCell*>& getCells() const { return m_Cells; }
  const CellLines& getColumnLines() const { return m_ColumnLines; }
  const CellLines& getRowLines() const { return m_RowLines; }
  const Quenlor::CVector3& getOrigin() const { return m_Origin; }
  CTrunkEffect& getTrunkEffect() { return m_TrunkEffect; }

 protected:
  // The board tests plant transient state through it (tests/support/board/board_test_util.h).
  friend class CGameFieldTestAccess;

  void rebuildLines();
  void fillEmptyCells();
  void deleteDestructorsAndEffects();
  // Every cell idle as CGameCell::isIdle says.
  bool allCellsIdle() const;
  // A fall of an item that already falls is not counted again. `pause`: the fall begins with
  // its short pause at the start point.
  void startFall(CGameCell* cell, const Quenlor::CVector3& from, bool pause = true);
  // A new item that falls in from above the screen, from `height` above its cell.
  struct EntryFall {
    CGameCell* cell;
    float height;
    bool pause;
  };
  // Falls the line's items into its gaps and fills the rest with new items falling in; the new
  // item in the line's top cell waits in `candidates` when the chest may drop there.
  void fillLine(const CellLine& line, std::vector<EntryFall>& candidates);
  // Items no longer report their falls (level change, shutdown).
  void forgetFalls();
  // Update, processing and retiring of the destructors; true when one finished in this frame.
  bool runDestructors();

  bool m_bEnabled = false;
  bool m_bChanged = false;
  std::vector<GAME_EVENT> m_Pending;
  std::vector<CGameCell*> m_Cells;
  CGameCell* m_ppCells[FIELD_SIZE][FIELD_SIZE] = {};
  CellLines m_ColumnLines;
  CellLines m_RowLines;
  Quenlor::CVector3 m_CursorPoint;
  Quenlor::CVector3 m_Origin;
  CLevel m_Level;
  CGameCell* m_pSelected = nullptr;
  CGameCell* m_pLastSwapTarget = nullptr;
  CGameCell* m_pSwapFirst = nullptr;
  CGameCell* m_pSwapSecond = nullptr;
  bool m_bButtonHeld = false;
  int32_t m_nFalling = 0;
  std::vector<CBaseCellDestructor*> m_ActiveDestructors;
  std::vector<CBaseCellDestructor*> m_FinishedDestructors;
  std::vector<CSimpleAnimation*> m_Effects;
  CTrunkEffect m_TrunkEffect;
  bool m_bComboMark = false;
  float m_fValue;      // from the controller, unread
  int32_t m_nCount;    // from the controller, unread
};
