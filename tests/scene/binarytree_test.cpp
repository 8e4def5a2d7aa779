/*
 * Checks a binary space tree over CNode pointers: how the world box is halved into levels down to
 * a minimum cell volume, which cell an inserted box is filed in, how Move refiles it, and how a
 * plane query stamps cells and entries as outside (-1), straddling (0) or inside (1). Handles
 * returned by Insert are the only way back to an entry. The last tests cover handles that outlive
 * their tree or are deleted before it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "math_compare.h"
#include "quenlor_binarytree.h"
#include "quenlor_node.h"

using Quenlor::CBox;
using Quenlor::CNode;
using Quenlor::CPlane;
using Quenlor::CVector3;
using testsupport::VectorNear;

namespace {

typedef Quenlor::CBinaryTree<CNode*> CTree;

// The application's tree: 20000 x 20000 x 20, cells down to 8000000.
std::unique_ptr<CTree> AppTree() {
  // The volume of 8e9 halved ten times is about 7.8e6, at or under the 8e6 minimum, while nine
  // halvings leave 15.6e6. So there are 11 levels and 1024 leaves.
  return std::make_unique<CTree>(CBox(CVector3(-10000, -10000, -10), CVector3(10000, 10000, 10)), 8000000.0f);
}

CBox Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  return CBox(CVector3(x0, y0, z0), CVector3(x1, y1, z1));
}

TEST(BinaryTree, ApplicationBoxGivesElevenLevels) {
  auto tree = AppTree();
  ASSERT_EQ(tree->GetLevelCount(), 11u);
  // Halved in x first (the tie), then y, alternately.
  EXPECT_EQ(tree->GetCellBox(1, 0).max, CVector3(0, 10000, 10));
  EXPECT_EQ(tree->GetCellBox(1, 1).min, CVector3(0, -10000, -10));
  // Cell i has children 2i and 2i+1, and the second takes the upper half. Level 2 index 3 is upper
  // in x, then upper in y.
  EXPECT_EQ(tree->GetCellBox(2, 3).min, CVector3(0, 0, -10));
  for (unsigned i : {0u, 511u, 1023u}) {
    SCOPED_TRACE(i);
    const CBox& leaf = tree->GetCellBox(10, i);
    // x and y are each halved five times, 20000 / 32 = 625. z is never the longest axis, so it
    // stays 20.
    EXPECT_EQ(leaf.max - leaf.min, CVector3(625, 625, 20));
    // Before any query, every cell's state is 1.
    EXPECT_EQ(tree->GetCellState(10, i), 1);
  }
  EXPECT_EQ(tree->GetCellBox(10, 0).min, CVector3(-10000, -10000, -10));
  EXPECT_THROW(tree->GetCellBox(10, 1024), std::out_of_range);
}

TEST(BinaryTree, SplitTiesGoXThenYThenZ) {
  // 512 halves to 256, 128 and 64, which is not above the 64 minimum, so there are 4 levels. On
  // the cube's ties the axes are taken x, then y, then z.
  CTree tree(Box(0, 0, 0, 8, 8, 8), 64.0f);
  ASSERT_EQ(tree.GetLevelCount(), 4u);
  EXPECT_EQ(tree.GetCellBox(1, 0).max, CVector3(4, 8, 8));
  EXPECT_EQ(tree.GetCellBox(2, 0).max, CVector3(4, 4, 8));
  EXPECT_EQ(tree.GetCellBox(3, 0).max, CVector3(4, 4, 4));
  EXPECT_EQ(tree.GetCellBox(3, 7).min, CVector3(4, 4, 4));
}

TEST(BinaryTree, WorldBelowTheMinimumVolumeHasOneLevel) {
  // A world of volume 1000 is already under 2000, so the root is the only cell and every insert
  // lands there.
  CTree tree(Box(0, 0, 0, 10, 10, 10), 2000.0f);
  EXPECT_EQ(tree.GetLevelCount(), 1u);
  CNode node;
  CTree::CHandle* handle = tree.Insert(&node, Box(1, 1, 1, 2, 2, 2));
  EXPECT_EQ(handle->GetLevel(), 0u);
  tree.Remove(handle);
}

TEST(BinaryTree, DepthIsBoundedWhateverTheMinimumVolume) {
  // A minimum of 0 would never stop the halving, so MAX_LEVELS caps it.
  CTree tree(Box(0, 0, 0, 1, 1, 1), 0.0f);
  EXPECT_EQ(tree.GetLevelCount(), CTree::MAX_LEVELS);
}

TEST(BinaryTree, InsertFindsTheDeepestCellHoldingTheBox) {
  auto tree = AppTree();
  CNode node;
  struct Case {
    const char* what;
    CBox box;
    unsigned level, index;
  } cases[] = {
      {"small box near the centre", Box(1, 1, -1, 2, 2, 1), 10, 768},
      {"straddles the first split", Box(-5, 100, -1, 5, 200, 1), 0, 0},
      {"outside the world box", Box(20000, 0, 0, 20001, 1, 1), 0, 0},
      {"taller than the world", Box(1, 1, -20, 2, 2, 20), 0, 0},
      {"straddles the second split", Box(100, -5, -1, 200, 5, 1), 1, 1},
      {"a whole leaf", Box(-10000, -10000, -10, -9375, -9375, 10), 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Insert files a box in the deepest cell that holds it whole. Near the centre the index bits
    // alternate x and y from the top: upper, upper, then all lower, giving 768. A box that crosses
    // the first split, lies outside the world or is taller in z stays at the root. One crossing
    // only the y split stays at level 1. Cell bounds count as inside.
    CTree::CHandle* handle = tree->Insert(&node, c.box);
    EXPECT_EQ(handle->GetLevel(), c.level);
    EXPECT_EQ(handle->GetIndex(), c.index);
    EXPECT_EQ(handle->GetTree(), tree.get());
    EXPECT_EQ(tree->GetState(handle), 1);
    tree->Remove(handle);
  }
}

TEST(BinaryTree, MoveClimbsAndDescends) {
  auto tree = AppTree();
  CNode node;
  CTree::CHandle* handle = tree->Insert(&node, Box(1, 1, -1, 2, 2, 1));
  ASSERT_EQ(handle->GetLevel(), 10u);
  ASSERT_EQ(handle->GetIndex(), 768u);

  struct Step {
    const char* what;
    CBox box;
    unsigned level, index;
  } steps[] = {
      {"within the cell", Box(3, 3, -1, 4, 4, 1), 10, 768},
      {"to the neighbouring leaf", Box(700, 1, -1, 701, 2, 1), 10, 770},
      {"across the first split", Box(-5, 1, -1, 5, 2, 1), 0, 0},
      {"back down", Box(1, 1, -1, 2, 2, 1), 10, 768},
      {"out of the world", Box(-30000, 0, 0, -29999, 1, 1), 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Move refiles from the current cell. x = 700 lies in the next leaf, 625 to 1250, which sets
    // the lowest x bit, giving 770. Crossing x = 0 climbs to the root, and moving back descends
    // again.
    tree->Move(handle, s.box);
    EXPECT_EQ(handle->GetLevel(), s.level);
    EXPECT_EQ(handle->GetIndex(), s.index);
    EXPECT_EQ(handle->GetBox().min, s.box.min);
    EXPECT_EQ(handle->GetBox().max, s.box.max);
    EXPECT_TRUE(s.box.IsInside(tree->GetCellBox(s.level, s.index)) || s.level == 0);
  }
  tree->Remove(handle);
}

TEST(BinaryTree, QueryStampsCellsAndEntries) {
  auto tree = AppTree();
  CNode node;
  // Keep x >= 1.
  const CPlane planes[] = {CPlane(CVector3(1, 0, 0), -1.0f)};
  CTree::CHandle* west[] = {
      tree->Insert(&node, Box(-9000, -9000, -1, -8990, -8990, 1)),
      tree->Insert(&node, Box(-100, 500, -1, -50, 600, 1)),
      tree->Insert(&node, Box(-6000, -10, -1, -4000, 10, 1)),  // held higher up, still in the west half
  };
  CTree::CHandle* root = tree->Insert(&node, Box(-5, 0, -1, 5, 1, 1));
  CTree::CHandle* east = tree->Insert(&node, Box(100, 100, -1, 200, 200, 1));
  CTree::CHandle* edge = tree->Insert(&node, Box(0.5f, 100, -1, 0.75f, 200, 1));
  ASSERT_EQ(root->GetLevel(), 0u);
  ASSERT_GT(west[2]->GetLevel(), 0u);
  ASSERT_LT(west[2]->GetLevel(), 10u);

  // The plane keeps x >= 1 and cells are stamped -1, 0 or 1. edge shows that an entry in a
  // straddling cell is judged by its own box: its leaf crosses x = 1, but the box lies short of
  // it.
  tree->Query(planes, 1);
  for (CTree::CHandle* h : west) EXPECT_EQ(tree->GetState(h), -1);
  EXPECT_EQ(tree->GetState(root), 0);
  EXPECT_EQ(tree->GetState(east), 1);
  EXPECT_EQ(tree->GetState(edge), -1);  // its cell straddles x = 1, the box itself lies short of it
  EXPECT_EQ(tree->GetCellState(0, 0), 0);
  EXPECT_EQ(tree->GetCellState(1, 0), -1);
  EXPECT_EQ(tree->GetCellState(10, 0), -1);
  EXPECT_EQ(tree->GetCellState(10, 1023), 1);

  // An empty plane set lets everything in again.
  tree->Query(nullptr, 0);
  for (CTree::CHandle* h : west) EXPECT_EQ(tree->GetState(h), 1);

  for (CTree::CHandle* h : west) tree->Remove(h);
  tree->Remove(root);
  tree->Remove(east);
  tree->Remove(edge);
}

// With the tree gone first, its handles must neither touch it nor leak.
TEST(BinaryTree, HandlesOutliveTheirTree) {
  CNode node;
  CTree other(Box(0, 0, 0, 1, 1, 1), 1.0f);
  auto tree = AppTree();
  CTree::CHandle* removed = tree->Insert(&node, Box(1, 1, -1, 2, 2, 1));
  CTree::CHandle* deleted = tree->Insert(&node, Box(-5, 0, -1, 5, 1, 1));
  CTree::CHandle* kept = tree->Insert(&node, Box(100, 100, -1, 200, 200, 1));
  tree->Remove(kept);  // removed while the tree lives: the tree must not reach it later
  // Destroying the tree detaches the live handles: their tree pointer becomes null and they stay
  // usable objects.
  tree.reset();

  EXPECT_EQ(removed->GetTree(), nullptr);
  // Another tree treats a foreign handle as inside and does not refile it, so its level stays at
  // 10 from the old tree. Both Remove through that tree and plain delete are accepted for a
  // detached handle.
  EXPECT_EQ(other.GetState(removed), 1);
  other.Move(removed, Box(0, 0, 0, 1, 1, 1));
  EXPECT_EQ(removed->GetLevel(), 10u);
  other.Remove(removed);
  delete deleted;
}

TEST(BinaryTree, DeletingAHandleRemovesItsEntry) {
  auto tree = AppTree();
  CNode node;
  CTree::CHandle* handle = tree->Insert(&node, Box(1, 1, -1, 2, 2, 1));
  // Deleting a handle takes its entry out of the tree.
  delete handle;
  const CPlane planes[] = {CPlane(CVector3(1, 0, 0), -1.0f)};
  tree->Query(planes, 1);  // would stamp a freed entry's state otherwise
  tree.reset();            // would write through a freed handle otherwise
  SUCCEED();
}

}  // namespace
