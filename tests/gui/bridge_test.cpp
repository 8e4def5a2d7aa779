// The GUI renderer bridge on the fake device: batching, vertices, clipping, rebuilding,
// textures, missing files and the code page 1251 strings.
#include <algorithm>
#include <cstring>

#include "gui_fixture.h"
#include "platform/vertex_format.h"
#include "quenlor_baseeffect.h"
#include "quenlor_exception.h"
#include "quenlor_xml.h"

using Quenlor::CCEGUIGeometryBuffer;
using Quenlor::CCEGUITexture;

namespace {

struct GuiVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
// The bridge's vertex bytes are copied straight into this struct, so it must have seven 4-byte
// fields with no padding; a different size would make DrawAlone's vertex count, which is bytes
// divided by sizeof, wrong.
static_assert(sizeof(GuiVertex) == 28, "the bridge's vertex layout");

// From a GUI coordinate (a pixel edge) to the vertex the bridge gives the device: a pixel centre,
// less the device's edge bias, so the drawn edge falls exactly on the GUI's.
constexpr float kToVertex = -0.5f + plat::PRETRANSFORMED_EDGE_BIAS;

// Corner colours default to opaque white, so tests that look only at positions need to give just
// the four edges.
struct Quad {
  float left, top, right, bottom;
  uint32_t topLeft = 0xFFFFFFFF, topRight = 0xFFFFFFFF, bottomLeft = 0xFFFFFFFF, bottomRight = 0xFFFFFFFF;
};

// Two triangles as the GUI library makes them, UVs 0..1 over the quad.
void AppendQuad(CEGUI::GeometryBuffer& buffer, const Quad& q) {
  // The argb value is cast to argb_t so that Colour's packed-value constructor is chosen rather
  // than its float-channel one.
  auto vertex = [](float x, float y, uint32_t argb, float u, float v) {
    CEGUI::Vertex out;
    out.position = CEGUI::Vector3f(x, y, 0.0f);
    out.colour_val = CEGUI::Colour(static_cast<CEGUI::argb_t>(argb));
    out.tex_coords = CEGUI::Vector2f(u, v);
    return out;
  };
  // The order is top-left, bottom-left, bottom-right, then top-right, top-left, bottom-right. Both
  // triangles share the top-left to bottom-right diagonal, and the vertex test's expected table
  // follows this exact order.
  const CEGUI::Vertex vertices[6] = {
      vertex(q.left, q.top, q.topLeft, 0, 0),         vertex(q.left, q.bottom, q.bottomLeft, 0, 1),
      vertex(q.right, q.bottom, q.bottomRight, 1, 1), vertex(q.right, q.top, q.topRight, 1, 0),
      vertex(q.left, q.top, q.topLeft, 0, 0),         vertex(q.right, q.bottom, q.bottomRight, 1, 1)};
  // The six vertices join the batch of whatever texture is active on the buffer at this moment;
  // the batching test relies on each quad adding exactly six.
  buffer.appendGeometry(vertices, 6);
}

class BridgeTest : public testsupport::GuiFixture {
 protected:
  // Clipped to the screen, as the library sets up every buffer before drawing it.
  CCEGUIGeometryBuffer& Buffer() {
    // createGeometryBuffer answers the library's base type; the cast assumes the fixture's
    // renderer is the bridge's own. Tests that need another region set it again afterwards.
    auto& buffer = static_cast<CCEGUIGeometryBuffer&>(renderer->createGeometryBuffer());
    buffer.setClippingRegion(CEGUI::Rectf(0, 0, 800, 600));
    return buffer;
  }
  // The GUI name only registers the texture; the device texture gets its own numbered name (tex_1,
  // tex_2, ...), which later tests check.
  CCEGUITexture& MemoryTexture(const char* name, float w = 8, float h = 8) {
    auto& texture = static_cast<CCEGUITexture&>(renderer->createTexture(name, CEGUI::Sizef(w, h)));
    return texture;
  }

  // Draws the buffer alone as a frame does and answers the vertices of the last draw.
  std::vector<GuiVertex> DrawAlone(CCEGUIGeometryBuffer& buffer) {
    renderer->beginRendering();
    buffer.draw();
    // The count is taken after buffer.draw and before the submitting calls, so only those calls
    // are counted. If it is unchanged, clipping removed everything and an empty vector is
    // returned; the clipping cases that expect no drawing rely on this.
    const unsigned before = engine.graphics().GetDrawCount();
    renderer->RenderQuads();
    queue->RenderContainers();
    queue->ClearContainers();
    if (engine.graphics().GetDrawCount() == before) return {};
    const plat::fake::FakeDraw& draw = engine.graphics().GetLastDraw();
    // The format value is the same one the batching test checks on each node's geometry, and the
    // stride must equal sizeof(GuiVertex).
    EXPECT_EQ(draw.format, 0x144u);
    EXPECT_EQ(draw.stride, 28u);
    EXPECT_EQ(draw.type, plat::PT_TRIANGLELIST);
    // The vertex count is the byte size over 28; for example, 168 bytes give 6 vertices. The copy
    // is skipped when the vector is empty, so memcpy is never handed an empty vector's data
    // pointer.
    std::vector<GuiVertex> vertices(draw.vertices.size() / sizeof(GuiVertex));
    if (!vertices.empty()) std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(GuiVertex));
    return vertices;
  }

  // Reads texture slot 0 of the node's first material and answers an empty string when that slot
  // is absent or holds no texture. The const_cast is there because GetMaterial is called on a
  // non-const node.
  static std::string TextureName(const Quenlor::CMeshNode& node) {
    Quenlor::CMaterial* material = const_cast<Quenlor::CMeshNode&>(node).GetMaterial(0);
    auto found = material->textures.find(0);
    return found == material->textures.end() || !found->second.GetTexture() ? "" : found->second.GetTexture()->GetName();
  }
};

// The textures run a, a, b, a. The two adjacent quads with a merge into one 12-vertex batch, b
// makes one batch, and the last a makes a third batch because it is not adjacent to the first run.
TEST_F(BridgeTest, OneNodePerRunOfOneTextureInOrder) {
  CCEGUITexture& a = MemoryTexture("A");
  CCEGUITexture& b = MemoryTexture("B");
  CCEGUIGeometryBuffer& buffer = Buffer();
  for (CCEGUITexture* texture : {&a, &a, &b, &a}) {
    buffer.setActiveTexture(texture);
    AppendQuad(buffer, Quad{10, 10, 50, 50});
  }
  EXPECT_EQ(buffer.getBatchCount(), 3u);
  renderer->beginRendering();
  buffer.draw();
  renderer->RenderQuads();
  EXPECT_EQ(renderLog->Lines(), (std::vector<std::string>(3, "other ceguiquad material 0 nosort")));

  const auto& nodes = renderer->GetFrameNodes();
  ASSERT_EQ(nodes.size(), 3u);
  const uint32_t vertices[3] = {12, 6, 6};
  // Device names follow the order of creation: A, made first, is tex_1 and B is tex_2.
  const char* textures[3] = {"tex_1", "tex_2", "tex_1"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(nodes[i]->GetName(), "ceguiquad");
    EXPECT_EQ(nodes[i]->GetGeometry()->GetVertexCount(), vertices[i]);
    EXPECT_EQ(nodes[i]->GetGeometry()->GetFVF(), 0x144u);
    ASSERT_NE(nodes[i]->GetMaterial(0)->effect, nullptr);
    EXPECT_EQ(nodes[i]->GetMaterial(0)->effect->GetName(), "TranspNoZForGui.fx");
    EXPECT_EQ(TextureName(*nodes[i]), textures[i]);
  }
}

// The translation (5, 7) is added to every position: 10 becomes 15, 20 becomes 27, 110 becomes 115
// and 70 becomes 77. Each corner's colour and UV pass through unchanged, with z at 0 and rhw at 1.
TEST_F(BridgeTest, VerticesArePixelAlignedTranslatedAndCarryColoursAndUvs) {
  CCEGUIGeometryBuffer& buffer = Buffer();
  buffer.setActiveTexture(&MemoryTexture("A"));
  buffer.setClippingRegion(CEGUI::Rectf(0, 0, 800, 600));
  AppendQuad(buffer, Quad{10, 20, 110, 70, 0xFF102030, 0x80405060, 0x40708090, 0x10A0B0C0});
  buffer.setTranslation(CEGUI::Vector3f(5, 7, 0));
  const std::vector<GuiVertex> v = DrawAlone(buffer);
  ASSERT_EQ(v.size(), 6u);
  struct Expected {
    float x, y;
    uint32_t colour;
    float u, v;
  } expected[6] = {{15, 27, 0xFF102030, 0, 0}, {15, 77, 0x40708090, 0, 1},  {115, 77, 0x10A0B0C0, 1, 1},
                   {115, 27, 0x80405060, 1, 0}, {15, 27, 0xFF102030, 0, 0}, {115, 77, 0x10A0B0C0, 1, 1}};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(v[i].x, expected[i].x + kToVertex);
    EXPECT_FLOAT_EQ(v[i].y, expected[i].y + kToVertex);
    EXPECT_FLOAT_EQ(v[i].z, 0.0f);
    EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
    EXPECT_EQ(v[i].colour, expected[i].colour);
    EXPECT_FLOAT_EQ(v[i].u, expected[i].u);
    EXPECT_FLOAT_EQ(v[i].v, expected[i].v);
  }
}

// In the right-edge case, the quad from 80 to 120 is cut at 100: u there is (100 - 80) / 40 = 0.5,
// and the colour is halfway from red to blue, so 0x7F give or take one per channel. The corner
// case does the same on both axes.
TEST_F(BridgeTest, ClippingCutsTrianglesAndInterpolates) {
  // Red on the left, blue on the right, clipped to (0, 0) .. (100, 100).
  struct Case {
    const char* what;
    Quad quad;
    bool clipping;
    // Despite the field's note, a vertex count of 0 only skips the count check, since a cut
    // triangle's split varies. A maxX of 0 is what marks a case that must draw nothing.
    size_t vertices;            // 0: nothing drawn
    float maxX, maxY;           // of the drawn positions, as GUI coordinates
    float uAtMaxX, vAtMaxY;     // interpolated texture coordinates there
    uint32_t colourAtMaxX;      // and colour
  } cases[] = {
      {"inside", {10, 10, 50, 50, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF}, true, 6, 50, 50, 1, 1, 0xFF0000FF},
      {"right edge", {80, 10, 120, 50, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF}, true, 0, 100, 50, 0.5f, 1,
       0xFF7F007F},
      {"corner", {80, 80, 120, 120, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF}, true, 0, 100, 100, 0.5f, 0.5f,
       0xFF7F007F},
      {"outside", {150, 150, 200, 200}, true, 0, 0, 0, 0, 0, 0},
      {"clipping off", {80, 10, 120, 50, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF}, false, 6, 120, 50, 1, 1,
       0xFF0000FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CCEGUIGeometryBuffer& buffer = Buffer();
    buffer.setActiveTexture(&MemoryTexture(c.what));
    buffer.setClippingRegion(CEGUI::Rectf(0, 0, 100, 100));
    buffer.setClippingActive(c.clipping);
    AppendQuad(buffer, c.quad);
    const std::vector<GuiVertex> v = DrawAlone(buffer);
    if (c.maxX == 0) {
      EXPECT_TRUE(v.empty());
      continue;
    }
    ASSERT_FALSE(v.empty());
    ASSERT_EQ(v.size() % 3, 0u);
    if (c.vertices) {
      EXPECT_EQ(v.size(), c.vertices);
    }
    // The search keeps the first vertex found on a tie because the comparison is strict; in these
    // quads every vertex at the largest x carries the same u and colour.
    const GuiVertex* right = &v[0];
    const GuiVertex* bottom = &v[0];
    for (const GuiVertex& vertex : v) {
      if (vertex.x > right->x) right = &vertex;
      if (vertex.y > bottom->y) bottom = &vertex;
    }
    EXPECT_FLOAT_EQ(right->x, c.maxX + kToVertex);
    EXPECT_FLOAT_EQ(bottom->y, c.maxY + kToVertex);
    EXPECT_NEAR(right->u, c.uAtMaxX, 1e-5);
    EXPECT_NEAR(bottom->v, c.vAtMaxY, 1e-5);
    // Each ARGB byte is compared separately within 1, so that an interpolated half of 0xFF passes
    // as either 0x7F or 0x80.
    for (int shift : {24, 16, 8, 0})
      EXPECT_NEAR(static_cast<int>((right->colour >> shift) & 0xFF),
                  static_cast<int>((c.colourAtMaxX >> shift) & 0xFF), 1)
          << std::hex << right->colour;
    // Each case builds and frees its own buffer and texture, so no case's geometry reaches another
    // case's draw.
    renderer->destroyGeometryBuffer(buffer);
  }
}

// A clip region's edges are cut to their whole part (the GUI library's renderers truncate, they
// do not round): a region of (0.7, 0.6) .. (50.9, 40.5) keeps (0, 0) .. (50, 40).
TEST_F(BridgeTest, ClipEdgesAreCutToTheirWholePart) {
  CCEGUIGeometryBuffer& buffer = Buffer();
  buffer.setActiveTexture(&MemoryTexture("A"));
  buffer.setClippingRegion(CEGUI::Rectf(0.7f, 0.6f, 50.9f, 40.5f));
  // The quad from -10 to 100 covers the whole region, so the extremes of the drawn vertices are
  // the clip edges themselves: 0.7 and 0.6 cut to 0, 50.9 to 50 and 40.5 to 40.
  AppendQuad(buffer, Quad{-10, -10, 100, 100});
  const std::vector<GuiVertex> v = DrawAlone(buffer);
  ASSERT_FALSE(v.empty());
  float left = v[0].x, top = v[0].y, right = v[0].x, bottom = v[0].y;
  for (const GuiVertex& vertex : v) {
    left = std::min(left, vertex.x);
    top = std::min(top, vertex.y);
    right = std::max(right, vertex.x);
    bottom = std::max(bottom, vertex.y);
  }
  EXPECT_FLOAT_EQ(left, 0 + kToVertex);
  EXPECT_FLOAT_EQ(top, 0 + kToVertex);
  EXPECT_FLOAT_EQ(right, 50 + kToVertex);
  EXPECT_FLOAT_EQ(bottom, 40 + kToVertex);
}

// Float colours become the nearest byte, as they do when the GUI library's renderers hand them
// to the device as floats; truncating would darken every channel that is not a whole byte.
TEST_F(BridgeTest, ColoursRoundToTheNearestByte) {
  CCEGUIGeometryBuffer& buffer = Buffer();
  buffer.setActiveTexture(&MemoryTexture("A"));
  CEGUI::Vertex vertices[3];
  // The float constructor takes red, green, blue, alpha, while the packed result reads alpha, red,
  // green, blue; so the first colour's alpha of 0.999 supplies the leading FF.
  const CEGUI::Colour colours[3] = {CEGUI::Colour(0.5f, 0.25f, 1.0f / 3.0f, 0.999f),
                                    CEGUI::Colour(0.0019f, 0.998f, -0.5f, 2.0f),
                                    CEGUI::Colour(static_cast<CEGUI::argb_t>(0x80FE0102u))};
  // One triangle is enough here, because only the colour conversion is checked and the UVs are
  // left at zero.
  const float corners[3][2] = {{10, 10}, {10, 50}, {50, 50}};
  for (int i = 0; i < 3; ++i) {
    vertices[i].position = CEGUI::Vector3f(corners[i][0], corners[i][1], 0.0f);
    vertices[i].colour_val = colours[i];
    vertices[i].tex_coords = CEGUI::Vector2f(0, 0);
  }
  buffer.appendGeometry(vertices, 3);
  const std::vector<GuiVertex> v = DrawAlone(buffer);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].colour, 0xFF804055u) << std::hex << v[0].colour;  // 254.7, 127.5, 63.75, 85
  EXPECT_EQ(v[1].colour, 0xFF00FE00u) << std::hex << v[1].colour;  // 0.48 and 254.49 down; -0.5 and 2 clamped
  EXPECT_EQ(v[2].colour, 0x80FE0102u) << std::hex << v[2].colour;  // whole bytes stay as they are
}

TEST_F(BridgeTest, NodesAreRebuiltOnlyWhenTheBufferChanges) {
  CCEGUIGeometryBuffer& buffer = Buffer();
  buffer.setActiveTexture(&MemoryTexture("A"));
  buffer.setClippingRegion(CEGUI::Rectf(0, 0, 800, 600));
  AppendQuad(buffer, Quad{10, 10, 50, 50});
  renderer->beginRendering();
  buffer.draw();
  ASSERT_EQ(buffer.GetNodes().size(), 1u);
  // Held, so that its address cannot be handed to a rebuilt node.
  const std::shared_ptr<Quenlor::CMeshNode> first = buffer.GetNodes()[0];
  // A second frame with nothing changed must hand the renderer the very node object that was built
  // before.
  renderer->beginRendering();
  buffer.draw();
  ASSERT_EQ(renderer->GetFrameNodes().size(), 1u);
  EXPECT_EQ(renderer->GetFrameNodes()[0], first);

  // A change of translation counts as a change, so the next draw builds a new node.
  buffer.setTranslation(CEGUI::Vector3f(3, 0, 0));
  renderer->beginRendering();
  buffer.draw();
  ASSERT_EQ(renderer->GetFrameNodes().size(), 1u);
  EXPECT_NE(renderer->GetFrameNodes()[0], first);
}

// RGB data is widened to four bytes a pixel, with alpha 255, as the read-back below shows. The
// texel scaling is one over the size: 1/2 = 0.5 across and 1/1 = 1 down for the 2x1 texture.
TEST_F(BridgeTest, MemoryTexturesAreNumberedAndHoldTheirPixels) {
  CCEGUITexture& rgb = static_cast<CCEGUITexture&>(renderer->createTexture("rgb"));
  const uint8_t rgbPixels[6] = {1, 2, 3, 4, 5, 6};
  rgb.loadFromMemory(rgbPixels, CEGUI::Sizef(2, 1), CEGUI::Texture::PF_RGB);
  CCEGUITexture& rgba = static_cast<CCEGUITexture&>(renderer->createTexture("rgba"));
  const uint8_t rgbaPixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  rgba.loadFromMemory(rgbaPixels, CEGUI::Sizef(1, 2), CEGUI::Texture::PF_RGBA);

  EXPECT_EQ(rgb.GetInstance().GetTexture()->GetName(), "tex_1");
  EXPECT_EQ(rgba.GetInstance().GetTexture()->GetName(), "tex_2");
  // A frame of exactly the data's size, not a square with an empty fringe that would show where
  // the GUI stretches the picture: the GUI is told that size.
  EXPECT_EQ(rgb.GetInstance().GetTexture()->GetSurfaceWidth(), 2u);
  EXPECT_EQ(rgb.GetInstance().GetTexture()->GetSurfaceHeight(), 1u);
  EXPECT_EQ(rgb.getSize(), CEGUI::Sizef(2, 1));
  EXPECT_EQ(rgba.getSize(), CEGUI::Sizef(1, 2));
  EXPECT_EQ(rgb.getOriginalDataSize(), CEGUI::Sizef(2, 1));
  EXPECT_EQ(rgba.getOriginalDataSize(), CEGUI::Sizef(1, 2));
  EXPECT_FLOAT_EQ(rgb.getTexelScaling().d_x, 0.5f);
  EXPECT_FLOAT_EQ(rgb.getTexelScaling().d_y, 1.0f);

  // Eight bytes hold either texture, since both 2x1 and 1x2 come to two pixels of four bytes each.
  std::vector<uint8_t> back(2 * 4);
  rgb.blitToMemory(back.data());
  EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
  rgba.blitToMemory(back.data());
  EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  // Only the uncompressed RGB and RGBA formats are accepted; the 4444 and DXT1 formats are
  // refused.
  EXPECT_TRUE(rgb.isPixelFormatSupported(CEGUI::Texture::PF_RGB));
  EXPECT_TRUE(rgb.isPixelFormatSupported(CEGUI::Texture::PF_RGBA));
  EXPECT_FALSE(rgb.isPixelFormatSupported(CEGUI::Texture::PF_RGBA_4444));
  EXPECT_FALSE(rgb.isPixelFormatSupported(CEGUI::Texture::PF_RGB_DXT1));
}

TEST_F(BridgeTest, BlitChangesExactlyItsRectangle) {
  CCEGUITexture& texture = MemoryTexture("glyphs", 4, 4);
  const std::vector<uint8_t> patch(2 * 2 * 4, 0xAB);
  // The rectangle's right and bottom edges are exclusive: x runs 1..2 and y runs 2..3, four
  // pixels, which matches the patch's 2*2*4 bytes. Every other byte stays at 0, so a fresh memory
  // texture reads back zeroed.
  texture.blitFromMemory(patch.data(), CEGUI::Rectf(1, 2, 3, 4));
  std::vector<uint8_t> back(4 * 4 * 4);
  texture.blitToMemory(back.data());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool inside = x >= 1 && x < 3 && y >= 2;
      EXPECT_EQ(back[(y * 4 + x) * 4], inside ? 0xAB : 0) << x << "," << y;
      EXPECT_EQ(back[(y * 4 + x) * 4 + 3], inside ? 0xAB : 0) << x << "," << y;
    }
}

TEST_F(BridgeTest, FileTextureReportsTheDeviceSizeAndTheImageSize) {
  // With rounding on, 100 becomes 128 and 60 becomes 64. The original data size keeps 100x60,
  // while the texel scaling follows the device size, 1/128 by 1/64.
  engine.graphics().SetRoundTexturesToPowerOfTwo(true);
  WritePng("odd.png", 100, 60, std::vector<uint32_t>(100 * 60, 0xFF336699));
  Rescan();
  textures.push_back("odd.png");
  CEGUI::Texture& texture = renderer->createTexture("odd", "odd.png", "");
  EXPECT_EQ(texture.getSize(), CEGUI::Sizef(128, 64));
  EXPECT_EQ(texture.getOriginalDataSize(), CEGUI::Sizef(100, 60));
  EXPECT_FLOAT_EQ(texture.getTexelScaling().d_x, 1.0f / 128);
  EXPECT_FLOAT_EQ(texture.getTexelScaling().d_y, 1.0f / 64);
  renderer->destroyTexture("odd");
  EXPECT_FALSE(renderer->isTextureDefined("odd"));
}

// Each loader must throw the file-not-found code with the missing name in its details. For an
// imageset whose image is missing, that name is the image file's, not the imageset's.
TEST_F(BridgeTest, MissingFilesThrowCodeFourWithTheirName) {
  WriteData("lost.imageset",
            "<?xml version=\"1.0\" ?><Imageset version=\"2\" name=\"Lost\" imagefile=\"absent.png\">"
            "<Image name=\"a\" xPos=\"0\" yPos=\"0\" width=\"1\" height=\"1\"/></Imageset>");
  Rescan();
  struct Case {
    const char* what;
    const char* name;
    // A plain function pointer is enough here, because none of the lambdas captures anything.
    void (*load)();
  } cases[] = {
      {"scheme", "nothing.scheme", [] { CEGUI::SchemeManager::getSingleton().createFromFile("nothing.scheme"); }},
      {"font", "nothing.font", [] { CEGUI::FontManager::getSingleton().createFromFile("nothing.font"); }},
      {"imageset", "nothing.imageset", [] { CEGUI::ImageManager::getSingleton().loadImageset("nothing.imageset"); }},
      {"image", "absent.png", [] { CEGUI::ImageManager::getSingleton().loadImageset("lost.imageset"); }},
      // Again: the first miss must not leave an empty texture registered under the name.
      {"image again", "absent.png",
       [] { CEGUI::System::getSingleton().getRenderer()->createTexture("again", "absent.png", ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.load();
      ADD_FAILURE() << "no exception";
    } catch (const Quenlor::Exception& e) {
      EXPECT_EQ(e.GetCode(), Quenlor::ERR_FILE_NOT_FOUND);
      EXPECT_NE(e.GetDetails().find(c.name), std::string::npos) << e.GetDetails();
    }
  }
  // After both misses, no texture is left under the image's name in the texture manager, and none
  // is left under the GUI name.
  EXPECT_FALSE(Quenlor::CTextureManager::Instance().DeleteTexture("absent.png"));
  EXPECT_FALSE(renderer->isTextureDefined("again"));
}

// The GUI cannot show a page that does not decode any more than a missing one: both refused alike.
TEST_F(BridgeTest, UndecodableImageIsRefusedAsAMissingOneIs) {
  WriteData("bad.png", "not a picture at all");
  Rescan();
  textures.push_back("bad.png");
  for (const char* page : {"bad.png", "absent.png"}) {
    SCOPED_TRACE(page);
    try {
      renderer->createTexture(page, page, "");
      ADD_FAILURE() << "no exception";
    } catch (const Quenlor::Exception& e) {
      EXPECT_EQ(e.GetCode(), Quenlor::ERR_FILE_NOT_FOUND);
      EXPECT_EQ(e.GetDetails(), std::string("Failed to load GUI image [") + page + "]");
    }
    EXPECT_FALSE(renderer->isTextureDefined(page));
  }
}

TEST_F(BridgeTest, ResourceNamesMatchPatternsSorted) {
  WriteData("b.imageset", "x");
  WriteData("A.Imageset", "x");
  WriteData("c.font", "x");
  Rescan();
  std::vector<CEGUI::String> names;
  // Matching ignores case, so "*.imageset" takes "A.Imageset" and "?.FONT" takes "c.font"; "?"
  // stands for exactly one character.
  CEGUI::System::getSingleton().getResourceProvider()->getResourceGroupFileNames(names, "*.imageset", "");
  EXPECT_EQ(names, (std::vector<CEGUI::String>{"A.Imageset", "b.imageset"}));
  names.clear();
  CEGUI::System::getSingleton().getResourceProvider()->getResourceGroupFileNames(names, "?.FONT", "");
  EXPECT_EQ(names, (std::vector<CEGUI::String>{"c.font"}));
}

TEST_F(BridgeTest, FilesReadAgainWhileSharedGiveTheFirstReadsBytesEachInItsOwnCopy) {
  CEGUI::ResourceProvider& provider = *CEGUI::System::getSingleton().getResourceProvider();
  auto read = [&](const char* name) {
    CEGUI::RawDataContainer data;
    provider.loadRawDataContainer(name, data, "");
    std::string bytes(reinterpret_cast<const char*>(data.getDataPtr()), data.getSize());
    // Each container's data is followed by a zero byte one past getSize, so that readers of text
    // find its end.
    EXPECT_EQ(data.getDataPtr()[data.getSize()], 0) << name;  // text readers find their end
    provider.unloadRawDataContainer(data);
    return bytes;
  };
  WriteData("face.ttf", "first");
  Rescan();
  {
    // While a CSharedReads lives, a file read again gives the bytes of its first read even after
    // the file has changed. Each container still owns its copy: held stays readable after read has
    // unloaded its own. A missing file still throws inside the scope.
    Quenlor::CCEGUIResourceProvider::CSharedReads shared;
    EXPECT_EQ(read("face.ttf"), "first");
    WriteData("face.ttf", "second");
    CEGUI::RawDataContainer held;
    provider.loadRawDataContainer("face.ttf", held, "");
    EXPECT_EQ(read("face.ttf"), "first");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(held.getDataPtr()), held.getSize()), "first");
    provider.unloadRawDataContainer(held);
    EXPECT_THROW(read("absent.ttf"), Quenlor::Exception);
  }
  // Outside the scope every read is the file as it is now.
  EXPECT_EQ(read("face.ttf"), "second");
}

// Every kind of skin file nested deeper than the game's XML readers allow is refused naming it
// (the library's own parser would take it, and build windows as deep); one at the limit is taken.
TEST_F(BridgeTest, SkinFilesNestedTooDeepAreRefusedNamingThem) {
  // Builds the root plus levels - 1 nested "a" elements, so the depth equals levels; for example,
  // 3 gives <root><a><a></a></a></root>.
  auto nested = [](const char* root, size_t levels) {
    std::string text = std::string("<?xml version=\"1.0\" ?><") + root + ">";
    for (size_t i = 1; i < levels; ++i) text += "<a>";
    for (size_t i = 1; i < levels; ++i) text += "</a>";
    return text + "</" + root + ">";
  };
  const struct {
    const char* file;
    const char* root;
  } kinds[] = {{"deep.scheme", "GUIScheme"},
               {"deep.imageset", "Imageset"},
               {"deep.looknfeel", "Falagard"},
               {"deep.font", "Font"},
               {"deep.layout", "GUILayout"}};
  CEGUI::ResourceProvider& provider = *CEGUI::System::getSingleton().getResourceProvider();
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.file);
    CEGUI::RawDataContainer data;
    WriteData(kind.file, nested(kind.root, 100000));
    Rescan();
    try {
      provider.loadRawDataContainer(kind.file, data, "");
      ADD_FAILURE() << "taken";
      provider.unloadRawDataContainer(data);
    } catch (const Quenlor::Exception& e) {
      EXPECT_NE(e.GetDetails().find(std::string("[") + kind.file + "] nests too deep"), std::string::npos)
          << e.GetDetails();
      // A refused file leaves the container without data, so there is nothing to unload.
      EXPECT_EQ(data.getDataPtr(), nullptr);
    }
    // A file exactly at kMaxXmlNesting must load, which places the limit itself on the accepted
    // side.
    WriteData(kind.file, nested(kind.root, Quenlor::kMaxXmlNesting));
    Rescan();
    EXPECT_NO_THROW(provider.loadRawDataContainer(kind.file, data, ""));
    provider.unloadRawDataContainer(data);
  }
}

TEST(GuiString, EveryAssignedByteRoundTrips) {
  // Byte 0 is left out; each other byte must become exactly one code point and come back
  // unchanged.
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == 0x98) continue;  // unassigned in the code page
    const std::string text(1, static_cast<char>(byte));
    const CEGUI::String gui = Quenlor::ToGuiString(text);
    ASSERT_EQ(gui.length(), 1u) << byte;
    EXPECT_EQ(Quenlor::FromGuiString(gui), text) << byte;
  }
  EXPECT_EQ(Quenlor::ToGuiString("\xCF")[0], 0x041Fu);
  // A code point with no byte in the page comes back as "?".
  EXPECT_EQ(Quenlor::FromGuiString(CEGUI::String(1, static_cast<CEGUI::utf32>(0x4E00))), "?");
}

}  // namespace
