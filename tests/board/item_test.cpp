// Items and cells: the double item's overlay and lost layer, quiet items, the reactions to
// animation ends, and what a cell does with them.
#include <gtest/gtest.h>

#include "Services/services.h"
#include "Sprites/paths.h"
#include "Sprites/simpleanim.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "board_test_util.h"
#include "quenlor_random.h"

using Quenlor::CVector3;

namespace {

// Keeps every animation event name it receives, in order of arrival, so a test can compare the
// whole sequence with one vector equality. The tests use it as an item's listener and as a cell's
// listener.
struct Recorder : IAnimationCallback {
  void onAnimationEvent(const std::string& name) override { names.push_back(name); }
  std::vector<std::string> names;
};

// Empties the shared game event queue before and after each test, so codes posted by one test
// never show up in another test's DrainEvents result.
class ItemTest : public testsupport::BoardFixture {
 protected:
  // The base set-up runs first, then any events it posted are dropped, so the queue starts empty.
  void SetUp() override {
    BoardFixture::SetUp();
    DrainEvents();
  }
  // Drains first, then lets the base fixture tear down, so nothing left in the queue carries over.
  void TearDown() override {
    DrainEvents();
    BoardFixture::TearDown();
  }

  // Peeks and pops until peekEvent fails, and returns the codes in queue order. An empty vector
  // means nothing was posted since the last drain.
  static std::vector<int> DrainEvents() {
    std::vector<int> codes;
    CGameServices& services = CGameServices::getSingleton();
    GAME_EVENT event;
    while (services.peekEvent(event)) {
      codes.push_back(event.code);
      services.popEvent();
    }
    return codes;
  }

  // One frame of an item: Frame() starts the frame, then the item updates and renders at the same
  // cell position. Drawn reads the render log right after this to see what the item drew.
  void Step(CGameItem& item, const CVector3& position) {
    Frame();
    item.update(position);
    item.render(position);
  }

  // The render log entries of one texture in the frame drawn last.
  std::vector<testsupport::RenderLogEntry> Drawn(const std::string& texture) {
    // Matches on the texture name only. A size of zero means the texture was not drawn in that
    // frame; a size of one means it was drawn once.
    std::vector<testsupport::RenderLogEntry> found;
    for (const testsupport::RenderLogEntry& entry : renderLog->Entries())
      if (entry.name == texture) found.push_back(entry);
    return found;
  }
};

}  // namespace

TEST_F(ItemTest, ADoubleItemDrawsItsOverlayWhereItsSheetWasDrawn) {
  // Two layers is the double item, the only kind that draws the double_delete.dds overlay.
  CGameItem item(3);
  item.setLayers(2);
  EXPECT_EQ(item.getAnimator().getSpritePosition(), CVector3());  // nothing drawn yet
  // After one Step at this position the animator's sprite sits exactly on the cell, because the
  // item has no path yet.
  const CVector3 cell(100.0f, 50.0f, 0.0f);
  Step(item, cell);
  // The item's entry is a sheet: the overlay still follows it, centred (64 by 64).
  EXPECT_EQ(item.getAnimator().getSpritePosition(), cell);
  std::vector<testsupport::RenderLogEntry> overlay = Drawn("double_delete.dds");
  ASSERT_EQ(overlay.size(), 1u);
  // The overlay is centred on the sprite, so its corner is the sprite position minus half of 64 on
  // x and y: (100 - 32, 50 - 32) = (68, 18).
  EXPECT_EQ(overlay[0].translation, CVector3(100.0f - 32.0f, 50.0f - 32.0f, 0.0f));

  // Moving, the overlay goes along the path.
  item.setState(eMoving, CVector3(55.0f, 0.0f, 0.0f), CVector3(), 0.0f);
  // After one frame of a move toward (55, 0) the path offset already passes 50. The checks below
  // therefore use the offset the path reports, not the move's end point.
  Step(item, cell);
  CVector3 offset;
  // getPosition writes the path's current offset into offset. The sprite, and so the overlay, sit
  // at cell + offset.
  item.getAnimator().getEntries().front().path->getPosition(offset);
  EXPECT_GT(offset.x, 50.0f);
  EXPECT_EQ(item.getAnimator().getSpritePosition(), cell + offset);
  overlay = Drawn("double_delete.dds");
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_EQ(overlay[0].translation, cell + offset - CVector3(32.0f, 32.0f, 0.0f));

  // Back to one layer, the next frame draws no overlay at all.
  item.setLayers(1);
  Step(item, cell);
  EXPECT_TRUE(Drawn("double_delete.dds").empty());
}

TEST_F(ItemTest, LosingALayerPlaysTheDoubleDeleteListOnce) {
  CGameItem item(2);
  item.setLayers(2);
  // loseLayer answers the number of layers left, here 2 - 1 = 1, and attaches the
  // double_delete.ifl list.
  EXPECT_EQ(item.loseLayer(), 1);
  ASSERT_NE(item.getAttachedAnimation(), nullptr);
  EXPECT_EQ(item.getAttachedAnimation()->getSprite()->getFileName(), "double_delete.ifl");
  item.getAttachedAnimation()->getSprite()->restart();  // from its first frame
  const CVector3 cell(-70.0f, 0.0f, 0.0f);
  int frames = 0;
  // The 100-frame bound turns a list that never ends into a failed expectation instead of a hung
  // test.
  while (item.getAttachedAnimation() && frames < 100) {
    Step(item, cell);
    ++frames;
    if (item.getAttachedAnimation()) {
      // While the list is attached, it is drawn exactly once in each frame.
      EXPECT_EQ(Drawn("double_delete.ifl").size(), 1u) << frames;
    }
    EXPECT_TRUE(Drawn("double_delete.dds").empty());  // the overlay went with the layer
  }
  EXPECT_EQ(item.getAttachedAnimation(), nullptr);
  // Four frames at 20 per second last 0.2 s, so about 20 Steps fits a step of roughly a hundredth
  // of a second.
  EXPECT_NEAR(frames, 20, 1);  // four frames at 20 per second
  EXPECT_EQ(item.getLayers(), 1);

  // The second hit leaves nothing to play.
  EXPECT_EQ(item.loseLayer(), 0);
  // A one-layer item loses its last layer without attaching anything.
  EXPECT_EQ(item.getAttachedAnimation(), nullptr);
}

TEST_F(ItemTest, AnItemIsQuietUnlessAClickOrShakingEntryPlays) {
  // Any one of these entry names makes the item busy. Each name gets a fresh run of the loop.
  const char* busy[] = {"mimic_mouse_Click", "mimic_mouse_0n_1", "mimic_mouse_0n_5", "mimic_mouse_0n_9", "shaking"};
  for (const char* name : busy) {
    SCOPED_TRACE(name);
    // The animation data is cleared on each pass, so only this pass's name is registered for type
    // 4.
    CAnimationManager::clear();
    ANIDATA data;
    data.name = name;
    data.file = "pickup.map";
    data.repeatCount = 1;
    // For type 4, eClick1 plays the busy name and eClick2 plays an entry named "other". Both use
    // repeatCount 1, so they end on their own.
    CAnimationManager::addAniData(4, eClick1, data);
    data.name = "other";
    CAnimationManager::addAniData(4, eClick2, data);
    // The item is built after the data is registered, so it picks up this pass's entries.
    CGameItem item(4);
    EXPECT_TRUE(item.isQuiet());
    item.setState(eClick1, CVector3(), CVector3(), 0.0f);
    EXPECT_FALSE(item.isQuiet());
    // Thirty frames is enough for the single-repeat entry to finish, and the item turns quiet
    // again.
    for (int i = 0; i < 30; ++i) Step(item, CVector3());  // the entry ends
    EXPECT_TRUE(item.isQuiet());
    item.setState(eClick1, CVector3(), CVector3(), 0.0f);
    // Switching straight to eClick2 replaces the busy entry with "other", and "other" leaves the
    // item quiet.
    item.setState(eClick2, CVector3(), CVector3(), 0.0f);
    EXPECT_TRUE(item.isQuiet());
  }
}

TEST_F(ItemTest, AnimationEndsSetTheItemsNextState) {
  struct Case {
    const char* name;
    int state;  // after the event
    std::vector<int> events;
  } cases[] = {
      {"gameover", eNormal, {GE_ITEM_GAMEOVER_ENDED}},  {"move", eNormal, {}},     {"appear", eNormal, {}},
      {"normal", eNormal, {}},     {"falling", eNormal, {}},  {"trunk_open", eTrunkOpen, {}},
      {"delete", eMoving, {}},     {"trunk_fall", eMoving, {}}, {"something", eMoving, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Type 14 uses whatever animation data the fixture registered. The test depends only on the
    // state that follows each event name.
    CGameItem item(14);
    Recorder listener;
    // The item starts in eMoving with an offset, so a change of state shows up in getState.
    item.setState(eMoving, CVector3(0.0f, 30.0f, 0.0f), CVector3(), 0.0f);
    item.onAnimationEvent(c.name);  // without a listener: nothing to pass on
    // The item is put back into eMoving in case the listenerless event changed its state.
    // DrainEvents then drops any code that event posted, so only the second call's codes are
    // compared.
    item.setState(eMoving, CVector3(0.0f, 30.0f, 0.0f), CVector3(), 0.0f);
    DrainEvents();
    item.setListener(&listener);
    item.onAnimationEvent(c.name);
    // Only "trunk_open" leads to eTrunkOpen. "gameover", "move", "appear", "normal" and "falling"
    // lead to eNormal. The other names, unknown ones included, leave the item in eMoving.
    EXPECT_EQ(item.getAnimator().getState(), c.state);
    // Only "gameover" posts a game event, GE_ITEM_GAMEOVER_ENDED. Every name is still passed to
    // the listener exactly once.
    EXPECT_EQ(DrainEvents(), c.events);
    EXPECT_EQ(listener.names, std::vector<std::string>{c.name});
    if (c.state == eNormal) {
      EXPECT_EQ(item.getAnimator().getEntries().size(), 1u);  // restarted from zero offsets
      EXPECT_EQ(item.getAnimator().getEntries().front().path, nullptr);
    }
  }
}

TEST_F(ItemTest, TheGameOverFlightEndsInEventSixAndRest) {
  CGameItem item(1);
  Recorder listener;
  item.setListener(&listener);
  // The flight starts 300 units below the cell. The loop steps until the listener hears the end,
  // with a 400-frame bound.
  item.setState(eGameOver, CVector3(0.0f, -300.0f, 0.0f), CVector3(), 0.0f);
  for (int i = 0; i < 400 && listener.names.empty(); ++i) Step(item, CVector3());
  EXPECT_EQ(listener.names, std::vector<std::string>{"gameover"});
  EXPECT_EQ(DrainEvents(), std::vector<int>{GE_ITEM_GAMEOVER_ENDED});
  EXPECT_EQ(item.getAnimator().getState(), eNormal);
}

TEST_F(ItemTest, ARandomItemComesFromTheBag) {
  // Five active types. A bag hands each one out once before any repeats.
  CItemTypeRegistry::getSingleton().setActiveTypes("0102030405");
  for (uint32_t seed : {1u, 5u, 77u}) {
    Quenlor::SeedRandom(seed);
    std::set<int> types;
    // Five default-constructed items per seed cover all five types, so no type repeats within a
    // draw of five for these seeds.
    for (int i = 0; i < 5; ++i) types.insert(CGameItem().getType());
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5})) << seed;
  }
  // A default item has one layer, no listener, no owner cell, is not swapped, is in eNormal state
  // and is ready, and its animator's type matches the type drawn from the active list.
  CGameItem item;
  EXPECT_EQ(item.getLayers(), 1);
  EXPECT_EQ(item.getListener(), nullptr);
  EXPECT_EQ(item.getOwnerCell(), nullptr);
  EXPECT_FALSE(item.isSwapped());
  EXPECT_EQ(item.getAnimator().getState(), eNormal);
  EXPECT_EQ(item.getAnimator().getType(), item.getType());
  EXPECT_TRUE(item.getAnimator().isReady());
  EXPECT_EQ(item.getOverlay()->getTextureName(), "double_delete.dds");
}

// ---------------------------------------------------------------------------------------------
// Cells

TEST_F(ItemTest, ACellTakesItsItemAndPassesEndsOn) {
  // A cell at grid (0, 0), placed at (-180, 220). It starts enabled and unmarked.
  CGameCell cell(CVector3(-180.0f, 220.0f, 0.0f), 0, 0, testsupport::kBoardPicture);
  Recorder board;
  cell.setListener(&board);
  EXPECT_TRUE(cell.isEnabled());
  EXPECT_FALSE(cell.isMarked());

  // setNewItem creates an item of type 5, and the cell becomes both its listener and its owner.
  cell.setNewItem(5, true);
  CGameItem* item = cell.getItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getListener(), &cell);
  EXPECT_EQ(item->getOwnerCell(), &cell);
  cell.setItem(item, true);  // the same item again is kept
  EXPECT_EQ(cell.getItem(), item);

  // A pick-up moves the item to the one being deleted; its end deletes it.
  cell.setItemState(ePickUp, CVector3(), CVector3(), 0.0f, 100.0f);
  // A pick-up takes the item out of the cell and keeps it as the item to delete until its
  // animation ends.
  EXPECT_EQ(cell.getItem(), nullptr);
  EXPECT_EQ(cell.getItemToDelete(), item);
  EXPECT_TRUE(cell.hasDeletedItem());
  int frames = 0;
  // The item can be deleted during its own update, so the item to delete is fetched again before
  // every call. The 100-frame bound stops a pick-up that never ends.
  while (cell.getItemToDelete() && frames < 100) {
    Frame();
    ++frames;
    cell.getItemToDelete()->update(cell.getPosition());
    if (cell.getItemToDelete()) cell.getItemToDelete()->render(cell.getPosition());
  }
  EXPECT_EQ(cell.getItemToDelete(), nullptr);
  EXPECT_FALSE(cell.hasDeletedItem());
  // The board hears only the end name "delete_pickup", once.
  EXPECT_EQ(board.names, std::vector<std::string>{"delete_pickup"});

  // Other names only pass.
  cell.setNewItem(6, false);
  // "change_state" goes on to the board and leaves the cell's item in place.
  cell.onAnimationEvent("change_state");
  EXPECT_NE(cell.getItem(), nullptr);
  for (const char* name : {"delete", "delete2"}) {
    cell.setNewItem(7, true);
    cell.setItemState(ePickUp, CVector3(), CVector3(), 0.0f, 100.0f);
    // Sent by hand, "delete" and "delete2" clear the pending item just as the pick-up's own end
    // did, and both are passed on to the board.
    cell.onAnimationEvent(name);
    EXPECT_EQ(cell.getItemToDelete(), nullptr) << name;
  }
  EXPECT_EQ(board.names, (std::vector<std::string>{"delete_pickup", "change_state", "delete", "delete2"}));

  // A state on an empty cell does nothing.
  cell.setItem(nullptr, true);
  // With no item in the cell, setItemState does nothing and does not throw.
  cell.setItemState(eMoving, CVector3(), CVector3(), 0.0f, 100.0f);
  // The random item is drawn from the active types left over from the test's earlier steps.
  cell.setNewRandomItem(true);
  EXPECT_NE(cell.getItem(), nullptr);
}
