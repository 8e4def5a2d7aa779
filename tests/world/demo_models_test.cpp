// The demo models the demo data build makes from data/models, read through the resource manager from
// the folder the game reads, with what the game looks for in each.
#include <gtest/gtest.h>

#include <functional>

#include "quenlor_baseeffect.h"
#include "quenlor_meshnode.h"
#include "quenlor_skinnode.h"
#include "quenlor_splinenode.h"
#include "world_support.h"

using namespace Quenlor;
using namespace worldtest;

namespace {

class DemoModelTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    // Init points the resource manager at the folder the game reads, and Mark then limits NoErrors
    // to the records logged after setup.
    CResourceManager::Instance().Init(QUENLOR_DEMO_GAME_DIR, true);
    log.Mark();
  }
  bool NoErrors() const {
    // Only ERROR records fail the check; warnings and info lines are allowed.
    for (const CLogRecord& record : log.Records())
      if (record.level == LOG_ERROR) return false;
    return true;
  }
  // Every node of the tree, depth first.
  static void Walk(CNode* node, const std::function<void(CNode*)>& visit) {
    // Visits the node before its children, recursing in child index order.
    visit(node);
    for (int i = 0; i < node->GetChildCount(); ++i) Walk(node->GetChild(i), visit);
  }
  static bool Animated(CNode* root) {
    bool animated = false;
    // A tree counts as animated when any node, not only the root, has a controller with at least
    // one animation.
    Walk(root, [&](CNode* n) { animated |= n->GetController() && n->GetController()->GetAnimationCount() > 0; });
    return animated;
  }
  // Every mesh that draws does so through the named effect, loaded from its file.
  void DrawnThrough(CNode* root, const std::string& effect) {
    int meshes = 0;
    Walk(root, [&](CNode* n) {
      auto* mesh = dynamic_cast<CMeshNode*>(n);
      // Spline nodes are skipped even when they are meshes, and non-mesh nodes are ignored.
      if (!mesh || dynamic_cast<CSplineNode*>(n)) return;
      ++meshes;
      // A failed ASSERT returns only from the lambda, so the walk goes on to the remaining nodes.
      ASSERT_GT(mesh->GetMaterialCount(), 0u) << n->GetName();
      ASSERT_NE(mesh->GetMaterial(0)->effect, nullptr) << n->GetName();
      EXPECT_EQ(mesh->GetMaterial(0)->effect->GetName(), effect) << n->GetName();
      EXPECT_TRUE(mesh->GetGeometry()->HasBuffers()) << n->GetName();
    });
    // The walk must have found at least one drawing mesh, or the effect check proved nothing.
    EXPECT_GT(meshes, 0);
  }
};

TEST_F(DemoModelTest, FishHaveSegmentsAndASwim) {
  for (const char* name : {"emperiorangel.object", "buterfly.object", "moorish.object", "picasso.object",
                           "Surgeon.object", "Crown_trigger.object", "percula.object"}) {
    CObjectPtr object = CObjectManager::Instance().GetObject(name);
    CNode* root = object->GetRoot();
    ASSERT_NE(root, nullptr) << name;
    // Each fish must have the four named segments, from head to tail.
    for (const char* segment : {"Fish001", "Fish002", "Fish003", "Fish004"})
      EXPECT_NE(root->FindChild(segment), nullptr) << name << " " << segment;
    EXPECT_TRUE(Animated(root)) << name;
    DrawnThrough(root, "Transp_for_fish.fx");
  }
  // Checked once after all seven fish have loaded, so any error from any of them fails the test.
  EXPECT_TRUE(NoErrors()) << log.Text();
}

TEST_F(DemoModelTest, FishAreTensOfPixelsLongInALevel) {
  // A level draws its fish at 1/4.8 (1/6 for "percula"); one world unit is one pixel at z = 0.
  // From the head segment to the tail's they span 20 pixels at least, as the neighbour
  // radius of 50 and the mouth 20 units behind the head suppose.
  const struct {
    const char* name;
    float scale;
  } fish[] = {{"emperiorangel.object", 1.0f / 4.8f}, {"buterfly.object", 1.0f / 4.8f}, {"moorish.object", 1.0f / 4.8f},
              {"picasso.object", 1.0f / 4.8f},       {"Surgeon.object", 1.0f / 4.8f},  {"Crown_trigger.object", 1.0f / 4.8f},
              {"percula.object", 1.0f / 6.0f}};
  for (const auto& f : fish) {
    CNode* root = CObjectManager::Instance().GetObject(f.name)->GetRoot();
    ASSERT_NE(root, nullptr) << f.name;
    CNode* head = root->FindChild("Fish001");
    CNode* tail = root->FindChild("Fish004");
    ASSERT_TRUE(head && tail) << f.name;
    // The span is the distance between the head's and the tail's local translations, times the
    // level scale. For example, a 120-unit distance at 1/4.8 gives 25 pixels, inside the 20 to 80
    // allowed.
    const float span = (head->GetLocalMatrix().GetRow(3) - tail->GetLocalMatrix().GetRow(3)).Length() * f.scale;
    EXPECT_GE(span, 20.0f) << f.name;
    EXPECT_LE(span, 80.0f) << f.name;
  }
}

TEST_F(DemoModelTest, AnimalsAndPlantsAreAnimated) {
  for (const char* name : {"turtle.object", "blue_shark.object", "ray.object"}) {
    CObjectPtr object = CObjectManager::Instance().GetObject(name);
    CNode* root = object->GetRoot();
    ASSERT_NE(root, nullptr) << name;
    // For these animals the animations must sit on the root's controller, not just somewhere in
    // the tree as for the fish.
    ASSERT_NE(root->GetController(), nullptr) << name;
    EXPECT_GT(root->GetController()->GetAnimationCount(), 0) << name;
    DrawnThrough(root, "Transp_for_fish.fx");
  }
  CObjectPtr plant = CObjectManager::Instance().GetObject("plant_004.object");
  ASSERT_NE(plant->GetRoot(), nullptr);
  EXPECT_TRUE(Animated(plant->GetRoot()));
  // The plant draws through opaque.fx, unlike the animals.
  DrawnThrough(plant->GetRoot(), "opaque.fx");
  EXPECT_TRUE(NoErrors()) << log.Text();
}

TEST_F(DemoModelTest, TurtleSkinIsBoundAndItsPackAddsASet) {
  CObjectPtr turtle = CObjectManager::Instance().GetObject("turtle.object");
  ASSERT_NE(turtle->GetRoot(), nullptr);
  // The instance is a tree owned by the test, and the unique_ptr frees it.
  std::unique_ptr<CNode> instance(turtle->CreateInstance());
  CSkinNode* skin = nullptr;
  // Keeps the first skin node met, depth first.
  Walk(instance.get(), [&](CNode* n) {
    if (!skin) skin = dynamic_cast<CSkinNode*>(n);
  });
  ASSERT_NE(skin, nullptr);
  ASSERT_GT(skin->GetBoneCount(), 0u);
  // Every bone of the skin must resolve to a node in the instance.
  for (uint32_t i = 0; i < skin->GetBoneCount(); ++i) EXPECT_NE(skin->GetBone(i), nullptr) << i;

  // The pack and its second set lie in a folder of their own: the game reads no pack.
  CResourceManager::Instance().Init(QUENLOR_WORLD_PACK_DIR, true);
  CObjectPtr pack = CObjectManager::Instance().GetObject("turtle.ani");
  ASSERT_NE(pack->GetRoot(), nullptr);
  // The pack holds two sets, swim then dive, and its root controller carries both.
  ASSERT_EQ(pack->GetAnimationSets().size(), 2u);
  EXPECT_EQ(pack->GetAnimationSets().front()->name, "swim");
  EXPECT_EQ(pack->GetAnimationSets().back()->name, "dive");
  EXPECT_EQ(pack->GetRoot()->GetController()->GetAnimationCount(), 2);
  EXPECT_TRUE(NoErrors()) << log.Text();
}

TEST_F(DemoModelTest, SplinesOfTheBottomLineAndTheMapPaths) {
  CObjectPtr bottom = CObjectManager::Instance().GetObject("BottomLine.object");
  ASSERT_NE(bottom->GetRoot(), nullptr);
  auto* line = dynamic_cast<CSplineNode*>(bottom->GetRoot()->FindChild("BottomLine"));
  ASSERT_NE(line, nullptr);
  ASSERT_GE(line->GetPointCount(), 2u);
  // The bottom line runs from x = -400 to 400.
  EXPECT_FLOAT_EQ(line->GetPoint(0).x, -400.0f);
  EXPECT_FLOAT_EQ(line->GetPoint(line->GetPointCount() - 1).x, 400.0f);
  // x rises strictly from each point to the next.
  for (uint32_t i = 1; i < line->GetPointCount(); ++i) EXPECT_GT(line->GetPoint(i).x, line->GetPoint(i - 1).x);

  CObjectPtr paths = CObjectManager::Instance().GetObject("path_segments.object");
  ASSERT_NE(paths->GetRoot(), nullptr);
  // The path is looked up in a fresh instance rather than in the shared object's tree.
  std::unique_ptr<CNode> instance(paths->CreateInstance());
  auto* path = dynamic_cast<CSplineNode*>(instance->FindChild("path_00"));
  ASSERT_NE(path, nullptr);
  ASSERT_GE(path->GetPointCount(), 2u);
  // The path's last point lies higher in y than its first.
  EXPECT_GT(path->GetPoint(path->GetPointCount() - 1).y, path->GetPoint(0).y);
  EXPECT_TRUE(NoErrors()) << log.Text();
}

}  // namespace
