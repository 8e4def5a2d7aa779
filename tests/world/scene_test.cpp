// Level scene files: the pictures, plants and foreground sprites around the board, and what the
// board's drawing submits of them; the demo "scene01.xml".
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Sprites/sprite.h"
#include "World/sceneman.h"
#include "math_compare.h"
#include "model_writer.h"
#include "platform/fx_format.h"
#include "platform/vertex_format.h"
#include "quenlor_exception.h"
#include "quenlor_object.h"
#include "sprite_kit_fixture.h"
#include "temp_dir.h"

using namespace Quenlor;
using testsupport::MatrixEq;
using testsupport::VectorNear;

namespace {

namespace of = Quenlor::objectfile;

// A plant model: a root quad drawn through the sprite effect with one leaf quad below it.
std::string PlantModel(const std::string& rootName) {
  // Builds the model as records and serialises them with WriteObject. The root and its leaf are
  // identical quads that differ only by name, and that name is what the render-log heads show.
  of::ObjectRecord r;
  of::MaterialRecord material;
  material.id = 1;
  material.effect = "TranspNoLight.fx";
  r.materials = {material};
  auto quad = [](const std::string& name) {
    of::NodeRecord node;
    node.name = name;
    modelwriter::Identity(node.matrix);
    node.kind = of::KIND_MESH;
    node.vertexFormat = plat::FVF_XYZ;
    node.vertexCountField = 4;
    // The four corners of a unit square in the z = 0 plane: twelve floats, three per vertex,
    // matching FVF_XYZ and the count of 4.
    const float xyz[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    node.vertices.assign(reinterpret_cast<const uint8_t*>(xyz), reinterpret_cast<const uint8_t*>(xyz) + sizeof xyz);
    // Two triangles, (0,1,2) and (2,1,3), covering the square.
    node.indices = {0, 1, 2, 2, 1, 3};
    node.subsets = {of::SubsetRecord{1, 0, 2}};
    return node;
  };
  r.root = quad(rootName);
  r.root.children = {quad(rootName + "Leaf")};
  r.animationSet.name = "sway";
  of::AnimationRecord sway;
  // The animation targets the leaf, so a playing animation on child 0 shows that the loader
  // started the whole tree, not just the root.
  sway.node = rootName + "Leaf";
  // Keys at 0 and 1000 move the leaf from the origin to y = 5.
  sway.positionKeys = {{0.0f, CVector3()}, {1000.0f, CVector3(0, 5, 0)}};
  r.animationSet.animations = {sway};
  return modelwriter::WriteObject(r);
}

// Reads the fog colour whenever it is queued.
struct FogProbe : CNode {
  int QueueForRendering() override {
    // The colour is queried at queue time, so seen holds the fog colour in force while the plant
    // tree is processed; it stays 0 if the node is never queued.
    CD3D9RenderSystem::Instance().GetDevice()->GetRenderState(plat::fx::RS_FOGCOLOR, seen);
    return 0;
  }
  uint32_t seen = 0;
};

class SceneFileTest : public testsupport::SpriteKitFixture {
 protected:
  void SetUp() override {
    loaderDone = true;
    SpriteKitFixture::SetUp();
  }
  void WriteDataSet() override {
    for (const char* picture : {"bg.png", "fg.png", "s1.png", "s2.png"}) WritePng(picture, 8, 4, 0xFF808080u);
    Write("front.object", PlantModel("Front"));
    Write("back.object", PlantModel("Back"));
  }
  void TearDown() override {
    CSceneManager::getSingleton().setVisible(false);
    CSceneManager::getSingleton().unloadScene();
    CObjectManager::Instance().Clear();
    SpriteKitFixture::TearDown();
  }
  CScene* Load(const std::string& text) {
    // Rescan makes the freshly written file visible to the loader. Marking the log just before
    // reloading is what lets each case in AbsurdNumbersTakeTheirDefaultsWithAWarning expect
    // exactly its own warning, or none, after earlier cases warned.
    WriteData("level.xml", text);
    Rescan();
    log.Mark();
    CSceneManager::getSingleton().reloadScene("level.xml");
    // getScene returns null while the manager is hidden, as NothingWhileNotVisible shows, so Load
    // must make it visible before asking.
    CSceneManager::getSingleton().setVisible(true);
    return CSceneManager::getSingleton().getScene();
  }
  // The render log of one drawFrontLayers.
  std::vector<std::string> Draw() {
    renderLog->Clear();
    CSceneManager::getSingleton().drawFrontLayers();
    return renderLog->Lines();
  }
  // The first words of each line: "other Front", "sprite fg.png".
  static std::vector<std::string> Heads(const std::vector<std::string>& lines) {
    std::vector<std::string> heads;
    // Cuts each line before its second space, so "other Front ..." gives "other Front". A line
    // with fewer than two spaces is kept whole, because find returns npos.
    for (const std::string& line : lines) heads.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
    return heads;
  }
};

TEST_F(SceneFileTest, FullSceneFile) {
  CScene* scene = Load(
      "<root><bg name=\"bg.png\"/><bg name=\"ignored.png\"/><fg name=\"fg.png\"/>"
      "<plant name=\"front.object\" x=\"-300\" y=\"-250\" scale=\"2.5\"/>"
      "<plant name=\"back.object\" x=\"100\" y=\"50\" bg=\"1\"/>"
      "<fgsprite name=\"s1.png\" x=\"200\" y=\"-280\"/><fgsprite name=\"s2.png\"/></root>");
  ASSERT_NE(scene, nullptr);
  // Only the first <bg> counts; the second, naming ignored.png, leaves no trace.
  EXPECT_EQ(scene->background->getTextureName(), "bg.png");
  EXPECT_EQ(scene->background->getColour(), 0xFFFFFFFFu);
  EXPECT_FALSE(scene->background->isFiltered());
  EXPECT_EQ(scene->foreground->getTextureName(), "fg.png");
  EXPECT_EQ(scene->foreground->getAnchor(), 2);
  EXPECT_TRUE(VectorNear(scene->foreground->getPosition(), CVector3(-400, -300, 0)));
  ASSERT_EQ(scene->frontPlants.size(), 1u);
  ASSERT_EQ(scene->backPlants.size(), 1u);
  // Row-major with the translation in row 3: scale 2.5 on the diagonal, and the plant's x and y,
  // -300 and -250, in the last row.
  const CMatrix front(2.5f, 0, 0, 0, 0, 2.5f, 0, 0, 0, 0, 2.5f, 0, -300, -250, 0, 1);
  EXPECT_TRUE(MatrixEq(scene->frontPlants[0]->GetLocalMatrix(), front));
  // bg="1" sends this plant to backPlants; only its translation is checked.
  EXPECT_TRUE(VectorNear(scene->backPlants[0]->GetLocalMatrix().GetRow(3), CVector3(100, 50, 0)));
  EXPECT_TRUE(scene->frontPlants[0]->GetChild(0)->IsAnimationPlaying()) << "the whole tree plays";
  ASSERT_EQ(scene->foregroundSprites.size(), 2u);
  EXPECT_EQ(scene->foregroundSprites[0]->getTextureName(), "s1.png");
  EXPECT_EQ(scene->foregroundSprites[0]->getAnchor(), 2);
  EXPECT_TRUE(VectorNear(scene->foregroundSprites[0]->getPosition(), CVector3(200, -280, 0)));
  // A sprite without x and y sits at the origin.
  EXPECT_TRUE(VectorNear(scene->foregroundSprites[1]->getPosition(), CVector3()));

  // The order is front plants, then the foreground picture, then back plants, then the sprites in
  // file order; each plant submits its root before its leaf.
  const std::vector<std::string> expected = {"other Front", "other FrontLeaf", "sprite fg.png", "other Back",
                                             "other BackLeaf", "sprite s1.png", "sprite s2.png"};
  EXPECT_EQ(Heads(Draw()), expected);
  EXPECT_EQ(log.Count(LOG_ERROR, ""), 0);
}

TEST_F(SceneFileTest, PlantWithoutOptionsStandsAtTheOriginUnscaledInFront) {
  CScene* scene = Load("<root><bg name=\"bg.png\"/><fg name=\"fg.png\"/><plant name=\"front.object\"/></root>");
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->frontPlants.size(), 1u);
  EXPECT_TRUE(scene->backPlants.empty());
  // With no x, y, scale or bg, the local matrix is expected to equal CMatrix(true), the unmoved
  // and unscaled case of the test's name.
  EXPECT_TRUE(MatrixEq(scene->frontPlants[0]->GetLocalMatrix(), CMatrix(true)));
}

TEST_F(SceneFileTest, WithoutPlantsAndSpritesOnlyTheForegroundIsSubmitted) {
  ASSERT_NE(Load("<root><fg name=\"fg.png\"/><bg name=\"bg.png\"/></root>"), nullptr);
  const std::vector<std::string> lines = Draw();
  ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
  EXPECT_EQ(Heads(lines)[0], "sprite fg.png") << "the background is the scene stage's";
}

TEST_F(SceneFileTest, PlantsAreProcessedWithAWhiteFogColourThatIsPutBack) {
  CScene* scene = Load(
      "<root><bg name=\"bg.png\"/><fg name=\"fg.png\"/><plant name=\"front.object\"/>"
      "<plant name=\"back.object\" bg=\"2\"/></root>");
  ASSERT_NE(scene, nullptr);
  // Each probe joins a plant tree, so it is queued while that group is drawn.
  auto* frontProbe = new FogProbe();
  auto* backProbe = new FogProbe();
  scene->frontPlants[0]->AddChild(frontProbe);
  scene->backPlants[0]->AddChild(backProbe);
  // A non-white value, 0x00123456 or 1193046 in decimal, so a restore can be told apart from the
  // white the plants get.
  device().SetRenderState(plat::fx::RS_FOGCOLOR, 0x00123456u);
  // An index into the device record, so only this draw's calls are checked.
  const size_t start = record().size();
  Draw();
  EXPECT_EQ(frontProbe->seen, 0xFFFFFFFFu);
  EXPECT_EQ(backProbe->seen, 0xFFFFFFFFu);
  uint32_t after = 0;
  device().GetRenderState(plat::fx::RS_FOGCOLOR, after);
  EXPECT_EQ(after, 0x00123456u);
  std::vector<std::string> fog;
  for (size_t i = start; i < record().size(); ++i)
    if (record()[i].rfind("SetRenderState 34 ", 0) == 0) fog.push_back(record()[i]);
  // White (4294967295, which is 0xFFFFFFFF), then the previous value, once for the front plants
  // and once for the back plants.
  const std::vector<std::string> expected = {"SetRenderState 34 4294967295", "SetRenderState 34 1193046",
                                             "SetRenderState 34 4294967295", "SetRenderState 34 1193046"};
  EXPECT_EQ(fog, expected);
}

TEST_F(SceneFileTest, NothingWhileNotVisible) {
  ASSERT_NE(Load("<root><bg name=\"bg.png\"/><fg name=\"fg.png\"/><plant name=\"front.object\"/></root>"), nullptr);
  CSceneManager::getSingleton().setVisible(false);
  // Hiding makes getScene null and the draw empty, though the scene is still loaded.
  EXPECT_EQ(CSceneManager::getSingleton().getScene(), nullptr);
  EXPECT_TRUE(Draw().empty());
  CSceneManager::getSingleton().unloadScene();
  CSceneManager::getSingleton().setVisible(true);
  // Showing again after unloading brings nothing back, because the unload done while hidden took
  // effect.
  EXPECT_EQ(CSceneManager::getSingleton().getScene(), nullptr);
  EXPECT_TRUE(Draw().empty());
}

TEST_F(SceneFileTest, ReloadFreesTheOldScene) {
  for (int i = 0; i < 3; ++i) {
    CScene* scene = Load(
        "<root><bg name=\"bg.png\"/><fg name=\"fg.png\"/><plant name=\"front.object\"/>"
        "<fgsprite name=\"s1.png\"/></root>");
    ASSERT_NE(scene, nullptr);
  }
  // Four heads, Front, FrontLeaf, fg.png and s1.png: only the last of the three loads is drawn.
  EXPECT_EQ(Heads(Draw()).size(), 4u);  // LeakSanitizer checks the two scenes before
}

TEST_F(SceneFileTest, MalformedFilesThrowAndKeepTheCurrentScene) {
  CScene* kept = Load("<root><bg name=\"bg.png\"/><fg name=\"fg.png\"/></root>");
  ASSERT_NE(kept, nullptr);
  std::string deep;
  // 100,000 opening tags with no closing ones, for the nesting-depth row.
  for (int i = 0; i < 100000; ++i) deep += "<root>";
  const struct {
    const char* what;
    std::string text;
  } rows[] = {
      {"no XML", "<root><bg name=\"bg.png\"/"},
      {"no bg", "<root><fg name=\"fg.png\"/></root>"},
      {"no fg", "<root><bg name=\"bg.png\"/></root>"},
      {"bg without name", "<root><bg/><fg name=\"fg.png\"/></root>"},
      {"fg with an empty name", "<root><bg name=\"bg.png\"/><fg name=\"\"/></root>"},
      {"plant without name", "<root><bg name=\"bg.png\"/><fg name=\"fg.png\"/><plant x=\"1\"/></root>"},
      {"fgsprite without name", "<root><bg name=\"bg.png\"/><fg name=\"fg.png\"/><fgsprite/></root>"},
      {"no root element", "<!-- only a comment -->"},
      {"100,000 levels", deep},
  };
  // LoadScene is called directly here, unlike in Load, so the exception reaches the test; every
  // malformed file must give the same code, details and origin.
  for (const auto& row : rows) {
    WriteData("bad.xml", row.text);
    Rescan();
    try {
      CSceneManager::getSingleton().LoadScene("bad.xml");
      ADD_FAILURE() << row.what << ": no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetCode(), 0u) << row.what;
      EXPECT_EQ(e.GetDetails(), "Failed to load scene file [bad.xml]") << row.what;
      EXPECT_EQ(e.GetFunction(), "CSceneManager::LoadScene()");
      EXPECT_EQ(e.GetFile(), "Source/Game/sceneman");
      EXPECT_EQ(e.GetLine(), 95);
    }
    // A failed load leaves the previous scene current, as the same pointer.
    EXPECT_EQ(CSceneManager::getSingleton().getScene(), kept) << row.what;
  }
  // A file that does not exist throws too; its fields are not checked.
  EXPECT_THROW(CSceneManager::getSingleton().LoadScene("absent.xml"), Exception);
}

TEST_F(SceneFileTest, PlantWithoutModelIsSkippedWithAWarningNamingTheScene) {
  CScene* scene = Load(
      "<root><bg name=\"bg.png\"/><fg name=\"fg.png\"/><plant name=\"absent.object\"/>"
      "<plant name=\"front.object\"/></root>");
  ASSERT_NE(scene, nullptr);
  // The missing model drops only its own plant; front.object after it still loads.
  EXPECT_EQ(scene->frontPlants.size(), 1u);
  EXPECT_EQ(log.Count(LOG_WARN, "level.xml: scene plant skipped, no model in [absent.object]"), 1) << log.Text();
  EXPECT_EQ(log.CountContaining(LOG_ERROR, ""), 0) << log.Text();
}

// A number no decoration can use: the decoration stays, at its default, and one WARN line
// names the file, the number and the default.
TEST_F(SceneFileTest, AbsurdNumbersTakeTheirDefaultsWithAWarning) {
  // scale doubles as the selector: 0 marks a <fgsprite> case whose position is checked on the
  // sprite, and any other value is the plant's expected scale.
  struct Case {
    const char* element;
    const char* warning;  // after "level.xml: "
    CVector3 position;
    float scale;
  } cases[] = {
      {"<plant name=\"front.object\" x=\"2147483647\" y=\"-250\"/>",
       "<plant> \"x\" [2147483647] outside -800 to 800, 0 taken", CVector3(0, -250, 0), 1.0f},
      {"<plant name=\"front.object\" x=\"10\" y=\"-1e300\"/>",
       "<plant> \"y\" [-1e+300] outside -600 to 600, 0 taken", CVector3(10, 0, 0), 1.0f},
      {"<plant name=\"front.object\" scale=\"2147483647\"/>",
       "<plant> \"scale\" [2147483647] outside 0.01 to 10, 1 taken", CVector3(), 1.0f},
      {"<plant name=\"front.object\" scale=\"-2\"/>", "<plant> \"scale\" [-2] outside 0.01 to 10, 1 taken",
       CVector3(), 1.0f},
      {"<plant name=\"front.object\" scale=\"nan\"/>", "<plant> \"scale\" [nan] outside 0.01 to 10, 1 taken",
       CVector3(), 1.0f},
      {"<fgsprite name=\"s1.png\" x=\"-2147483648\" y=\"40\"/>",
       "<fgsprite> \"x\" [-2147483648] outside -800 to 800, 0 taken", CVector3(0, 40, 0), 0.0f},
      {"<fgsprite name=\"s1.png\" x=\"800\" y=\"-600\"/>", nullptr, CVector3(800, -600, 0), 0.0f},
      {"<plant name=\"front.object\" x=\"-800\" scale=\"10\"/>", nullptr, CVector3(-800, 0, 0), 10.0f},
  };
  // The warnings give the ranges: x from -800 to 800, y from -600 to 600, scale from 0.01 to 10.
  // The last two cases sit on the limits (800, -600, -800, 10) and expect no warning, so the ends
  // count as inside. nan is expected to be rejected, and -1e300 is printed as -1e+300.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    CScene* scene = Load(std::string("<root><bg name=\"bg.png\"/><fg name=\"fg.png\"/>") + c.element + "</root>");
    ASSERT_NE(scene, nullptr);
    if (c.scale > 0.0f) {
      ASSERT_EQ(scene->frontPlants.size(), 1u);
      const CMatrix& local = scene->frontPlants[0]->GetLocalMatrix();
      EXPECT_TRUE(VectorNear(local.GetRow(3), c.position));
      EXPECT_FLOAT_EQ(local.m[0][0], c.scale);
    } else {
      ASSERT_EQ(scene->foregroundSprites.size(), 1u);
      EXPECT_TRUE(VectorNear(scene->foregroundSprites[0]->getPosition(), c.position));
    }
    if (c.warning) {
      EXPECT_EQ(log.Count(LOG_WARN, std::string("level.xml: ") + c.warning), 1) << log.Text();
    } else {
      EXPECT_EQ(log.CountContaining(LOG_WARN, ""), 0) << log.Text();
    }
  }
}

// The demo level scene with pictures of its names.
class DemoLevelSceneTest : public SceneFileTest {
 protected:
  void WriteDataSet() override {
    for (const char* file : {"scene01.xml", "plant_004.object", "opaque.fx"})
      WriteData(file, testsupport::ReadFile(std::string(QUENLOR_DEMO_GAME_DIR) + "/" + file));
    for (const char* picture : {"scene01_bg.jpg", "scene01_fg.png", "shell_sprite.png"}) forget.insert(picture);
    // Only two of the three pictures are written here; the test itself writes the background.
    for (const char* picture : {"scene01_fg.png", "shell_sprite.png"}) WritePng(picture, 16, 8, 0xFF406080u);
  }
};

TEST_F(DemoLevelSceneTest, FrontLayersArePlantsForegroundPlantsAndSprites) {
  // The background is a picture of the data set the game ships; a PNG stands in for it here.
  WritePng("scene01_bg.jpg", 16, 8, 0xFF000000u);
  // Rescan after writing the background so the loader finds it, as Load does after its own write.
  Rescan();
  CSceneManager::getSingleton().reloadScene("scene01.xml");
  CSceneManager::getSingleton().setVisible(true);
  CScene* scene = CSceneManager::getSingleton().getScene();
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->frontPlants.size(), 1u);
  ASSERT_EQ(scene->backPlants.size(), 1u);
  ASSERT_EQ(scene->foregroundSprites.size(), 1u);
  const std::vector<std::string> heads = Heads(Draw());
  std::vector<std::string> order;
  // Consecutive heads of the same kind collapse into one entry, and any "other ..." head counts as
  // plant, so the check pins the layer order and not the node names; for example, "other X"
  // followed by "other XLeaf" becomes one "plant".
  for (const std::string& head : heads) {
    const std::string kind = head.rfind("other", 0) == 0 ? "plant" : head;
    if (order.empty() || order.back() != kind) order.push_back(kind);
  }
  const std::vector<std::string> expected = {"plant", "sprite scene01_fg.png", "plant", "sprite shell_sprite.png"};
  EXPECT_EQ(order, expected) << ::testing::PrintToString(heads);
}

}  // namespace
