// Sprite sheets, their registry and CBaseSprite, on the fake device.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math_compare.h"
#include "platform/draw_skips.h"
#include "quenlor_exception.h"
#include "sprite_fixture.h"

using testsupport::VectorNear;

namespace {

class SheetTest : public testsupport::SpriteFixture {
 protected:
  // Registers the name and returns what the registry then holds, so a rejected sheet throws before
  // the get.
  CSpriteVB* Sheet(const std::string& name) {
    CSpriteVBArray::getSingleton().add(name);
    return CSpriteVBArray::getSingleton().get(name);
  }

  // The u at the left edge of the last quad of the sheet: with WriteStrip sheets, frame i / n.
  static float LastQuadLeftU(const CSpriteVB& sheet) {
    // The last quad starts four vertices before the end; an empty sheet yields -1.
    return sheet.getVertexCount() ? sheet.getVertices()[sheet.getVertexCount() - 4].u : -1.0f;
  }
  static int LastFrame(const CSpriteVB& sheet) {
    // Multiplies that u by the frame count and rounds, e.g. u 0.4 on a ten-frame strip gives frame
    // 4; an empty sheet gives minus the frame count.
    return static_cast<int>(std::lround(LastQuadLeftU(sheet) * static_cast<float>(sheet.getFrameCount())));
  }
};

}  // namespace

TEST_F(SheetTest, LoadsCountRateSizeAndFrames) {
  // The header holds frame count, picture, frame rate and frame size between # marks, followed by
  // one u0 v0 u1 v1 rectangle per frame.
  Write("burst.map", "# 2 # sheet.dds # 12.9 # 64 32\n0 0 0.25 0.5\n0.25 0 0.5 0.5\n");
  Rescan();
  CSpriteVB* sheet = Sheet("burst.map");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getFrameCount(), 2u);
  // The rate 12.9 keeps only its integer part, and the duration is frames over that rate, 2 / 12.
  EXPECT_EQ(sheet->getFps(), 12);
  EXPECT_FLOAT_EQ(sheet->getDuration(), 2.0f / 12.0f);
  EXPECT_EQ(sheet->getFrameWidth(), 64);
  EXPECT_EQ(sheet->getFrameHeight(), 32);
  // 65535 is the vertex capacity the full-sheet test runs into.
  EXPECT_EQ(sheet->getCapacity(), 65535u);
  // Frame index 7, past the two frames, still yields the material carrying the sheet's effect.
  EXPECT_EQ(sheet->GetMaterial(7)->effect->GetName(), "TranspNoLight.fx");
  EXPECT_EQ(sheet->GetMaterial(0)->textures[0].GetTexture()->GetWidth(), 64u);
  // Nothing is allocated until the first quad.
  EXPECT_EQ(sheet->getVertices(), nullptr);
  // A sheet with no quads reports itself invisible.
  EXPECT_EQ(sheet->IsVisible(), 0u);
}

TEST_F(SheetTest, RejectedSheetThrowsAndRegistersNothing) {
  struct Case {
    const char* what;
    const char* text;
    // A code of 0 marks a parse rejection, whose details name the file; 4 is what the file system
    // gives for a missing file.
    uint32_t code = 0;
  } cases[] = {
      {"empty file", "", 4},  // the file system counts an empty file as missing
      {"blank file", " \r\n"},
      {"n = 0", "# 0 # sheet.dds # 10 # 8 8"},
      {"n = 10^9 with three rectangles", "# 1000000000 # sheet.dds # 10 # 8 8 0 0 1 1 0 0 1 1 0 0 1 1"},
      {"missing tokens", "# 1 # sheet.dds # 10"},
      {"text where numbers belong", "# 1 # sheet.dds # ten # 8 8 0 0 1 1"},
  };
  // All files are written before a single Rescan, then each case is looked up by its name.
  for (const Case& c : cases) Write(std::string(c.what) + ".map", c.text);
  Rescan();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string(c.what) + ".map";
    try {
      CSpriteVBArray::getSingleton().add(name);
      ADD_FAILURE() << "no exception";
    } catch (const Quenlor::Exception& e) {
      EXPECT_EQ(e.GetCode(), c.code);
      if (c.code == 0) {
        EXPECT_EQ(e.GetDetails(), "Incorrect sprite sheet [" + name + "]");
      }
    }
    // A throwing add leaves no entry, so get returns null and the count below stays 0.
    EXPECT_EQ(CSpriteVBArray::getSingleton().get(name), nullptr);
  }
  EXPECT_EQ(CSpriteVBArray::getSingleton().getCount(), 0u);
  // Only the n = 0 case is checked for its own log line.
  EXPECT_TRUE(log.Has(Quenlor::LOG_ERROR, "Sprite sheet [n = 0.map]: frame count below 1"));
}

// A frame size no quad can have comes from the first frame's rectangle on the 64 x 64 picture;
// the sheet draws.
TEST_F(SheetTest, AFrameSizeTheGameCannotDrawComesFromThePicture) {
  // Rate, width and height are all out of range; width and height fall back to the first rectangle
  // on the picture, 0.25 x 64 = 16 and 0.5 x 64 = 32, and the rate to 10.
  Write("absurd.map", "# 1 # sheet.dds # 2147483647 # 2147483647 -8 0 0 0.25 0.5");
  // Width 0 with an absent picture falls back to 64, while the valid height 16 is kept.
  Write("nopicture.map", "# 1 # absent.dds # 10 # 0 16 0 0 0.25 0.5");
  Rescan();
  CSpriteVB* sheet = Sheet("absurd.map");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getFps(), 10);
  EXPECT_EQ(sheet->getFrameWidth(), 16);
  EXPECT_EQ(sheet->getFrameHeight(), 32);
  // Each out-of-range value is logged once, naming the file and the value read.
  EXPECT_EQ(log.CountContaining(Quenlor::LOG_WARN, "absurd.map: frame width [2147483647] outside 1 to 2048"), 1)
      << log.Text();
  EXPECT_EQ(log.CountContaining(Quenlor::LOG_WARN, "absurd.map: frame height [-8] outside 1 to 2048"), 1);
  EXPECT_EQ(log.CountContaining(Quenlor::LOG_WARN, "absurd.map: frame rate [2147483647] outside 1 to 1000, 10 taken"), 1);
  // Without a picture the size is 64.
  CSpriteVB* blind = Sheet("nopicture.map");
  ASSERT_NE(blind, nullptr);
  EXPECT_EQ(blind->getFrameWidth(), 64);
  EXPECT_EQ(blind->getFrameHeight(), 16);
}

TEST_F(SheetTest, MissingSheetFailsInTheResourceManager) {
  try {
    CSpriteVBArray::getSingleton().add("nowhere.map");
    ADD_FAILURE() << "no exception";
  } catch (const Quenlor::Exception& e) {
    // Code 4 again: the resource manager fails before any sheet text is parsed.
    EXPECT_EQ(e.GetCode(), 4u);
  }
  EXPECT_EQ(CSpriteVBArray::getSingleton().get("nowhere.map"), nullptr);
}

TEST_F(SheetTest, FrameRectangleShowsItsPartOfTheTextureUpright) {
  // A 32 x 16 frame at (100, 200) spans x 84 to 116 and y 192 to 208, the position plus and minus
  // half the size.
  Write("quarter.map", "# 1 # sheet.dds # 10 # 32 16\n0 0 0.25 0.5\n");
  Rescan();
  CSpriteVB* sheet = Sheet("quarter.map");
  sheet->addQuad(0, Quenlor::CVector3(100, 200, 3), 0.0f, 0x80FFFFFFu);
  ASSERT_EQ(sheet->getVertexCount(), 4u);
  ASSERT_EQ(sheet->getIndexCount(), 6u);
  const SPRITE_VB_VERTEX* v = sheet->getVertices();
  struct Expected {
    float x, y, u, v;
  } expected[4] = {
      {84, 192, 0.0f, 0.5f},   // lower left shows the bottom of the upper half
      {84, 208, 0.0f, 0.0f},   // upper left shows the texture's top row
      {116, 192, 0.25f, 0.5f},
      {116, 208, 0.25f, 0.0f},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].x, expected[i].x);
    EXPECT_EQ(v[i].y, expected[i].y);
    EXPECT_EQ(v[i].z, 3.0f);
    EXPECT_EQ(v[i].u, expected[i].u);
    EXPECT_EQ(v[i].v, expected[i].v);
    EXPECT_EQ(v[i].diffuse, 0x80FFFFFFu);
    // Specular is written as opaque white whatever colour is passed, while diffuse takes the given
    // colour.
    EXPECT_EQ(v[i].specular, 0xFFFFFFFFu);
  }
  const uint16_t* index = sheet->getIndices();
  // The two triangles of a quad share its second and third vertices.
  EXPECT_EQ(std::vector<uint16_t>(index, index + 6), (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
  sheet->addQuad(0, Quenlor::CVector3(), 0.0f, 0);
  // The second quad's indices are the first's plus 4, the position of its first vertex.
  EXPECT_EQ(std::vector<uint16_t>(index + 6, index + 12), (std::vector<uint16_t>{4, 5, 6, 5, 7, 6}));
}

TEST_F(SheetTest, OddSizesAreHalvedAsIntegers) {
  // Halving 7 and 5 as integers gives 3 and 2, so the quad is 6 by 4, one unit narrower and lower
  // than asked.
  Write("odd.map", "# 1 # sheet.dds # 10 # 7 5 0 0 1 1");
  Rescan();
  CSpriteVB* sheet = Sheet("odd.map");
  sheet->addQuad(0, Quenlor::CVector3(), 0.0f, 0);
  EXPECT_EQ(sheet->getVertices()[0].x, -3.0f);
  EXPECT_EQ(sheet->getVertices()[0].y, -2.0f);
  EXPECT_EQ(sheet->getVertices()[3].x, 3.0f);
  EXPECT_EQ(sheet->getVertices()[3].y, 2.0f);
}

TEST_F(SheetTest, OnlyAnAngleOfExactlyZeroSkipsTheRotation) {
  Write("turn.map", "# 1 # sheet.dds # 10 # 32 16 0 0 1 1");
  Rescan();
  CSpriteVB* sheet = Sheet("turn.map");
  const Quenlor::CVector3 p(1000.3f, -250.7f, 0);
  // Three quads at one point: angle 0, a tiny angle and a quarter turn.
  sheet->addQuad(0, p, 0.0f, 0);
  sheet->addQuad(0, p, 1e-6f, 0);
  sheet->addQuad(0, p, 1.5707964f, 0);
  const SPRITE_VB_VERTEX* v = sheet->getVertices();
  const float corners[4][2] = {{-16, -8}, {-16, 8}, {16, -8}, {16, 8}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // At angle exactly 0 the corners are simply added to the position, with no matrix rounding.
    EXPECT_EQ(v[i].x, corners[i][0] + p.x);
    EXPECT_EQ(v[i].y, corners[i][1] + p.y);
    for (float angle : {1e-6f, 1.5707964f}) {
      // The expected corners come from the same rotation followed by translation, so exact
      // equality shows the sheet takes that matrix path for both nonzero angles, even 1e-6.
      Quenlor::CMatrix turn(true);
      turn.Rotate(Quenlor::CVector3(0, 0, 0), Quenlor::CVector3(0, 0, 1), angle);
      turn.m[3][0] += p.x;
      turn.m[3][1] += p.y;
      const Quenlor::CVector3 expected = turn.TransformPoint(Quenlor::CVector3(corners[i][0], corners[i][1], 0));
      // Quad 1 starts at vertex 4, quad 2 at vertex 8.
      const SPRITE_VB_VERTEX& turned = v[(angle == 1e-6f ? 4 : 8) + i];
      EXPECT_EQ(turned.x, expected.x) << angle;
      EXPECT_EQ(turned.y, expected.y) << angle;
    }
  }
  // A quarter turn about the centre: the quad now stands 16 wide and 32 high.
  EXPECT_NEAR(std::fabs(v[8].x - p.x), 8.0f, 1e-3f);
  // Corner (-16, -8) turned a quarter lands at about (8, -16) from the centre.
  EXPECT_NEAR(std::fabs(v[8].y - p.y), 16.0f, 1e-3f);
}

TEST_F(SheetTest, FullSheetDropsQuadsAndLogsOncePerFrame) {
  Write("full.map", "# 2 # sheet.dds # 10 # 2 2 0 0 1 1 0 0 1 1");
  Rescan();
  CSpriteVB* sheet = Sheet("full.map");
  const char* full = "Sprite sheet [full.map]: full, quads dropped this frame";
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    log.Mark();
    sheet->reset();
    const SPRITE_VB_VERTEX* arrays = sheet->getVertices();
    // 16390 quads alternate between both frames; 65535 / 4 leaves room for 16383 whole quads, so
    // seven are dropped.
    for (int i = 0; i < 16390; ++i) sheet->addQuad(static_cast<unsigned>(i % 2), Quenlor::CVector3(), 0.0f, 0);
    EXPECT_EQ(sheet->getVertexCount(), 65532u);  // 16383 quads
    // 16383 x 6 indices, as 65532 is 16383 x 4 vertices.
    EXPECT_EQ(sheet->getIndexCount(), 98298u);
    // The full message appears once per frame however many quads are dropped; reset starts a new
    // frame, so the second pass logs it again.
    EXPECT_EQ(log.Count(Quenlor::LOG_ERROR, full), 1);
    if (frame == 1) {
      // The arrays survive reset, so the second frame writes into the first frame's storage.
      EXPECT_EQ(sheet->getVertices(), arrays);  // made once
    }
  }
  // A frame the sheet does not have is dropped too.
  sheet->reset();
  log.Mark();
  // Frames 2 and 99 lie past the sheet's two, and both drops share one log line.
  sheet->addQuad(2, Quenlor::CVector3(), 0.0f, 0);
  sheet->addQuad(99, Quenlor::CVector3(), 0.0f, 0);
  EXPECT_EQ(sheet->getVertexCount(), 0u);
  EXPECT_EQ(log.Count(Quenlor::LOG_ERROR, "Sprite sheet [full.map]: no such frame, quads dropped this frame"), 1);
}

TEST_F(SheetTest, RegistryResetsAndQueuesInCreationOrder) {
  WriteStrip("b.map", 2, 10);
  WriteStrip("a.map", 3, 10);
  WriteStrip("c.map", 1, 10);
  Rescan();
  CSpriteVBArray& registry = CSpriteVBArray::getSingleton();
  // Added in the order b, a, c so that queueing order can be told apart from name order.
  registry.add("b.map");
  registry.add("a.map");
  registry.add("c.map");
  CSpriteVB* first = registry.get("b.map");
  registry.add("b.map");  // a registered name is left alone
  EXPECT_EQ(registry.get("b.map"), first);
  EXPECT_EQ(registry.getCount(), 3u);
  // Lookup is case-sensitive.
  EXPECT_EQ(registry.get("B.map"), nullptr);

  registry.get("a.map")->addQuad(0, Quenlor::CVector3(), 0.0f, 0);
  registry.get("b.map")->addQuad(1, Quenlor::CVector3(), 0.0f, 0);
  registry.get("b.map")->addQuad(0, Quenlor::CVector3(), 0.0f, 0);
  // queueAll queues every sheet, empty ones included, each under its effect's container.
  registry.queueAll();
  EXPECT_EQ(renderLog->Lines(), (std::vector<std::string>{"sheet b.map 8 vertices nosort", "sheet a.map 4 vertices nosort",
                                                          "sheet c.map 0 vertices nosort"}));
  // c.map was never drawn: it is queued but allocates and draws nothing.
  EXPECT_EQ(registry.get("c.map")->getVertices(), nullptr);
  engine.graphics().ClearRecord();
  queue->RenderContainers();
  queue->ClearContainers();
  std::vector<std::string> draws;
  for (const std::string& line : record())
    if (line.find("Draw") == 0 || line.find("SetVertexFormat") == 0) draws.push_back(line);
  // Only the two sheets with quads issue a draw; b's 8 vertices make 4 triangles and a's 4 make 2.
  EXPECT_EQ(draws, (std::vector<std::string>{"SetVertexFormat 0x1C2", "DrawIndexedPrimitiveFromMemory 4 0 8 4 28",
                                             "SetVertexFormat 0x1C2", "DrawIndexedPrimitiveFromMemory 4 0 4 2 28"}));

  // resetAll clears vertex and index counts on every registered sheet.
  registry.resetAll();
  for (const char* name : {"a.map", "b.map", "c.map"}) {
    EXPECT_EQ(registry.get(name)->getVertexCount(), 0u) << name;
    EXPECT_EQ(registry.get(name)->getIndexCount(), 0u) << name;
  }
}

// ---------------------------------------------------------------------------------------------
// CBaseSprite

TEST_F(SheetTest, SheetFrameFollowsElapsedTime) {
  WriteStrip("ten.map", 10, 10);
  Rescan();
  // A .map name makes the sprite play a sheet instead of holding its own sprite, so getSprite is
  // null; ten frames at 10 fps last one second.
  CBaseSprite animation("ten.map");
  EXPECT_EQ(animation.getSprite(), nullptr);
  EXPECT_FLOAT_EQ(animation.getDuration(), 1.0f);
  CSpriteVB* sheet = CSpriteVBArray::getSingleton().get("ten.map");
  std::vector<int> frames;
  for (int step = 1; step <= 55; ++step) {
    // Each Frame call advances the clock by one step; 55 of them give 0.55 s.
    Frame();
    // Resetting first leaves only this step's quad, so LastFrame reads the frame just drawn.
    sheet->reset();
    animation.render(Quenlor::CVector3(1, 2, 0));
    frames.push_back(LastFrame(*sheet));
  }
  EXPECT_NEAR(animation.getElapsed(), 0.55f, 1e-5f);
  EXPECT_EQ(frames.back(), 4);  // int(9 x 0.55)
  EXPECT_EQ(frames.front(), 0);
  EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
  // The first corner is the render position less 16 in x and y, half of each frame's size.
  EXPECT_TRUE(VectorNear(Quenlor::CVector3(sheet->getVertices()[0].x, sheet->getVertices()[0].y, 0),
                         Quenlor::CVector3(-15, -14, 0)));

  // Past its end it keeps showing the last frame.
  for (int step = 0; step < 60; ++step) {
    Frame();
    sheet->reset();
    animation.render(Quenlor::CVector3());
  }
  // 115 steps make 1.15 s, past the one-second duration, so playing stops while the last frame
  // stays.
  EXPECT_FALSE(animation.isPlaying());
  EXPECT_EQ(LastFrame(*sheet), 9);
  animation.restart();
  EXPECT_EQ(animation.getElapsed(), 0.0f);
  EXPECT_TRUE(animation.isPlaying());
}

TEST_F(SheetTest, SingleFrameSheetAlwaysShowsFrameZero) {
  WriteStrip("one.map", 1, 10);
  Rescan();
  CBaseSprite animation("one.map");
  CSpriteVB* sheet = CSpriteVBArray::getSingleton().get("one.map");
  for (int step = 0; step < 30; ++step) {
    Frame();
    sheet->reset();
    animation.render(Quenlor::CVector3());
    ASSERT_EQ(sheet->getVertexCount(), 4u);
    // With one frame, u stays 0 at every step.
    EXPECT_EQ(sheet->getVertices()[0].u, 0.0f) << step;
  }
}

TEST_F(SheetTest, PlayingLooksOneFrameAhead) {
  // 4 frames at 16 fps and 1/64 s steps: a quarter second in 16 exact steps.
  SetStep(15.625);
  WriteStrip("four.map", 4, 16);
  Rescan();
  CBaseSprite animation("four.map");
  std::vector<int> playing;
  for (int step = 0; step < 20; ++step) {
    Frame();
    // Checked before this step's render: at check k the sprite has run k steps and asks whether k
    // + 1 still falls inside the duration, true for k up to 14.
    if (animation.isPlaying()) playing.push_back(step);
    animation.render(Quenlor::CVector3());
  }
  // Before check k the sheet has run k steps; the check counts one more.
  std::vector<int> expected;
  for (int step = 0; step < 15; ++step) expected.push_back(step);
  EXPECT_EQ(playing, expected);
}

TEST_F(SheetTest, AngleAndColourGoToTheSheetsQuads) {
  WriteStrip("spin.map", 2, 10);
  Rescan();
  CBaseSprite animation("spin.map");
  animation.setAngle(3.14159265f);
  animation.setPosition(Quenlor::CVector3(10, 10, 0));
  Frame();
  animation.renderAtOwnPosition();
  const SPRITE_VB_VERTEX* v = CSpriteVBArray::getSingleton().get("spin.map")->getVertices();
  // The lower-left corner sits 16 below and left of the centre; half a turn puts it 16 above and
  // right, at 10 + 16 = 26.
  EXPECT_NEAR(v[0].x, 26.0f, 1e-3f);  // the lower-left corner turned half round
  EXPECT_NEAR(v[0].y, 26.0f, 1e-3f);
  // No colour was set, so diffuse stays opaque white.
  EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
}

TEST_F(SheetTest, OnlyAnExactMapEndingIsASheet) {
  // ".MAP" in capitals is not the sheet ending, so an ordinary sprite is made with the name as its
  // texture and no sheet is registered.
  CBaseSprite image("burst.MAP");
  ASSERT_NE(image.getSprite(), nullptr);
  EXPECT_EQ(image.getSprite()->getTextureName(), "burst.MAP");
  EXPECT_EQ(CSpriteVBArray::getSingleton().getCount(), 0u);
  // An .ifl name also takes the ordinary sprite path.
  CBaseSprite list("abc.ifl");
  ASSERT_NE(list.getSprite(), nullptr);
}

TEST_F(SheetTest, ImageListWithoutLengthIsNotPlaying) {
  CBaseSprite waiting("abc.ifl");  // deferred: no quad yet
  // Until the image list is loaded its length is 0.
  EXPECT_EQ(waiting.getDuration(), 0.0f);
  Frame();
  EXPECT_FALSE(waiting.isPlaying());
  waiting.render(Quenlor::CVector3());  // draws nothing, divides by nothing
  EXPECT_TRUE(renderLog->Entries().empty());

  // missing.ifl is put in the fixture's forget set and the loader marked done before the sprite is
  // made; it is not playing either.
  forget.insert("missing.ifl");
  CSceneLoader::getSingleton().setDone(true);
  CBaseSprite missing("missing.ifl");
  EXPECT_FALSE(missing.isPlaying());

  // Loading all sprites gives the waiting list its 0.25 s length, and restart then starts it from
  // zero.
  CSceneLoader::getSingleton().loadAllSprites();
  EXPECT_FLOAT_EQ(waiting.getDuration(), 0.25f);
  waiting.restart();
  EXPECT_TRUE(waiting.isPlaying());
  waiting.render(Quenlor::CVector3(4, 5, 0));
  // One line for the single render, at the position given.
  EXPECT_EQ(renderLog->Lines(), (std::vector<std::string>{"sprite abc.ifl (0, 1, 0) 8x8 alpha 1 nosort"}));
  queue->ClearContainers();
}

// A frame whose edges are transparent gets only the part around its visible texels, a texel's
// margin included, with the texture coordinates the whole quad gives there; a frame visible to
// its edges, a turned quad and a frame of odd size keep the whole quad.
TEST_F(SheetTest, TransparentEdgesOfAFrameAreLeftOut) {
  // Two 16 x 16 frames side by side: the first shows texels 4..9 by 6..11, the second is full.
  std::vector<uint32_t> texels(32 * 16, 0u);
  // The picture is stored row by row, 32 wide: columns 16 and up form the full second frame, and
  // the first frame is opaque only in columns 4..9 and rows 6..11.
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 0; x < 32; ++x)
      if (x >= 16 || (x >= 4 && x < 10 && y >= 6 && y < 12)) texels[y * 32 + x] = 0xFF336699u;
  WritePng("pair.png", 32, 16, texels);
  Write("pair.map", "# 2 # pair.png # 10 # 16 16\n0 0 0.5 1\n0.5 0 1 1\n");
  Write("pairodd.map", "# 1 # pair.png # 10 # 15 16\n0 0 0.46875 1\n");
  Rescan();
  CSpriteVB* sheet = Sheet("pair.map");
  // All three quads share one position: frame 0 flat, frame 1 flat, and frame 0 turned by 0.5.
  sheet->addQuad(0, Quenlor::CVector3(100, 200, 0), 0.0f, 0);
  sheet->addQuad(1, Quenlor::CVector3(100, 200, 0), 0.0f, 0);
  sheet->addQuad(0, Quenlor::CVector3(100, 200, 0), 0.5f, 0);
  ASSERT_EQ(sheet->getVertexCount(), 12u);
  const SPRITE_VB_VERTEX* v = sheet->getVertices();
  struct Expected {
    float x, y, u, v;
  } trimmed[4] = {
      // Texels 3..10 by 5..12 of the frame: x from 100 - 8 + 3 to 100 - 8 + 11, y from 208 - 13.
      {95, 195, 3.0f / 32, 13.0f / 16},
      {95, 203, 3.0f / 32, 5.0f / 16},
      {103, 195, 11.0f / 32, 13.0f / 16},
      {103, 203, 11.0f / 32, 5.0f / 16},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // With a one-texel margin the kept texels are columns 3..10 and rows 5..12; the frame's left
    // edge is 92 and top 208, so x runs 95 to 103 and y from 208 - 13 = 195 to 208 - 5 = 203.
    EXPECT_EQ(v[i].x, trimmed[i].x);
    EXPECT_EQ(v[i].y, trimmed[i].y);
    EXPECT_FLOAT_EQ(v[i].u, trimmed[i].u);
    EXPECT_FLOAT_EQ(v[i].v, trimmed[i].v);
  }
  EXPECT_EQ(v[4].x, 92.0f) << "the full frame is drawn whole";
  EXPECT_EQ(v[7].y, 208.0f);
  // u 1.0 is the texture's right edge, reached only by the untrimmed frame.
  EXPECT_EQ(v[7].u, 1.0f);
  EXPECT_NEAR(std::hypot(v[8].x - 100.0f, v[8].y - 200.0f), std::hypot(8.0f, 8.0f), 1e-3f) << "turned: whole";

  CSpriteVB* odd = Sheet("pairodd.map");
  odd->addQuad(0, Quenlor::CVector3(), 0.0f, 0);
  // A 15-wide frame halves to 7 and is drawn whole.
  EXPECT_EQ(odd->getVertices()[0].x, -7.0f);
  EXPECT_EQ(odd->getVertices()[3].y, 8.0f);

  // With the draw skips off, the frame is drawn whole.
  plat::SetDrawSkipsOn(false);
  sheet->addQuad(0, Quenlor::CVector3(100, 200, 0), 0.0f, 0);
  plat::SetDrawSkipsOn(true);
  // The fourth quad adds four vertices, spanning 92 to 208 like an opaque frame.
  ASSERT_EQ(sheet->getVertexCount(), 16u);
  EXPECT_EQ(sheet->getVertices()[12].x, 92.0f);
  EXPECT_EQ(sheet->getVertices()[15].y, 208.0f);
}
