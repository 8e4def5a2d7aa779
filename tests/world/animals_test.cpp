// The animal scene: choices of dummy and animal, the switch timer, the animal on its dummy, and
// scenes or animals missing.
#include <gtest/gtest.h>

#include <set>

#include "World/animals.h"
#include "fish_support.h"
#include "math_compare.h"
#include "quenlor_random.h"

using namespace Quenlor;
using namespace worldtest;
using testsupport::MatrixEq;

namespace {

class AnimalSceneTest : public FishFixture {
 protected:
  void TearDown() override {
    // The scene is a process-wide singleton, so clearing it before the base teardown keeps one
    // test's animals and scenes out of the next.
    scene().clear();
    FishFixture::TearDown();
  }
  static CAnimalScene& scene() { return CAnimalScene::getSingleton(); }
  // A path scene with the named dummies, each placed and turned differently.
  static CNode* Path(const std::vector<int>& dummies) {
    // The root and its group both start from the identity; the group's translation row shifts
    // every dummy under it by 5 along x, which the timer test sees as the dummy's world x being
    // its local x plus 5.
    CNode* path = new CNode("PathScene", CMatrix(true));
    CNode* group = new CNode("Group", CMatrix(true));
    group->GetLocalMatrix().SetRow(3, CVector3(5, 0, 0), 1.0f);
    path->AddChild(group);
    for (int n : dummies) {
      // Each dummy's rotation rows differ from the identity, and its position grows with its
      // number. For example, dummy 3 sits at (30, -60, 3) locally, so no two dummies share a
      // matrix.
      CMatrix m(true);
      m.SetRow(0, CVector3(0, 0, -1), 0.0f);
      m.SetRow(2, CVector3(1, 0, 0), 0.0f);
      m.SetRow(3, CVector3(10.0f * n, -20.0f * n, 3.0f), 1.0f);
      // The name is "Turtle_Dummy0" followed by the number, so 1, 3 and 5 give Turtle_Dummy01,
      // Turtle_Dummy03 and Turtle_Dummy05, as the first test expects.
      group->AddChild(new CNode(("Turtle_Dummy0" + std::to_string(n)).c_str(), m));
    }
    return path;
  }
  static void AddAnimals(int count) {
    // The scene keeps a holder for each added node; the first test checks that each holder has
    // that node as its single child.
    for (int i = 0; i < count; ++i) scene().addAnimal(new CNode(("animal" + std::to_string(i)).c_str(), CMatrix(true)));
  }
  void DrawFrame(double ms) {
    // Only draw advances the switch timer, so only frames that go through DrawFrame count toward a
    // switch.
    SetStep(ms);
    Frame();
    scene().draw();
  }
};

TEST_F(AnimalSceneTest, ChoicesNeverRepeatAndUseExistingDummies) {
  AddAnimals(3);
  ASSERT_EQ(scene().getAnimals().size(), 3u);
  for (CNode* holder : scene().getAnimals()) EXPECT_EQ(holder->GetChildCount(), 1);
  EXPECT_TRUE(scene().addScene(0, Path({1, 3, 5})));
  scene().setScene(0);
  // A fixed seed makes the 200 choices the same on every run.
  SeedRandom(21);
  CNode* previous = nullptr;
  std::set<std::string> dummies;
  std::set<CNode*> animals;
  for (int i = 0; i < 200; ++i) {
    // The first frame uses a 10 ms step and each later one 100 ms.
    DrawFrame(i == 0 ? 10 : 100);
    // Each choice: force the timer out.
    for (int k = 0; k < 500 && scene().getCurrentAnimal() == previous; ++k) DrawFrame(100);
    // Consecutive choices must differ; a repeat of the previous animal fails here, with the pass
    // number in the message.
    ASSERT_NE(scene().getCurrentAnimal(), previous) << i;
    previous = scene().getCurrentAnimal();
    animals.insert(previous);
    ASSERT_NE(scene().getCurrentDummy(), nullptr);
    dummies.insert(scene().getCurrentDummy()->GetName());
  }
  // Over 200 choices, all three animals appear, and only the path's three dummies appear.
  EXPECT_EQ(animals.size(), 3u);
  EXPECT_EQ(dummies, (std::set<std::string>{"Turtle_Dummy01", "Turtle_Dummy03", "Turtle_Dummy05"}));
}

TEST_F(AnimalSceneTest, TimerRunsOnlyWhileDrawingAndSwitchesEveryFifty) {
  AddAnimals(3);
  scene().addScene(0, Path({1, 2, 3, 4, 5}));
  scene().setScene(0);
  DrawFrame(100);
  // The first drawn frame chose an animal, and the timer then reads the full 50.
  EXPECT_FLOAT_EQ(scene().getSwitchTimer(), 50.0f);
  CNode* first = scene().getCurrentAnimal();
  ASSERT_NE(first, nullptr);
  // Frames without drawing do not count.
  for (int i = 0; i < 1000; ++i) Frame();
  DrawFrame(100);
  // The 1000 frames without drawing took nothing: this single 100 ms drawn frame alone brought the
  // timer from 50 to 49.9.
  EXPECT_FLOAT_EQ(scene().getSwitchTimer(), 49.9f);
  // 49.9 s more of drawn frames: the switch comes at the frame that reaches 0.
  int frames = 0;
  while (scene().getCurrentAnimal() == first && frames < 1000) {
    DrawFrame(100);
    ++frames;
  }
  // 49.9 s at 0.1 s per frame is 499 frames; the tolerance of one frame absorbs rounding in the
  // running float sum.
  EXPECT_NEAR(frames, 499, 1);
  EXPECT_FLOAT_EQ(scene().getSwitchTimer(), 50.0f);

  // The animal stands on its dummy: the holder's local matrix is the dummy's world matrix.
  CNode* dummy = scene().getCurrentDummy();
  ASSERT_NE(dummy, nullptr);
  EXPECT_TRUE(MatrixEq(scene().getCurrentAnimal()->GetLocalMatrix(), dummy->GetWorldMatrix(0)));
  // The group's offset of 5 shows up in the dummy's world x.
  EXPECT_EQ(dummy->GetWorldMatrix(0).GetRow(3).x, dummy->GetLocalMatrix().GetRow(3).x + 5.0f);
  // The animal inside the holder has an identity local matrix, so its world matrix is the dummy's.
  EXPECT_TRUE(MatrixEq(scene().getCurrentAnimal()->GetChild(0)->GetWorldMatrix(0), dummy->GetWorldMatrix(0)));
}

TEST_F(AnimalSceneTest, ScenesByIdAndUnknownIds) {
  AddAnimals(2);
  CNode* a = Path({1});
  CNode* b = Path({2});
  EXPECT_TRUE(scene().addScene(3, a));
  EXPECT_FALSE(scene().addScene(3, b)) << "an id added twice keeps the first node";
  // addScene refused b, so the test still owns it and frees it.
  delete b;  // not taken
  scene().setScene(3);
  EXPECT_EQ(scene().getCurrentScene(), a);
  // Mark limits the later Count to records logged after this point.
  log.Mark();
  scene().setScene(7);
  EXPECT_EQ(log.Count(LOG_INFO, "Failed to set animal scene [7]"), 1) << log.Text();
  EXPECT_EQ(scene().getCurrentScene(), nullptr);
  EXPECT_EQ(scene().getCurrentDummy(), nullptr);
  renderLog->Clear();
  DrawFrame(100);
  EXPECT_EQ(scene().getCurrentAnimal(), nullptr) << "nothing chosen, nothing drawn";
  EXPECT_EQ(scene().getSwitchTimer(), 0.0f) << "the timer does not run without a scene";
}

TEST_F(AnimalSceneTest, MissingDummiesOrAnimalsNeitherHangNorFault) {
  struct Case {
    std::vector<int> dummies;
    int animals;
  };
  // The cases are: no dummies with three animals, one animal for two dummies, two dummies with no
  // animal, and nothing at all.
  for (const Case& c : {Case{{}, 3}, Case{{1, 2}, 1}, Case{{1, 2}, 0}, Case{{}, 0}}) {
    scene().clear();
    AddAnimals(c.animals);
    scene().addScene(0, Path(c.dummies));
    scene().setScene(0);
    for (int i = 0; i < 5; ++i) {
      DrawFrame(100);
      // 600 frames of 100 ms are 60 s, longer than the 50 s period, so every pass crosses at least
      // one switch.
      for (int k = 0; k < 600; ++k) DrawFrame(100);  // past a switch
      if (c.dummies.empty()) {
        EXPECT_EQ(scene().getCurrentDummy(), nullptr);
      }
      if (c.animals == 0) {
        EXPECT_EQ(scene().getCurrentAnimal(), nullptr);
      }
      if (c.animals == 1) {
        // With one animal a switch has no other to pick, and it picks the same holder again rather
        // than none.
        EXPECT_EQ(scene().getCurrentAnimal(), scene().getAnimals()[0]) << "chosen again";
      }
    }
  }
}

TEST_F(AnimalSceneTest, ClearFreesScenesAndHolders) {
  for (int round = 0; round < 3; ++round) {
    AddAnimals(3);
    scene().addScene(0, Path({1, 2, 3, 4, 5}));
    scene().addScene(1, Path({1}));
    // The rounds alternate the current scene between the five-dummy path and the one-dummy path.
    scene().setScene(round % 2);
    DrawFrame(100);
    scene().clear();
    EXPECT_EQ(scene().getSceneCount(), 0u);
    EXPECT_TRUE(scene().getAnimals().empty());
    EXPECT_EQ(scene().getCurrentScene(), nullptr);
    EXPECT_EQ(scene().getCurrentAnimal(), nullptr);
    // A frame drawn right after clear must run with no scene, animal or holder left.
    DrawFrame(100);
  }
}

}  // namespace
