// Flexible vertex formats: one 32-bit word whose bits say which components a vertex holds, in
// the numbering the engine and its data quote (0x144, 0x1C2, ...). Components lie in a fixed
// order: position (x, y, z, then rhw or the blend weights), normal, point size, diffuse,
// specular, texture coordinate sets. Colours are ARGB words.
#pragma once
#include <cstdint>

namespace plat {

enum : uint32_t {
  FVF_POSITION_MASK = 0x00E,
  FVF_XYZ = 0x002,
  FVF_XYZRHW = 0x004,  // pre-transformed: pixels of the render target, pixel (i, j) centred at (i, j)
  FVF_XYZB1 = 0x006,
  FVF_XYZB2 = 0x008,
  FVF_XYZB3 = 0x00A,
  FVF_XYZB4 = 0x00C,
  FVF_XYZB5 = 0x00E,
  FVF_NORMAL = 0x010,
  FVF_PSIZE = 0x020,
  FVF_DIFFUSE = 0x040,
  FVF_SPECULAR = 0x080,
  FVF_TEXCOUNT_MASK = 0xF00,
  FVF_TEXCOUNT_SHIFT = 8,
  FVF_TEX0 = 0x000,
  FVF_TEX1 = 0x100,
  FVF_TEX2 = 0x200,
  FVF_LASTBETA_UBYTE4 = 0x1000,  // the last blend weight holds four packed matrix indices
};

constexpr uint32_t MAX_TEXTURE_COORDINATE_SETS = 8;

// Pre-transformed vertices are drawn this much of a pixel up and to the left of where their
// pixel centres put them, so that an edge through a pixel centre covers the pixel on its right
// (or below) whatever the rasterizer does with centres exactly on an edge. A caller that needs
// its edges and interpolation exactly on the pixel grid adds it back.
constexpr float PRETRANSFORMED_EDGE_BIAS = 1.0f / 64.0f;

// Size codes of a texture coordinate set, in bits 16 + 2i: 0 two floats, 1 three, 2 four, 3 one.
enum : uint32_t { FVF_TEXTUREFORMAT2 = 0, FVF_TEXTUREFORMAT3 = 1, FVF_TEXTUREFORMAT4 = 2, FVF_TEXTUREFORMAT1 = 3 };
constexpr uint32_t FvfTexCoordSize(uint32_t code, uint32_t set) { return code << (16 + 2 * set); }

// Where each component of a format lies in its vertex; -1 for components it does not hold.
struct VertexLayout {
  uint32_t size = 0;          // bytes per vertex
  bool pretransformed = false;
  int position = -1;          // x, y, z
  int rhw = -1;
  unsigned weights = 0;       // blend weights after the position, the last one maybe indices
  int weight = -1;            // the first weight
  bool packedIndices = false; // the last weight slot holds four byte indices
  int normal = -1;
  int pointSize = -1;
  int diffuse = -1;
  int specular = -1;
  unsigned texCoordSets = 0;  // at most 8
  int texCoord[MAX_TEXTURE_COORDINATE_SETS] = {-1, -1, -1, -1, -1, -1, -1, -1};
  unsigned texCoordFloats[MAX_TEXTURE_COORDINATE_SETS] = {};  // 1 to 4
};

// The layout of a format. A texture-set count above 8 counts as 8.
VertexLayout DescribeVertexFormat(uint32_t format);

// Bytes per vertex of a format; 0 for a format that holds nothing.
inline uint32_t VertexSize(uint32_t format) { return DescribeVertexFormat(format).size; }

}  // namespace plat
