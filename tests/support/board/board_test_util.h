// Shared pieces of the board tests: the field with its transient state reachable, a fixture
// that builds it over the test data set, and checks of a loaded board.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Board/destructor.h"
#include "Board/field.h"
#include "Board/type.h"
#include "board_data.h"
#include "level_notation.h"
#include "scripted_play.h"

// The field's transient state, which no public call sets: the tests plant it to check that the
// field lets go of it, and read it back through the field's getters where it has them.
class CGameFieldTestAccess {
 public:
  explicit CGameFieldTestAccess(CGameField& field)
      : selected(field.m_pSelected),
        swapFirst(field.m_pSwapFirst),
        swapSecond(field.m_pSwapSecond),
        lastSwapTarget(field.m_pLastSwapTarget),
        changed(field.m_bChanged),
        buttonHeld(field.m_bButtonHeld),
        falling(field.m_nFalling),
        pending(field.m_Pending),
        activeDestructors(field.m_ActiveDestructors),
        finishedDestructors(field.m_FinishedDestructors),
        effects(field.m_Effects),
        value(field.m_fValue),
        count(field.m_nCount) {}

  CGameCell*& selected;
  CGameCell*& swapFirst;
  CGameCell*& swapSecond;
  CGameCell*& lastSwapTarget;
  bool& changed;
  bool& buttonHeld;
  int32_t& falling;
  std::vector<GAME_EVENT>& pending;
  std::vector<CBaseCellDestructor*>& activeDestructors;
  std::vector<CBaseCellDestructor*>& finishedDestructors;
  std::vector<CSimpleAnimation*>& effects;
  const float& value;    // from the controller, unread
  const int32_t& count;  // from the controller, unread
};

namespace boardtest {

class TestField : public CGameField {
 public:
  TestField() : CGameField(Quenlor::CVector3(0.0f, 0.0f, 0.0f), 33.0f, 5), state(*this) {}
  CGameFieldTestAccess state;
};

// A destructor that counts its deletion and writes a fixed dump.
class FakeDestructor : public CBaseCellDestructor {
 public:
  explicit FakeDestructor(int* deaths = nullptr, const char* name = "FakeDestructor") : m_pDeaths(deaths), m_name(name) {}
  ~FakeDestructor() override {
    if (m_pDeaths) ++*m_pDeaths;
  }
  void update() override {}
  void process(std::vector<CGameCell*>&, bool&) override {}
  bool isFinished() override { return false; }
  void renderOverItems() override {}
  void dump() override { Quenlor::LogWrite(Quenlor::LOG_INFO, std::string("!+ ") + m_name + " {}"); }

 private:
  int* m_pDeaths;
  std::string m_name;
};

// A board built over the data set (types 1-10 active, random items).
class FieldFixture : public testsupport::BoardFixture {
 protected:
  void SetUp() override {
    BoardFixture::SetUp();
    if (HasFatalFailure()) return;
    field.reset(new TestField());
    field->buildField(testsupport::kBoardPicture);
    log.Mark();
  }
  void TearDown() override {
    field.reset();
    BoardFixture::TearDown();
  }

  // Writes the level and loads it.
  void Load(const std::string& grid, const std::string& types, const testsupport::LevelNumbers& numbers = {},
            const std::string& name = "level.xml") {
    WriteLevel(name, grid, types, numbers);
    field->Load(name);
  }

  std::unique_ptr<TestField> field;
};

// True when a line of either set holds a run of three.
inline bool HasRuns(CGameField& field) { return testsupport::BoardHasRuns(field); }

// Each cell as the grid says: '#' disabled and empty, '.' enabled with an item of an active
// type, an item of the given type and layers otherwise.
inline void ExpectBoard(const CGameField& field, const std::string& grid) {
  const std::vector<testsupport::BoardCell> cells = testsupport::ParseBoard(grid);
  const std::vector<int>& active = CItemTypeRegistry::getSingleton().getActiveTypes();
  ASSERT_EQ(field.getCells().size(), 64u);
  for (size_t k = 0; k < 64; ++k) {
    SCOPED_TRACE("cell " + std::to_string(k));
    const CGameCell* cell = field.getCells()[k];
    const testsupport::BoardCell& want = cells[k];
    EXPECT_EQ(cell->isEnabled(), want.enabled);
    if (!want.enabled) {
      EXPECT_EQ(cell->getItem(), nullptr);
      continue;
    }
    ASSERT_NE(cell->getItem(), nullptr);
    if (want.type == 0) {
      EXPECT_NE(std::find(active.begin(), active.end(), cell->getItem()->getType()), active.end());
      EXPECT_EQ(cell->getItem()->getLayers(), 1);
    } else {
      EXPECT_EQ(cell->getItem()->getType(), want.type);
      EXPECT_EQ(cell->getItem()->getLayers(), want.isDouble ? 2 : 1);
    }
  }
}

// Eight rows of eight tokens.
inline std::string Grid(const char* r0, const char* r1, const char* r2, const char* r3, const char* r4,
                        const char* r5, const char* r6, const char* r7) {
  return std::string(r0) + "\n" + r1 + "\n" + r2 + "\n" + r3 + "\n" + r4 + "\n" + r5 + "\n" + r6 + "\n" + r7 + "\n";
}

inline std::string OpenGrid() {
  return Grid(". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .", ". . . . . . . .",
              ". . . . . . . .", ". . . . . . . .", ". . . . . . . .");
}

}  // namespace boardtest

namespace boardtest {

struct FixtureLevel {
  const char* what;
  std::string grid;
  const char* types;
};

// The levels the board tests load: open boards, disabled cells, doubles, bonus items.
inline std::vector<FixtureLevel> FixtureLevels() {
  return {
      {"open board, five types", OpenGrid(), "0102030405"},
      {"open board, three types", OpenGrid(), "010203"},
      {"all ten types", OpenGrid(), "0102030405060708090A"},
      {"disabled corners and doubles",
       Grid("# # . . . . # #", "# . 3* . . 4 . #", ". . . . . . . .", ". 1* . # # . 2* .", ". . . # # . . .",
            ". . . . . . . .", "# . . . . . . #", "# # . . . . # #"),
       "0102030405"},
      {"bonus items and the chest",
       Grid(". . . c . . . .", ". h . . . . v .", ". . . . . . . .", ". . . s . . . .", ". . l . . f . .",
            ". . . . . . . .", ". . . . . . . .", ". . . . . . . ."),
       "01020304"},
      {"a pre-placed pattern",
       Grid("1 2 1 2 1 2 1 2", "2 1 2 1 2 1 2 1", ". . . . . . . .", "3 3 . 3 3 . 3 3", ". . . . . . . .",
            "1 . 1 . 1 . 1 .", "1 . 1 . 1 . 1 .", ". . . . . . . ."),
       "0102030405"},
      {"a single row", Grid("# # # # # # # #", "# # # # # # # #", "# # # # # # # #", "# # # # # # # #",
                            "# # # # # # # #", "# # # # # # # #", "# # # # # # # #", ". . . . . . . ."),
       "010203"},
      {"split rows and columns",
       Grid(". . # . . # . .", ". . # . . # . .", "# # # . . # # #", ". . . . . . . .", ". . . # # . . .",
            "# . . # # . . #", ". . . . . . . .", ". 5 5 # 5 5 . ."),
       "0205060708"},
  };
}

}  // namespace boardtest
