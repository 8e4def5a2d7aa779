// The ocean map's and the opening screens' pictures over the sprite kit's fake device: small
// placeholder pictures and image lists under the game's file names, sprites built at once, and
// an empty game-event queue.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "Services/services.h"
#include "event_queue.h"
#include "sprite_kit_fixture.h"

namespace testsupport {

class FrontendFixture : public SpriteKitFixture {
 protected:
  void SetUp() override {
    loaderDone = true;
    SpriteKitFixture::SetUp();
    DrainEvents();
  }
  void TearDown() override {
    DrainEvents();
    SpriteKitFixture::TearDown();
  }

  void WriteDataSet() override {
    WritePng("map.jpg", 40, 30, 0xFF2040A0u);
    WriteDds("x_map.dds", 16, 16);
    // The animated cross: 2 frames at 10 fps (0.2 s); the dot: 3 frames at 10 fps (0.3 s).
    WritePng("cross_a.png", 12, 12, 0xFFFF0000u);
    WritePng("cross_b.png", 12, 12, 0xFFFF8000u);
    Write("X_map.ifl", "#10 cross_a.png cross_b.png");
    WritePng("dot_a.png", 8, 8, 0xFFFFFF00u);
    WritePng("dot_b.png", 8, 8, 0xFFFFFF40u);
    WritePng("dot_c.png", 8, 8, 0xFFFFFF80u);
    Write("small_map.ifl", "#10 dot_a.png dot_b.png dot_c.png");

    WriteLogoAndLoadingPictures();
  }

  // Every record left in the services' queue, in order; the queue is then empty.
  std::vector<int> DrainEvents() { return DrainEventCodes(); }

  // What the frame queued, as "picture@x,y" with the centre of each sprite's quad.
  std::vector<std::string> Drawn() const {
    std::vector<std::string> drawn;
    for (const RenderLogEntry& entry : renderLog->Entries()) {
      char text[160];
      std::snprintf(text, sizeof text, "%s@%g,%g", entry.name.c_str(),
                    static_cast<double>(entry.translation.x + entry.width / 2.0f),
                    static_cast<double>(entry.translation.y + entry.height / 2.0f));
      drawn.push_back(text);
    }
    return drawn;
  }
};

}  // namespace testsupport
