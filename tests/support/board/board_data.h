// The test animation data set of the board and a fixture that plays it on the fake device.
//
// The data set is made at test time in the fixture's data folder: PNG and DDS pictures, image
// lists (".ifl") and sprite sheets (".map") as text, a locale table for the tooltips, and, from
// C++ as the start-up script would, COLOR_INFO for types 1-16 and these entries for every type:
//
//   state        name             file               passes        blocking
//   eCursor      "cursor"         cursor.ifl         endless       no
//   eNormal      "normal"         normal.map         endless       no
//   eMoving      "move"           move.map           ended by its path   yes
//   eFalling     "falling"        falling.map        ended by its path   yes
//   eDeleting    "delete"         delete.ifl (12 frames)  one      yes
//   eDeleting2   "delete2"        delete2.map        one           yes
//   ePickUp      "delete_pickup"  pickup.map         one           yes
//   eGameOver    "gameover"       gameover.map       ended by its path   yes
// and for the chest (14) also eTrunkFall "trunk_fall" (trunk_fall.map, one pass after its path)
// and eTrunkOpen "trunk_open" (trunk_open.map, one pass).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Services/xmllocale.h"
#include "level_notation.h"
#include "sprite_kit_fixture.h"

namespace testsupport {

// Sheet sizes of the data set, for tests that time an entry: frames and frames per second.
struct SheetSpec {
  const char* name;
  int frames;
  int fps;
};
extern const SheetSpec kBoardSheets[];
extern const size_t kBoardSheetCount;
const SheetSpec& BoardSheet(const std::string& name);

// Frames of the image lists and their rates.
constexpr int kDeleteListFrames = 12;
constexpr int kDeleteListFps = 24;

// The board picture the fixture's levels use (512 by 512).
constexpr const char* kBoardPicture = "field.png";

// COLOR_INFO colour `index` (0..2) of a type, as the data set gives it.
uint32_t BoardColour(int type, int index);

// Registers the data set's colours (types that have none yet) and entries; the store is emptied
// first. Throws what the store throws.
void RegisterBoardAnimations();

// The engine over the fake device with the data set in its data folder, a current render queue
// watched by a RenderLog, the timer on a 10 ms fixed step, the deferred loader done (sprites are
// built at once), types 1 to 10 active and the random source seeded with 1. TearDown empties the
// game's tables.
class BoardFixture : public SpriteKitFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One more 10 ms frame: the timer moves on, the sheets and containers of the previous frame
  // are emptied and the render log is cleared.
  void Frame();

  // Writes a level file made from the board notation into the data folder.
  void WriteLevel(const std::string& name, const std::string& grid, const std::string& types,
                  const LevelNumbers& numbers = {});
  // Writes any data file and rescans the folder.
  void WriteFile(const std::string& name, const std::string& bytes);

  void WriteSheet(const std::string& name, int frames, int fps, const std::string& texture = "items.dds");
  // An image list of the data set's frames fr0.png, fr1.png, ... (at most kDeleteListFrames).
  void WriteFrameList(const std::string& name, int fps, int count);

  std::unique_ptr<CXMLLocale> locale;

 protected:
  void WriteDataSet() override;
  // The in-game panel's placeholder pictures (white) and the GUI's data set with its skin, for
  // the fixtures that show the panel.
  void WritePanelData();
};

}  // namespace testsupport
