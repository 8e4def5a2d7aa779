// A player store in a private user folder and Profiles folder, with a fixed desktop size.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Business/settings.h"
#include "Services/services.h"
#include "scoped_env.h"
#include "temp_dir.h"

// Every test gets its own temporary folder, so store files, backups and profile files never carry
// over from one test to the next.
class StoreTest : public ::testing::Test {
 public:
  // The user folder must exist before loading, because path() and writeStore() both expect the
  // store file in docs/Thalvery 1.0.
  void SetUp() override {
    docs = temp.path() + "/docs";
    user = docs + "/Thalvery 1.0";
    profilesFolder = temp.path() + "/Profiles";
    std::filesystem::create_directories(user);
    std::filesystem::create_directories(profilesFolder);
    env.set("XDG_DOCUMENTS_DIR", docs);
    // Points profile file deletion at the temporary Profiles folder; TearDown sets it back to an
    // empty string.
    setProfileFolder(profilesFolder);
    // A fixed 1280 by 1024 answer lets the construction test expect those numbers on any machine.
    CGameServices::getSingleton().setDesktopSizeQuery([](int& width, int& height) {
      width = 1280;
      height = 1024;
    });
  }
  void TearDown() override {
    // Both globals are cleared here because plain TEST cases, such as the top score ones, run
    // without this fixture.
    setProfileFolder("");
    CGameServices::getSingleton().setDesktopSizeQuery(nullptr);
  }

  std::string path() const { return user + "/profiles.xml"; }
  std::string backup() const { return path() + ".bak"; }
  bool exists(const std::string& file) const { return std::filesystem::exists(file); }
  // The relative path must stay in step with the user folder built in SetUp, or path() would read
  // a different file.
  void writeStore(const std::string& bytes) const { temp.write("docs/Thalvery 1.0/profiles.xml", bytes); }
  std::string readStore() const { return testsupport::ReadFile(path()); }

  // Each call builds a new manager and reads the disk afresh, so a second load sees whatever the
  // first one rewrote or moved aside.
  std::unique_ptr<CSettingsManager> load() const {
    auto store = std::make_unique<CSettingsManager>();
    store->loadSettings();
    return store;
  }

  static std::string golden() { return testsupport::ReadFile(STORE_DATA_DIR "/fresh_profiles.xml"); }

  testsupport::TempDir temp;
  testsupport::ScopedEnv env;
  std::string docs;
  std::string user;
  std::string profilesFolder;
};

// A store file with the given profiles part, an empty score table and default settings.
inline std::string storeWith(const std::string& profiles, const std::string& scores = "<topScores />",
                             const std::string& settings =
                                 "<settings volume=\"50\" music=\"25\" fullscreen=\"1\" />") {
  // Parts are joined as profiles, scores, settings; passing an empty string leaves a part out, as
  // the absent-part cases do.
  return "<root><profiles>" + profiles + "</profiles>" + scores + settings + "</root>";
}

// One profile element with every attribute.
inline std::string profileElement(const std::string& name, int score = 0, int level = 0,
                                  int lives = 3) {
  return "<profile name=\"" + name + "\" lives=\"" + std::to_string(lives) + "\" level=\"" +
         std::to_string(level) + "\" score=\"" + std::to_string(score) +
         "\" difficulty=\"1\" tooltips=\"1\" tooltipsdata=\"01\" powerupshowed=\"0\" />";
}
