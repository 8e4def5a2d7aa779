// Vertex formats: sizes and layouts, and the conversion geometry makes between formats.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/vertex_format.h"
#include "quenlor_geometry.h"

TEST(VertexFormat, Sizes) {
  struct Case {
    uint32_t format;
    uint32_t size;
  };
  // Each case is compared as a whole, so a wrong size for any one component shows as a wrong
  // total. The hex streamed after the check names the failing format.
  for (const Case& c : {Case{0x002, 12}, Case{0x112, 32}, Case{0x144, 28}, Case{0x1C4, 32}, Case{0x104, 24},
                        Case{0x042, 16}, Case{0x1C2, 28}, Case{0x1118, 40}, Case{0x10112, 36}, Case{0x000, 0},
                        Case{0x00E | 0x020, 36}, Case{0x2 | (3u << 8) | plat::FvfTexCoordSize(3, 1), 12 + 8 + 4 + 8}})
    EXPECT_EQ(plat::VertexSize(c.format), c.size) << std::hex << c.format;
}

TEST(VertexFormat, LayoutPlacesComponentsInOrder) {
  // Blend weights with packed indices, normal, point size, both colours, two sets of 3 and 1 floats.
  const uint32_t format = plat::FVF_XYZB3 | plat::FVF_LASTBETA_UBYTE4 | plat::FVF_NORMAL | plat::FVF_PSIZE |
                          plat::FVF_DIFFUSE | plat::FVF_SPECULAR | plat::FVF_TEX2 | plat::FvfTexCoordSize(1, 0) |
                          plat::FvfTexCoordSize(3, 1);
  // The expected offsets show each component starting where the previous one ends: position 0 to
  // 12, blend data 12 to 24, normal 24 to 36, point size 36 to 40, diffuse 40 to 44, specular 44
  // to 48, the three-float set 48 to 60 and the one-float set 60 to 64. That gives a size of 64.
  plat::VertexLayout layout = plat::DescribeVertexFormat(format);
  EXPECT_EQ(layout.position, 0);
  EXPECT_EQ(layout.weight, 12);
  EXPECT_EQ(layout.weights, 3u);
  EXPECT_TRUE(layout.packedIndices);
  EXPECT_EQ(layout.normal, 24);
  EXPECT_EQ(layout.pointSize, 36);
  EXPECT_EQ(layout.diffuse, 40);
  EXPECT_EQ(layout.specular, 44);
  EXPECT_EQ(layout.texCoord[0], 48);
  EXPECT_EQ(layout.texCoordFloats[0], 3u);
  EXPECT_EQ(layout.texCoord[1], 60);
  EXPECT_EQ(layout.texCoordFloats[1], 1u);
  EXPECT_EQ(layout.size, 64u);
  EXPECT_FALSE(layout.pretransformed);
  // A different format reports pretransformed, so the flag follows the format bits and is not
  // fixed at false.
  EXPECT_TRUE(plat::DescribeVertexFormat(0x144).pretransformed);
}

TEST(VertexFormat, PrimitiveVertexCounts) {
  // List types take a fixed count per primitive, 3 per triangle and 2 per line, while a strip
  // takes the count plus 2. So 2 triangles give 6 in a list and 4 in a strip.
  EXPECT_EQ(plat::PrimitiveVertexCount(plat::PT_TRIANGLELIST, 2), 6u);
  EXPECT_EQ(plat::PrimitiveVertexCount(plat::PT_TRIANGLESTRIP, 2), 4u);
  EXPECT_EQ(plat::PrimitiveVertexCount(plat::PT_LINELIST, 3), 6u);
  // A strip of zero primitives gives 0, not 2: the plus two applies only when there is something
  // to draw.
  EXPECT_EQ(plat::PrimitiveVertexCount(plat::PT_TRIANGLESTRIP, 0), 0u);
  // A type value cast from a bare integer gives 0.
  EXPECT_EQ(plat::PrimitiveVertexCount(static_cast<plat::PrimitiveType>(6), 2), 0u);
}

TEST(VertexFormat, ConversionCopiesSharedComponentsAndZeroesTheRest) {
  struct In {
    float x, y, z;
    uint32_t diffuse;
  };
  struct Out {
    float x, y, z, nx, ny, nz;
    uint32_t diffuse;
    float u, v;
  };
  const In in[2] = {{1.0f, 2.0f, 3.0f, 0x80112233u}, {-4.0f, 5.5f, 6.0f, 0xFF445566u}};
  std::vector<uint8_t> bytes;
  // The target stride is 36 bytes, the size of Out, so two vertices fill 72 bytes. Components the
  // source lacks come out as zero floats.
  Quenlor::ConvertVertices(in, 0x042, 2, 0x152, bytes);
  ASSERT_EQ(bytes.size(), 2 * sizeof(Out));
  Out out[2];
  std::memcpy(out, bytes.data(), sizeof out);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].x, in[i].x);
    EXPECT_EQ(out[i].y, in[i].y);
    EXPECT_EQ(out[i].z, in[i].z);
    EXPECT_EQ(out[i].diffuse, in[i].diffuse);
    EXPECT_EQ(out[i].nx, 0.0f);
    EXPECT_EQ(out[i].ny, 0.0f);
    EXPECT_EQ(out[i].nz, 0.0f);
    EXPECT_EQ(out[i].u, 0.0f);
    EXPECT_EQ(out[i].v, 0.0f);
  }

  // Back again: the normal and the texture set are dropped.
  std::vector<uint8_t> back;
  // Converting back keeps only what both formats share, so the bytes match the original input
  // exactly at the 16-byte stride of In.
  Quenlor::ConvertVertices(bytes.data(), 0x152, 2, 0x042, back);
  ASSERT_EQ(back.size(), sizeof in);
  EXPECT_EQ(std::memcmp(back.data(), in, sizeof in), 0);
}

TEST(VertexFormat, ConversionKeepsWhatTwoSetSizesShare) {
  // One set of three floats into one set of two, and weights B2 into B1 with packed indices.
  const float in[6] = {1, 2, 3, 7, 8, 9};
  std::vector<uint8_t> bytes;
  // The source set has three floats and the target set two, so the first two texture floats, 7 and
  // 8, are copied and 9 is dropped. The target is 12 bytes of position plus 8.
  Quenlor::ConvertVertices(in, 0x002 | 0x100 | plat::FvfTexCoordSize(1, 0), 1, 0x102, bytes);
  ASSERT_EQ(bytes.size(), 20u);
  float out[5];
  std::memcpy(out, bytes.data(), sizeof out);
  EXPECT_EQ(out[3], 7.0f);
  EXPECT_EQ(out[4], 8.0f);

  struct Skinned {
    float x, y, z, weight;
    uint32_t indices;
  };
  const Skinned skinned = {1, 2, 3, 0.25f, 0x03020100u};
  // bytes is reused here. The size checked below shows the vector is replaced, not appended to: it
  // held 20 bytes before and now holds 24.
  Quenlor::ConvertVertices(&skinned, plat::FVF_XYZB2 | plat::FVF_LASTBETA_UBYTE4, 1,
                           plat::FVF_XYZB3 | plat::FVF_LASTBETA_UBYTE4, bytes);
  // The target holds two weight floats at offsets 12 and 16 and the packed indices at 20. So the
  // indices shift from offset 16 in the source to 20 while keeping their value.
  ASSERT_EQ(bytes.size(), 24u);
  float weights[2];
  uint32_t indices = 0;
  std::memcpy(weights, bytes.data() + 12, sizeof weights);
  std::memcpy(&indices, bytes.data() + 20, sizeof indices);
  EXPECT_EQ(weights[0], 0.25f);
  EXPECT_EQ(weights[1], 0.0f);  // only the target has it
  EXPECT_EQ(indices, 0x03020100u);
}
