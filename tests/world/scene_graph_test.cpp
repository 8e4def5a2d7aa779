// Scene-graph XML: node trees of cameras, lights, emitters and model instances; the light list
// of the render queue; the demo scenes the game loads at start-up.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "math_compare.h"
#include "quenlor_camera.h"
#include "quenlor_light.h"
#include "quenlor_particles.h"
#include "quenlor_skinnode.h"
#include "quenlor_timer.h"
#include "fake_clock.h"
#include "world_support.h"

using namespace Quenlor;
using namespace worldtest;
using testsupport::MatrixEq;
using testsupport::VectorNear;

namespace {

// Attribute names in row-major order: index i names m[i / 4][i % 4], so "_41" to "_43" hold the
// translation.
const char* const kMatrixNames[16] = {"_11", "_12", "_13", "_14", "_21", "_22", "_23", "_24",
                                      "_31", "_32", "_33", "_34", "_41", "_42", "_43", "_44"};

// The sixteen matrix attributes of a translation, leaving out `skip`.
std::string MatrixAttributes(float x = 0, float y = 0, float z = 0, const std::string& skip = "") {
  // std::to_string writes six decimals, so 1 becomes "1.000000", which is the text the
  // absurd-number test searches for and replaces.
  const float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  std::string text;
  for (int i = 0; i < 16; ++i)
    if (skip != kMatrixNames[i]) text += std::string(" ") + kMatrixNames[i] + "=\"" + std::to_string(values[i]) + "\"";
  return text;
}

// Builds an element with a name, a full identity matrix, optional extra attributes and inner
// content; the tag is set to "root" where the element type matters.
std::string Node(const std::string& name, const std::string& inner = "", const std::string& extra = "",
                 const std::string& tag = "node") {
  return "<" + tag + " name=\"" + name + "\"" + MatrixAttributes() + extra + ">" + inner + "</" + tag + ">";
}

class SceneGraphTest : public ModelFixture {
 protected:
  void TearDown() override {
    tree.reset();
    ModelFixture::TearDown();
  }
  // Each Load replaces the previous tree, and the log mark makes counts cover only the latest
  // load.
  CNode* Load(const std::string& text) {
    WriteData("scene.xml", text);
    // Rescanning lets the resource layer find the rewritten file before it is loaded.
    Rescan();
    log.Mark();
    // reset takes the new tree first and deletes the old one afterwards, so the old tree is still
    // alive while the new scene loads.
    tree.reset(CObjectManager::Instance().LoadScene("scene.xml"));
    return tree.get();
  }
  // A model whose root moves from the origin to (10, 0, 0) in one second, with a child.
  void WriteAnimatedModel(const std::string& name) {
    of::ObjectRecord r;
    // The root is placed at (1, 2, 3), which the copy is later shown to keep.
    r.root = Plain("PathRoot", 1, 2, 3);
    r.root.children = {Plain("Inner")};
    r.animationSet.name = "path";
    r.animationSet.animations = {Move("PathRoot", CVector3(10, 0, 0))};
    WriteModel(name, r);
  }

  std::unique_ptr<CNode> tree;
};

TEST_F(SceneGraphTest, RootWithMatrixAndNameIsOnePlainNode) {
  std::string attributes;
  // Entry i gets the value i + 1.5, giving 1.5 to 16.5 in row-major order.
  for (int i = 0; i < 16; ++i) attributes += std::string(" ") + kMatrixNames[i] + "=\"" + std::to_string(i + 1) + ".5\"";
  // The tag name does not matter: any element with a name and a matrix gives a plain node.
  CNode* root = Load("<anything name=\"Root\"" + attributes + "/>");
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->GetName(), "Root");
  EXPECT_EQ(typeid(*root), typeid(CNode));
  EXPECT_EQ(root->GetChildCount(), 0);
  EXPECT_TRUE(root->GetCameraNames().empty());
  const CMatrix expected(1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.5f, 10.5f, 11.5f, 12.5f, 13.5f, 14.5f,
                         15.5f, 16.5f);
  EXPECT_TRUE(MatrixEq(root->GetLocalMatrix(), expected));
  EXPECT_EQ(log.Count(LOG_ERROR, ""), 0) << "no line for a complete element";
}

TEST_F(SceneGraphTest, FirstCameraOrEmitterDecidesTheClass) {
  const std::string light = "<light color_r=\"1\" color_g=\"1\" color_b=\"1\" hotspot=\"1\" fallsize=\"1\"/>";
  const std::string emitter1 =
      "<emitter TTL=\"1\" GenSpeed=\"7\" Velocity=\"1\" AVelocity=\"1\" Phase=\"0\" width=\"1\" height=\"1\"/>";
  const std::string emitter2 =
      "<emitter TTL=\"1\" GenSpeed=\"9\" Velocity=\"1\" AVelocity=\"1\" Phase=\"0\" width=\"1\" height=\"1\"/>";
  struct Row {
    const char* what;
    std::string inner;
    const std::type_info& type;
  };
  // A camera replaces a light as the node's class, but a light never replaces a camera. An emitter
  // replaces a light, and a second emitter does not replace the first.
  const Row rows[] = {
      {"a light alone", light, typeid(CLight)},
      {"a light, then a camera", light + "<camera/>", typeid(CCamera)},
      {"a camera, then a light", "<camera/>" + light, typeid(CCamera)},
      {"a light, then an emitter", light + emitter1, typeid(CParticleEmitter)},
      {"two emitters", emitter1 + emitter2, typeid(CParticleEmitter)},
      {"unknown elements and text", "<other/>hello<!-- c -->", typeid(CNode)},
  };
  for (const Row& row : rows) {
    CNode* root = Load(Node("Special", row.inner, "", "root"));
    ASSERT_NE(root, nullptr) << row.what;
    EXPECT_EQ(typeid(*root), row.type) << row.what;
    EXPECT_STREQ(root->GetName(), "Special") << row.what;
    if (auto* emitter = dynamic_cast<CParticleEmitter*>(root)) {
      // GenSpeed 7 comes only from the first emitter, which shows the second was ignored.
      EXPECT_FLOAT_EQ(emitter->GetGenSpeed(), 7.0f) << row.what;
    }
    tree.reset();  // a replaced light is freed (LeakSanitizer)
  }
}

TEST_F(SceneGraphTest, CameraHasTheGameLens) {
  CNode* root = Load(Node("Root", "<node name=\"Cam\"" + MatrixAttributes(0, 0, -1015) + "><camera fov=\"10\"/></node>"));
  ASSERT_NE(root, nullptr);
  auto* camera = dynamic_cast<CCamera*>(root->FindChild("Cam"));
  ASSERT_NE(camera, nullptr);
  // The fov of 10 in the file is ignored; the camera takes the fixed values 43, 1 and 20000.
  EXPECT_FLOAT_EQ(camera->GetFov(), 43.0f);
  EXPECT_FLOAT_EQ(camera->GetNear(), 1.0f);
  EXPECT_FLOAT_EQ(camera->GetFar(), 20000.0f);
  EXPECT_TRUE(VectorNear(camera->GetLocalMatrix().GetRow(3), CVector3(0, 0, -1015)));
}

TEST_F(SceneGraphTest, EmitterReadsItsValuesAndIsRegistered) {
  CNode* root = Load(Node("Root", Node("Fountain",
                                         "<emitter TTL=\"3.5\" GenSpeed=\"2.5\" Velocity=\"40\" AVelocity=\"0.5\" "
                                         "Phase=\"1.25\" width=\"80\" height=\"20\" Objects=\"a.object,b.object\"/>")));
  ASSERT_NE(root, nullptr);
  auto* emitter = dynamic_cast<CParticleEmitter*>(root->FindChild("Fountain"));
  ASSERT_NE(emitter, nullptr);
  EXPECT_FLOAT_EQ(emitter->GetTTL(), 3.5f);
  EXPECT_FLOAT_EQ(emitter->GetGenSpeed(), 2.5f);
  EXPECT_FLOAT_EQ(emitter->GetVelocity(), 40.0f);
  EXPECT_FLOAT_EQ(emitter->GetAVelocity(), 0.5f);
  EXPECT_FLOAT_EQ(emitter->GetPhase(), 1.25f);
  EXPECT_FLOAT_EQ(emitter->GetWidth(), 80.0f);
  EXPECT_FLOAT_EQ(emitter->GetHeight(), 20.0f);
  // The Objects attribute is split at commas into file names.
  EXPECT_EQ(emitter->GetObjects(), (std::vector<std::string>{"a.object", "b.object"}));
  // A loaded emitter starts with emitting off.
  EXPECT_FALSE(emitter->IsEmitting());
  // Emitters are registered under their node name and dropped from the registry when deleted.
  EXPECT_EQ(CEmitterManager::Instance().Get("Fountain"), emitter);
  tree.reset();
  EXPECT_EQ(CEmitterManager::Instance().Get("Fountain"), nullptr);
}

TEST_F(SceneGraphTest, LightReadsColourDistanceHotspotAndFallsize) {
  CNode* root = Load(Node("Sun", "<light color_r=\"0.25\" color_g=\"0.5\" color_b=\"0.75\" type=\"3\" tdist=\"120\" "
                                 "hotspot=\"30\" fallsize=\"45\"/>",
                          "", "root"));
  auto* light = dynamic_cast<CLight*>(root);
  ASSERT_NE(light, nullptr);
  EXPECT_TRUE(VectorNear(light->GetColour(), CVector3(0.25f, 0.5f, 0.75f)));
  // The distance is read from tdist.
  EXPECT_FLOAT_EQ(light->GetDistance(), 120.0f);
  EXPECT_FLOAT_EQ(light->GetHotspot(), 30.0f);
  EXPECT_FLOAT_EQ(light->GetFallsize(), 45.0f);
  // A loaded light starts enabled.
  EXPECT_TRUE(light->IsLightEnabled());
}

// A number no scene can use keeps the default (the identity's entry, the light's and the
// emitter's starting values) and one WARN line names the file, the element and the number.
TEST_F(SceneGraphTest, AbsurdNumbersTakeTheirDefaultsWithAWarning) {
  // Translation 5, 6, 7 without _41, which is added below as -1e30.
  std::string matrix = MatrixAttributes(5, 6, 7, "_41");
  // Swaps _11's "1.000000" for the largest int.
  matrix.replace(matrix.find(" _11=\""), std::string(" _11=\"1.000000\"").size(), " _11=\"2147483647\"");
  CNode* root = Load(Node("Root",
                          "<node name=\"Far\"" + matrix + " _41=\"-1e30\"/>" +
                              Node("Sun", "<light color_r=\"2147483647\" color_g=\"0.5\" color_b=\"0.75\" "
                                          "tdist=\"1e9\" hotspot=\"-30\" fallsize=\"45\"/>") +
                              Node("Fountain", "<emitter TTL=\"3.5\" GenSpeed=\"2147483647\" Velocity=\"40\" "
                                               "AVelocity=\"0.5\" Phase=\"1\" width=\"80\" height=\"20\"/>"),
                          "", "root"));
  ASSERT_NE(root, nullptr);
  CNode* far = root->FindChild("Far");
  ASSERT_NE(far, nullptr);
  const CMatrix& local = far->GetLocalMatrix();
  // Both out-of-range entries fall back to the identity, _11 to 1 and _41 to 0, while _42 keeps
  // its 6.
  EXPECT_FLOAT_EQ(local.m[0][0], 1.0f);
  EXPECT_FLOAT_EQ(local.m[3][0], 0.0f);
  EXPECT_FLOAT_EQ(local.m[3][1], 6.0f);
  auto* light = dynamic_cast<CLight*>(root->FindChild("Sun"));
  ASSERT_NE(light, nullptr);
  auto* emitter = dynamic_cast<CParticleEmitter*>(root->FindChild("Fountain"));
  ASSERT_NE(emitter, nullptr);
  // Only the bad numbers fall back; the valid values in the same element keep what the file says.
  EXPECT_FLOAT_EQ(light->GetColour().y, 0.5f);
  EXPECT_LE(light->GetColour().x, 16.0f);
  EXPECT_FLOAT_EQ(light->GetHotspot(), 0.0f);
  EXPECT_FLOAT_EQ(light->GetFallsize(), 45.0f);
  EXPECT_LE(light->GetDistance(), 20000.0f);
  EXPECT_FLOAT_EQ(emitter->GetGenSpeed(), 1.0f);
  EXPECT_FLOAT_EQ(emitter->GetTTL(), 3.5f);
  // Ranges differ by attribute: _11 is -1000 to 1000 but _41 is -20000 to 20000, colour 0 to 16,
  // hotspot 0 to 180, tdist 0 to 20000 and GenSpeed 0 to 1000. Numbers are printed as read, so
  // -1e30 appears as -1e+30 and 1e9 as 1000000000, and the tdist line is matched only up to its
  // default.
  for (const char* line : {"scene.xml: element <node> [Far] attribute [_11] [2147483647] outside -1000 to 1000, 1 taken",
                           "scene.xml: element <node> [Far] attribute [_41] [-1e+30] outside -20000 to 20000, 0 taken",
                           "scene.xml: element <node> [Sun] attribute [color_r] [2147483647] outside 0 to 16, 1 taken",
                           "scene.xml: element <node> [Sun] attribute [hotspot] [-30] outside 0 to 180, 0 taken",
                           "scene.xml: element <node> [Sun] attribute [tdist] [1000000000] outside 0 to 20000, ",
                           "scene.xml: element <node> [Fountain] attribute [GenSpeed] [2147483647] outside 0 to 1000, 1 taken"})
    EXPECT_EQ(log.CountContaining(LOG_WARN, line), 1) << line << "\n" << log.Text();
  // Exactly one warning for each bad number and none besides.
  EXPECT_EQ(log.CountContaining(LOG_WARN, ""), 6) << log.Text();
}

TEST_F(SceneGraphTest, CameraListsSplitAtEveryCommaWithoutTrimming) {
  struct Row {
    const char* attribute;
    std::vector<std::string> names;
  };
  // Splitting keeps spaces, a trailing comma adds an empty name, and an empty or absent attribute
  // gives no names.
  const Row rows[] = {{" cameras=\"a,b\"", {"a", "b"}},
                      {" cameras=\"a, b\"", {"a", " b"}},
                      {" cameras=\"a,\"", {"a", ""}},
                      {" cameras=\"\"", {}},
                      {"", {}}};
  for (const Row& row : rows) {
    CNode* root = Load(Node("Root", "", row.attribute, "root"));
    ASSERT_NE(root, nullptr) << row.attribute;
    EXPECT_EQ(root->GetCameraNames(), row.names) << row.attribute;
  }
}

TEST_F(SceneGraphTest, NodesAndMeshesFollowInDocumentOrder) {
  of::ObjectRecord r;
  r.root = Plain("ModelRoot");
  WriteModel("still.object", r);
  // The camera element changes the root's class and adds no child, so three children remain: A,
  // the model's root and B, in document order.
  CNode* root = Load(Node("Root", Node("A") + "<mesh name=\"still.object\"/>" + "<camera/>" + Node("B"), "", "root"));
  ASSERT_NE(root, nullptr);
  EXPECT_NE(dynamic_cast<CCamera*>(root), nullptr);
  ASSERT_EQ(root->GetChildCount(), 3);
  EXPECT_STREQ(root->GetChild(0)->GetName(), "A");
  EXPECT_STREQ(root->GetChild(1)->GetName(), "ModelRoot");
  EXPECT_STREQ(root->GetChild(2)->GetName(), "B");
}

TEST_F(SceneGraphTest, MeshHandsItsRootAnimationToTheCarryingNode) {
  WriteAnimatedModel("path.object");
  CNode* root = Load(Node("Root", Node("Dummy", "<mesh name=\"path.object\"/>"), "", "root"));
  ASSERT_NE(root, nullptr);
  CNode* dummy = root->FindChild("Dummy");
  ASSERT_NE(dummy, nullptr);
  ASSERT_EQ(dummy->GetChildCount(), 1);
  CNode* clone = dummy->GetChild(0);
  // The model's root animation moves to the carrying node, leaving the copy without a controller
  // while it keeps the model's child.
  EXPECT_EQ(clone->GetController(), nullptr);
  ASSERT_NE(dummy->GetController(), nullptr);
  EXPECT_EQ(clone->GetChildCount(), 1) << "the whole model is copied";

  // The timer is updated once before playback starts and once after, so processing sees a single
  // step of the fixed clock.
  testsupport::FixedStepClock clock(100.0);
  testsupport::ScopedTimerClock timerClock(&clock);
  CTimer::Instance().Update();
  root->PlayAnimation(true, true, 1.0f);
  CTimer::Instance().Update();
  root->ProcessTree(CNode::PROCESS_ALL);
  // The carrier stands a tenth of the way to (10, 0, 0).
  EXPECT_TRUE(VectorNear(dummy->GetLocalMatrix().GetRow(3), CVector3(1, 0, 0), 1e-3f));
  EXPECT_TRUE(VectorNear(clone->GetLocalMatrix().GetRow(3), CVector3(1, 2, 3))) << "the copy keeps its own matrix";
}

TEST_F(SceneGraphTest, SkinnedMeshIsBoundToTheNewTree) {
  of::ObjectRecord r;
  r.materials = {Material(1, "a.fx")};
  r.root = Plain("Body");
  of::NodeRecord skin = Quad("Skin", of::KIND_SKIN);
  of::BoneRecord bone;
  modelwriter::Identity(bone.offset);
  bone.name = "Bone1";
  skin.bones = {bone};
  r.root.children = {skin, Plain("Bone1", 0, 2, 0)};
  WriteModel("skinned.object", r);
  CNode* root = Load(Node("Root", Node("Carrier", "<mesh name=\"skinned.object\"/>"), "", "root"));
  ASSERT_NE(root, nullptr);
  auto* copy = dynamic_cast<CSkinNode*>(root->FindChild("Skin"));
  ASSERT_NE(copy, nullptr);
  // The skin's bone is rebound to the node of that name in the loaded tree, not to the cached
  // model's node.
  EXPECT_EQ(copy->GetBone(0), root->FindChild("Bone1"));
  CObjectPtr model = CObjectManager::Instance().GetObject("skinned.object");
  EXPECT_NE(copy->GetBone(0), model->GetRoot()->FindChild("Bone1"));
}

// The caller is told what is wrong and decides what to do without the scene.
TEST_F(SceneGraphTest, UnreadableFilesGiveNullAndSayWhy) {
  std::string deep;
  // 100,000 open elements must fail with the nesting message rather than load.
  for (int i = 0; i < 100000; ++i) deep += "<node>";
  const struct {
    const char* what;
    std::string text;
    const char* problem;
  } rows[] = {
      {"a declaration first", "<?xml version=\"1.0\"?>" + Node("Root", "", "", "root"),
       "the scene file does not start with its root element"},
      {"a comment first", "<!-- c -->" + Node("Root", "", "", "root"),
       "the scene file does not start with its root element"},
      {"text that is no XML", "<root name=\"x\" <<", "the scene file does not parse: "},
      {"an empty file", "", "Failed to get file [scene.xml] from VFS"},
      {"100,000 levels", deep, "the scene file nests too deep"},
  };
  // Only a file that starts directly with its root element is accepted; an empty file is reported
  // as one the resource layer could not get.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    WriteData("scene.xml", row.text);
    Rescan();
    std::string problem;
    EXPECT_EQ(CObjectManager::Instance().LoadScene("scene.xml", &problem), nullptr);
    // rfind at position 0 checks that the message starts with the expected text; a parse error
    // carries details after it.
    EXPECT_EQ(problem.rfind(row.problem, 0), 0u) << problem;
  }
  std::string problem;
  EXPECT_EQ(CObjectManager::Instance().LoadScene("absent.xml", &problem), nullptr);
  EXPECT_EQ(problem, "Failed to get file [absent.xml] from VFS");
  // The problem argument may be left out.
  EXPECT_EQ(CObjectManager::Instance().LoadScene(""), nullptr);
}

TEST_F(SceneGraphTest, AbsentAttributesKeepTheirDefaultsWithOneLineEach) {
  // Each matrix entry: the identity's value stays.
  for (int i = 0; i < 16; ++i) {
    CNode* root = Load("<root name=\"R\"" + MatrixAttributes(5, 6, 7, kMatrixNames[i]) + "/>");
    ASSERT_NE(root, nullptr);
    CMatrix expected(true);
    expected.SetRow(3, CVector3(5, 6, 7), 1.0f);
    // i % 5 == 0 marks the diagonal entries 0, 5, 10 and 15, so a missing diagonal entry gives 1
    // and any other gives 0; a missing _41 to _43 drops that part of the translation.
    expected.m[i / 4][i % 4] = (i % 5 == 0) ? 1.0f : 0.0f;
    EXPECT_TRUE(MatrixEq(root->GetLocalMatrix(), expected)) << kMatrixNames[i];
    // Each missing attribute gives one warning naming it.
    EXPECT_EQ(log.CountContaining(LOG_WARN, std::string("[") + kMatrixNames[i] + "]"), 1) << kMatrixNames[i];
    EXPECT_EQ(log.Count(LOG_ERROR, ""), 0);
  }
  // An unreadable value counts as absent.
  CNode* root = Load("<root name=\"R\"" + MatrixAttributes(0, 0, 0, "_41") + " _41=\"far\"/>");
  EXPECT_FLOAT_EQ(root->GetLocalMatrix().m[3][0], 0.0f);
  EXPECT_EQ(log.Count(LOG_WARN, "scene.xml: element <root> [R] attribute [_41] of <root> missing or unreadable, 0 taken"), 1)
      << log.Text();

  const char* const emitterValues[7] = {"TTL", "GenSpeed", "Velocity", "AVelocity", "Phase", "width", "height"};
  for (const char* skipped : emitterValues) {
    std::string attributes;
    for (const char* name : emitterValues)
      if (name != skipped) attributes += std::string(" ") + name + "=\"5\"";
    auto* emitter = dynamic_cast<CParticleEmitter*>(Load(Node("E", "<emitter" + attributes + "/>", "", "root")));
    ASSERT_NE(emitter, nullptr);
    const float values[7] = {emitter->GetTTL(),   emitter->GetGenSpeed(), emitter->GetVelocity(), emitter->GetAVelocity(),
                             emitter->GetPhase(), emitter->GetWidth(),    emitter->GetHeight()};
    for (int i = 0; i < 7; ++i) {
      // A missing GenSpeed defaults to 1 and every other emitter value to 0.
      const float expected = emitterValues[i] != skipped ? 5.0f : (i == 1 ? 1.0f : 0.0f);
      EXPECT_FLOAT_EQ(values[i], expected) << skipped << " missing, " << emitterValues[i];
    }
    EXPECT_EQ(log.CountContaining(LOG_WARN, std::string("[") + skipped + "]"), 1) << skipped;
    // Objects is optional, and its absence leaves the list empty.
    EXPECT_TRUE(emitter->GetObjects().empty());
  }

  const char* const lightValues[5] = {"color_r", "color_g", "color_b", "hotspot", "fallsize"};
  for (const char* skipped : lightValues) {
    std::string attributes;
    for (const char* name : lightValues)
      if (name != skipped) attributes += std::string(" ") + name + "=\"0.5\"";
    auto* light = dynamic_cast<CLight*>(Load(Node("L", "<light" + attributes + "/>", "", "root")));
    ASSERT_NE(light, nullptr);
    const float values[5] = {light->GetColour().x, light->GetColour().y, light->GetColour().z, light->GetHotspot(),
                             light->GetFallsize()};
    for (int i = 0; i < 5; ++i) {
      // A missing colour channel defaults to 1, and hotspot and fallsize default to 0.
      const float expected = lightValues[i] != skipped ? 0.5f : (i < 3 ? 1.0f : 0.0f);
      EXPECT_FLOAT_EQ(values[i], expected) << skipped << " missing, " << lightValues[i];
    }
    // Without tdist the distance is 0.
    EXPECT_FLOAT_EQ(light->GetDistance(), 0.0f);
    EXPECT_EQ(log.CountContaining(LOG_WARN, std::string("[") + skipped + "]"), 1) << skipped;
    EXPECT_EQ(log.CountContaining(LOG_WARN, "tdist"), 0) << "tdist may be left out";
    EXPECT_EQ(log.CountContaining(LOG_WARN, "type"), 0) << "type may be left out";
  }
}

TEST_F(SceneGraphTest, MeshWithoutModelIsSkippedWithAWarningNamingTheScene) {
  WriteData("broken.object", "not a model");
  WriteData("broken.ani", "<pack><animation");
  // An absent file, text that is no model, a mesh with no name and an animation file in place of a
  // model.
  CNode* root = Load(Node("Root",
                          "<mesh name=\"absent.object\"/><mesh name=\"broken.object\"/><mesh/>"
                          "<mesh name=\"broken.ani\"/>" +
                              Node("After"),
                          "", "root"));
  ASSERT_NE(root, nullptr);
  // Each broken mesh is skipped and loading goes on, so only "After" is added.
  ASSERT_EQ(root->GetChildCount(), 1);
  EXPECT_STREQ(root->GetChild(0)->GetName(), "After");
  // No model means no animation is handed to the carrying node.
  EXPECT_EQ(root->GetController(), nullptr);
  for (const char* model : {"absent.object", "broken.object", "broken.ani"})
    EXPECT_EQ(log.Count(LOG_WARN, std::string("scene.xml: scene mesh skipped, no model in [") + model + "]"), 1)
        << log.Text();
  EXPECT_EQ(log.Count(LOG_WARN, "scene.xml: element <root> [Root]: <mesh> without a file name, skipped"), 1)
      << log.Text();
  // Skipped meshes produce warnings only.
  EXPECT_EQ(log.Count(LOG_ERROR, ""), 0) << log.Text();
}

TEST_F(SceneGraphTest, RegistryOwnsNoEmitter) {
  const std::string emitter =
      "<emitter TTL=\"1\" GenSpeed=\"1\" Velocity=\"1\" AVelocity=\"1\" Phase=\"0\" width=\"1\" height=\"1\"/>";
  std::unique_ptr<CNode> first(Load(Node("Root", Node("Twin", emitter), "", "root")));
  // release stops the fixture from deleting this tree when the next Load resets it; first now owns
  // it.
  tree.release();
  std::unique_ptr<CNode> second(Load(Node("Root", Node("Twin", emitter), "", "root")));
  tree.release();
  // A second emitter of the same name takes over the registry entry.
  EXPECT_EQ(CEmitterManager::Instance().Get("Twin"), second->FindChild("Twin")) << "the later one replaces the entry";
  first.reset();
  // Deleting the older emitter leaves the entry that the newer one now holds.
  EXPECT_EQ(CEmitterManager::Instance().Get("Twin"), second->FindChild("Twin")) << "another's entry stays";
  second.reset();
  EXPECT_EQ(CEmitterManager::Instance().Get("Twin"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Lights in the render queue's light list.

using LightTest = ModelFixture;

TEST_F(LightTest, EnabledLightIsListedDisabledIsNot) {
  CLight light("Lamp", CMatrix(true));
  // QueueForRendering returns the number of lights it queued.
  EXPECT_EQ(light.QueueForRendering(), 1);
  EXPECT_EQ(queue->GetLightCount(), 1u);
  queue->ClearContainers();
  light.SetLightEnabled(false);
  EXPECT_EQ(light.QueueForRendering(), 0);
  EXPECT_EQ(queue->GetLightCount(), 0u);
}

TEST_F(LightTest, ListHoldsOnlyThisFramesLights) {
  auto* root = new CNode("Root", CMatrix(true));
  auto* light = new CLight("Lamp", CMatrix(true));
  root->AddChild(light);
  std::unique_ptr<CNode> tree(root);
  CNode* nearest[4] = {};
  // One frame processes the tree, reads the nearest lights, renders and clears, so the list should
  // hold only lights queued during that frame.
  auto frame = [&] {
    tree->ProcessTree(CNode::PROCESS_ALL);
    const int count = queue->GetNearestLights(CVector3(), nearest, 4);
    queue->RenderContainers();
    queue->ClearContainers();
    return count;
  };
  for (int i = 0; i < 999; ++i) frame();
  // Clearing every frame keeps the list from growing over repeated frames.
  EXPECT_EQ(frame(), 1) << "one light listed once after 1,000 frames";
  EXPECT_EQ(nearest[0], light);
  light->SetLightEnabled(false);
  EXPECT_EQ(frame(), 0);
  EXPECT_EQ(frame(), 0);
  light->SetLightEnabled(true);
  EXPECT_EQ(frame(), 1);
  // The light is queued, then its tree is deleted before the frame is rendered and cleared.
  tree->ProcessTree(CNode::PROCESS_ALL);
  tree.reset();
  queue->RenderContainers();
  queue->ClearContainers();
  EXPECT_EQ(queue->GetNearestLights(CVector3(), nearest, 4), 0) << "a deleted light is gone after its frame";
}

// ---------------------------------------------------------------------------------------------
// The demo scenes, from the folder the game reads.

class DemoSceneTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    // Scenes are read from the demo game's folder.
    CResourceManager::Instance().Init(QUENLOR_DEMO_GAME_DIR, true);
    log.Mark();
  }
};

TEST_F(DemoSceneTest, CameraAndAnimatedSceneLoadAsTheGameUsesThem) {
  std::unique_ptr<CNode> cameras(CObjectManager::Instance().LoadScene("camera.xml"));
  ASSERT_NE(cameras, nullptr);
  auto* camera = dynamic_cast<CCamera*>(cameras->FindChild("Camera01"));
  ASSERT_NE(camera, nullptr);
  // The same fixed lens as any loaded camera.
  EXPECT_FLOAT_EQ(camera->GetFov(), 43.0f);
  EXPECT_FLOAT_EQ(camera->GetNear(), 1.0f);
  EXPECT_FLOAT_EQ(camera->GetFar(), 20000.0f);
  CMatrix place(true);
  place.SetRow(3, CVector3(0, 0, -1015), 1.0f);
  EXPECT_TRUE(MatrixEq(camera->GetLocalMatrix(), place));

  std::unique_ptr<CNode> scene(CObjectManager::Instance().LoadScene("aniscene01.xml"));
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(log.Count(LOG_ERROR, ""), 0);
  CNode* dummies[5];
  for (int i = 0; i < 5; ++i) {
    // Turtle_Dummy01 to Turtle_Dummy05, each carrying an animation controller from its mesh.
    dummies[i] = scene->FindChild(("Turtle_Dummy0" + std::to_string(i + 1)).c_str());
    ASSERT_NE(dummies[i], nullptr) << i;
    ASSERT_NE(dummies[i]->GetController(), nullptr) << i;
  }
  auto* emitter = dynamic_cast<CParticleEmitter*>(CEmitterManager::Instance().Get("Bubbles01"));
  ASSERT_NE(emitter, nullptr);
  // The registry entry is the same node that sits in the tree.
  EXPECT_EQ(scene->FindChild("Bubbles01"), emitter);

  testsupport::FixedStepClock clock(100.0);
  testsupport::ScopedTimerClock timerClock(&clock);
  CTimer::Instance().Update();
  scene->PlayAnimation(false, true, 1.0f);
  std::vector<CMatrix> before;
  CTimer::Instance().Update();
  scene->ProcessTree(CNode::PROCESS_ALL);
  // World matrices after the first pass, kept for comparison after 20 more.
  for (CNode* dummy : dummies) before.push_back(dummy->GetWorldMatrix(0));
  CNode* nearest[2] = {};
  // One pass of ProcessTree queues the scene's light.
  EXPECT_EQ(queue->GetNearestLights(CVector3(), nearest, 2), 1) << "the light is listed after one pass";
  EXPECT_STREQ(nearest[0]->GetName(), "Omni01");
  for (int frame = 0; frame < 20; ++frame) {
    // Clearing before each pass keeps the light list to a single frame.
    queue->ClearContainers();
    CTimer::Instance().Update();
    scene->ProcessTree(CNode::PROCESS_ALL);
  }
  for (int i = 0; i < 5; ++i)
    EXPECT_FALSE(MatrixEq(dummies[i]->GetWorldMatrix(0), before[static_cast<size_t>(i)])) << "dummy " << i + 1 << " moves";
  // The emitter loads with emitting off, so no particles appear over 21 passes.
  EXPECT_EQ(emitter->GetChildCount(), 0) << "emitting is off";
  // The light list is cleared before the scene is deleted, so it holds no deleted light.
  queue->ClearContainers();
  scene.reset();
  cameras.reset();
  // Deleting the scene removes its emitter from the registry.
  EXPECT_EQ(CEmitterManager::Instance().Get("Bubbles01"), nullptr);
}

}  // namespace
