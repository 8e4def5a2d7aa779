// CSprite, CSpriteWrap and the producer side of the deferred loader, on the fake device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "math_compare.h"
#include "platform/fx_format.h"
#include "quenlor_camera.h"
#include "quenlor_exception.h"
#include "sprite_fixture.h"

using testsupport::VectorNear;

namespace {

// Texture rectangle over the whole picture. Going by the rectangle given to buildQuad further
// down, the first two values are u at the quad's left and right edges.
const float WHOLE[4] = {0.0f, 1.0f, 1.0f, 0.0f};

class SpriteTest : public testsupport::SpriteFixture {
 protected:
  // Queues the sprite alone, draws the queue and answers what the device drew.
  const plat::fake::FakeDraw& DrawOne(CSprite& sprite) {
    // Reads the device's draw count first, so it can check that queueing this one sprite and
    // rendering the queue issue exactly one draw. Clearing the queue afterwards keeps the entry
    // from being drawn again by a later call.
    unsigned before = engine.graphics().GetDrawCount();
    sprite.draw();
    queue->RenderContainers();
    queue->ClearContainers();
    EXPECT_EQ(engine.graphics().GetDrawCount(), before + 1);
    return engine.graphics().GetLastDraw();
  }

  static std::vector<SPRITE_VB_VERTEX> Vertices(const plat::fake::FakeDraw& draw) {
    // The fake device keeps the raw vertex bytes. Dividing their size by the vertex size gives the
    // count and drops any partial tail. memcpy copies them out without relying on the byte
    // buffer's alignment, and an empty draw skips the copy.
    std::vector<SPRITE_VB_VERTEX> vertices(draw.vertices.size() / sizeof(SPRITE_VB_VERTEX));
    if (!vertices.empty()) std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(SPRITE_VB_VERTEX));
    return vertices;
  }

  // The corners (0, 0) and (w, h) of the quad in the world, as min and max.
  static void Covered(const CSprite& sprite, Quenlor::CVector3& low, Quenlor::CVector3& high) {
    // Material 0's world matrix carries position, anchor, mirror and angle. Taking the min and max
    // of the two transformed corners gives the covered box even when mirroring or turning swaps
    // which corner lies lower left.
    const Quenlor::CMatrix& world = sprite.GetWorldMatrix(0);
    Quenlor::CVector3 a = world.TransformPoint(Quenlor::CVector3(0, 0, 0));
    Quenlor::CVector3 b = world.TransformPoint(Quenlor::CVector3(sprite.getQuadWidth(), sprite.getQuadHeight(), 0));
    low = Quenlor::CVector3(std::min(a.x, b.x), std::min(a.y, b.y), 0);
    high = Quenlor::CVector3(std::max(a.x, b.x), std::max(a.y, b.y), 0);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Geometry

TEST_F(SpriteTest, AnchorsNameTheirPointOfTheQuad) {
  // Anchor 0 moves the quad down by its full height: in quad coordinates y grows upward, so the
  // top-left corner (0, 50) lands on the position. Codes 9 and -1 leave the quad's origin at the
  // position.
  struct Case {
    int anchor;
    float minX, minY;  // of a 100 x 50 quad at (0, 0, 0)
  } cases[] = {
      {0, 0, -50},    // top left
      {1, -100, -50}, // top right
      {2, 0, 0},      // bottom left
      {3, -100, 0},   // bottom right
      {4, -50, -25},  // centre
      {5, -50, 0},    // bottom centre
      {6, -50, -50},  // top centre
      {7, -100, -25}, // right centre
      {8, 0, -25},    // left centre
      {9, 0, 0},      // none: no offset
      {-1, 0, 0},
  };
  // The last two arguments are the filtered flag and whether to build now rather than wait for the
  // scene loader. The size comes from the 100 x 50 picture.
  CSprite sprite("box.png", 0xFFFFFFFFu, false, true);
  ASSERT_EQ(sprite.getWidth(), 100.0f);
  ASSERT_EQ(sprite.getHeight(), 50.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor);
    sprite.setAnchor(c.anchor);
    // The world matrix is read after draw. Each draw also queues an entry, and the queue is
    // emptied once after the loop.
    sprite.draw();
    Quenlor::CVector3 low, high;
    Covered(sprite, low, high);
    EXPECT_TRUE(VectorNear(low, Quenlor::CVector3(c.minX, c.minY, 0)));
    EXPECT_TRUE(VectorNear(high, Quenlor::CVector3(c.minX + 100, c.minY + 50, 0)));
  }
  queue->ClearContainers();
}

TEST_F(SpriteTest, MirroringAlsoMirrorsTheAnchorOffset) {
  // A width and height given instead of a colour, here the picture's own 100 x 50.
  CSprite sprite("box.png", 100, 50);
  sprite.setMirror(true);
  sprite.setPosition(Quenlor::CVector3(10, 0, 0));
  struct Case {
    int anchor;
    float minX, maxX;
  } cases[] = {{2, -90, 10}, {3, 10, 110}, {4, -40, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchor);
    sprite.setAnchor(c.anchor);
    sprite.draw();
    Quenlor::CVector3 low, high;
    Covered(sprite, low, high);
    EXPECT_FLOAT_EQ(low.x, c.minX);
    EXPECT_FLOAT_EQ(high.x, c.maxX);
  }
  queue->ClearContainers();
}

TEST_F(SpriteTest, TurnsAboutItsAnchorPoint) {
  CSprite sprite("box.png", 100, 50);
  sprite.setPosition(Quenlor::CVector3(5, 7, 0));
  // The point of the quad each anchor names, in quad coordinates.
  const float points[9][2] = {{0, 50}, {100, 50}, {0, 0}, {100, 0}, {50, 25}, {50, 0}, {50, 50}, {100, 25}, {0, 25}};
  // For every anchor, the point it names must map onto the position (5, 7) after a 1 radian turn,
  // so the turn is about that point. The tolerance absorbs the rotation's float error.
  for (int anchor = 0; anchor < 9; ++anchor) {
    SCOPED_TRACE(anchor);
    sprite.setAnchor(anchor);
    sprite.setAngle(1.0f);
    sprite.draw();
    const Quenlor::CMatrix& world = sprite.GetWorldMatrix(0);
    EXPECT_TRUE(VectorNear(world.TransformPoint(Quenlor::CVector3(points[anchor][0], points[anchor][1], 0)),
                           Quenlor::CVector3(5, 7, 0), 1e-4f));
  }
  // Half a turn about the centre puts the bottom-left corner at the top right.
  sprite.setAnchor(4);
  // The corner (0, 0) lies 50 left of and 25 below the centre at (5, 7). Half a turn sends it 50
  // right and 25 up, to (55, 32). The tolerance is looser because pi is cut to float.
  sprite.setAngle(3.14159265f);
  sprite.draw();
  EXPECT_TRUE(VectorNear(sprite.GetWorldMatrix(0).TransformPoint(Quenlor::CVector3(0, 0, 0)),
                         Quenlor::CVector3(55, 32, 0), 1e-3f));
  queue->ClearContainers();
}

// The 28-byte stride is seven 4-byte values, the seven fields checked per vertex below. The
// indices form two triangles, 0-1-2 and 1-3-2, sharing the diagonal from vertex 1 to vertex 2.
TEST_F(SpriteTest, QuadHasFourVerticesTwoTrianglesAndTheWholePictureUpright) {
  CSprite sprite("box.png", 0x80FF0000u, false, true);
  const plat::fake::FakeDraw& draw = DrawOne(sprite);
  EXPECT_EQ(draw.format, 0x1C2u);
  EXPECT_EQ(draw.stride, 28u);
  EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
  std::vector<SPRITE_VB_VERTEX> v = Vertices(draw);
  ASSERT_EQ(v.size(), 4u);
  struct Expected {
    float x, y, u, v;
  } expected[4] = {{0, 0, 0, 1}, {0, 50, 0, 0}, {100, 0, 1, 1}, {100, 50, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].x, expected[i].x);
    EXPECT_EQ(v[i].y, expected[i].y);
    EXPECT_EQ(v[i].z, 1000.0f);
    EXPECT_EQ(v[i].diffuse, 0x80FF0000u);
    EXPECT_EQ(v[i].specular, 0xFFFFFFFFu);
    EXPECT_EQ(v[i].u, expected[i].u);
    EXPECT_EQ(v[i].v, expected[i].v);
  }
}

// Through the game's 2-D camera: an opaque picture of the screen's size, shown whole at full
// alpha over the whole screen, hides whatever was drawn before it; any change of that does not.
TEST_F(SpriteTest, AnOpaqueScreenFillingPictureHidesWhatIsBehindIt) {
  // An orthographic camera placed at z -100 looking at the origin; view times projection is the
  // matrix both forms of the hide test take.
  Quenlor::CCamera camera("MainCamera", Quenlor::CVector3(0, 0, -100), Quenlor::CVector3(0, 0, 0), 45, 1, 20000);
  camera.SetOrthographic(true);
  camera.UpdateProjection();
  camera.ProcessTree(Quenlor::CNode::PROCESS_WORLD_MATRIX);
  const Quenlor::CMatrix viewProjection = camera.GetView() * camera.GetProjection();
  struct Case {
    const char* what;
    const char* picture;
    std::function<void(CSprite&)> change;
    bool hides;
  };
  // Only the first row hides. Each other row changes one thing: a texel's alpha, the sprite's
  // alpha, position, angle, anchor or picture size. Each change alone is enough to stop hiding.
  const Case cases[] = {
      {"opaque, whole, centred", "screen.png", [](CSprite&) {}, true},
      {"a texel of alpha 0xFE", "holed.png", [](CSprite&) {}, false},
      {"half alpha", "screen.png", [](CSprite& s) { s.setAlpha(0.5f); }, false},
      {"moved off one edge", "screen.png", [](CSprite& s) { s.setPosition(Quenlor::CVector3(1, 0, 0)); }, false},
      {"turned", "screen.png", [](CSprite& s) { s.setAngle(0.01f); }, false},
      {"anchored at a corner", "screen.png", [](CSprite& s) { s.setAnchor(0); }, false},
      {"a smaller picture", "white64.png", [](CSprite&) {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSprite sprite(c.picture, 0xFFFFFFFFu, false, true);
    c.change(sprite);
    // The lower-case form and HidesWhatIsBehind with 0 are both checked and must agree with the
    // case.
    EXPECT_EQ(sprite.hidesWhatIsBehind(viewProjection), c.hides);
    EXPECT_EQ(sprite.HidesWhatIsBehind(0, viewProjection), c.hides);
  }
  // The constructor colour's alpha counts too: 0x80 there stops hiding even with the sprite's
  // alpha left as it is.
  CSprite tinted("screen.png", 0x80FFFFFFu, false, true);
  EXPECT_FALSE(tinted.hidesWhatIsBehind(viewProjection)) << "a colour of alpha 0x80";
}

// 10.9 becomes 10 and 20.5 becomes 20, so the quad size is cut toward zero, not rounded, while
// getWidth keeps the size as given.
TEST_F(SpriteTest, GivenSizeIsTruncatedForTheQuad) {
  CSprite sprite("box.png", 10.9f, 20.5f);
  EXPECT_EQ(sprite.getWidth(), 10.9f);
  EXPECT_EQ(sprite.getQuadWidth(), 10.0f);
  EXPECT_EQ(sprite.getQuadHeight(), 20.0f);
  EXPECT_TRUE(sprite.isQuadBuilt());
}

// Values are clamped into 0 to 1: 1.5 and infinity give 1, and -0.2 gives 0. NaN, which fails
// every comparison, is stored as 0.
TEST_F(SpriteTest, AlphaIsClampedAndNaNIsTransparent) {
  struct Case {
    float given, stored;
  } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {0.5f, 0.5f},
               {std::numeric_limits<float>::infinity(), 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
  CSprite sprite("box.png", 100, 50);
  for (const Case& c : cases) {
    sprite.setAlpha(c.given);
    EXPECT_EQ(sprite.getAlpha(), c.stored) << c.given;
  }
}

TEST_F(SpriteTest, RenderSetsTheTextureFactorToTheAlphaAndPutsItBack) {
  CSprite sprite("box.png", 100, 50);
  // A distinctive starting value shows that rendering restores what was there, not a fixed
  // default.
  device().SetRenderState(plat::fx::RS_TEXTUREFACTOR, 0x12345678u);
  struct Case {
    float alpha;
    uint32_t factor;
  } cases[] = {{0.5f, 0x7F000000u}, {1.0f, 0xFF000000u}, {0.0f, 0u}};
  // Alpha lands in the factor's top byte with the low bytes zero. 0.5 times 255 is 127.5, stored
  // as 0x7F, so the product is truncated, not rounded.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    sprite.setAlpha(c.alpha);
    engine.graphics().ClearRecord();
    DrawOne(sprite);
    std::vector<std::string> factor;
    for (const std::string& line : record())
      if (line.rfind("SetRenderState 60 ", 0) == 0 || line.rfind("DrawIndexedPrimitive ", 0) == 0) factor.push_back(line);
    ASSERT_EQ(factor.size(), 3u);
    EXPECT_EQ(factor[0], "SetRenderState 60 " + std::to_string(c.factor));
    EXPECT_EQ(factor[1].rfind("DrawIndexedPrimitive 4 0 4 0 2", 0), 0u) << factor[1];
    EXPECT_EQ(factor[2], "SetRenderState 60 " + std::to_string(0x12345678u));
  }
}

TEST_F(SpriteTest, RebuildWithoutMaterialKeepsMaterialAndTextureAndResetsTheAngle) {
  CSprite sprite("box.png", 100, 50);
  Quenlor::CMaterial* material = sprite.GetMaterial(0);
  Quenlor::CBaseEffect* effect = material->effect;
  Quenlor::CTexture* texture = material->textures[0].GetTexture();
  ASSERT_NE(effect, nullptr);
  ASSERT_NE(texture, nullptr);
  // The effect, texture and geometry pointers are taken first, so the rebuild with its last
  // argument false can be shown to reuse them.
  Quenlor::CGeometryPtr geometry = sprite.GetGeometry();
  sprite.setAngle(0.7f);

  const float rect[4] = {0.25f, 0.5f, 1.0f, 0.0f};
  const int size[2] = {25, 50};
  // The rectangle's first two values set u at left and right, 0.25 and 0.5, and the size gives a
  // 25 x 50 quad. The rebuild also zeroes the 0.7 angle set above.
  sprite.buildQuad(0xFF00FF00u, rect, size, false);
  EXPECT_EQ(sprite.getAngle(), 0.0f);
  EXPECT_EQ(sprite.GetMaterialCount(), 1u);
  EXPECT_EQ(sprite.GetMaterial(0)->effect, effect);
  EXPECT_EQ(sprite.GetMaterial(0)->textures[0].GetTexture(), texture);
  EXPECT_EQ(sprite.GetGeometry(), geometry);
  EXPECT_EQ(sprite.getQuadWidth(), 25.0f);
  std::vector<SPRITE_VB_VERTEX> v = Vertices(DrawOne(sprite));
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[3].x, 25.0f);
  EXPECT_EQ(v[0].u, 0.25f);
  EXPECT_EQ(v[3].u, 0.5f);
  EXPECT_EQ(v[0].diffuse, 0xFF00FF00u);
}

// The third constructor argument picks between the two effects. Either way, draw queues into the
// container named nosort, one render-log entry per draw.
TEST_F(SpriteTest, FilteredSpritesUseTheFilteredEffectAndBothSortNothing) {
  CSprite plain("box.png", 0xFFFFFFFFu, false, true);
  CSprite filtered("box.png", 0xFFFFFFFFu, true, true);
  EXPECT_EQ(plain.GetMaterial(0)->effect->GetName(), "TranspNoLight.fx");
  EXPECT_EQ(filtered.GetMaterial(0)->effect->GetName(), "TranspNoLight_filtered.fx");
  plain.draw();
  filtered.draw();
  ASSERT_EQ(renderLog->Entries().size(), 2u);
  EXPECT_EQ(renderLog->Entries()[0].container, "nosort");
  EXPECT_EQ(renderLog->Entries()[1].container, "nosort");
  queue->ClearContainers();
}

// ---------------------------------------------------------------------------------------------
// Image lists

TEST_F(SpriteTest, ImageListLengthDurationAndCurrentFrame) {
  // abc.ifl holds three pictures at 12 fps, so a pass lasts 3/12 = 0.25 s. Time 0.2 is frame 2.4,
  // and the current frame is its whole part, 2.
  CSprite sprite("abc.ifl", 0xFFFFFFFFu, false, true);
  EXPECT_FLOAT_EQ(sprite.getAnimationLength(), 0.25f);
  sprite.setAnimationTime(0.1f);  // frame 1.2
  EXPECT_EQ(sprite.getCurrentFrame(), 1);
  sprite.setAnimationTime(0.2f);
  EXPECT_EQ(sprite.getCurrentFrame(), 2);

  // Spreading three pictures over 1 s sets the image list's rate to 3 fps. Time 0.5 is then frame
  // 1.5, so frame 1.
  sprite.setAnimationDuration(1.0f);
  EXPECT_FLOAT_EQ(sprite.GetMaterial(0)->textures[0].GetFPS(), 3.0f);
  EXPECT_FLOAT_EQ(sprite.getAnimationLength(), 1.0f);
  sprite.setAnimationTime(0.5f);
  EXPECT_EQ(sprite.getCurrentFrame(), 1);

  // No length from a duration of 0 or less.
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    // Zero, negative and NaN durations are ignored, leaving the 1 s length set above.
    sprite.setAnimationDuration(bad);
    EXPECT_FLOAT_EQ(sprite.getAnimationLength(), 1.0f) << bad;
  }
}

TEST_F(SpriteTest, UpdateAnswersFalseOnTheStepThatWraps) {
  // 4 frames at 16 fps and 1/64 s steps: 16 steps to a pass, in exact binary fractions.
  SetStep(15.625);
  CSprite sprite("abcd16.ifl", 0xFFFFFFFFu, false, true);
  sprite.setAnimationTime(0.0f);
  std::vector<int> wraps;
  for (int step = 1; step <= 40; ++step) {
    Frame();
    // updateAnimation answers false on the step that completes a pass, at 16/64 and 32/64 s, and
    // true on every other step.
    if (!sprite.updateAnimation()) wraps.push_back(step);
  }
  EXPECT_EQ(wraps, (std::vector<int>{16, 32}));
  // The reported time is the sum of all forty steps, 40/64 s, not reduced to the 0.25 s length.
  EXPECT_FLOAT_EQ(sprite.getAnimationTime(), 40 / 64.0f);
}

TEST_F(SpriteTest, ReversePlaysBackwards) {
  CSprite sprite("abc.ifl", 0xFFFFFFFFu, false, true);
  sprite.setAnimationTime(0.2f);
  sprite.setReverse(true);
  std::vector<int> frames;
  // From 0.2 s backwards, ten steps end at 0.1 s, so each step is 0.01 s. The first reading is
  // 0.19 s, frame 2.28, so frame 2; the last is frame 1.2, so frame 1. Time never passes zero, so
  // every update answers true.
  for (int step = 0; step < 10; ++step) {
    Frame();
    EXPECT_TRUE(sprite.updateAnimation());
    frames.push_back(sprite.getCurrentFrame());
  }
  EXPECT_NEAR(sprite.getAnimationTime(), 0.1f, 1e-5f);
  EXPECT_EQ(frames.front(), 2);
  EXPECT_EQ(frames.back(), 1);
}

TEST_F(SpriteTest, NoLengthMeansOneShotsEndAndNothingDividesByZero) {
  forget.insert("missing.ifl");
  CSprite missing("missing.ifl", 0xFFFFFFFFu, false, true);  // an empty texture, logged
  CSprite waiting("abc.ifl", 0xFFFFFFFFu, false, false);     // no quad yet
  // A list that fails to load gives a built quad over an empty texture, while a deferred sprite
  // has no quad at all. In both, the length and current frame are 0, one update answers false, and
  // a duration cannot make a rate out of no frames.
  for (CSprite* sprite : {&missing, &waiting}) {
    SCOPED_TRACE(sprite->isQuadBuilt() ? "missing list" : "unbuilt deferred sprite");
    EXPECT_EQ(sprite->getAnimationLength(), 0.0f);
    EXPECT_EQ(sprite->getCurrentFrame(), 0);
    Frame();
    EXPECT_FALSE(sprite->updateAnimation());
    sprite->setAnimationDuration(1.0f);
    EXPECT_EQ(sprite->getAnimationLength(), 0.0f);
  }
  EXPECT_EQ(missing.getWidth(), 0.0f);
}

TEST_F(SpriteTest, WrapDrawsEveryFrameOfItsFirstPassAndNeverAgain) {
  SetStep(15.625);
  // At 16 fps and 1/64 s steps, a pass over four pictures takes 16 updates. The wrap is drawn
  // after updates 1 to 15, not after the 16th, which completes the pass, and not after any later
  // one.
  CSpriteWrap wrap("abcd16.ifl", 8, 8);
  std::vector<int> drawn;
  for (int frame = 1; frame <= 40; ++frame) {
    Frame();
    wrap.update();
    renderLog->Clear();
    wrap.draw();
    if (!renderLog->Entries().empty()) drawn.push_back(frame);
    queue->ClearContainers();
  }
  std::vector<int> expected;
  for (int frame = 1; frame < 16; ++frame) expected.push_back(frame);
  EXPECT_EQ(drawn, expected);
  EXPECT_TRUE(wrap.isFinished());
}

// ---------------------------------------------------------------------------------------------
// Deferred loading

TEST_F(SpriteTest, DeferredSpritesWaitUntilTheLoaderBuildsThemInOrder) {
  // A false last argument while the loader is not done defers the build: no quad, width 0, and
  // draw queues nothing.
  CSprite first("box.png", 0xFFFFFFFFu, false, false);
  CSprite second("abc.ifl", 0xFFFFFFFFu, false, false);
  EXPECT_FALSE(first.isQuadBuilt());
  EXPECT_EQ(first.getWidth(), 0.0f);
  first.draw();  // nothing to queue yet
  EXPECT_TRUE(renderLog->Entries().empty());
  // Time set before the build must survive it, as read back after loadAllSprites.
  second.setAnimationTime(0.125f);  // kept until the build

  log.Mark();
  CSceneLoader::getSingleton().loadAllSprites();
  EXPECT_TRUE(first.isQuadBuilt());
  EXPECT_TRUE(second.isQuadBuilt());
  EXPECT_EQ(first.getWidth(), 100.0f);
  EXPECT_EQ(first.getHeight(), 50.0f);
  EXPECT_EQ(second.getAnimationTime(), 0.125f);
  std::vector<std::string> loaded;
  for (const Quenlor::CLogRecord& record : log.Records())
    if (record.text.rfind("TexName[", 0) == 0) loaded.push_back(record.text);
  EXPECT_EQ(loaded, (std::vector<std::string>{"TexName[box.png]", "TexName[abc.ifl]"}));

  // Built once: a second run finds nothing waiting.
  CSceneLoader::getSingleton().loadAllSprites();
  EXPECT_EQ(first.GetMaterialCount(), 1u);
}

TEST_F(SpriteTest, AfterDoneADeferredSpriteHasItsQuadAtOnce) {
  // After setDone(true), the same deferred constructor builds the quad at once, with the given
  // colour.
  CSceneLoader::getSingleton().setDone(true);
  CSprite sprite("box.png", 0xFF0000FFu, false, false);
  EXPECT_TRUE(sprite.isQuadBuilt());
  EXPECT_EQ(sprite.getWidth(), 100.0f);
  EXPECT_EQ(sprite.getColour(), 0xFF0000FFu);
  CSpriteWrap wrap("abc.ifl");
  // A wrap made after done starts at time 0 with the list's full 0.25 s length.
  EXPECT_EQ(wrap.getSprite()->getAnimationTime(), 0.0f);
  EXPECT_FLOAT_EQ(wrap.getAnimationLength(), 0.25f);
}

TEST_F(SpriteTest, SpriteDeletedWhileWaitingIsNeverTouched) {
  CSprite* gone = new CSprite("box.png", 0xFFFFFFFFu, false, false);
  CSprite kept("abc.ifl", 0xFFFFFFFFu, false, false);
  // Both deleted sprites were still waiting, so deleting them must drop them from the loader's
  // waiting set while the survivor still gets built.
  CSprite* alsoGone = new CSprite("box.png", 0xFFFFFFFFu, false, false);
  delete gone;
  delete alsoGone;
  CSceneLoader::getSingleton().loadAllSprites();  // AddressSanitizer reports any touch
  EXPECT_TRUE(kept.isQuadBuilt());
  // A built sprite leaves nothing behind either.
  CSceneLoader::getSingleton().setDone(true);
  delete new CSprite("box.png", 0xFFFFFFFFu, false, false);
  CSprite later("box.png", 0xFFFFFFFFu, false, false);
  EXPECT_TRUE(later.isQuadBuilt());
}

TEST_F(SpriteTest, DeferredWrapTakesItsTimeAtTheBuild) {
  CSpriteWrap wrap("abc.ifl");
  // Made before the loader is done, the wrap's sprite has no quad until loadAllSprites, and its
  // time is set at that build.
  EXPECT_FALSE(wrap.getSprite()->isQuadBuilt());
  CSceneLoader::getSingleton().loadAllSprites();
  EXPECT_EQ(wrap.getSprite()->getAnimationTime(), 0.0f);  // not the random phase
}
