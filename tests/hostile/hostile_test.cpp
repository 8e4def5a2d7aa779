// Damaged data, as a new player would meet it: one file of the demo data set cut in half, emptied,
// or with the first number the game reads made 2147483647, and the program started in process on
// the recording fake to the first level in play, where one match is made. Every case either ends
// with exit 1 and a message naming the file, or plays: items, buttons and cursor shown, the board
// settling after the match, a WARN line naming the file and no ERROR line. A case whose run did
// not read its file fails: it would pass on anything.
// Each case runs in a process that has not started the program before: a run keeps pictures,
// files and scripts cached in the process, and a second run would not read the damaged file.
// Each case prints one line "HOSTILE <file> <damage>: <outcome>".
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <ostream>
#include <set>
#include <sstream>
#include <tuple>

#include "Sprites/spritevb.h"
#include "playthrough.h"
#include "quenlor_exception.h"
#include "quenlor_resource.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_texturemanager.h"
#include "stages.h"

extern char** environ;

namespace e2e {
namespace {

enum class Damage { Cut, Empty, Number, Deep };

struct Case {
  std::string file;
  Damage damage;
};

const char* DamageName(Damage damage) {
  return damage == Damage::Cut ? "cut" : damage == Damage::Empty ? "empty" : damage == Damage::Number ? "number" : "deep";
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.file << " " << DamageName(c.damage); }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Extension(const std::string& file) { return Lower(file.substr(file.rfind('.') + 1)); }

// Pictures, sounds, fonts and models have no text number to change.
[[maybe_unused]] bool IsText(const std::string& file) {
  const std::string ext = Extension(file);
  for (const char* binary : {"png", "jpg", "dds", "ogg", "ttf", "object", "dat"})
    if (ext == binary) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The number damage: the first number the game reads, not one in a comment, in the XML
// declaration or inside a name ("item01.dds", "Camera01").

// A word of a value: letters, digits and the marks numbers and file names are written with.
bool WordPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c && std::strchr("._-+", c)); }

// The digits of the first word in [from, to) that has digits and no letter ("-350", "0.25",
// the 4 of "#4" or "[4]"), not those of a name ("item01.dds", "field-01.dds", "ff0c3050").
bool NumberIn(const std::string& text, size_t from, size_t to, size_t& begin, size_t& end) {
  for (size_t i = from; i < to;) {
    if (!WordPart(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    bool letter = false;
    for (; j < to && WordPart(text[j]); ++j) letter = letter || std::isalpha(static_cast<unsigned char>(text[j]));
    const size_t digit = text.find_first_of("0123456789", i);
    if (!letter && digit < j) {
      begin = digit;
      end = text.find_first_not_of("0123456789", digit);
      end = std::min(end, j);
      return true;
    }
    i = j;
  }
  return false;
}

size_t After(const std::string& text, size_t from, const char* mark) {
  const size_t at = text.find(mark, from);
  return at == std::string::npos ? text.size() : at + std::strlen(mark);
}

// XML: attribute values and element text only.
bool XmlNumber(const std::string& text, size_t& begin, size_t& end) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      const size_t next = std::min(text.find('<', i), text.size());
      if (NumberIn(text, i, next, begin, end)) return true;
      i = next;
    } else if (text.compare(i, 4, "<!--") == 0) {
      i = After(text, i, "-->");
    } else if (text.compare(i, 2, "<?") == 0) {
      i = After(text, i, "?>");
    } else if (text.compare(i, 2, "<!") == 0) {
      i = After(text, i, ">");
    } else {
      for (++i; i < text.size() && text[i] != '>'; ++i) {
        if (text[i] != '"' && text[i] != '\'') continue;
        const size_t close = std::min(text.find(text[i], i + 1), text.size());
        if (NumberIn(text, i + 1, close, begin, end)) return true;
        i = close;
      }
      ++i;
    }
  }
  return false;
}

// Scripts, effects, lists: everything outside comments ("--" in scripts, "//" and "/* */" in
// effects).
bool CodeNumber(const std::string& text, bool script, bool effect, size_t& begin, size_t& end) {
  size_t i = 0;
  while (i < text.size()) {
    size_t next = text.size(), resume = text.size();
    for (const auto& [open, close, on] : {std::make_tuple("--[[", "]]", script), std::make_tuple("--", "\n", script),
                                          std::make_tuple("//", "\n", effect), std::make_tuple("/*", "*/", effect)}) {
      const size_t at = on ? text.find(open, i) : std::string::npos;
      if (at < next) {
        next = at;
        resume = After(text, at + std::strlen(open), close);
      }
    }
    if (NumberIn(text, i, next, begin, end)) return true;
    i = resume;
  }
  return false;
}

bool IsXml(const std::string& file) {
  const std::string ext = Extension(file);
  for (const char* xml : {"xml", "gam", "font", "scheme", "looknfeel", "imageset", "layout"})
    if (ext == xml) return true;
  return false;
}

bool FirstNumberRead(const std::string& file, const std::string& text, size_t& begin, size_t& end) {
  if (IsXml(file)) return XmlNumber(text, begin, end);
  const std::string ext = Extension(file);
  return CodeNumber(text, ext == "lua", ext == "fx", begin, end);
}

// ---------------------------------------------------------------------------------------------
// The deep damage: elements nested 100,000 levels inside the root element (one that closes
// itself is opened for them), so that the file still begins as its reader expects. A parser that
// recurses once per level runs out of stack on it.

const int kDeepLevels = 100000;

bool Deepened(const std::string& text, std::string& out) {
  size_t open = 0;
  while ((open = text.find('<', open)) != std::string::npos && open + 1 < text.size() &&
         !std::isalpha(static_cast<unsigned char>(text[open + 1])))
    open = After(text, open, text.compare(open, 4, "<!--") == 0 ? "-->" : ">");
  if (open == std::string::npos || open + 1 >= text.size()) return false;
  size_t close = open;
  for (char quote = 0; ++close < text.size();) {
    if (quote) quote = text[close] == quote ? 0 : quote;
    else if (text[close] == '"' || text[close] == '\'') quote = text[close];
    else if (text[close] == '>') break;
  }
  if (close >= text.size()) return false;
  std::string nest;
  nest.reserve(7 * kDeepLevels);
  for (int i = 0; i < kDeepLevels; ++i) nest += "<a>";
  for (int i = 0; i < kDeepLevels; ++i) nest += "</a>";
  if (text[close - 1] != '/') {
    out = text.substr(0, close + 1) + nest + text.substr(close + 1);
    return true;
  }
  const size_t nameEnd = text.find_first_of(" \t\r\n/", open + 1);
  out = text.substr(0, close - 1) + ">" + nest + "</" + text.substr(open + 1, nameEnd - open - 1) + ">" +
        text.substr(close + 1);
  return true;
}

bool Damaged(const std::string& file, const std::string& original, Damage damage, std::string& out) {
  if (damage == Damage::Cut) out = original.substr(0, original.size() / 2);
  if (damage == Damage::Empty) out.clear();
  if (damage == Damage::Number) {
    size_t begin = 0, end = 0;
    if (!FirstNumberRead(file, original, begin, end)) return false;
    out = original.substr(0, begin) + "2147483647" + original.substr(end);
  }
  if (damage == Damage::Deep) return Deepened(original, out);
  return true;
}

TEST(HostileDamage, NumberGoesToTheFirstNumberTheGameReads) {
  const struct {
    const char* file;
    const char* text;
    const char* damaged;  // null: no number
  } cases[] = {
      {"a.xml", "<?xml version=\"1.0\"?>\n<!-- 3 rows -->\n<root><game types=\"0102\" period=\"180\"/></root>",
       "<?xml version=\"1.0\"?>\n<!-- 3 rows -->\n<root><game types=\"2147483647\" period=\"180\"/></root>"},
      {"b.xml", "<scene name=\"Camera01\" _11=\"-1\"/>", "<scene name=\"Camera01\" _11=\"-2147483647\"/>"},
      {"c.gam", "<level file=\"level01.xml\" field=\"field-01.dds\" fog=\"ff0c3050\" fish='21'/>",
       "<level file=\"level01.xml\" field=\"field-01.dds\" fog=\"ff0c3050\" fish='2147483647'/>"},
      {"l.xml", "<a x=\"0.25 1\"/>", "<a x=\"2147483647.25 1\"/>"},
      {"d.xml", "<!DOCTYPE x>\n<root><item>12</item></root>", "<!DOCTYPE x>\n<root><item>2147483647</item></root>"},
      {"e.lua", "-- 2 kinds\n--[[ 4 ]]\nsetParam(\"cellsize\", \"55\")", "-- 2 kinds\n--[[ 4 ]]\nsetParam(\"cellsize\", \"2147483647\")"},
      {"f.lua", "x = it.e01 + 1", "x = it.e01 + 2147483647"},
      {"g.fx", "// 1 pass\n/* 2 */ technique P0 { Texture[0] = <t>; }", "// 1 pass\n/* 2 */ technique P0 { Texture[2147483647] = <t>; }"},
      {"h.ifl", "#4\ncursor_0000.png", "#2147483647\ncursor_0000.png"},
      {"i.map", "# 8 # item01.dds # 10", "# 2147483647 # item01.dds # 10"},
      {"j.ifl", "cursor_0000.png\ncursor_0001.png", nullptr},
      {"k.xml", "<?xml version=\"1.0\"?><root name=\"a1\"><!-- 5 --></root>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string out;
    EXPECT_EQ(Damaged(c.file, c.text, Damage::Number, out), c.damaged != nullptr);
    if (c.damaged) {
      EXPECT_EQ(out, c.damaged);
    }
  }
}

TEST(HostileDamage, DeepNestsInsideTheRootElement) {
  std::string nest;
  for (int i = 0; i < kDeepLevels; ++i) nest += "<a>";
  for (int i = 0; i < kDeepLevels; ++i) nest += "</a>";
  const struct {
    std::string text;
    std::string damaged;  // empty: no element to nest in
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<!-- <x> -->\n<root a=\"1>2\"><b/></root>",
       "<?xml version=\"1.0\"?>\n<!-- <x> -->\n<root a=\"1>2\">" + nest + "<b/></root>"},
      {"<?xml version=\"1.0\" ?>\n<Font name=\"F\" size=\"16\"/>\n",
       "<?xml version=\"1.0\" ?>\n<Font name=\"F\" size=\"16\">" + nest + "</Font>\n"},
      {"<!-- only a comment -->", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    EXPECT_EQ(Damaged("a.xml", c.text, Damage::Deep, out), !c.damaged.empty());
    if (!c.damaged.empty()) {
      EXPECT_EQ(out, c.damaged);
    }
  }
}

// ---------------------------------------------------------------------------------------------

const char kArchive[] = "game.dat";

std::vector<Case> Cases() {
  std::vector<Case> cases;
#ifdef QUENLOR_HOSTILE_ALL
  // Every file of the demo set that exists: the manifest's first column.
  std::ifstream manifest(QUENLOR_DATA_MANIFEST);
  for (std::string line; std::getline(manifest, line);) {
    if (line.empty() || line[0] == '#' || line.find("pending") != std::string::npos) continue;
    std::string file = line.substr(0, line.find('|'));  // names may hold blanks
    file.erase(file.find_last_not_of(' ') + 1);
    for (Damage damage : {Damage::Cut, Damage::Empty, Damage::Number, Damage::Deep})
      if ((damage != Damage::Number || IsText(file)) && (damage != Damage::Deep || IsXml(file)))
        cases.push_back({file, damage});
  }
#else
  // One of each kind of reader the start to the first level goes through.
  cases = {{"init.lua", Damage::Cut},          {"splash.jpg", Damage::Cut},      {"TranspNoLight.fx", Damage::Cut},
           {"level01.xml", Damage::Cut},       {"locale.xml", Damage::Empty},    {"cursor.ifl", Damage::Number},
           {"item01.map", Damage::Number},     {"Glimmerlook.looknfeel", Damage::Cut},
           {"aniscene01.xml", Damage::Empty},  {"bonus1.ogg", Damage::Cut},      {"turtle.object", Damage::Cut},
           {"_main_menu.jpg", Damage::Cut},    {"locale.xml", Damage::Number},   {"level02.xml", Damage::Cut},
           {"DejaVuSans.ttf", Damage::Cut}};
  // Every kind of XML file, nested deep.
  for (const char* file : {"game.gam", "locale.xml", "level01.xml", "level02.xml", "scene01.xml", "aniscene01.xml",
                           "camera.xml", "Glimmerlook.scheme", "Glimmerlook.imageset", "Glimmerlook.looknfeel",
                           "game_mainmenu.font"})
    cases.push_back({file, Damage::Deep});
#endif
  // The archive the packed files come from, beside the data folder.
  for (Damage damage : {Damage::Cut, Damage::Empty}) cases.push_back({kArchive, damage});
  return cases;
}

// The names the program asked the file system for, in lower case (lookup ignores case).
std::mutex g_readMutex;
std::set<std::string> g_read;
void NoteRead(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_readMutex);
  g_read.insert(Lower(name));
}

// Whether this process has started the program.
bool g_started = false;

// The case again in a process of its own; its exit status.
int RunAlone() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string self = "/proc/self/exe", filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  char* argv[] = {self.data(), filter.data(), nullptr};
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when this process has started the program and the case ran again in a process of its
// own instead.
bool RanAlone() {
  if (!g_started) return false;
  EXPECT_EQ(RunAlone(), 0) << "the case failed in a process of its own (its output is above)";
  return true;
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
    // Sounds are decoded as a player's are, and played on no device.
    program->env.set("ALSOFT_DRIVERS", "null");
    {
      std::lock_guard<std::mutex> lock(g_readMutex);
      g_read.clear();
    }
  }
  void TearDown() override {
    Quenlor::CResourceManager::Instance().SetReadHook(nullptr);
    Playthrough::TearDown();
  }
  std::unique_ptr<plat::ISoundBackend> SoundBackend() override { return plat::CreateOpenALSoundBackend(); }

  // The file as the data copy holds it: loose (anywhere below the folder) or packed.
  bool Original(const std::string& name, std::string& bytes, std::string& where) {
    namespace fs = std::filesystem;
    if (name == kArchive) {
      where = program->DataFolder() + ".dat";
      bytes = testsupport::ReadFile(where);
      return !bytes.empty();
    }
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
    g_started = true;
    Quenlor::CResourceManager::Instance().SetReadHook(&NoteRead);
    const int result = Run(&errors);
    Quenlor::CResourceManager::Instance().SetReadHook(nullptr);
    return result;
  }

  std::string missing;
  bool settled = false;
};

// With QUENLOR_HOSTILE_READS naming the list an undamaged run wrote (HostileBaseline writes it),
// only the files read on the way to the first level in play are damaged; the others could not
// change the run.
bool ReadOnTheWay(const std::string& file) {
  const char* list = std::getenv("QUENLOR_HOSTILE_READS");
  if (!list || !*list || file == kArchive) return true;
  std::ifstream in(list);
  if (!in) {
    ADD_FAILURE() << "no list of the files read at " << list << " (HostileBaseline writes it)";
    return false;
  }
  for (std::string line; std::getline(in, line);)
    if (line == Lower(file)) return true;
  return false;
}

TEST_P(Hostile, RefusedWithTheFilesNameOrPlays) {
  if (RanAlone()) return;
  const Case& c = GetParam();
  if (!ReadOnTheWay(c.file)) GTEST_SKIP() << c.file << " is not read on the way to the first level in play";
  std::string original, where, damaged;
  ASSERT_TRUE(Original(c.file, original, where)) << c.file << " is not in the demo set";
  if (!Damaged(c.file, original, c.damage, damaged)) GTEST_SKIP() << "no number in " << c.file;
  std::filesystem::create_directories(std::filesystem::path(where).parent_path());
  std::ofstream(where, std::ios::binary | std::ios::trunc) << damaged;

  std::string errors;
  const int result = RunToOneMatch(errors);
  const std::string log = program->Log();
  std::string warning;
  {
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line) && warning.empty();)
      if (line.find(" [WARN] ") != std::string::npos && Lower(line).find(Lower(c.file)) != std::string::npos)
        warning = line;
  }
  bool read = false;
  {
    std::lock_guard<std::mutex> lock(g_readMutex);
    read = c.file == kArchive || g_read.count(Lower(c.file)) > 0;  // the archive is opened, not asked for
  }
  std::string outcome;
  if (result == 1) {
    outcome = "refused";
    EXPECT_NE(Lower(errors).find(Lower(c.file)), std::string::npos) << "refused without naming the file: " << errors;
  } else {
    EXPECT_EQ(result, 0) << errors;
    EXPECT_EQ(route->failure(), "") << "plays on broken; states " << Describe(route->states());
    EXPECT_EQ(missing, "") << "plays on broken";
    EXPECT_TRUE(read) << "the run never read " << c.file;
    EXPECT_NE(warning, "") << "played without a WARN line naming " << c.file;
    // Damage the game plays around is a WARN, never an ERROR.
    for (const std::string& line : DemoProgram::ErrorLines(log)) ADD_FAILURE() << "an ERROR line in a run that plays: " << line;
    outcome = !route->failure().empty() || !missing.empty() ? "broken"
              : !read                                        ? "not read"
              : warning.empty()                              ? "played without a line naming it"
                                                             : "recovered";
  }
  const size_t message = errors.find("Error: ");
  std::printf("HOSTILE %s %s: %s%s%s\n", c.file.c_str(), DamageName(c.damage), outcome.c_str(),
              message == std::string::npos ? "" : (" [" + errors.substr(message, errors.find('\n', message) - message) + "]").c_str(),
              warning.empty() ? "" : (" [" + warning.substr(warning.find("[WARN]")) + "]").c_str());
  if (HasFailure()) std::printf("%s\n", log.c_str());
}

// The undamaged set: it plays with no ERROR line, and the names it read are written for
// QUENLOR_HOSTILE_READS (whole, or not at all, for the cases that read it meanwhile).
using HostileBaseline = Hostile;
TEST_F(HostileBaseline, UndamagedDataPlaysAndItsReadsAreListed) {
  if (RanAlone()) return;
  std::string errors;
  ASSERT_EQ(RunToOneMatch(errors), 0) << errors;
  EXPECT_EQ(route->failure(), "") << Describe(route->states());
  EXPECT_EQ(missing, "");
  EXPECT_TRUE(settled);
  EXPECT_EQ(DemoProgram::ErrorLines(program->Log()), std::vector<std::string>());
  const std::string list = QUENLOR_HOSTILE_READS_OUT, part = list + "." + std::to_string(getpid());
  {
    std::ofstream out(part, std::ios::trunc);
    std::lock_guard<std::mutex> lock(g_readMutex);
    for (const std::string& name : g_read) out << name << "\n";
  }
  std::filesystem::rename(part, list);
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

// A run that selects no case fails: a case run again in a process of its own (RunAlone) would
// otherwise pass on a filter that matched nothing.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result == 0 && !::testing::GTEST_FLAG(list_tests) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "No case matches the filter: nothing was tested.\n");
    return 1;
  }
  return result;
}
