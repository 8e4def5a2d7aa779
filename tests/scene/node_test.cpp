/*
 * Checks the scene node: ownership of a child hierarchy, the per-frame walk that ProcessTree runs
 * over it, the camera and enabled filters that cut a subtree out of the walk, and the animation
 * controller a node may own. A recording subclass logs each world, queue and update step as
 * name:step, so the order of calls can be compared as a list. A fixture drives the engine timer
 * from a fake clock, since Update reads the timer's last frame length to advance a controller.
 * Clone and assignment are checked for which state they copy, share or reset.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "math_compare.h"
#include "quenlor_node.h"
#include "quenlor_timer.h"

using Quenlor::CAnimationController;
using Quenlor::CAnimationTrack;
using Quenlor::CAnimationTrackPtr;
using Quenlor::CMatrix;
using Quenlor::CNode;
using Quenlor::CPositionKey;
using Quenlor::CVector3;
using testsupport::MatrixEq;

namespace {

// Row 3 holds the translation with w = 1, as the row-vector products CVector3 * CMatrix used here
// need.
CMatrix Translation(float x, float y, float z) {
  CMatrix m = CMatrix::Identity();
  m.SetRow(3, CVector3(x, y, z), 1.0f);
  return m;
}

// A node that writes down which of its per-frame steps ran, and counts its deaths.
class CRecordingNode : public CNode {
 public:
  CRecordingNode(const char* name, std::vector<std::string>* log, int* deaths = nullptr)
      : CNode(name, CMatrix::Identity()), m_pLog(log), m_pDeaths(deaths) {}
  ~CRecordingNode() override {
    if (m_pDeaths) ++*m_pDeaths;
  }

  // The step is logged before forwarding, so the log order is the order in which the walk calls
  // the steps.
  const CMatrix& UpdateWorldMatrix(const CMatrix& parentWorld) override {
    Write("world");
    return CNode::UpdateWorldMatrix(parentWorld);
  }
  int QueueForRendering() override {
    Write("queue");
    // Keeps the world matrix as it stands at queue time, which shows whether the world step ran
    // before the queue step in this walk.
    queuedWorld = GetWorldMatrix(0);
    return 1;
  }
  void Update() override {
    Write("update");
    CNode::Update();
  }

  CMatrix queuedWorld;

 private:
  void Write(const char* step) {
    if (m_pLog) m_pLog->push_back(std::string(GetName()) + ":" + step);
  }
  // Null means nothing is logged.
  std::vector<std::string>* m_pLog;
  int* m_pDeaths;
};

CAnimationTrackPtr PositionTrack(std::vector<CPositionKey> keys, const char* name = "move") {
  CAnimationTrackPtr track(new CAnimationTrack());
  track->SetName(name);
  track->SetPositionKeys(keys);
  return track;
}

void GiveAnimation(CNode& node, const CAnimationTrackPtr& track) {
  node.CreateController();
  node.GetController()->AddAnimations({{track->GetName(), track}});
}

// The engine timer on a fake clock; Frame(ms) runs one timer update of that length.
class NodeClock : public ::testing::Test {
 protected:
  // The first timer update sets the baseline, so each later Frame measures only its own
  // milliseconds.
  NodeClock() : m_Scope(&m_Clock) { Quenlor::CTimer::Instance().Update(); }
  void Frame(int64_t ms) {
    m_Clock.counter += ms;
    Quenlor::CTimer::Instance().Update();
  }

 private:
  // Declared before m_Scope, so it already exists when m_Scope is given its address, and it is
  // destroyed after m_Scope.
  testsupport::FakeClock m_Clock{1000};
  testsupport::ScopedTimerClock m_Scope;
};

TEST(Node, Defaults) {
  CNode node;
  EXPECT_STREQ(node.GetName(), "");
  EXPECT_TRUE(MatrixEq(node.GetWorldMatrix(0), CMatrix::Identity()));
  EXPECT_TRUE(MatrixEq(node.GetLocalMatrix(), CMatrix::Identity()));
  EXPECT_EQ(node.GetParent(), nullptr);
  EXPECT_EQ(node.GetChildCount(), 0);
  EXPECT_TRUE(node.IsEnabled());
  EXPECT_TRUE(node.IsCameraVisible());
  EXPECT_EQ(node.GetAlpha(), 1.0f);
  EXPECT_EQ(node.GetController(), nullptr);
  EXPECT_EQ(node.IsVisible(), 1u);
  EXPECT_EQ(node.Render(0), static_cast<plat::DeviceResult>(0x80004005u));
  EXPECT_EQ(node.GetMaterial(0), nullptr);

  CNode named("hull", Translation(1, 2, 3));
  EXPECT_STREQ(named.GetName(), "hull");
  EXPECT_TRUE(MatrixEq(named.GetLocalMatrix(), Translation(1, 2, 3)));
  // The world matrix is not derived at construction. It stays identity until a world walk runs.
  EXPECT_TRUE(MatrixEq(named.GetWorldMatrix(0), CMatrix::Identity()));
}

TEST(Node, SetNameKeepsTheNameForNullOrEmpty) {
  CNode node("a", CMatrix::Identity());
  // Null and empty names are ignored rather than clearing the name.
  node.SetName(nullptr);
  node.SetName("");
  EXPECT_STREQ(node.GetName(), "a");
  node.SetName("b");
  EXPECT_STREQ(node.GetName(), "b");
}

TEST(Node, WorldMatrixIsLocalTimesParentWorld) {
  CNode* root = new CNode("root", Translation(10, 0, 0));
  CNode* child = new CNode("child", Translation(0, 5, 0));
  CNode* grandchild = new CNode("grandchild", CMatrix::Identity());
  root->AddChild(child);
  child->AddChild(grandchild);
  grandchild->GetLocalMatrix().Scale(2, 2, 2);
  root->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  EXPECT_TRUE(MatrixEq(root->GetWorldMatrix(0), root->GetLocalMatrix()));
  EXPECT_TRUE(MatrixEq(child->GetWorldMatrix(0), child->GetLocalMatrix() * root->GetWorldMatrix(0)));
  EXPECT_TRUE(MatrixEq(grandchild->GetWorldMatrix(0), grandchild->GetLocalMatrix() * child->GetWorldMatrix(0)));
  // The grandchild's scale doubles x to 2, then the child's and the root's translations add (0, 5,
  // 0) and (10, 0, 0), giving (12, 5, 0).
  EXPECT_EQ(CVector3(1, 0, 0) * grandchild->GetWorldMatrix(0), CVector3(12, 5, 0));
  EXPECT_TRUE(MatrixEq(grandchild->ComputeAbsoluteMatrix(), grandchild->GetWorldMatrix(0)));
  // Deleting the root frees the children it owns.
  delete root;
}

TEST(Node, ComputeAbsoluteMatrixUsesLocalMatricesOnly) {
  CNode root("root", Translation(1, 0, 0));
  CNode* child = new CNode("child", Translation(0, 2, 0));
  // The stack root owns the heap child and deletes it when root goes out of scope.
  root.AddChild(child);
  // No walk has run: the world matrices are still identity.
  EXPECT_TRUE(MatrixEq(child->ComputeAbsoluteMatrix(), Translation(1, 2, 0)));
  EXPECT_TRUE(MatrixEq(child->GetWorldMatrix(0), CMatrix::Identity()));
}

TEST(Node, SkippedNodeSkipsItsSubtreeForEveryFlagCombination) {
  for (int hidden = 0; hidden < 2; ++hidden) {
    for (uint32_t flags = 1; flags <= 7; ++flags) {
      SCOPED_TRACE(testing::Message() << (hidden ? "camera-invisible" : "disabled") << ", flags " << flags);
      std::vector<std::string> log;
      CRecordingNode root("root", &log);
      CRecordingNode* middle = new CRecordingNode("middle", &log);
      root.AddChild(middle);
      middle->AddChild(new CRecordingNode("leaf", &log));
      root.AddChild(new CRecordingNode("sibling", &log));
      if (hidden) {
        middle->GetCameraNames().push_back("Other");
        // The second argument carries the update down to middle, whose list lacks MainCamera. The
        // root's empty list shows it to every camera.
        root.UpdateCameraVisibility("MainCamera", true);
        EXPECT_FALSE(middle->IsCameraVisible());
        EXPECT_TRUE(root.IsCameraVisible());  // empty list: shown for every camera
      } else {
        // SetEnabled reports whether the value changed: true the first time, false when the node
        // is already disabled.
        EXPECT_TRUE(middle->SetEnabled(false));
        EXPECT_FALSE(middle->SetEnabled(false));
      }
      // Flags 1 to 7 cover every non-empty mix of the three steps. In each, neither middle nor
      // leaf may log, yet the sibling after them must still run, and last.
      root.ProcessTree(flags);
      for (const std::string& entry : log) {
        EXPECT_EQ(entry.find("middle"), std::string::npos) << entry;
        EXPECT_EQ(entry.find("leaf"), std::string::npos) << entry;
      }
      EXPECT_FALSE(log.empty());
      EXPECT_EQ(log.back().find("sibling"), 0u);
    }
  }
}

TEST(Node, UpdateCameraVisibilityMatchesTheNameExactly) {
  CNode node;
  node.GetCameraNames() = {"MainCamera", "MapCamera"};
  struct Case {
    const char* camera;
    bool visible;
  } cases[] = {{"MapCamera", true}, {"mapcamera", false}, {"Other", false}, {"MainCamera", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera);
    // With false, only this node is updated. The name match is exact and case-sensitive.
    node.UpdateCameraVisibility(c.camera, false);
    EXPECT_EQ(node.IsCameraVisible(), c.visible);
  }
}

TEST(Node, ProcessTreeRunsTheStepsInOrderForEachFlag) {
  struct Case {
    uint32_t flags;
    std::vector<std::string> log;
  } cases[] = {
      {1, {"root:world", "child:world"}},
      {2, {"root:queue", "child:queue"}},
      {4, {"root:update", "child:update"}},
      {7, {"root:world", "root:queue", "root:update", "child:world", "child:queue", "child:update"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    std::vector<std::string> log;
    CRecordingNode root("root", &log);
    root.AddChild(new CRecordingNode("child", &log));
    // Each node runs its own selected steps, world then queue then update, before any of its
    // children starts.
    root.ProcessTree(c.flags);
    EXPECT_EQ(log, c.log);
  }
}

TEST(Node, QueueAloneUsesThePreviousPassWorldMatrix) {
  CRecordingNode node("node", nullptr);
  node.GetLocalMatrix() = Translation(1, 0, 0);
  node.ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  node.GetLocalMatrix() = Translation(2, 0, 0);
  node.ProcessTree(CNode::PROCESS_QUEUE);
  // Queue alone uses the world matrix left by the last world step, x = 1, not the new local x = 2.
  // PROCESS_ALL runs the world step first within the node, so the queue then sees 2.
  EXPECT_TRUE(MatrixEq(node.queuedWorld, Translation(1, 0, 0)));
  node.ProcessTree(CNode::PROCESS_ALL);
  EXPECT_TRUE(MatrixEq(node.queuedWorld, Translation(2, 0, 0)));
}

TEST_F(NodeClock, AnimatedLocalMatrixReachesTheWorldOnTheNextWalk) {
  CNode node;
  GiveAnimation(node, PositionTrack({{0, {0, 0, 0}}, {1000, {10, 0, 0}}}));
  node.PlayAnimation(false, false, 1.0f);
  Frame(50);
  // The walk's update step advances the clock by the 50 ms frame and writes the sample, 50 / 1000
  // of x = 10, into the local matrix. The world step ran earlier in the same node, so the world
  // stays identity until the next walk.
  node.ProcessTree(CNode::PROCESS_ALL);
  EXPECT_EQ(node.GetController()->GetTime(), 50.0f);
  EXPECT_TRUE(MatrixEq(node.GetLocalMatrix(), Translation(0.5f, 0, 0)));
  EXPECT_TRUE(MatrixEq(node.GetWorldMatrix(0), CMatrix::Identity()));
  node.ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  EXPECT_TRUE(MatrixEq(node.GetWorldMatrix(0), Translation(0.5f, 0, 0)));
}

TEST_F(NodeClock, UpdateUsesTheTimerAndOnlyAnEnabledController) {
  CNode node("node", Translation(7, 7, 7));
  node.Update();  // no controller: nothing happens
  EXPECT_TRUE(MatrixEq(node.GetLocalMatrix(), Translation(7, 7, 7)));

  GiveAnimation(node, PositionTrack({{0, {0, 0, 0}}, {1000, {10, 0, 0}}}));
  node.PlayAnimation(false, false, 2.0f);
  // While disabled, the controller neither advances nor writes the local matrix.
  node.EnableAnimation(false);
  Frame(100);
  node.Update();
  EXPECT_EQ(node.GetController()->GetTime(), 0.0f);
  EXPECT_TRUE(MatrixEq(node.GetLocalMatrix(), Translation(7, 7, 7)));

  node.EnableAnimation(true);
  // No new frame has passed, yet the time reaches 200. Update uses the timer's last frame length,
  // 100 ms, times speed 2, not the time since the previous call. The sample, x = 2, replaces the
  // whole local matrix, dropping (7, 7, 7).
  node.Update();
  EXPECT_EQ(node.GetController()->GetTime(), 200.0f);
  EXPECT_TRUE(MatrixEq(node.GetLocalMatrix(), Translation(2, 0, 0)));
}

TEST_F(NodeClock, WithoutCurrentAnimationTheNodeKeepsItsMatrixAndTime) {
  CNode node("node", Translation(7, 7, 7));
  node.CreateController();  // no animations
  node.PlayAnimation(true, false, 1.0f);
  // With no current track, the time stays 0 and Update neither samples nor touches the local
  // matrix.
  node.SetAnimationTime(300, true);
  EXPECT_EQ(node.GetController()->GetTime(), 0.0f);
  Frame(100);
  node.Update();
  EXPECT_TRUE(MatrixEq(node.GetLocalMatrix(), Translation(7, 7, 7)));
  EXPECT_TRUE(MatrixEq(node.GetController()->GetMatrix(), CMatrix::Identity()));
}

TEST_F(NodeClock, LoopOfLengthZeroKeepsTimeZeroAndMatrixFinite) {
  struct Case {
    const char* what;
    std::vector<CPositionKey> keys;
  } cases[] = {
      {"one key", {{0, {1, 2, 3}}}},
      {"two keys at time 0", {{0, {1, 2, 3}}, {0, {4, 5, 6}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CNode node;
    GiveAnimation(node, PositionTrack(c.keys));
    node.PlayAnimation(true, false, 1.0f);
    for (int i = 0; i < 4; ++i) {
      Frame(16);
      // This is the same zero-length loop as in the controller test, now run through the walk,
      // where both the local and the world matrix must stay finite.
      node.ProcessTree(CNode::PROCESS_ALL);
      EXPECT_EQ(node.GetController()->GetTime(), 0.0f);
      EXPECT_TRUE(testsupport::AllFinite(node.GetLocalMatrix()));
      EXPECT_TRUE(testsupport::AllFinite(node.GetWorldMatrix(0)));
    }
  }
}

TEST(Node, FindChild) {
  // root
  //   a ("Fin")  -> grandchild "Tail"
  //   b ("tail")
  CNode root("root", CMatrix::Identity());
  CNode* a = new CNode("Fin", CMatrix::Identity());
  CNode* grandchild = new CNode("Tail", CMatrix::Identity());
  CNode* b = new CNode("tail", CMatrix::Identity());
  root.AddChild(a);
  a->AddChild(grandchild);
  root.AddChild(b);
  struct Case {
    const char* name;
    CNode* found;
  } cases[] = {
      {"tail", grandchild},  // depth first: under the first child before the second child
      {"TAIL", grandchild},
      {"fIN", a},
      {"root", nullptr},  // the node itself is never compared
      {"Tai", nullptr},
      {"Tails", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    // FindChild searches the descendants depth first, case-insensitively and on the whole name.
    // The node itself, a prefix, a longer name, an empty name and null all give null.
    EXPECT_EQ(root.FindChild(c.name), c.found);
  }
}

TEST(Node, ChildrenKeepOrder) {
  CNode root;
  CNode* nodes[3];
  for (int i = 0; i < 3; ++i) {
    nodes[i] = new CNode();
    // AddChild returns the new child count and makes this node the parent.
    EXPECT_EQ(root.AddChild(nodes[i]), i + 1);
    EXPECT_EQ(nodes[i]->GetParent(), &root);
  }
  // A null child is ignored and the count stays 3.
  EXPECT_EQ(root.AddChild(nullptr), 3);
  EXPECT_EQ(root.GetChild(-1), nullptr);
  EXPECT_EQ(root.GetChild(3), nullptr);

  // RemoveChild gives up ownership, clears the parent and returns true. A child that is not
  // present, or null, gives false.
  EXPECT_TRUE(root.RemoveChild(nodes[1]));
  EXPECT_EQ(nodes[1]->GetParent(), nullptr);
  EXPECT_FALSE(root.RemoveChild(nodes[1]));
  EXPECT_FALSE(root.RemoveChild(nullptr));
  ASSERT_EQ(root.GetChildCount(), 2);
  EXPECT_EQ(root.GetChild(0), nodes[0]);
  EXPECT_EQ(root.GetChild(1), nodes[2]);
  delete nodes[1];  // taken out, so no longer owned
  EXPECT_EQ(root.GetChildCount(), 2);
}

TEST(Node, AddChildTakesTheChildFromItsOldParent) {
  CNode first, second;
  CNode* child = new CNode();
  first.AddChild(child);
  // AddChild first takes the child out of its old parent, so it never sits under two parents.
  second.AddChild(child);
  EXPECT_EQ(first.GetChildCount(), 0);
  EXPECT_EQ(second.GetChildCount(), 1);
  EXPECT_EQ(child->GetParent(), &second);
}

TEST(Node, DeletingFreesTheSubtreeOnce) {
  int deaths = 0;
  CRecordingNode* root = new CRecordingNode("root", nullptr, &deaths);
  CRecordingNode* middle = new CRecordingNode("middle", nullptr, &deaths);
  root->AddChild(middle);
  root->AddChild(new CRecordingNode("other", nullptr, &deaths));
  middle->AddChild(new CRecordingNode("leaf1", nullptr, &deaths));
  middle->AddChild(new CRecordingNode("leaf2", nullptr, &deaths));
  GiveAnimation(*middle, PositionTrack({{0, {}}}));

  // Deleting middle frees it and its two leaves, 3 deaths, and unlinks it from root. Its
  // controller goes with it.
  delete middle;
  EXPECT_EQ(deaths, 3);
  ASSERT_EQ(root->GetChildCount(), 1);
  EXPECT_STREQ(root->GetChild(0)->GetName(), "other");

  delete root;
  // root and other bring the total to 5, each freed once.
  EXPECT_EQ(deaths, 5);
}

TEST(Node, CloneCopiesTheSubtreeAsPlainNodes) {
  CAnimationTrackPtr track = PositionTrack({{0, {0, 0, 0}}, {1000, {10, 0, 0}}});
  CRecordingNode root("root", nullptr);
  root.GetLocalMatrix() = Translation(1, 2, 3);
  root.ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  GiveAnimation(root, track);
  root.PlayAnimation(true, false, 3.0f);
  root.GetController()->SetTime(400);
  for (const char* name : {"a", "b", "c"}) root.AddChild(new CRecordingNode(name, nullptr));
  root.GetChild(1)->AddChild(new CNode("b1", Translation(4, 0, 0)));
  root.SetAlpha(0.5f);
  root.SetEnabled(false);

  // Clone builds plain CNode objects whatever the source's class. They carry the name and both
  // matrices but default alpha and enabled state, and the children are cloned in order under the
  // copy.
  std::unique_ptr<CNode> copy(root.Clone());
  EXPECT_EQ(dynamic_cast<CRecordingNode*>(copy.get()), nullptr);
  EXPECT_EQ(copy->GetParent(), nullptr);
  EXPECT_STREQ(copy->GetName(), "root");
  EXPECT_TRUE(MatrixEq(copy->GetLocalMatrix(), Translation(1, 2, 3)));
  EXPECT_TRUE(MatrixEq(copy->GetWorldMatrix(0), Translation(1, 2, 3)));
  EXPECT_EQ(copy->GetAlpha(), 1.0f);  // flags and alpha are not copied
  EXPECT_TRUE(copy->IsEnabled());
  ASSERT_EQ(copy->GetChildCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(copy->GetChild(i)->GetName(), root.GetChild(i)->GetName());
    EXPECT_EQ(dynamic_cast<CRecordingNode*>(copy->GetChild(i)), nullptr);
    EXPECT_EQ(copy->GetChild(i)->GetParent(), copy.get());
  }
  ASSERT_EQ(copy->GetChild(1)->GetChildCount(), 1);
  EXPECT_TRUE(MatrixEq(copy->GetChild(1)->GetChild(0)->GetLocalMatrix(), Translation(4, 0, 0)));

  // Shared tracks, separate clocks.
  CAnimationController* theirs = copy->GetController();
  // The clone gets its own controller sharing the track. Speed 3 comes across, but time starts at
  // 0 with playing off, as with a copied controller.
  ASSERT_NE(theirs, nullptr);
  EXPECT_NE(theirs, root.GetController());
  EXPECT_EQ(theirs->GetCurrentAnimation().Get(), track.Get());
  EXPECT_EQ(theirs->GetTime(), 0.0f);
  EXPECT_FALSE(theirs->IsPlaying());
  EXPECT_EQ(theirs->GetSpeed(), 3.0f);
  theirs->Play(false);
  theirs->Update(100);
  // At speed 3, 100 ms moves the clone to 300 while the source stays at 400, so the two clocks are
  // separate.
  EXPECT_EQ(theirs->GetTime(), 300.0f);
  EXPECT_EQ(root.GetController()->GetTime(), 400.0f);
}

TEST(Node, AssignmentCopiesNameMatricesAndAFreshController) {
  CAnimationTrackPtr track = PositionTrack({{0, {}}, {1000, {}}});
  CNode source("source", Translation(1, 0, 0));
  source.ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  GiveAnimation(source, track);
  source.PlayAnimation(true, false, 2.0f);
  source.GetController()->SetTime(250);
  source.EnableAnimation(false);

  CNode parent;
  CNode* target = new CNode("target", CMatrix::Identity());
  parent.AddChild(target);
  target->AddChild(new CNode());
  target->SetAlpha(0.25f);
  target->CreateController();
  *target = source;

  // Assignment copies the name and both matrices but keeps the target's parent, children and
  // alpha.
  EXPECT_STREQ(target->GetName(), "source");
  EXPECT_TRUE(MatrixEq(target->GetLocalMatrix(), Translation(1, 0, 0)));
  EXPECT_TRUE(MatrixEq(target->GetWorldMatrix(0), Translation(1, 0, 0)));
  EXPECT_EQ(target->GetParent(), &parent);
  EXPECT_EQ(target->GetChildCount(), 1);
  EXPECT_EQ(target->GetAlpha(), 0.25f);
  // The target's own controller is replaced by a copy of the source's. It shares the track and
  // speed 2, but sits at time 0, stopped, and enabled even though the source was disabled.
  CAnimationController* controller = target->GetController();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->GetCurrentAnimation().Get(), track.Get());
  EXPECT_EQ(controller->GetTime(), 0.0f);
  EXPECT_FALSE(controller->IsPlaying());
  EXPECT_TRUE(controller->IsEnabled());
  EXPECT_EQ(controller->GetSpeed(), 2.0f);

  CNode& self = *target;
  self = *target;  // self-assignment keeps everything, the controller too
  EXPECT_STREQ(target->GetName(), "source");
  ASSERT_NE(target->GetController(), nullptr);
  EXPECT_EQ(target->GetController()->GetCurrentAnimation().Get(), track.Get());

  CNode plain;
  *target = plain;  // a source without controller leaves none
  // A source with no controller deletes the target's controller. Its empty name is copied even
  // though SetName would ignore an empty name.
  EXPECT_EQ(target->GetController(), nullptr);
  EXPECT_STREQ(target->GetName(), "");
}

TEST(Node, AlphaIsClamped) {
  struct Case {
    float set, stored;
  } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    CNode root;
    CNode* child = new CNode();
    root.AddChild(child);
    child->AddChild(new CNode());
    // SetAlpha clamps into [0, 1] and touches only this node. SetAlphaRecursive sets the same
    // clamped value on every descendant.
    root.SetAlpha(c.set);
    EXPECT_EQ(root.GetAlpha(), c.stored);
    EXPECT_EQ(child->GetAlpha(), 1.0f);
    root.SetAlphaRecursive(c.set);
    EXPECT_EQ(child->GetAlpha(), c.stored);
    EXPECT_EQ(child->GetChild(0)->GetAlpha(), c.stored);
  }
}

// root (controller) -> plain (none) -> leaf (controller)
struct AnimatedTree {
  // plain has no controller, so recursive calls must pass through it to reach leaf. root owns
  // plain and leaf, and track is declared first, so it is destroyed after root.
  AnimatedTree() : track(PositionTrack({{0, {}}, {1000, {}}})), plain(new CNode()), leaf(new CNode()) {
    GiveAnimation(root, track);
    GiveAnimation(*leaf, track);
    root.AddChild(plain);
    plain->AddChild(leaf);
  }
  CAnimationTrackPtr track;
  CNode root;
  CNode* plain;
  CNode* leaf;
};

TEST(Node, AnimationSlotsRecurseOnlyWhenAsked) {
  {
    AnimatedTree t;
    t.root.PlayAnimation(true, false, 2.0f);
    EXPECT_TRUE(t.root.IsAnimationPlaying());
    EXPECT_TRUE(t.root.GetController()->IsLooping());
    EXPECT_EQ(t.root.GetController()->GetSpeed(), 2.0f);
    EXPECT_FALSE(t.leaf->IsAnimationPlaying());
    EXPECT_FALSE(t.plain->IsAnimationPlaying());
  }
  {
    AnimatedTree t;
    // The arguments are loop, recursive and speed. Recursion reaches leaf with the same speed but
    // creates no controller for plain.
    t.root.PlayAnimation(false, true, 2.0f);
    EXPECT_TRUE(t.leaf->IsAnimationPlaying());
    EXPECT_EQ(t.leaf->GetController()->GetSpeed(), 2.0f);
    EXPECT_EQ(t.plain->GetController(), nullptr);

    // Recursive SetAnimationTime clamps each controller to its own length, 1000 here.
    // Non-recursive affects only root.
    t.root.SetAnimationTime(5000, true);
    EXPECT_EQ(t.leaf->GetController()->GetTime(), 1000.0f);
    t.root.SetAnimationTime(-1, false);
    EXPECT_EQ(t.root.GetController()->GetTime(), 0.0f);
    EXPECT_EQ(t.leaf->GetController()->GetTime(), 1000.0f);

    t.root.StopAnimation(false);
    EXPECT_FALSE(t.root.IsAnimationPlaying());
    EXPECT_TRUE(t.leaf->IsAnimationPlaying());
    // Reset with recursion stops and rewinds leaf, which the non-recursive Stop left playing.
    t.root.ResetAnimation(true);
    EXPECT_FALSE(t.leaf->IsAnimationPlaying());
    EXPECT_EQ(t.leaf->GetController()->GetTime(), 0.0f);

    t.root.EnableAnimation(false);  // never recursive
    EXPECT_FALSE(t.root.GetController()->IsEnabled());
    EXPECT_TRUE(t.leaf->GetController()->IsEnabled());
  }
}

TEST(Node, GetAnimationLength) {
  CNode root;
  CNode* child = new CNode();
  root.AddChild(child);
  child->AddChild(new CNode());  // no controller
  GiveAnimation(root, PositionTrack({{0, {}}, {800, {}}}, "swim"));
  GiveAnimation(*child, PositionTrack({{0, {}}, {1200, {}}}, "swim"));
  struct Case {
    const char* name;
    bool recursive;
    float length;
  } cases[] = {
      {"swim", false, 800}, {"swim", true, 1200}, {"Swim", true, 0}, {"idle", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.recursive ? " recursive" : ""));
    // The name match is case-sensitive. With recursion the child is also searched and the result
    // is 1200 rather than root's 800; a node without a controller gives 0.
    EXPECT_EQ(root.GetAnimationLength(c.name, c.recursive), c.length);
  }
  EXPECT_EQ(CNode().GetAnimationLength("swim", true), 0.0f);
}

TEST(Node, CreateAndDeleteController) {
  CNode node;
  EXPECT_FALSE(node.IsAnimationPlaying());
  node.CreateController();
  CAnimationController* first = node.GetController();
  // A second CreateController keeps the existing controller.
  node.CreateController();
  EXPECT_EQ(node.GetController(), first);
  node.DeleteController();
  EXPECT_EQ(node.GetController(), nullptr);
  // DeleteController with no controller present is allowed.
  node.DeleteController();
}

}  // namespace
