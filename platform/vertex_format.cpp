/*
 * Walks the format word's component bits in the fixed vertex order, giving each component that is
 * present the running byte offset and then advancing that offset by the component's size. The
 * final offset becomes the size of the vertex, so a format with no components gives 0.
 */
#include "platform/vertex_format.h"

namespace plat {

VertexLayout DescribeVertexFormat(uint32_t format) {
  VertexLayout layout;
  int offset = 0;
  const uint32_t position = format & FVF_POSITION_MASK;
  if (position != 0) {
    layout.position = offset;
    offset += 12;
    if (position == FVF_XYZRHW) {
      layout.pretransformed = true;
      layout.rhw = offset;
      offset += 4;
    } else if (position >= FVF_XYZB1) {
      // Position codes step by 2 up from XYZRHW (4). B3 is 0x00A, so (10 − 4) / 2 = 3 weights,
      // taking 12 bytes after x, y, z.
      layout.weights = (position - FVF_XYZRHW) / 2;  // B1 .. B5
      layout.weight = offset;
      layout.packedIndices = (format & FVF_LASTBETA_UBYTE4) != 0;
      offset += static_cast<int>(4 * layout.weights);
    }
  }
  if (format & FVF_NORMAL) {
    layout.normal = offset;
    offset += 12;
  }
  if (format & FVF_PSIZE) {
    layout.pointSize = offset;
    offset += 4;
  }
  if (format & FVF_DIFFUSE) {
    layout.diffuse = offset;
    offset += 4;
  }
  if (format & FVF_SPECULAR) {
    layout.specular = offset;
    offset += 4;
  }
  uint32_t sets = (format & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT;
  // Only four bits hold the count, so a value of 9 to 15 is clamped here and never indexes past
  // the eight slots.
  if (sets > MAX_TEXTURE_COORDINATE_SETS) sets = MAX_TEXTURE_COORDINATE_SETS;
  layout.texCoordSets = sets;
  for (uint32_t i = 0; i < sets; ++i) {
    static const unsigned floatsByCode[4] = {2, 3, 4, 1};
    layout.texCoord[i] = offset;
    // The two-bit size code of set i sits at bits 16 + 2i, and the table turns codes 0, 1, 2, 3
    // into 2, 3, 4, 1 floats. Code 3 in set 1 (bits 18–19) gives one float, 4 bytes.
    layout.texCoordFloats[i] = floatsByCode[(format >> (16 + 2 * i)) & 3];
    offset += static_cast<int>(4 * layout.texCoordFloats[i]);
  }
  layout.size = static_cast<uint32_t>(offset);
  return layout;
}

}  // namespace plat
