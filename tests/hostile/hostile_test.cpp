// Damaged data, as a new player would meet it: one file of the demo data set cut in half, emptied,
// or with its first number made 2147483647, and the program started in process on the recording
// fake to the first level in play, where one match is made. Every case either ends with exit 1
// and a message naming the file, or plays: items, buttons and cursor shown, the board settling
// after the match. A run that plays after reading the damaged file should have a WARN (or ERROR)
// line naming it; one that plays without (the damage changed nothing the game uses, or nobody
// said so) is printed for review.
// Each case prints one line "HOSTILE <file> <damage>: <outcome>".
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>

#include "Sprites/spritevb.h"
#include "playthrough.h"
#include "quenlor_exception.h"
#include "quenlor_resource.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_texturemanager.h"
#include "stages.h"

namespace e2e {
namespace {

enum class Damage { Cut, Empty, Number };

struct Case {
  std::string file;
  Damage damage;
};

const char* DamageName(Damage damage) {
  return damage == Damage::Cut ? "cut" : damage == Damage::Empty ? "empty" : "number";
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.file << " " << DamageName(c.damage); }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Pictures, sounds, fonts and models have no text number to change.
[[maybe_unused]] bool IsText(const std::string& file) {
  const std::string ext = Lower(file.substr(file.rfind('.') + 1));
  for (const char* binary : {"png", "jpg", "dds", "ogg", "ttf", "object", "dat"})
    if (ext == binary) return false;
  return true;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
#ifdef QUENLOR_HOSTILE_ALL
  // Every file of the demo set that exists: the manifest's first column.
  std::ifstream manifest(QUENLOR_DATA_MANIFEST);
  for (std::string line; std::getline(manifest, line);) {
    if (line.empty() || line[0] == '#' || line.find("pending") != std::string::npos) continue;
    std::string file = line.substr(0, line.find('|'));  // names may hold blanks
    file.erase(file.find_last_not_of(' ') + 1);
    for (Damage damage : {Damage::Cut, Damage::Empty, Damage::Number})
      if (damage != Damage::Number || IsText(file)) cases.push_back({file, damage});
  }
#else
  // One of each kind of reader the start to the first level goes through.
  cases = {{"init.lua", Damage::Cut},        {"splash.jpg", Damage::Cut},    {"TranspNoLight.fx", Damage::Cut},
           {"level01.xml", Damage::Cut}  ,   {"locale.xml", Damage::Empty},  {"cursor.ifl", Damage::Number},
           {"item01.map", Damage::Number},   {"Glimmerlook.looknfeel", Damage::Cut}};
#endif
  return cases;
}

// The names the program asked the file system for, in lower case (lookup ignores case).
std::mutex g_readMutex;
std::set<std::string> g_read;
void NoteRead(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_readMutex);
  g_read.insert(Lower(name));
}

// With QUENLOR_HOSTILE_READS naming the list an undamaged run wrote (the case Baseline writes
// it), a file the program does not read on the way is passed by: its damage cannot change the run.
bool ReadOnTheWay(const std::string& file) {
  const char* list = std::getenv("QUENLOR_HOSTILE_READS");
  if (!list || !*list) return true;
  std::ifstream in(list);
  if (!in) return true;
  for (std::string line; std::getline(in, line);)
    if (line == Lower(file)) return true;
  return false;
}

unsigned Frames(const std::string& texture) {
  Quenlor::CTextureInstance instance = Quenlor::CTextureManager::Instance().LoadTexture(
      texture, static_cast<unsigned>(-1), static_cast<unsigned>(-1), -1, plat::FMT_UNKNOWN);
  return instance.GetTexture() ? instance.GetTexture()->GetFrameCount() : 0;
}

class Hostile : public Playthrough, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    Playthrough::SetUp();
    // What would be a message box goes to standard error only.
    program->env.set("SDL_VIDEODRIVER", "dummy");
    {
      std::lock_guard<std::mutex> lock(g_readMutex);
      g_read.clear();
    }
  }
  void TearDown() override {
    Quenlor::CResourceManager::Instance().SetReadHook(nullptr);
    Playthrough::TearDown();
  }

  // The file as the data copy holds it: loose (anywhere below the folder) or packed.
  bool Original(const std::string& name, std::string& bytes, std::string& where) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(program->DataFolder()))
      if (entry.is_regular_file() && Lower(entry.path().filename().string()) == Lower(name)) {
        where = entry.path().string();
        bytes = testsupport::ReadFile(where);
        return true;
      }
    where = program->DataFolder() + "/" + name;
    try {
      Quenlor::CResourceManager::Instance().Init(program->DataFolder().c_str(), true);
      Quenlor::CResource file(name);
      file.Acquire();
      bytes.assign(static_cast<const char*>(file.GetData()), file.GetSize());
      return true;
    } catch (const Quenlor::Exception&) {
      return false;
    }
  }

  static bool Damaged(const std::string& original, Damage damage, std::string& out) {
    if (damage == Damage::Cut) out = original.substr(0, original.size() / 2);
    if (damage == Damage::Empty) out.clear();
    if (damage == Damage::Number) {
      const size_t start = original.find_first_of("0123456789");
      if (start == std::string::npos) return false;
      const size_t end = original.find_first_not_of("0123456789", start);
      out = original.substr(0, start) + "2147483647" + (end == std::string::npos ? "" : original.substr(end));
    }
    return true;
  }

  // What the player would miss in play; empty when items, buttons and cursor all show.
  std::string Missing() {
    CGameField* board = Game().getBoard();
    int items = 0;
    for (const CGameCell* cell : board->getCells()) {
      const CGameItem* item = cell->getItem();
      if (!cell->isEnabled() || !item) continue;
      ++items;
      bool shown = false;
      for (const CItemAnimator::Element& element : item->getAnimator().getEntries()) {
        if (!element.active) continue;
        if (CSprite* sprite = element.entry->getSprite()) {
          shown = shown || Frames(sprite->getTextureName()) > 0;
        } else if (CSpriteVB* sheet = CSpriteVBArray::getSingleton().get(element.entry->getData().file)) {
          const Quenlor::CTexture* picture = sheet->GetMaterial(0)->textures[0].GetTexture();
          shown = shown || (sheet->getFrameCount() > 0 && picture && picture->GetFrameCount() > 0);
        }
      }
      if (!shown) return "an item of kind " + std::to_string(item->getType()) + " shows nothing";
    }
    if (items == 0) return "no items";
    CEGUI::Window* menu = Game().getPanel().getMenuButton();
    CEGUI::Window* shuffle = Game().getPanel().getShuffleButton().getWindow();
    for (CEGUI::Window* button : {menu, shuffle})
      if (!button || !button->isEffectiveVisible() || button->getPixelSize().d_width <= 0.0f ||
          button->getPixelSize().d_height <= 0.0f)
        return "a panel button is missing";
    CSprite* cursor = route->app()->getFadeStage()->getCursorSprite();
    if (!cursor || Frames(cursor->getTextureName()) == 0) return "no cursor";
    return std::string();
  }

  // In play: what is missing is noted; otherwise one match, then the board must come to rest.
  void PlayOneMatch() {
    route->add("one match in play", [&, phase = 0, wait = 0]() mutable {
      if (!Settled(GS_PLAY)) return false;
      CGameField* board = Game().getBoard();
      if (phase == 0) {
        if (Pacing(wait) || !AtRest(board)) return false;
        missing = Missing();
        if (!missing.empty()) return true;
        std::vector<std::pair<CGameCell*, CGameCell*>> moves;
        board->findPossibleMoves(moves);
        if (moves.empty()) return true;  // nothing to match: what shows is all there is to see
        second = moves.front().second;
        ClickCell(*moves.front().first);
        phase = 1;
        return false;
      }
      if (Pacing(wait)) return false;
      if (phase == 1) {
        phase = 2;
        wait = 5;
        return false;
      }
      if (!AtRest(board)) return false;
      settled = true;
      return true;
    }, 1500);
    route->when("close", [] { return true; }, [&] { route->close(); });
  }

  // The route to one match in play, run by the entry function; its exit status, standard error
  // kept in `errors`, the names read in g_read.
  int RunToOneMatch(std::string& errors) {
    FirstStart();
    NewGameToMap();
    MapToPlay();
    PlayOneMatch();
    Quenlor::CResourceManager::Instance().SetReadHook(&NoteRead);
    const int result = Run(&errors);
    Quenlor::CResourceManager::Instance().SetReadHook(nullptr);
    return result;
  }

  std::string missing;
  bool settled = false;
};

TEST_P(Hostile, RefusedWithTheFilesNameOrPlays) {
  const Case& c = GetParam();
  if (!ReadOnTheWay(c.file)) GTEST_SKIP() << c.file << " is not read on the way to the first level in play";
  std::string original, where, damaged;
  ASSERT_TRUE(Original(c.file, original, where)) << c.file << " is not in the demo set";
  if (!Damaged(original, c.damage, damaged)) GTEST_SKIP() << "no number in " << c.file;
  std::filesystem::create_directories(std::filesystem::path(where).parent_path());
  std::ofstream(where, std::ios::binary | std::ios::trunc) << damaged;

  std::string errors;
  const int result = RunToOneMatch(errors);
  const std::string log = program->Log();
  bool warned = false;
  {
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
      warned = warned || ((line.find(" [WARN] ") != std::string::npos || line.find(" [ERROR] ") != std::string::npos) &&
                          Lower(line).find(Lower(c.file)) != std::string::npos);
  }
  bool read = false;
  {
    std::lock_guard<std::mutex> lock(g_readMutex);
    read = g_read.count(Lower(c.file)) > 0;
  }
  std::string outcome;
  if (result == 1) {
    outcome = "refused";
    EXPECT_NE(Lower(errors).find(Lower(c.file)), std::string::npos) << "refused without naming the file: " << errors;
  } else {
    EXPECT_EQ(result, 0) << errors;
    EXPECT_EQ(route->failure(), "") << "plays on broken" << (warned ? " (with a WARN line)" : "") << "; states "
                                    << Describe(route->states());
    EXPECT_EQ(missing, "") << "plays on broken" << (warned ? " (with a WARN line)" : "");
    outcome = !route->failure().empty() || !missing.empty() ? "broken"
              : warned                                       ? "recovered"
              : read                                         ? "played without a line naming it"
                                                             : "not read";
  }
  const size_t message = errors.find("Error: ");
  std::printf("HOSTILE %s %s: %s%s\n", c.file.c_str(), DamageName(c.damage), outcome.c_str(),
              message == std::string::npos ? "" : (" [" + errors.substr(message, errors.find('\n', message) - message) + "]").c_str());
  if (HasFailure()) std::printf("%s\n", log.c_str());
}

// The undamaged set: it plays, and the names it read are written for QUENLOR_HOSTILE_READS.
using HostileBaseline = Hostile;
TEST_F(HostileBaseline, UndamagedDataPlaysAndItsReadsAreListed) {
  std::string errors;
  ASSERT_EQ(RunToOneMatch(errors), 0) << errors;
  EXPECT_EQ(route->failure(), "") << Describe(route->states());
  EXPECT_EQ(missing, "");
  EXPECT_TRUE(settled);
  std::ofstream out(QUENLOR_HOSTILE_READS_OUT, std::ios::trunc);
  std::lock_guard<std::mutex> lock(g_readMutex);
  for (const std::string& name : g_read) out << name << "\n";
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.file + "_" + DamageName(info.param.damage);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(DemoData, Hostile, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace e2e
