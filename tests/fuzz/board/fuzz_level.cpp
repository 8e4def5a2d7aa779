// Any bytes as a level file, loaded onto one board built once: the board's loading and the level
// reader answer a board that keeps its own rules, or the engine's exception; never a crash, a
// hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Board/cell.h"
#include "Board/field.h"
#include "Board/item.h"
#include "Board/tooltips.h"
#include "Board/type.h"
#include "fuzz_data_folder.h"
#include "fuzz_engine.h"
#include "quenlor_exception.h"
#include "quenlor_renderqueue.h"

namespace {

const char* const kLevel = "level.xml";

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

CGameField* g_board = nullptr;

// The engine over the shared fake, a render queue for the sprites, a data folder holding only the
// level file, and the board with its cells. Nothing is read for the pictures: they wait for the
// deferred loader, which never runs here.
const fuzzsupport::DataFolder& Folder() {
  return fuzzsupport::StartEngineWithData("fuzz_level",
                                          [](const fuzzsupport::DataFolder& folder) { folder.Write(kLevel, "<root/>"); });
}

CGameField& Board() {
  static bool done = [] {
    Folder();
    Quenlor::getCurrentRenderQueue() = std::make_shared<Quenlor::CRenderQueue>();
    g_board = new CGameField(Quenlor::CVector3(0.0f, 0.0f, 0.0f), 33.0f, 5);
    g_board->buildField("field.png");
    // Before the singletons go: the board's and the tooltips' pictures still wait in the loader.
    std::atexit([] {
      delete g_board;
      CItemTooltips::getSingleton().clear();
      Quenlor::getCurrentRenderQueue().reset();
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
  Folder().Write(kLevel, std::string(reinterpret_cast<const char*>(data), size));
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
