// Hostile scene-graph and scene files: every prefix and thousands of seeded byte mutations of
// the demo and fixture files give a tree, null or the engine's exception, never a crash.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "World/sceneman.h"
#include "quenlor_exception.h"
#include "quenlor_node.h"
#include "quenlor_object.h"
#include "sprite_kit_fixture.h"
#include "temp_dir.h"

using namespace Quenlor;

namespace {

class HostileSceneTest : public testsupport::SpriteKitFixture {
 protected:
  void WriteDataSet() override {
    // The model and effect files that the demo scenes and the hand-written inputs name, so mutated
    // inputs that still reference them get past the file lookup and into the model loaders.
    for (const char* file : {"turtle_path01.object", "turtle_path02.object", "bubble.object", "plant_004.object",
                             "opaque.fx"})
      WriteData(file, testsupport::ReadFile(std::string(QUENLOR_DEMO_GAME_DIR) + "/" + file));
    WriteData(kName, "<root/>");  // known to the file system from now on; rewritten in place
  }
  void TearDown() override {
    CSceneManager::getSingleton().unloadScene();
    CObjectManager::Instance().Clear();
    SpriteKitFixture::TearDown();
  }
  static std::string Demo(const char* name) { return testsupport::ReadFile(std::string(QUENLOR_DEMO_GAME_DIR) + "/" + name); }

  // Both readers over the bytes; false when anything but a tree, null or the exception came out.
  void Try(const std::string& bytes) {
    dir.write("game/" + std::string(kName), bytes);
    // The object manager's reader goes first. Its tree is owned here and freed at the end of each
    // try, and a non-null tree is also processed, so damaged nodes get run and not just parsed.
    std::unique_ptr<CNode> tree(CObjectManager::Instance().LoadScene(kName));
    if (tree) tree->ProcessTree(CNode::PROCESS_ALL);
    try {
      // The scene manager's reader may throw the engine's Exception, which is expected; any other
      // std::exception is recorded as a failure, but the loop carries on.
      CSceneManager::getSingleton().reloadScene(kName);
    } catch (const Exception&) {
    } catch (const std::exception& e) {
      ADD_FAILURE() << "unexpected exception: " << e.what();
    }
    // Unloading after every input keeps one try's scene from still being current during the next.
    CSceneManager::getSingleton().unloadScene();
  }

  std::vector<std::string> Inputs() {
    return {Demo("camera.xml"), Demo("aniscene01.xml"), Demo("scene01.xml"),
            "<r name=\"R\" _41=\"1\"><node name=\"L\"><light color_r=\"x\"/><emitter GenSpeed=\"1e40\"/></node>"
            "<node name=\"M\" cameras=\"a,,b,\"><mesh name=\"turtle_path02.object\"/><camera/></node></r>",
            "<root><bg name=\"b.png\"/><fg name=\"f.png\"/><plant name=\"plant_004.object\" x=\"99999999999\" "
            "scale=\"nan\" bg=\"-1\"/><fgsprite name=\"s.png\" y=\"-7\"/></root>"};
  }

  static constexpr const char* kName = "hostile.xml";
};

TEST_F(HostileSceneTest, EveryPrefix) {
  for (const std::string& text : Inputs())
    for (size_t length = 0; length <= text.size(); ++length) {
      SCOPED_TRACE(length);
      Try(text.substr(0, length));
      ASSERT_FALSE(HasFatalFailure());
    }
}

TEST_F(HostileSceneTest, SeededByteMutations) {
  std::mt19937 random(20261213u);
  const std::vector<std::string> inputs = Inputs();
  const char interesting[] = "<>/=\"'!?&;, \n\x00\xff" "0123456789-.e";
  for (int round = 0; round < 2000; ++round) {
    // Inputs are taken in turn: with five inputs, round 7 mutates inputs[2].
    std::string text = inputs[static_cast<size_t>(round) % inputs.size()];
    const int edits = 1 + static_cast<int>(random() % 8);
    // The loop ends early if erasing emptied the text, because the modulo by text.size() below
    // needs a non-empty string.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = random() % text.size();
      switch (random() % 4) {
        case 0: text[at] = static_cast<char>(random() & 0xFF); break;
        // sizeof counts the embedded zero byte but not the terminator, so subtracting one still
        // lets the zero byte be picked.
        case 1: text[at] = interesting[random() % (sizeof interesting - 1)]; break;
        case 2: text.erase(at, 1 + random() % 16); break;
        // Copies up to 64 bytes from a random spot and inserts them at another; substr and erase
        // both clamp counts that run past the end.
        default: text.insert(at, text.substr(random() % text.size(), 1 + random() % 64)); break;
      }
    }
    SCOPED_TRACE(round);
    Try(text);
    ASSERT_FALSE(HasFatalFailure());
  }
}

}  // namespace
