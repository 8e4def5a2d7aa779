// Sprites over the recording fake device with the sprite kit's own pictures, image lists and a
// sheet texture in the data folder; sprites wait for the deferred loader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Sprites/sceneloader.h"
#include "Sprites/sprite.h"
#include "Sprites/spritevb.h"
#include "dds_writer.h"
#include "quenlor_baseeffect.h"
#include "quenlor_random.h"
#include "quenlor_texturemanager.h"
#include "quenlor_timer.h"
#include "sprite_kit_fixture.h"
#include "temp_dir.h"

namespace testsupport {

class SpriteFixture : public SpriteKitFixture {
 protected:
  void WriteDataSet() override {
    WritePng("white64.png", 64, 64, 0xFFFFFFFFu);
    WritePng("box.png", 100, 50, 0xFF808080u);
    WritePng("a.png", 8, 8, 0xFFFF0000u);
    WritePng("b.png", 8, 8, 0xFF00FF00u);
    WritePng("c.png", 8, 8, 0xFF0000FFu);
    WritePng("d.png", 8, 8, 0xFFFFFFFFu);
    Write("abc.ifl", "#12 a.png b.png c.png");
    Write("abcd16.ifl", "#16\r\na.png\r\nb.png\r\nc.png\r\nd.png\r\n");
    Write("flare.ifl", "#20 a.png b.png c.png d.png");
    WriteDds("sheet.dds", 64, 64);
    WritePng("screen.png", 800, 600, 0xFF204060u);
    std::vector<uint32_t> holed(800 * 600, 0xFF204060u);
    holed[300 * 800 + 400] = 0xFE204060u;
    WritePng("holed.png", 800, 600, holed);
  }
};

}  // namespace testsupport
