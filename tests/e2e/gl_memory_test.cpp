// A level left running on the GL backend under SDL's offscreen driver, as headless runs do:
// memory stays flat. The offscreen driver's swap ends no frame, so a frame the backend does not
// finish itself leaves the software rasteriser queueing work without end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Board/field.h"
#include "Board/tooltips.h"
#include "Game/game.h"
#include "Services/xmllocale.h"
#include "demo_program.h"
#include "gl_route_engine.h"
#include "platform/audio.h"
#include "quenlor_cegui.h"
#include "route.h"

namespace e2e {
namespace {

const int kSettleFrames = 60;    // the level's first frames: caches and pools fill
const int kLevelFrames = 1000;   // then watched
const std::string kPlayer = "Longrun";

// Resident memory in megabytes.
double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A stored player who has won the first two levels and seen every tooltip once.
void StoreProfile(const std::string& userFolder) {
  std::filesystem::create_directories(userFolder);
  std::ofstream out(userFolder + "/profiles.xml", std::ios::binary);
  out << "<root>\n    <profiles>\n        <profile name=\"" << kPlayer
      << "\" lives=\"3\" level=\"2\" score=\"2750\" difficulty=\"0\" tooltips=\"0\" tooltipsdata=\"\" "
         "powerupshowed=\"1\" />\n"
      << "        <lastProfile name=\"" << kPlayer << "\" />\n    </profiles>\n    <topScores />\n"
      << "    <settings volume=\"50\" music=\"25\" fullscreen=\"0\" />\n</root>\n";
}

TEST(GlMemory, ALevelLeftRunningOnTheOffscreenDriverKeepsItsMemoryFlat) {
  testsupport::DemoProgramOn<GlRouteEngine> program(QUENLOR_DEMO_BIN, plat::CreateOpenALSoundBackend());
  StoreProfile(program.UserFolder());
  Route route(*program.engine);
  Quenlor::CRoot& root = program.engine->root();
  root.AddFrameHandler(&route);
  auto settled = [&](int state) { return route.shown(state); };
  route.add("menu", [&] { return settled(GS_MENU) && Route::findText(Quenlor::ToGuiString(kPlayer)); }, 4000);
  route.addMenuToLevel();
  route.add("level in play", [&] { return settled(GS_PLAY) && route.game()->getBoard() != nullptr; }, 2000);
  double start = 0.0, peak = 0.0;
  std::vector<double> samples;
  route.add("level frames", [&, frame = 0]() mutable {
    ++frame;
    if (frame == kSettleFrames) start = ResidentMb();
    if (frame > kSettleFrames && frame % 100 == 0) samples.push_back(ResidentMb());
    if (frame > kSettleFrames) peak = std::max(peak, ResidentMb());
    return frame >= kSettleFrames + kLevelFrames;
  }, kSettleFrames + kLevelFrames + 10);
  route.when("close", [] { return true; }, [&] { route.close(); });

  std::vector<std::string> args = {"thalvery", "--data", program.DataFolder(), "--fixed-step", "50", "--seed", "7"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  const int result = runThalvery(static_cast<int>(argv.size()), argv.data());
  root.RemoveFrameHandler(&route);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(route.failure(), "");

  std::string trace;
  for (double mb : samples) trace += " " + std::to_string(static_cast<int>(mb));
  std::printf("resident MB after %d level frames: %.0f; every 100 frames after:%s; peak %.0f\n", kSettleFrames,
              start, trace.c_str(), peak);
  // Generous (the sanitizers' quarantine grows too): unfinished frames add over a megabyte each.
  EXPECT_LT(peak, start * 1.5 + 50.0);
}

}  // namespace
}  // namespace e2e
