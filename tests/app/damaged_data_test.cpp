// Damage the program recovers from: the splash picture, an effect file and the scenes the play
// goes on without, each missing, empty or cut, are handled one way, with a WARN line naming the
// file and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "World/animals.h"
#include "application.h"
#include "device_fixture.h"
#include "quenlor_cegui.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_node.h"
#include "quenlor_object.h"
#include "quenlor_texturemanager.h"

using Quenlor::CClientApplication;
using Quenlor::LOG_WARN;

namespace {

enum class Damage { None, Missing, Empty, Cut };

const struct {
  const char* name;
  Damage damage;
} kDamages[] = {{"missing", Damage::Missing}, {"empty", Damage::Empty}, {"cut in half", Damage::Cut}};

class DamagedData : public testsupport::QueueFixture {
 protected:
  void TearDown() override {
    Quenlor::CTextureManager::Instance().DeleteTexture("splash.jpg");
    QueueFixture::TearDown();
  }
  // `bytes` as the file `name` after `damage`.
  void Place(const std::string& name, const std::string& bytes, Damage damage) {
    if (damage == Damage::Missing) return;
    WriteData(name, damage == Damage::Empty ? std::string() : damage == Damage::Cut ? bytes.substr(0, bytes.size() / 2)
                                                                                     : bytes);
  }
};

TEST_F(DamagedData, SplashPictureIsShownOrLeftOutWithAWarning) {
  WritePng("whole.png", 64, 32, std::vector<uint32_t>(64 * 32, 0xFF204060u));
  Rescan();
  const std::string picture = testsupport::ReadFile(dir.file("game/whole.png"));
  ASSERT_FALSE(picture.empty());
  WriteData("splash.jpg", picture);
  Rescan();
  EXPECT_TRUE(CClientApplication::loadSplash());
  EXPECT_EQ(log.CountContaining(LOG_WARN, ""), 0) << log.Text();
  {
    // Drawn at its own size: the top level alone, as the start prefetches it.
    const Quenlor::CTextureInstance splash = Quenlor::CTextureManager::Instance().LoadTexture(
        "splash.jpg", static_cast<unsigned>(-1), static_cast<unsigned>(-1), 1, plat::FMT_UNKNOWN);
    ASSERT_NE(splash.GetTexture(), nullptr);
    ASSERT_EQ(splash.GetTexture()->GetFrameCount(), 1u);
    EXPECT_EQ(splash.GetTexture()->GetFrame(0)->GetLevelCount(), 1u);
  }
  Quenlor::CTextureManager::Instance().DeleteTexture("splash.jpg");

  for (const auto& c : kDamages) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.file("game/splash.jpg"));
    Place("splash.jpg", picture, c.damage);
    Rescan();
    log.Mark();
    bool shown = true;
    ASSERT_NO_THROW(shown = CClientApplication::loadSplash());
    EXPECT_FALSE(shown);
    EXPECT_TRUE(log.Has(LOG_WARN, "[splash.jpg]: ")) << log.Text();
    EXPECT_TRUE(log.Has(LOG_WARN, "the game starts without its splash")) << log.Text();
    // The controller's sprite then finds an empty picture instead of failing again.
    Quenlor::CTextureInstance splash;
    ASSERT_NO_THROW(splash = Quenlor::CTextureManager::Instance().LoadTexture(
                        "splash.jpg", static_cast<unsigned>(-1), static_cast<unsigned>(-1), -1, plat::FMT_UNKNOWN));
    ASSERT_NE(splash.GetTexture(), nullptr);
    EXPECT_EQ(splash.GetTexture()->GetFrameCount(), 0u);
    Quenlor::CTextureManager::Instance().DeleteTexture("splash.jpg");
  }
}

TEST_F(DamagedData, DamagedEffectGivesTheDefaultEffectWithAWarning) {
  const std::string effect = testsupport::ReadFile(QUENLOR_DATA_EFFECTS "/TranspNoLight.fx");
  ASSERT_FALSE(effect.empty());
  for (const auto& c : kDamages) {
    SCOPED_TRACE(c.name);
    const std::string name = std::string("damaged_") + (c.damage == Damage::Missing ? "m" : c.damage == Damage::Empty ? "e" : "c") + ".fx";
    Place(name, effect, c.damage);
    Rescan();
    log.Mark();
    EXPECT_EQ(queue->GetEffect(name.c_str(), true), queue->GetEffect(nullptr, false));
    EXPECT_TRUE(log.Has(LOG_WARN, "[" + name + "]: ")) << log.Text();
    EXPECT_TRUE(log.Has(LOG_WARN, "the default effect is used")) << log.Text();
  }
}

// The animals' scene missing, empty or cut leaves the animals out; a camera attribute renamed
// keeps its identity value. Each is a WARN line naming the file and what was taken, no ERROR.
TEST_F(DamagedData, SceneDamageThePlayGoesOnWithoutNamesTheFile) {
  const std::string animals = testsupport::ReadFile(QUENLOR_DATA_SCENES "/aniscene01.xml");
  std::string camera = testsupport::ReadFile(QUENLOR_DATA_SCENES "/camera.xml");
  ASSERT_NE(camera.find(" _43=\"-1015\""), std::string::npos);
  camera.replace(camera.find(" _43=\"-1015\""), 4, " _43x");
  const struct {
    const char* file;
    std::string text;
    Damage damage;
    const char* warning;
  } cases[] = {
      {"aniscene01.xml", animals, Damage::Missing,
       "[aniscene01.xml]: Failed to get file [aniscene01.xml] from VFS; the animals are left out"},
      {"aniscene01.xml", animals, Damage::Empty,
       "[aniscene01.xml]: Failed to get file [aniscene01.xml] from VFS; the animals are left out"},
      {"aniscene01.xml", animals, Damage::Cut, "[aniscene01.xml]: the scene file does not parse: "},
      {"camera.xml", camera, Damage::None,
       "camera.xml: element <node> [Camera01] attribute [_43] of <node> missing or unreadable, 0 taken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(static_cast<int>(c.damage)));
    std::filesystem::remove(dir.file(std::string("game/") + c.file));
    Place(c.file, c.text, c.damage);
    Rescan();
    log.Mark();
    if (std::string(c.file) == "camera.xml") {
      std::unique_ptr<Quenlor::CNode> cameras(Quenlor::CObjectManager::Instance().LoadScene(c.file));
      EXPECT_NE(cameras, nullptr);
    } else {
      CAnimalScene::getSingleton().loadAnimals();
      EXPECT_TRUE(log.Has(LOG_WARN, "; the animals are left out")) << log.Text();
      CAnimalScene::getSingleton().clear();
    }
    EXPECT_TRUE(log.Has(LOG_WARN, c.warning)) << log.Text();
    EXPECT_EQ(log.CountContaining(Quenlor::LOG_ERROR, ""), 0) << log.Text();
  }
}

// A skin file that names no file (a font without "filename") is refused like a missing file,
// not taken as the resource manager's empty name, which it asserts against.
TEST_F(DamagedData, GuiFileWithoutAFileNameIsRefused) {
  Quenlor::CCEGUIResourceProvider provider;
  CEGUI::RawDataContainer data;
  try {
    provider.loadRawDataContainer("", data, "");
    ADD_FAILURE() << "no exception";
  } catch (const Quenlor::Exception& e) {
    EXPECT_EQ(e.GetCode(), Quenlor::ERR_FILE_NOT_FOUND);
  }
  EXPECT_EQ(data.getDataPtr(), nullptr);
}

// A skin file must open with the element of its kind: the library's readers would take an
// "Image" before any "Imageset" and reach an imageset that is not there.
TEST_F(DamagedData, GuiFileOpeningWithAnotherElementIsRefused) {
  const struct {
    const char* file;
    const char* text;
    bool taken;
  } cases[] = {
      {"a.imageset", "<?xml version=\"1.0\" ?>\n<!-- <Image> -->\n<Imageset name=\"a\"><Image name=\"x\"/></Imageset>",
       true},
      {"b.imageset", "<?xml version=\"1.0\" ?>\n<Imagesex name=\"b\"><Image name=\"x\"/></Imagesex>", false},
      {"c.looknfeel", "<Image name=\"x\"/>", false},
      {"d.scheme", "<GUIScheme name=\"d\"/>", true},
      {"e.font", "", false},
      {"f.layout", "<!-- never closed", false},
      {"g.txt", "anything", true},
  };
  for (const auto& c : cases) WriteData(c.file, c.text);
  Rescan();
  Quenlor::CCEGUIResourceProvider provider;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CEGUI::RawDataContainer data;
    if (c.taken) {
      EXPECT_NO_THROW(provider.loadRawDataContainer(c.file, data, ""));
      provider.unloadRawDataContainer(data);
    } else {
      EXPECT_THROW(provider.loadRawDataContainer(c.file, data, ""), Quenlor::Exception);
      EXPECT_EQ(data.getDataPtr(), nullptr);
    }
  }
}

}  // namespace
