/*
 * Builds the board tests' animation data set and the fixture that installs it. The same sheet
 * table feeds both the files WriteDataSet writes and BoardSheet's lookups, so timing tests read
 * the frames and fps that were written. SetUp installs a generated locale as the singleton, then
 * registers colours and animations, then activates types. TearDown undoes the singletons in
 * reverse order.
 */
#include "board_data.h"

#include <cstdio>
#include <stdexcept>

#include "Board/animation.h"
#include "Board/tooltips.h"
#include "Board/type.h"
#include "Services/xmllocale.h"
#include "Sprites/spritevb.h"
#include "gui_test_system.h"
#include "panel_pictures.h"
#include "quenlor_random.h"

namespace testsupport {

const SheetSpec kBoardSheets[] = {
    {"normal.map", 8, 10},   {"move.map", 4, 10},       {"falling.map", 4, 10},
    {"delete2.map", 8, 20},  {"pickup.map", 5, 25},     {"gameover.map", 6, 10},
    {"trunk_fall.map", 6, 10}, {"trunk_open.map", 8, 16},
};
const size_t kBoardSheetCount = sizeof(kBoardSheets) / sizeof(kBoardSheets[0]);

// Linear search by exact name. For example, BoardSheet("move.map") yields 4 frames at 10 fps, and
// a name outside the table throws std::invalid_argument.
const SheetSpec& BoardSheet(const std::string& name) {
  for (const SheetSpec& sheet : kBoardSheets)
    if (name == sheet.name) return sheet;
  throw std::invalid_argument("no sheet " + name);
}

uint32_t BoardColour(int type, int index) {
  // Opaque alpha over a type and index mix that wraps in 32 bits. For example, type 1 with index 0
  // gives 0xFF000000 | 0x0B0705 = 0xFF0B0705, and index 1 adds 0x405000 to give 0xFF4B5705.
  return 0xFF000000u | (static_cast<uint32_t>(type) * 0x0B0705u + static_cast<uint32_t>(index) * 0x405000u);
}

namespace {

ANIDATA Entry(const char* name, const char* file, int colour, int repeats, bool ends, bool blocking) {
  ANIDATA data;
  data.name = name;
  data.file = file;
  data.colorType = colour;
  data.repeatCount = repeats;
  data.endsAfterRepeats = ends;
  data.blocking = blocking;
  data.fitDuration = false;
  return data;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

}  // namespace

void RegisterBoardAnimations() {
  CItemTypeRegistry& registry = CItemTypeRegistry::getSingleton();
  for (int type = 1; type <= 16; ++type) {
    // TearDown never clears colour info, so a type registered by an earlier test keeps its colours
    // and is skipped here.
    if (registry.hasTypeColorInfo(type)) continue;
    registry.setTypeColorInfo(type, Hex(BoardColour(type, 0)).c_str(), Hex(BoardColour(type, 1)).c_str(),
                              Hex(BoardColour(type, 2)).c_str());
  }
  CAnimationManager::clear();
  for (int type = 1; type <= 16; ++type) {
    CAnimationManager::addAniData(type, eCursor, Entry("cursor", "cursor.ifl", eUseColor2, 65535, false, false));
    CAnimationManager::addAniData(type, eNormal, Entry("normal", "normal.map", eUseColor1, 65535, false, false));
    CAnimationManager::addAniData(type, eMoving, Entry("move", "move.map", eUseColor1, 1, false, true));
    CAnimationManager::addAniData(type, eFalling, Entry("falling", "falling.map", eUseColor1, 1, false, true));
    CAnimationManager::addAniData(type, eDeleting, Entry("delete", "delete.ifl", eUseColor3, 1, true, true));
    CAnimationManager::addAniData(type, eDeleting2, Entry("delete2", "delete2.map", eUseWhiteColor, 1, true, true));
    CAnimationManager::addAniData(type, ePickUp, Entry("delete_pickup", "pickup.map", eUseColor2, 1, true, true));
    CAnimationManager::addAniData(type, eGameOver, Entry("gameover", "gameover.map", eUseColor1, 1, false, true));
    // Only the type equal to eTrunk gets the two chest entries, and they pass 0 as colour instead
    // of an eUse value.
    if (type == eTrunk) {
      CAnimationManager::addAniData(type, eTrunkFall, Entry("trunk_fall", "trunk_fall.map", 0, 1, true, true));
      CAnimationManager::addAniData(type, eTrunkOpen, Entry("trunk_open", "trunk_open.map", 0, 1, true, true));
    }
  }
  CAnimationManager::checkAniData();
}

void BoardFixture::SetUp() {
  loaderDone = true;
  SpriteKitFixture::SetUp();

  // Builds 31 items, ids 30 to 60, each valued "text <id>"; id 30 becomes <item id="30"
  // value="text 30"/>.
  std::string texts = "<root>\n";
  for (int id = 30; id <= 60; ++id)
    texts += "  <item id=\"" + std::to_string(id) + "\" value=\"text " + std::to_string(id) + "\"/>\n";
  texts += "</root>\n";
  locale.reset(new CXMLLocale(texts.c_str()));
  CXMLLocale::setSingleton(locale.get());

  RegisterBoardAnimations();
  CItemTypeRegistry::getSingleton().setActiveTypes("0102030405060708090A");
  log.Mark();
}

void BoardFixture::TearDown() {
  CItemTooltips::getSingleton().clear();
  CAnimationManager::clear();
  // The singleton is cleared before the owned locale is freed, so it never points at a deleted
  // object.
  CXMLLocale::setSingleton(nullptr);
  locale.reset();
  SpriteKitFixture::TearDown();
}

void BoardFixture::Frame() {
  SpriteKitFixture::Frame();
  // Sprite buffers, render containers and the render log are emptied after the base frame step, so
  // only the new frame's submissions accumulate.
  CSpriteVBArray::getSingleton().resetAll();
  queue->ClearContainers();
  renderLog->Clear();
}

void BoardFixture::WriteLevel(const std::string& name, const std::string& grid, const std::string& types,
                              const LevelNumbers& numbers) {
  WriteFile(name, LevelXml(grid, types, numbers));
}

void BoardFixture::WriteFile(const std::string& name, const std::string& bytes) {
  // Unlike the Write, WritePng and WriteDds calls elsewhere in this file, this path always rescans
  // after writing.
  WriteData(name, bytes);
  Rescan();
}

void BoardFixture::WriteSheet(const std::string& name, int frames, int fps, const std::string& texture) {
  // Every sheet cell is 32 by 32; the default items.dds is written by WriteDataSet at 128 by 128.
  WriteStrip(name, frames, fps, 32, 32, texture);
}

void BoardFixture::WriteFrameList(const std::string& name, int fps, int count) {
  // A first line "#<fps>" is followed by one picture name per frame. For example, ("cursor.ifl",
  // 10, 4) gives #10 and then fr0.png to fr3.png.
  std::string text = "#" + std::to_string(fps) + "\n";
  for (int i = 0; i < count; ++i) text += "fr" + std::to_string(i) + ".png\n";
  Write(name, text);
}

void BoardFixture::WritePanelData() {
  WritePanelPictures(
      [this](const std::string& name, uint32_t w, uint32_t h) {
        // Names longer than four characters ending in .dds become DDS files; everything else, a
        // bare ".dds" included, becomes a white PNG.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dds") == 0) WriteDds(name, w, h);
        else WritePng(name, w, h, 0xFFFFFFFFu);
      },
      [this](const std::string& name, const std::string& text) { Write(name, text); });
  GuiTestSystem::WriteData([this](const std::string& name, const std::string& bytes) { WriteData(name, bytes); }, true);
}

void BoardFixture::WriteDataSet() {
  WritePng(kBoardPicture, 512, 512, 0xFF204060u);
  WritePng("tooltip_bg.png", 200, 120, 0xFFF0E0C0u);
  WritePng("x.png", 16, 16, 0xFFFF0000u);
  WritePng("check.png", 16, 16, 0xFF00FF00u);
  WriteDds("cell_bg_a.dds", 64, 64);
  WriteDds("double_delete.dds", 64, 64);
  WriteDds("select-1.dds", 64, 64);
  WriteDds("items.dds", 128, 128);

  for (int i = 0; i < kDeleteListFrames; ++i)
    WritePng("fr" + std::to_string(i) + ".png", 8, 8, 0xFF000000u | static_cast<uint32_t>(i * 0x151515));
  WriteFrameList("cursor.ifl", 10, 4);
  WriteFrameList("delete.ifl", kDeleteListFps, kDeleteListFrames);
  WriteFrameList("double_delete.ifl", 20, 4);
  WriteFrameList("cell_disintigrate.ifl", 20, 6);

  // Sheets are written from the same table BoardSheet reads, all on the default items.dds texture.
  for (const SheetSpec& sheet : kBoardSheets) WriteSheet(sheet.name, sheet.frames, sheet.fps);
}

}  // namespace testsupport
