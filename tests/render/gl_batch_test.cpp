// The GL device's draw batch without GL: where joined vertices land, how their indices follow
// each other, and which draws may join.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/gl/gl_batch.h"

namespace {

using plat::gl::BlendOutcome;
using plat::gl::GlDrawBatch;

// Position and colour, with 4 bytes of the caller's own after them.
struct Vertex {
  float x, y, z;
  uint32_t colour;
  uint32_t own;
};
constexpr uint32_t kFormat = plat::FVF_XYZ | plat::FVF_DIFFUSE;

plat::CheckedDraw Draw(const std::vector<Vertex>& vertices, const std::vector<uint16_t>& indices, uint32_t minIndex) {
  plat::CheckedDraw draw;
  draw.format = kFormat;
  draw.stride = sizeof(Vertex);
  draw.vertices = reinterpret_cast<const uint8_t*>(vertices.data());
  draw.indices = indices.data();
  draw.elementCount = static_cast<uint32_t>(indices.size());
  draw.minIndex = minIndex;
  draw.vertexCount = static_cast<uint32_t>(vertices.size()) - minIndex;
  return draw;
}

Vertex VertexAt(const GlDrawBatch& batch, size_t i) {
  Vertex v;
  std::memcpy(&v, batch.Vertices().data() + i * sizeof(Vertex), sizeof v);
  return v;
}

const uint32_t kSets[plat::MAX_TEXTURE_STAGES] = {};

}  // namespace

// Row vectors times the world x view: each axis goes to its row, the fourth row moves them.
// Everything but the position stays as it was.
TEST(GlDrawBatch, MovesPositionsIntoViewSpaceAndNumbersIndicesOnFromTheVerticesBefore) {
  const plat::Matrix16 m = {0, 2, 0.5f, 0,    // x to (0, 2, 0.5)
                            -3, 0, 0, 0,      // y to (-3, 0, 0)
                            0.25f, 0, 1, 0,   // z to (0.25, 0, 1)
                            10, 20, 30, 1};
  const plat::VertexLayout layout = plat::DescribeVertexFormat(kFormat);
  // Vertex 0 lies before the draw's smallest index and is not read.
  const std::vector<Vertex> first = {
      {9, 9, 9, 0, 0}, {1, 0, 0, 0xFF010203u, 7}, {0, 1, 0, 0xFF040506u, 8}, {0, 0, 1, 0xFF070809u, 9}};
  const std::vector<uint16_t> firstIndices = {1, 2, 3};
  GlDrawBatch batch;
  batch.Open(Draw(first, firstIndices, 1), layout, m, BlendOutcome::Blends, kSets, 8);
  const std::vector<Vertex> second = {{1, 2, 3, 0xFF0A0B0Cu, 10}, {4, 5, 6, 0, 11}};
  const std::vector<uint16_t> secondIndices = {1, 0, 1};
  batch.Append(Draw(second, secondIndices, 0), layout, plat::IdentityMatrix());

  const struct {
    float x, y, z;
    uint32_t colour, own;
  } expected[] = {{10, 22, 30.5f, 0xFF010203u, 7}, {7, 20, 30, 0xFF040506u, 8}, {10.25f, 20, 31, 0xFF070809u, 9},
                  {1, 2, 3, 0xFF0A0B0Cu, 10}, {4, 5, 6, 0, 11}};
  ASSERT_EQ(batch.VertexCount(), 5u);
  ASSERT_EQ(batch.Vertices().size(), 5 * sizeof(Vertex));
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Vertex v = VertexAt(batch, i);
    EXPECT_EQ(v.x, expected[i].x);
    EXPECT_EQ(v.y, expected[i].y);
    EXPECT_EQ(v.z, expected[i].z);
    EXPECT_EQ(v.colour, expected[i].colour);
    EXPECT_EQ(v.own, expected[i].own);
  }
  EXPECT_EQ(batch.Indices(), (std::vector<uint16_t>{0, 1, 2, 4, 3, 4}));
  EXPECT_TRUE(batch.Close());
  EXPECT_FALSE(batch.IsOpen());
  EXPECT_FALSE(batch.Close()) << "closed twice draws once";
}

// A draw joins only what GL would draw alike: the same format, stride and blending, while every
// state told since the last draw holds its value then, and as long as 16-bit indices reach.
TEST(GlDrawBatch, JoinsOnlyDrawsGlWouldDrawAlike) {
  const plat::VertexLayout layout = plat::DescribeVertexFormat(kFormat);
  const std::vector<Vertex> vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}};
  const std::vector<uint16_t> indices = {0, 1, 2};
  using Told = GlDrawBatch::Told;
  const struct Case {
    const char* name;
    std::function<void(plat::CheckedDraw&, GlDrawBatch&)> between;  // the next draw; notes after the first
    uintptr_t now;  // what every noted state holds at the next draw
    bool joins;
    BlendOutcome blending = BlendOutcome::Blends;
  } cases[] = {
      {"the same kind", [](plat::CheckedDraw&, GlDrawBatch&) {}, 0, true},
      {"8 more bytes a vertex", [](plat::CheckedDraw& draw, GlDrawBatch&) { draw.stride += 8; }, 0, false},
      {"another format",
       [](plat::CheckedDraw& draw, GlDrawBatch&) { draw.format = plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1; },
       0, false},
      {"drawn with blending off", [](plat::CheckedDraw&, GlDrawBatch&) {}, 0, false, BlendOutcome::Source},
      {"up to the last 16-bit index",
       [](plat::CheckedDraw& draw, GlDrawBatch&) { draw.vertexCount = 0xFFFFu - 3; }, 0, true},
      {"one vertex past it", [](plat::CheckedDraw& draw, GlDrawBatch&) { draw.vertexCount = 0xFFFFu - 2; }, 0,
       false},
      {"a render state told",
       [](plat::CheckedDraw&, GlDrawBatch& batch) { batch.NoteTold(Told::RenderState, 0, 22, 1); }, 3, false},
      {"a render state told back",
       [](plat::CheckedDraw&, GlDrawBatch& batch) { batch.NoteTold(Told::RenderState, 0, 22, 1); }, 1, true},
      {"a state told twice keeps its first value",
       [](plat::CheckedDraw&, GlDrawBatch& batch) {
         batch.NoteTold(Told::StageState, 1, 3, 1);
         batch.NoteTold(Told::StageState, 1, 3, 2);
       },
       1, true},
      {"a stage's texture bound",
       [](plat::CheckedDraw&, GlDrawBatch& batch) { batch.NoteTold(Told::Texture, 0, 0, 0x1000); }, 0x2000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlDrawBatch batch;
    plat::CheckedDraw draw = Draw(vertices, indices, 0);
    batch.Open(draw, layout, plat::IdentityMatrix(), BlendOutcome::Blends, kSets, 8);
    c.between(draw, batch);
    EXPECT_EQ(batch.Joins(draw, c.blending, [&](const GlDrawBatch::Note&) { return c.now; }), c.joins);
  }
}

// Notes last from one draw to the next, and only while a batch is open.
TEST(GlDrawBatch, NotesStartAgainAtEveryDraw) {
  const plat::VertexLayout layout = plat::DescribeVertexFormat(kFormat);
  const std::vector<Vertex> vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}};
  const std::vector<uint16_t> indices = {0, 1, 2};
  const plat::CheckedDraw draw = Draw(vertices, indices, 0);
  GlDrawBatch batch;
  batch.NoteTold(GlDrawBatch::Told::RenderState, 0, 22, 1);
  EXPECT_TRUE(batch.Notes().empty()) << "no batch open";
  batch.Open(draw, layout, plat::IdentityMatrix(), BlendOutcome::Blends, kSets, 8);
  batch.NoteTold(GlDrawBatch::Told::RenderState, 0, 22, 1);
  EXPECT_EQ(batch.Notes().size(), 1u);
  batch.Append(draw, layout, plat::IdentityMatrix());
  EXPECT_TRUE(batch.Notes().empty()) << "GL draws the appended draw under the states as they are";
  batch.NoteTold(GlDrawBatch::Told::RenderState, 0, 22, 1);
  batch.Close();
  EXPECT_TRUE(batch.Notes().empty());
  EXPECT_FALSE(batch.Joins(draw, BlendOutcome::Blends, [](const GlDrawBatch::Note&) { return uintptr_t{0}; }))
      << "closed";
}
