// Any bytes as a level file, loaded onto one board built once: the board's loading and the level
// reader answer a board that keeps its own rules, or the engine's exception; never a crash, a
// hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Board/cell.h"
#include "Board/field.h"
#include "Board/item.h"
#include "Board/tooltips.h"
#include "Board/type.h"
#include "fuzz_engine.h"
#include "quenlor_exception.h"
#include "quenlor_renderqueue.h"
#include "quenlor_resourcemanager.h"

namespace {

std::string g_dir;
const char* const kLevel = "level.xml";

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

CGameField* g_board = nullptr;

// The engine over the shared fake, a render queue for the sprites, a data folder holding only the
// level file, and the board with its cells. Nothing is read for the pictures: they wait for the
// deferred loader, which never runs here.
CGameField& Board() {
  static bool done = [] {
    fuzzsupport::StartEngine();
    Quenlor::getCurrentRenderQueue() = std::make_shared<Quenlor::CRenderQueue>();
    char folder[] = "/tmp/fuzz_level.XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    g_dir = folder;
    WriteFile(g_dir + "/" + kLevel, "<root/>");  // known to the file system from now on; rewritten in place
    Quenlor::CResourceManager::Instance().Init(g_dir.c_str(), true);
    g_board = new CGameField(Quenlor::CVector3(0.0f, 0.0f, 0.0f), 33.0f, 5);
    g_board->buildField("field.png");
    // Before the singletons go: the board's and the tooltips' pictures still wait in the loader.
    std::atexit([] {
      delete g_board;
      CItemTooltips::getSingleton().clear();
      Quenlor::getCurrentRenderQueue().reset();
      std::filesystem::remove_all(g_dir);
    });
    return true;
  }();
  (void)done;
  return *g_board;
}

// What a loaded board must hold: every playable cell an item of a real type with one or two
// layers, no item in a closed cell, only playable cells in the lines, a period above 0.
void CheckBoard(CGameField& board) {
  Check(board.getCells().size() == 64);
  for (const CGameCell* cell : board.getCells()) {
    const CGameItem* item = cell->getItem();
    if (!cell->isEnabled()) {
      Check(item == nullptr);
      continue;
    }
    Check(item != nullptr);
    Check(CItemTypeRegistry::isOrdinaryType(item->getType()) || CItemTypeRegistry::isBonusType(item->getType()));
    Check(item->getLayers() == 1 || item->getLayers() == 2);
  }
  for (const CGameField::CellLines* lines : {&board.getRowLines(), &board.getColumnLines()})
    for (const CGameField::CellLine& line : *lines)
      for (const CGameCell* cell : line) Check(cell->isEnabled());
  Check(board.getLevel().getPeriod() > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CGameField& board = Board();
  WriteFile(g_dir + "/" + kLevel, std::string(reinterpret_cast<const char*>(data), size));
  try {
    board.Load(kLevel);
  } catch (const Quenlor::Exception&) {
    fuzzsupport::FakeSystem().ClearRecord();
    return 0;
  }
  CheckBoard(board);
  fuzzsupport::FakeSystem().ClearRecord();
  return 0;
}
