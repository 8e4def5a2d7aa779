// The board's drawing: the order of one frame's submissions, the blinking highlight and the
// marked background.
#include "Board/destructor.h"
#include "Sprites/sprite.h"
#include "play_util.h"

using playtest::Layout;
using playtest::PlayTest;
using Quenlor::CVector3;

namespace {

// Draws one sprite below the items and one above.
class LayeredDestructor : public CBaseCellDestructor {
 public:
  LayeredDestructor()
      : m_Under("x.png", 0xFFFFFFFFu, false, true), m_Over("check.png", 0xFFFFFFFFu, false, true) {}
  void update() override {}
  void process(std::vector<CGameCell*>&, bool&) override {}
  bool isFinished() override { return false; }
  void renderUnderItems() override { m_Under.drawAt(CVector3(10.0f, 10.0f, 0.0f)); }
  void renderOverItems() override { m_Over.drawAt(CVector3(20.0f, 20.0f, 0.0f)); }
  void dump() override {}

 private:
  CSprite m_Under;
  CSprite m_Over;
};

class DrawTest : public PlayTest {
 protected:
  // Sprites are anchored at their centre: the quad starts half a size down and left.
  static CVector3 Centre(const testsupport::RenderLogEntry& entry) {
    return entry.translation + CVector3(entry.width / 2.0f, entry.height / 2.0f, 0.0f);
  }
  // Indices of the render-log entries whose name matches.
  std::vector<size_t> Where(const std::string& name) const {
    std::vector<size_t> at;
    const auto& entries = renderLog->Entries();
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].name == name) at.push_back(i);
    return at;
  }
};

TEST_F(DrawTest, AFrameDrawsBackgroundsThenLowerLayersItemsUpperLayersAndTheSheetsLast) {
  LoadLevel(Layout({{{2, 2}, "#"}}), playtest::kForeignTypes);
  Cell(4, 4)->setMarked(true);
  Click(3, 3);  // its item shows the image list "cursor.ifl"
  field->addDestructor(new LayeredDestructor());
  Step();

  const std::vector<size_t> pictures = Where(testsupport::kBoardPicture);
  const std::vector<size_t> marked = Where("cell_bg_a.dds");
  ASSERT_EQ(pictures.size(), 62u);  // 63 enabled cells, one of them marked
  ASSERT_EQ(marked.size(), 1u);
  const std::vector<size_t> under = Where("x.png"), cursor = Where("cursor.ifl"), over = Where("check.png");
  ASSERT_EQ(under.size(), 1u);
  ASSERT_EQ(over.size(), 1u);
  ASSERT_FALSE(cursor.empty());
  const std::vector<size_t> sheets = Where("normal.map");
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_LT(std::max(pictures.back(), marked.back()), under.front());
  EXPECT_LT(under.front(), cursor.front());
  EXPECT_LT(cursor.back(), over.front());
  EXPECT_LT(over.front(), sheets.front());
  // The idle items come in one sheet: 62 normal items besides the selected one, 4 vertices each.
  EXPECT_EQ(renderLog->Entries()[sheets.front()].vertices, 62u * 4u);
  // Backgrounds sit on their cells.
  EXPECT_EQ(Centre(renderLog->Entries()[marked.front()]), Cell(4, 4)->getPosition());
}

TEST_F(DrawTest, ABoardNeverLoadedDrawsThePicturePiecesWithTheBuiltItems) {
  Step();
  EXPECT_EQ(Where(testsupport::kBoardPicture).size(), 64u);
  const std::vector<size_t> sheets = Where("normal.map");
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(renderLog->Entries()[sheets.front()].vertices, 64u * 4u);
}

TEST_F(DrawTest, TheHighlightBlinksEveryThirdOfASecondAndGoesAfterItIsSwitchedOff) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  CGameCell* cell = Cell(5, 1);
  cell->setSelected(true);
  ASSERT_NE(cell->getSelectionSprite(), nullptr);
  int shown = 0;
  for (int i = 0; i < 100; ++i) {
    Step();
    const double time = Quenlor::CTimer::Instance().GetTime();
    const bool odd = static_cast<long long>(time / 1000.0 * 3.0) % 2 == 1;
    const std::vector<size_t> at = Where("select-1.dds");
    EXPECT_EQ(at.size(), odd ? 1u : 0u) << time;
    if (!at.empty()) {
      EXPECT_EQ(Centre(renderLog->Entries()[at.front()]), cell->getPosition());
      ++shown;
    }
  }
  EXPECT_GT(shown, 20);
  EXPECT_LT(shown, 80);
  cell->setSelected(true);  // one sprite only
  cell->setSelected(false);
  ASSERT_NE(cell->getSelectionSprite(), nullptr);
  EXPECT_EQ(cell->getSelectionSprite()->getAlpha(), 0.0f);
  Step();
  EXPECT_EQ(cell->getSelectionSprite(), nullptr);
  EXPECT_TRUE(Where("select-1.dds").empty());
}

TEST_F(DrawTest, AMarkedCellKeepsThePlainBackgroundUntilTheLevelIsLoadedAgain) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  for (int column = 0; column < 3; ++column) Put(column, 0, 9);
  ASSERT_TRUE(Resolve());
  ASSERT_TRUE(RunUntilSettled(1000));
  Step();
  EXPECT_EQ(Where("cell_bg_a.dds").size(), 3u);
  for (size_t at : Where("cell_bg_a.dds")) EXPECT_EQ(Centre(renderLog->Entries()[at]).y, 220.0f);
  LoadLevel(Layout(), playtest::kForeignTypes);
  Step();
  EXPECT_TRUE(Where("cell_bg_a.dds").empty());
}

TEST_F(DrawTest, ACellDrawsItsDisintegrationThenItsItemThenTheItemToDelete) {
  LoadLevel(Layout(), playtest::kForeignTypes);
  CGameCell* cell = Cell(3, 3);
  Put(3, 3, 9);
  cell->getItem()->setSwapped();
  ASSERT_TRUE(field->deleteCell(cell, true, true));  // "delete.ifl" over the disintegration
  // Image lists start at a random phase: from the start, so that it still shows.
  cell->getItemToDelete()->getAnimator().findEntry("delete")->entry->getSprite()->setAnimationTime(0.0f);
  Put(3, 3, 2);
  cell->setItemState(eCursor, CVector3(), CVector3(), 0.0f, 100.0f);
  Step();
  const std::vector<size_t> dust = Where("cell_disintigrate.ifl"), item = Where("cursor.ifl"),
                            vanishing = Where("delete.ifl");
  ASSERT_EQ(dust.size(), 1u);
  ASSERT_EQ(item.size(), 1u);
  ASSERT_EQ(vanishing.size(), 1u);
  EXPECT_LT(dust.front(), item.front());
  EXPECT_LT(item.front(), vanishing.front());
  for (size_t at : {dust.front(), item.front(), vanishing.front()})
    EXPECT_EQ(Centre(renderLog->Entries()[at]), cell->getPosition());
}

}  // namespace
