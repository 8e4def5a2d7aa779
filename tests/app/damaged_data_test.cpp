// Damage the program recovers from: the splash picture and an effect file, each missing, empty
// or cut, are handled one way, with a WARN line naming the file and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "application.h"
#include "device_fixture.h"
#include "quenlor_log.h"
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

}  // namespace
