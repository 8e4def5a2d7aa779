// ".object" files, ".ani" packs, the object cache and the handle, on the recording fake.
#include <gtest/gtest.h>

#include <limits>

#include "math_compare.h"
#include "quenlor_exception.h"
#include "quenlor_material.h"
#include "quenlor_meshnode.h"
#include "quenlor_skinnode.h"
#include "quenlor_splinenode.h"
#include "quenlor_texture.h"
#include "world_support.h"

using namespace Quenlor;
using namespace worldtest;
using modelwriter::ModelBytes;

namespace {

// Every field of the format set to something of its own.
of::ObjectRecord Rich() {
  // Gives every field of the format a distinct value, so a field that is dropped, swapped or
  // misread during the round trip shows up.
  of::ObjectRecord r;
  r.header = "made by the tests";
  of::MaterialRecord m = Material(7, "a.fx");
  m.textures[0] = "t0.png";
  m.textures[1] = "t1.png";
  m.textures[2] = "t2.png";
  m.textures[3] = "t3.png";
  r.materials = {m, Material(9, "b.fx")};
  r.root = Plain("root", 1, 2, 3);
  r.root.matrix[1] = 0.5f;
  of::NodeRecord mesh = Quad("mesh", of::KIND_MESH, 7);
  mesh.skipped = "skip";
  // 99 is not the quad's real vertex count. The field is stored and read back exactly as written.
  mesh.vertexCountField = 99;
  of::NodeRecord spline = Plain("spline");
  spline.kind = of::KIND_SPLINE;
  spline.skipped = "s";
  spline.splineValue = 5;
  spline.points = {CVector3(1, 2, 3), CVector3(-4, 5, 6)};
  of::NodeRecord skin3 = Quad("skin3", of::KIND_SKIN_WEIGHTED, 9);
  skin3.skinValues[0] = 11;
  skin3.skinValues[1] = 12;
  skin3.skinValues[2] = 13;
  of::BoneRecord bone;
  bone.name = "deep3";
  bone.weights = {{0, 100}, {3, 200}};
  modelwriter::Identity(bone.offset);
  // A nonzero offset entry proves that bone offsets survive the round trip.
  bone.offset[13] = -2.0f;
  skin3.bones = {bone};
  of::NodeRecord skin4 = Quad("skin4", of::KIND_SKIN, 9);
  skin4.indicesConverted = true;
  bone.weights.clear();
  bone.name = "mesh";
  // Both bones are named after the mesh node and carry no weights.
  skin4.bones = {bone, bone};
  // A chain of four levels under the mesh.
  of::NodeRecord deep = Plain("deep3");
  for (int i = 2; i >= 0; --i) {
    of::NodeRecord parent = Plain("deep" + std::to_string(i));
    parent.children.push_back(deep);
    deep = parent;
  }
  mesh.children.push_back(deep);
  r.root.children = {mesh, spline, skin3, skin4};
  r.animationSet.name = "swim";
  of::AnimationRecord animation = Move("mesh", CVector3(1, 2, 3));
  animation.rotationKeys = {{0.0f, CQuaternion(0, 0, 0, 1)}, {500.0f, CQuaternion(0, 0.6f, 0, 0.8f)}};
  animation.scaleKeys = {{250.0f, CVector3(2, 2, 2)}};
  // The second animation targets a node that does not exist, so the set must keep animations that
  // have no target.
  r.animationSet.animations = {animation, Move("absent", CVector3(1, 1, 1))};
  return r;
}

TEST(ModelWriter, EveryFieldReadsBackEqual) {
  const of::ObjectRecord source = Rich();
  const std::string bytes = modelwriter::WriteObject(source);
  of::ObjectRecord back;
  std::string reason;
  // Decoding and writing again must reproduce the same bytes, which covers fields that the checks
  // below do not test one by one.
  ASSERT_TRUE(of::DecodeObject(bytes.data(), bytes.size(), back, reason)) << reason;
  // Written again, the decoded records give the same bytes: nothing was lost or changed.
  EXPECT_EQ(modelwriter::WriteObject(back), bytes);
  EXPECT_EQ(back.header, "made by the tests");
  ASSERT_EQ(back.materials.size(), 2u);
  EXPECT_EQ(back.materials[0].id, 7u);
  EXPECT_EQ(back.materials[0].textures[3], "t3.png");
  EXPECT_EQ(back.materials[0].colour1, 0x80FF4000u);
  EXPECT_EQ(back.materials[0].colour2, 0xFF0000FFu);
  EXPECT_EQ(back.root.matrix[1], 0.5f);
  // Index 14 is the z of Plain's translation (1, 2, 3), so Plain writes its translation into
  // matrix entries 12 to 14.
  EXPECT_EQ(back.root.matrix[14], 3.0f);
  ASSERT_EQ(back.root.children.size(), 4u);
  const of::NodeRecord& mesh = back.root.children[0];
  EXPECT_EQ(mesh.vertexCountField, 99u);
  EXPECT_EQ(mesh.skipped, "skip");
  EXPECT_EQ(mesh.children[0].children[0].children[0].children[0].name, "deep3");
  EXPECT_EQ(back.root.children[1].points[1], CVector3(-4, 5, 6));
  EXPECT_EQ(back.root.children[1].splineValue, 5u);
  const of::NodeRecord& skin3 = back.root.children[2];
  EXPECT_EQ(skin3.skinValues[2], 13u);
  ASSERT_EQ(skin3.bones.size(), 1u);
  EXPECT_EQ(skin3.bones[0].weights, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 100}, {3, 200}}));
  EXPECT_EQ(skin3.bones[0].offset[13], -2.0f);
  EXPECT_TRUE(back.root.children[3].indicesConverted);
  EXPECT_EQ(back.root.children[3].indices, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
  ASSERT_EQ(back.animationSet.animations.size(), 2u);
  EXPECT_EQ(back.animationSet.name, "swim");
  EXPECT_EQ(back.animationSet.animations[0].rotationKeys[1].rotation.y, 0.6f);
  EXPECT_EQ(back.animationSet.animations[0].scaleKeys[0].time, 250.0f);
}

TEST(ModelWriter, EveryPrefixOfAValidFileIsRejected) {
  const std::string bytes = modelwriter::WriteObject(Rich());
  of::ObjectRecord out;
  std::string reason;
  // n runs from 0 up to one byte short of the file, so every truncation is tried, including the
  // empty one, and the full file never is.
  for (size_t n = 0; n < bytes.size(); ++n) {
    const std::vector<char> copy(bytes.begin(), bytes.begin() + static_cast<long>(n));  // exact size for ASan
    EXPECT_FALSE(of::DecodeObject(copy.data(), copy.size(), out, reason)) << n;
  }
}

using ObjectTest = ModelFixture;

// A number no model can use (not finite, or beyond a million) takes the identity's value; the
// model loads, and one WARN line names the file, the count and the first.
TEST_F(ObjectTest, NumbersNoModelCanUseTakeTheIdentityWithAWarning) {
  // Five unusable numbers in all: a NaN and a huge value in the root matrix, a negative infinity
  // in the child matrix, 1e30 in a position key, and a NaN quaternion w.
  of::ObjectRecord r;
  r.root = Plain("Root", 4, 5, 6);
  r.root.matrix[0] = std::numeric_limits<float>::quiet_NaN();
  r.root.matrix[13] = 2147483647.0f;
  r.root.children = {Plain("Child", 1, 2, 3)};
  r.root.children[0].matrix[5] = -std::numeric_limits<float>::infinity();
  of::AnimationRecord animation = Move("Root", CVector3(1, 2, 3));
  animation.positionKeys[0].position.x = 1e30f;
  animation.rotationKeys = {{0.0f, CQuaternion(0, 0, 0, std::numeric_limits<float>::quiet_NaN())}};
  r.animationSet.animations = {animation};
  WriteModel("absurd.object", r);

  of::ObjectRecord back;
  std::string reason;
  const std::string bytes = modelwriter::WriteObject(r);
  ASSERT_TRUE(of::DecodeObject(bytes.data(), bytes.size(), back, reason)) << reason;
  // The count and the first-reported entry follow read order, so the root's NaN matrix[0] is named
  // first.
  EXPECT_EQ(back.unusableCount, 5u);
  EXPECT_EQ(back.firstUnusable, "matrix of node [Root] [nan]");
  // Each unusable number becomes the identity's value in that slot. Diagonal entries become 1,
  // translation y (index 13) becomes 0, a position becomes 0, and quaternion w becomes 1.
  EXPECT_EQ(back.root.matrix[0], 1.0f);
  EXPECT_EQ(back.root.matrix[13], 0.0f);
  EXPECT_EQ(back.root.matrix[12], 4.0f);
  EXPECT_EQ(back.root.children[0].matrix[5], 1.0f);
  EXPECT_EQ(back.animationSet.animations[0].positionKeys[0].position.x, 0.0f);
  EXPECT_EQ(back.animationSet.animations[0].rotationKeys[0].rotation.w, 1.0f);

  CObject object("absurd.object");
  ASSERT_NE(object.GetRoot(), nullptr);
  EXPECT_EQ(object.GetRoot()->GetLocalMatrix().GetRow(3), CVector3(4, 0, 6));
  EXPECT_EQ(log.Count(LOG_WARN, "Object file [absurd.object]: 5 numbers not finite or beyond 1000000, each its "
                                "identity value taken; the first: matrix of node [Root] [nan]"),
            1)
      << log.Text();
}

TEST_F(ObjectTest, PlainRootWithEmptySet) {
  of::ObjectRecord r;
  r.root = Plain("Root", 4, 5, 6);
  WriteModel("plain.object", r);
  CObject object("plain.object");
  ASSERT_NE(object.GetRoot(), nullptr);
  // A node without geometry loads as a plain CNode with no controller. The object still reports
  // one animation set, with no animations in it.
  EXPECT_EQ(typeid(*object.GetRoot()), typeid(CNode));
  EXPECT_STREQ(object.GetRoot()->GetName(), "Root");
  EXPECT_EQ(object.GetRoot()->GetChildCount(), 0);
  EXPECT_EQ(object.GetRoot()->GetLocalMatrix().GetRow(3), CVector3(4, 5, 6));
  EXPECT_EQ(object.GetRoot()->GetController(), nullptr);
  ASSERT_EQ(object.GetAnimationSets().size(), 1u);
  EXPECT_TRUE(object.GetAnimationSets().front()->animations.empty());
}

TEST_F(ObjectTest, IndexDataOfSixteenOrThirtyTwoBits) {
  struct Case {
    bool thirtyTwo;
    int logged;
  };
  // The same quad written with 32-bit indices (the first case) and 16-bit indices (the second).
  // Both give two triangles. Only the 32-bit form logs one INFO line, and neither logs an ERROR.
  for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
    log.Mark();
    of::ObjectRecord r;
    r.materials = {Material(1, "a.fx")};
    r.root = Quad("quad");
    r.root.indicesConverted = c.thirtyTwo;
    const std::string bytes = modelwriter::WriteObject(r);
    WriteModel("quad.object", r);
    CObject object("quad.object");
    auto* mesh = dynamic_cast<CMeshNode*>(object.GetRoot());
    ASSERT_NE(mesh, nullptr);
    ASSERT_TRUE(mesh->GetGeometry()->HasIndices());
    EXPECT_EQ(mesh->GetGeometry()->GetPrimitiveCount(), 2u);
    EXPECT_EQ(log.Count(LOG_INFO, "Incorrect indices size [quad] reexport needed !!!"), c.logged) << log.Text();
    EXPECT_FALSE(log.Has(LOG_ERROR, "")) << log.Text();
  }
}

TEST_F(ObjectTest, MaterialsFromTheCurrentQueue) {
  WritePng("t0.png", 1, 1, {0xFFFFFFFFu});
  WritePng("t2.png", 1, 1, {0xFFFFFFFFu});
  WritePng("t3.png", 1, 1, {0xFFFFFFFFu});
  of::ObjectRecord r;
  of::MaterialRecord m = Material(7, "a.fx");
  m.textures[0] = "t0.png";
  m.textures[2] = "t2.png";
  m.textures[3] = "t3.png";
  // Two records share id 7, and the first, b.fx, is the one used.
  r.materials = {Material(7, "b.fx"), m};  // the first record of an id wins
  r.materials[0].textures[0] = "t0.png";
  r.materials[0].textures[2] = "t2.png";
  r.materials[0].textures[3] = "t3.png";
  r.root = Quad("quad", of::KIND_MESH, 7);
  // The quad's own subset uses material 7. With the two added subsets that makes three, and the
  // mesh gets one material per subset in that order.
  r.root.subsets.push_back(of::SubsetRecord{42, 1, 1});  // no such material
  r.root.subsets.push_back(of::SubsetRecord{7, 1, 1});
  WriteModel("m.object", r);
  CObject object("m.object");
  auto* mesh = dynamic_cast<CMeshNode*>(object.GetRoot());
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetMaterialCount(), 3u);
  CMaterial* first = mesh->GetMaterial(0);
  EXPECT_EQ(first->effect, queue->GetEffect("b.fx", true));
  EXPECT_NE(first->effect, nullptr);
  EXPECT_EQ(first->id, 7u);
  // colour1 comes from the Material helper's 0x80FF4000, read as A 0x80, R 0xFF, G 0x40, B 0x00.
  // Stored as RGBA floats that is {1, 64/255, 0, 128/255}.
  const float colour1[4] = {1.0f, 64 / 255.0f, 0.0f, 128 / 255.0f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(first->colour1[i], colour1[i]) << i;
  EXPECT_NEAR(first->colour1[1], 0.251f, 1e-3f);
  EXPECT_NEAR(first->colour1[3], 0.502f, 1e-3f);
  EXPECT_FLOAT_EQ(first->colour2[2], 1.0f);
  // Only slots 0 and 2 end up in the texture map. Slot 1 names no file, and slot 3 is left out
  // even though its file exists.
  EXPECT_EQ(first->textures.count(0), 1u);
  EXPECT_EQ(first->textures.count(1), 0u);
  EXPECT_EQ(first->textures.count(2), 1u);
  EXPECT_EQ(first->textures.count(3), 0u);
  // The subset naming id 42 gets a material with no effect. The subset naming id 7 gets the same
  // effect as the first.
  EXPECT_EQ(mesh->GetMaterial(1)->effect, nullptr);
  EXPECT_EQ(mesh->GetMaterial(2)->effect, first->effect);
  ASSERT_EQ(mesh->GetGeometry()->GetSubsets().size(), 3u);
  EXPECT_EQ(mesh->GetGeometry()->GetSubsets()[1].dwFirstTriangle, 1u);
  // Both raw records stay listed even though one was ignored for id 7.
  EXPECT_EQ(object.GetMaterialRecords().size(), 2u);
  EXPECT_EQ(object.GetGeometries().size(), 1u);
  EXPECT_EQ(object.GetMeshNodes().size(), 1u);
}

TEST_F(ObjectTest, WithoutQueueAMaterialHasNoEffect) {
  of::ObjectRecord r;
  r.materials = {Material(1, "a.fx")};
  r.root = Quad("quad");
  WriteModel("q.object", r);
  // With the current render queue reset, the model still loads, but its material has no effect.
  getCurrentRenderQueue().reset();
  CObject object("q.object");
  ASSERT_NE(object.GetRoot(), nullptr);
  EXPECT_EQ(dynamic_cast<CMeshNode*>(object.GetRoot())->GetMaterial(0)->effect, nullptr);
}

TEST_F(ObjectTest, AnimationSetDrivesItsNodes) {
  of::ObjectRecord r;
  r.root = Plain("Body");
  r.root.children = {Plain("Fin")};
  r.animationSet.name = "swim";
  // The lower-case name "fin" still finds the node "Fin".
  of::AnimationRecord fin = Move("fin", CVector3(0, 4, 0));  // found regardless of case
  fin.rotationKeys = {{0.0f, CQuaternion(0, 0, 0, 1)}};
  r.animationSet.animations = {Move("Body", CVector3(2, 0, 0)), fin, Move("nowhere", CVector3())};
  WriteModel("anim.object", r);
  CObject object("anim.object");
  CNode* root = object.GetRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->GetController(), nullptr);
  const CAnimationTrackPtr& track = root->GetController()->GetCurrentAnimation();
  ASSERT_TRUE(track);
  EXPECT_EQ(track->GetName(), "swim");
  // Sampling at 500 of the 1000-long track gives (1, 0, 0), halfway to the target of (2, 0, 0).
  // Move's keys therefore run linearly from the origin to the target over 0 to 1000.
  EXPECT_FLOAT_EQ(track->GetLength(), 1000.0f);
  EXPECT_TRUE(testsupport::VectorNear(track->SampleKeys(500.0f).position, CVector3(1, 0, 0)));
  CNode* finNode = root->GetChild(0);
  ASSERT_NE(finNode->GetController(), nullptr);
  EXPECT_TRUE(testsupport::VectorNear(finNode->GetController()->GetCurrentAnimation()->SampleKeys(1000.0f).position,
                                      CVector3(0, 4, 0)));
  ASSERT_EQ(object.GetAnimationSets().size(), 1u);
  ASSERT_EQ(object.GetAnimationSets().front()->animations.size(), 3u);
  // The unmatched "nowhere" animation stays in the set in its original position.
  EXPECT_EQ(object.GetAnimationSets().front()->animations[2]->node, "nowhere");
  EXPECT_EQ(object.GetAnimationSets().front()->animations[1]->rotationKeys.size(), 1u);
}

TEST_F(ObjectTest, PackAddsTheSetsOfItsLaterFiles) {
  of::ObjectRecord model;
  model.root = Plain("Body");
  model.root.children = {Plain("Tail")};
  model.animationSet.name = "a_swim";
  model.animationSet.animations = {Move("Tail", CVector3(1, 0, 0))};
  of::ObjectRecord second;
  second.root = Plain("Other");
  second.animationSet.name = "b_turn";
  second.animationSet.animations = {Move("Tail", CVector3(0, 1, 0)), Move("Fin", CVector3(0, 1, 0))};
  of::ObjectRecord third;
  third.root = Plain("Other");
  third.animationSet.name = "c_absent";
  third.animationSet.animations = {Move("Fin", CVector3(0, 1, 0))};
  WriteData("body.object", modelwriter::WriteObject(model));
  WriteData("turn.object", modelwriter::WriteObject(second));
  WriteData("absent.object", modelwriter::WriteObject(third));
  WriteData("broken.object", "\x01");
  WriteData("fish.ani",
            "<pack><animation value=\"body.object\"/><animation value=\"turn.object\"/>"
            "<animation value=\"absent.object\"/><animation value=\"broken.object\"/>"
            "<animation value=\"gone.object\"/><animation/><animation value=\"\"/></pack>");
  // Entries that name no file count as missing, here and as the pack's first entry.
  WriteData("nameless.ani", "<pack><animation/><animation value=\"body.object\"/></pack>");
  // The first pack entry supplies the model. Later entries only add their animation sets, and only
  // to nodes that already exist.
  Rescan();
  CObject nameless("nameless.ani");
  // When the first entry names no file, there is no model at all, and exactly one WARN line says
  // so.
  EXPECT_EQ(nameless.GetRoot(), nullptr);
  EXPECT_EQ(log.CountContaining(LOG_WARN, "Incorrect object file [nameless.ani]: an animation entry names no file"), 1)
      << log.Text();
  CObject object("fish.ani");
  CNode* root = object.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetName(), "Body");
  // No animation in the pack targets Body, so the root gets no controller.
  EXPECT_EQ(root->GetController(), nullptr);
  CAnimationController* tail = root->GetChild(0)->GetController();
  ASSERT_NE(tail, nullptr);
  // Tail collects a_swim from the model and b_turn from the second file. The first one added stays
  // current.
  EXPECT_EQ(tail->GetAnimationCount(), 2);
  EXPECT_EQ(tail->GetCurrentAnimation()->GetName(), "a_swim");
  // Animations for Fin do not create a Fin node.
  EXPECT_EQ(root->FindChild("Fin"), nullptr);
  // The sets are body, turn and absent. The broken file adds none and gives its own warning.
  EXPECT_EQ(object.GetAnimationSets().size(), 3u);
  EXPECT_EQ(log.CountContaining(LOG_WARN, "Incorrect object file [broken.object]"), 1) << log.Text();
  // The empty <animation/> and value="" each count as an entry that names no file, giving two
  // warnings.
  EXPECT_EQ(log.CountContaining(LOG_WARN, "Incorrect object file [fish.ani]: an animation entry names no file"), 2)
      << log.Text();
}

TEST_F(ObjectTest, PackThatDoesNotParseThrows) {
  WriteData("bad.ani", "<pack><animation value=\"x.object\"></pack>");
  Rescan();
  // A pack that fails to parse as XML throws an Exception with code 0, rather than only logging a
  // warning.
  try {
    CObject object("bad.ani");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetCode(), 0u);
    EXPECT_EQ(e.GetDetails(), "Failed to parse file [bad.ani]");
    EXPECT_EQ(e.GetFunction(), "CObject::LoadAniPack");
  }
  // Missing files do not throw: they leave an empty object, and CreateInstance on one returns
  // null.
  CObject missing("missing.ani");
  EXPECT_EQ(missing.GetRoot(), nullptr);
  CObject missingObject("missing.object");
  EXPECT_EQ(missingObject.GetRoot(), nullptr);
  EXPECT_EQ(missingObject.CreateInstance(), nullptr);
  CObject empty;
  EXPECT_EQ(empty.GetRoot(), nullptr);
}

// The cache key is the exact name, so "A.object" and "a.object" are two entries even though they
// hold the same bytes.
TEST_F(ObjectTest, ManagerCachesByExactName) {
  of::ObjectRecord r;
  r.root = Plain("Root");
  WriteModel("A.object", r);
  WriteModel("a.object", r);
  CObjectManager& manager = CObjectManager::Instance();
  CObjectPtr first = manager.GetObject("A.object");
  const size_t logged = log.Records().size();
  CObjectPtr again = manager.GetObject("A.object");
  EXPECT_EQ(first.Get(), again.Get());
  // The second lookup is a cache hit, so it adds nothing to the log.
  EXPECT_EQ(log.Records().size(), logged);  // nothing read the second time
  CObjectPtr lower = manager.GetObject("a.object");
  EXPECT_NE(lower.Get(), first.Get());
  EXPECT_EQ(manager.GetCount(), 2u);
  EXPECT_EQ(first->GetRefCount(), 3u);  // the cache's, `first` and `again`
}

TEST(ObjectPtr, SelfAssignmentAndSharedHandlesKeepTheObject) {
  CObjectPtr p(new CObject());
  // Self-assignment must neither drop the count to zero nor raise it.
  p = p;
  ASSERT_TRUE(p);
  EXPECT_EQ(p->GetRefCount(), 1u);
  CObjectPtr q(p);
  // Assigning a handle to the same object leaves the count at 2.
  p = q;
  EXPECT_EQ(p->GetRefCount(), 2u);
  q = CObjectPtr();
  EXPECT_EQ(p->GetRefCount(), 1u);
  CObjectPtr r(new CObject());
  // The first object's count falls from 1 to 0, and r's object is now held by both r and p.
  p = r;  // the first object goes here; ASan reports any later use of it
  EXPECT_EQ(r->GetRefCount(), 2u);
}

TEST_F(ObjectTest, InstancesBindTheirOwnBonesAndPlayOnTheirOwn) {
  of::ObjectRecord r;
  r.materials = {Material(1, "a.fx")};
  r.root = Plain("Root");
  of::NodeRecord skin = Quad("Skin", of::KIND_SKIN);
  of::BoneRecord bone;
  modelwriter::Identity(bone.offset);
  bone.name = "Bone1";
  of::BoneRecord lost = bone;
  lost.name = "Nobody";
  skin.bones = {bone, lost};
  r.root.children = {skin, Plain("Bone1", 0, 2, 0)};
  r.animationSet.name = "swim";
  r.animationSet.animations = {Move("Bone1", CVector3(10, 0, 0))};
  WriteModel("skinned.object", r);
  CObject object("skinned.object");
  ASSERT_NE(object.GetRoot(), nullptr);
  auto* templateSkin = dynamic_cast<CSkinNode*>(object.GetRoot()->GetChild(0));
  ASSERT_NE(templateSkin, nullptr);
  // The template binds its bones to its own nodes, and the unmatched "Nobody" slot stays null.
  EXPECT_EQ(templateSkin->GetBone(0), object.GetRoot()->GetChild(1));
  EXPECT_EQ(templateSkin->GetBone(1), nullptr);

  std::unique_ptr<CNode> a(object.CreateInstance());
  std::unique_ptr<CNode> b(object.CreateInstance());
  auto* skinA = dynamic_cast<CSkinNode*>(a->GetChild(0));
  auto* skinB = dynamic_cast<CSkinNode*>(b->GetChild(0));
  ASSERT_NE(skinA, nullptr);
  ASSERT_NE(skinB, nullptr);
  // Each instance rebinds to its own children, never to the template's or to each other's.
  EXPECT_EQ(skinA->GetBone(0), a->GetChild(1));
  EXPECT_EQ(skinB->GetBone(0), b->GetChild(1));
  EXPECT_EQ(skinA->GetBone(1), nullptr);
  EXPECT_EQ(skinA->IsVisible(), 2u);

  // Setting the time on one instance moves only that instance's controllers. b and the template
  // stay at 0, so each instance has its own controllers.
  a->SetAnimationTime(500.0f, true);
  a->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  b->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  EXPECT_FLOAT_EQ(a->GetChild(1)->GetController()->GetTime(), 500.0f);
  EXPECT_FLOAT_EQ(b->GetChild(1)->GetController()->GetTime(), 0.0f);
  EXPECT_FLOAT_EQ(object.GetRoot()->GetChild(1)->GetController()->GetTime(), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Hostile files.

float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Header and no materials.
ModelBytes Start() { return std::move(ModelBytes().String("h").U32(0)); }

// A mesh node's start up to and including the vertex data: four position vertices.
ModelBytes& MeshHead(ModelBytes& b, uint32_t kind) {
  // Name "m", identity matrix, the given kind, an empty string, FVF_XYZ, then a count of 4 and a
  // block of four position vertices.
  b.String("m").Matrix(kIdentity).U32(kind).String("").U32(plat::FVF_XYZ).U32(4);
  return b.Block(Positions({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
}

// An animation set with an empty name and no animations, which closes a file.
ModelBytes& EmptySet(ModelBytes& b) { return b.String("").U32(0); }

std::string FromRecord(of::ObjectRecord r) { return modelwriter::WriteObject(r); }

struct HostileCase {
  const char* what;
  std::string bytes;
};

std::vector<HostileCase> HostileFiles() {
  std::vector<HostileCase> cases;
  // The header claims 100 bytes, but only a short string follows.
  cases.push_back({"header length past the end", ModelBytes().U32(100).String("abc").Bytes()});
  // Claims 0xFFFFFFFF materials, then the bytes are cut to ten, so the count far outruns the data.
  cases.push_back({"material count", ModelBytes().String("").U32(0xFFFFFFFFu).U32(0).Bytes().substr(0, 10)});
  // The root name is cut off and followed by two 0xff bytes, which an outsized string length would
  // consume past the end.
  cases.push_back({"string length past the end", Start().String("root").Bytes().substr(0, 10) + std::string("\xff\xff", 2)});
  {
    // One material with id 1 whose string claims 1000 bytes, but only 3 follow.
    cases.push_back({"material string past the end", ModelBytes().String("").U32(1).U32(1).U32(1000).Raw("abc", 3).Bytes()});
  }
  {
    ModelBytes b = Start();
    // The matrix block is 63 bytes, one short of the 64 that sixteen floats need.
    b.String("root").U32(63).Raw(std::string(63, '\0').data(), 63).U32(0).U32(0);
    cases.push_back({"matrix length 63", EmptySet(b).Bytes()});
  }
  {
    ModelBytes b = Start();
    // 5 is not one of the kinds the decoder accepts.
    b.String("root").Matrix(kIdentity).U32(5).U32(0);
    cases.push_back({"kind 5", EmptySet(b).Bytes()});
  }
  {
    ModelBytes b = Start();
    // 10000 nodes that each claim one child, nesting deeper than any real model. Loading must warn
    // instead of overflowing the stack.
    for (int i = 0; i < 10000; ++i) b.String("n").Matrix(kIdentity).U32(0).U32(1);
    b.String("leaf").Matrix(kIdentity).U32(0).U32(0);
    cases.push_back({"10000 nested nodes", EmptySet(b).Bytes()});
  }
  {
    of::ObjectRecord r;
    r.root = Quad("q");
    r.root.vertexFormat = 0;
    cases.push_back({"vertex format 0", FromRecord(r)});
  }
  {
    ModelBytes b = Start();
    // 6 indices in 18 bytes fits neither 2 nor 4 bytes per index.
    MeshHead(b, of::KIND_MESH).U32(6).U32(18).Raw(std::string(18, '\0').data(), 18).U32(0).U32(0);
    cases.push_back({"index byte size 18 for 6", EmptySet(b).Bytes()});
  }
  {
    ModelBytes b = Start();
    // 24 bytes for 6 indices means 32-bit entries. The value 70000 does not fit in 16 bits.
    MeshHead(b, of::KIND_MESH).U32(6).U32(24).U32(0).U32(1).U32(70000).U32(0).U32(1).U32(2).U32(0).U32(0);
    cases.push_back({"32-bit index 70000", EmptySet(b).Bytes()});
  }
  {
    of::ObjectRecord r;
    r.root = Quad("q");
    // 24 floats make 8 vertices, so index 9 points past them.
    r.root.vertices = Positions(std::vector<float>(24, 0.0f));
    r.root.indices = {0, 1, 9};
    r.root.subsets = {of::SubsetRecord{1, 0, 1}};
    cases.push_back({"index 9 of 8 vertices", FromRecord(r)});
  }
  {
    of::ObjectRecord r;
    r.root = Quad("q");
    // The quad has two triangles, so a subset starting at triangle 5 lies outside it. Without
    // indices, a subset from triangle 1 runs past the four vertices.
    r.root.subsets = {of::SubsetRecord{1, 5, 1}};
    cases.push_back({"subset from triangle 5 of 2", FromRecord(r)});
    r.root.indices.clear();
    r.root.subsets = {of::SubsetRecord{1, 1, 1}};
    cases.push_back({"subset beyond the vertices", FromRecord(r)});
  }
  {
    ModelBytes b = Start();
    b.String("root").Matrix(kIdentity).U32(0).U32(0);
    // A position key count of 2 with only 16 bytes of key data behind it.
    b.String("set").U32(1).String("root").U32(2).U32(16).Raw(std::string(16, '\0').data(), 16).U32(0).U32(0).U32(0).U32(0);
    cases.push_back({"key list shorter than its count", b.Bytes()});
  }
  {
    of::ObjectRecord r;
    r.root = Quad("q", of::KIND_SKIN);
    of::BoneRecord bone;
    bone.name = "b";
    modelwriter::Identity(bone.offset);
    // 22 bones is one more than the 21 palette slots that the skinning effect test fills.
    r.root.bones.assign(22, bone);
    cases.push_back({"22 bones", FromRecord(r)});
  }
  {
    ModelBytes b = Start();
    MeshHead(b, of::KIND_SKIN_WEIGHTED).U32(3).U32(6).U32(0).U32(1).U32(2).U32(0);
    // A weight count of 0x20000000 with a single pair present.
    b.U32(0).U32(0).U32(0).U32(1).String("bone").U32(0x20000000u).U32(1).U32(1);
    cases.push_back({"weight count past the end", b.Bytes()});
  }
  {
    ModelBytes b = Start();
    // Kind 2 with 3 spline points declared, but only 24 bytes, which is two points of three
    // floats.
    b.String("root").Matrix(kIdentity).U32(2).String("").U32(0).U32(3).U32(24).Raw(std::string(24, '\0').data(), 24);
    cases.push_back({"spline points shorter than the count", EmptySet(b.U32(0)).Bytes()});
  }
  return cases;
}

// The game goes on without the model: one WARN line, no ERROR.
TEST_F(ObjectTest, HostileFilesGiveAnEmptyObjectAndOneWarning) {
  // Each case overwrites bad.object and rescans before loading, and log.Mark is called before each
  // load. Every case must then leave an empty object, no ERROR and exactly one WARN line carrying
  // both the prefix and the suffix.
  for (const HostileCase& c : HostileFiles()) {
    WriteData("bad.object", c.bytes);
    Rescan();
    log.Mark();
    CObject object("bad.object");
    EXPECT_EQ(object.GetRoot(), nullptr) << c.what;
    EXPECT_TRUE(object.GetMeshNodes().empty()) << c.what;
    EXPECT_TRUE(object.GetMaterialRecords().empty()) << c.what;
    EXPECT_EQ(log.CountContaining(LOG_ERROR, ""), 0) << c.what << "\n" << log.Text();
    EXPECT_EQ(log.CountContaining(LOG_WARN, ""), 1) << c.what << "\n" << log.Text();
    EXPECT_TRUE(log.Has(LOG_WARN, "Incorrect object file [bad.object]: ")) << c.what;
    EXPECT_TRUE(log.Has(LOG_WARN, "; the model is left out")) << c.what;
  }
}

TEST_F(ObjectTest, DeeplyNestedPackIsRefusedBeforeParsing) {
  std::string text;
  // 100000 opening tags. Unlike bad.ani, this is refused with a warning and no exception, before
  // the XML is parsed.
  for (int i = 0; i < 100000; ++i) text += "<a>";
  WriteData("deep.ani", text);
  Rescan();
  log.Mark();
  CObject object("deep.ani");
  EXPECT_EQ(object.GetRoot(), nullptr);
  EXPECT_EQ(log.CountContaining(LOG_ERROR, ""), 0) << log.Text();
  EXPECT_EQ(log.CountContaining(LOG_WARN, "Incorrect object file [deep.ani]"), 1) << log.Text();
}

}  // namespace
