// One headless frame of the 2-D kit: three sprites and two sheets through the recording queue.
#include <gtest/gtest.h>

#include "platform/fx_format.h"
#include "sprite_fixture.h"

namespace {
using SpriteFrameTest = testsupport::SpriteFixture;
}  // namespace

TEST_F(SpriteFrameTest, SpritesInSubmissionOrderThenSheetsInCreationOrder) {
  WriteStrip("stars.map", 4, 10, 16, 16);
  WriteStrip("burst.map", 10, 20, 32, 32);
  Rescan();
  CSpriteVBArray& sheets = CSpriteVBArray::getSingleton();
  // stars.map goes into the sheet array before burst's sprite is made, which is why stars is
  // queued first although burst is drawn first.
  sheets.add("stars.map");
  CBaseSprite burst("burst.map");  // registered second
  CBaseSprite star("stars.map");

  CSprite topLeft("box.png", 0xFFFFFFFFu, false, true);  // 100 x 50
  // At anchor 0, the point (10, 20) is logged as (10, -30), i.e. y less the height of 50; the
  // centred sprite logs (400 - 32, 300 - 32); anchor 7 with mirroring takes (-5, 5) to (3, 1).
  topLeft.setAnchor(0);
  CSprite centre("white64.png", 0xFFFFFFFFu, false, true);
  centre.setAlpha(0.5f);
  CSprite rightCentre("abc.ifl", 0xFFFFFFFFu, false, true);  // 8 x 8
  rightCentre.setAnchor(7);
  rightCentre.setMirror(true);
  // This texture factor is the value each sprite draw restores after setting its own.
  device().SetRenderState(plat::fx::RS_TEXTUREFACTOR, 0x12345678u);

  Frame();
  sheets.resetAll();
  topLeft.drawAt(Quenlor::CVector3(10, 20, 0));
  burst.render(Quenlor::CVector3(200, 200, 0));
  centre.drawAt(Quenlor::CVector3(400, 300, 0));
  star.render(Quenlor::CVector3(50, 60, 0));
  burst.render(Quenlor::CVector3(250, 200, 0));
  rightCentre.updateAndDrawAt(Quenlor::CVector3(-5, 5, 0));
  sheets.queueAll();

  // Sheet vertices add up per render: stars drawn once gives 4, and burst drawn twice gives 8.
  EXPECT_EQ(renderLog->Lines(), (std::vector<std::string>{
                                    "sprite box.png (10, -30, 0) 100x50 alpha 1 nosort",
                                    "sprite white64.png (368, 268, 0) 64x64 alpha 0.5 nosort",
                                    "sprite abc.ifl (3, 1, 0) 8x8 alpha 1 nosort",
                                    "sheet stars.map 4 vertices nosort",
                                    "sheet burst.map 8 vertices nosort",
                                }));

  engine.graphics().ClearRecord();
  queue->RenderContainers();
  queue->ClearContainers();
  std::vector<std::string> seen;
  for (const std::string& line : record())
    if (line.rfind("SetRenderState 60 ", 0) == 0 || line.rfind("Draw", 0) == 0) seen.push_back(line);
  const std::string saved = "SetRenderState 60 " + std::to_string(0x12345678u);
  const std::string opaque = "SetRenderState 60 " + std::to_string(0xFF000000u);
  // Alpha 0.5 shows as 0x7F in the factor's top byte, and alpha 1 as 0xFF.
  const std::string half = "SetRenderState 60 " + std::to_string(0x7F000000u);
  // Each sprite's draw sits between its own alpha factor and the restored saved value; the two
  // sheets draw from memory with no factor change.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      opaque, "DrawIndexedPrimitive 4 0 4 0 2", saved,
                      half, "DrawIndexedPrimitive 4 0 4 0 2", saved,
                      opaque, "DrawIndexedPrimitive 4 0 4 0 2", saved,
                      "DrawIndexedPrimitiveFromMemory 4 0 4 2 28",
                      "DrawIndexedPrimitiveFromMemory 4 0 8 4 28",
                  }));

  // The next frame starts empty: nothing stays queued, and undrawn sheets hold no quads.
  renderLog->Clear();
  Frame();
  sheets.resetAll();
  // A second frame that draws nothing still queues both sheets, each with 0 vertices.
  sheets.queueAll();
  EXPECT_EQ(renderLog->Lines(),
            (std::vector<std::string>{"sheet stars.map 0 vertices nosort", "sheet burst.map 0 vertices nosort"}));
  engine.graphics().ClearRecord();
  queue->RenderContainers();
  queue->ClearContainers();
  // None of the recorded lines is a draw call.
  for (const std::string& line : record()) EXPECT_NE(line.rfind("Draw", 0), 0u) << line;
}
