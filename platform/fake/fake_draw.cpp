// Drawing on the recording fake: the checked draws of platform/device_buffers.h, each a record
// line, the last one kept for tests; and the skinning matrices as the draws would use them.
#include "platform/fake/fake_device.h"

#include <cstdio>

#include "platform/fake/fake_buffers.h"

namespace plat::fake {

// Checks the draw against the bound streams, indices and format held in m_Draw; the checked
// result, even an error, goes to Drawn, which records the line and keeps the draw for tests.
DeviceResult FakeDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
  CheckedDraw draw;
  DeviceResult result = CheckDraw(m_Draw, type, startVertex, primitiveCount, draw);
  return Drawn("DrawPrimitive " + Numbers({type, startVertex, primitiveCount}), result, draw);
}

DeviceResult FakeDevice::DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                              uint32_t startIndex, uint32_t primitiveCount) {
  CheckedDraw draw;
  DeviceResult result = CheckIndexedDraw(m_Draw, type, minIndex, vertexCount, startIndex, primitiveCount, draw);
  return Drawn("DrawIndexedPrimitive " + Numbers({type, minIndex, vertexCount, startIndex, primitiveCount}), result,
               draw);
}

// Memory draws are checked against the vertex format alone. UnbindAfterMemoryDraw runs whatever
// the check answered, before anything is recorded.
DeviceResult FakeDevice::DrawPrimitiveFromMemory(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                                 uint32_t stride) {
  CheckedDraw draw;
  DeviceResult result = CheckMemoryDraw(m_Draw.GetVertexFormat(), type, primitiveCount, vertices, stride, draw);
  m_Draw.UnbindAfterMemoryDraw();
  return Drawn("DrawPrimitiveFromMemory " + Numbers({type, primitiveCount, stride}), result, draw);
}

DeviceResult FakeDevice::DrawIndexedPrimitiveFromMemory(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                                        uint32_t primitiveCount, const void* indices,
                                                        IndexFormat indexFormat, const void* vertices,
                                                        uint32_t stride) {
  CheckedDraw draw;
  DeviceResult result = CheckIndexedMemoryDraw(m_Draw.GetVertexFormat(), type, minIndex, vertexCount,
                                               primitiveCount, indices, indexFormat, vertices, stride, draw);
  m_Draw.UnbindAfterMemoryDraw();
  return Drawn("DrawIndexedPrimitiveFromMemory " + Numbers({type, minIndex, vertexCount, primitiveCount, stride}),
               result, draw);
}

// Joins the values with single spaces and no leading space, e.g. {4, 0, 2} gives "4 0 2" and an
// empty list gives "".
std::string FakeDevice::Numbers(std::initializer_list<uint32_t> values) {
  std::string text;
  for (uint32_t value : values) text += (text.empty() ? "" : " ") + std::to_string(value);
  return text;
}

DeviceResult FakeDevice::Drawn(const std::string& line, DeviceResult result, const CheckedDraw& draw) {
  FakeState& state = *m_pCore->state;
  // Only a successful draw of at least one element replaces lastDraw and counts in drawCount.
  // Failed or empty draws are still recorded, a failure with its " -> <hex>" suffix.
  if (result == DEV_OK && draw.elementCount > 0) {
    FakeDraw& last = state.lastDraw;
    last.call = line;
    last.type = draw.type;
    last.format = draw.format;
    last.stride = draw.stride;
    last.elementCount = draw.elementCount;
    // minIndex names the vertex that vertices[0] holds: the lowest index for indexed draws, the
    // first vertex otherwise.
    last.minIndex = draw.indices ? draw.minIndex : draw.firstVertex;
    last.vertices.assign(draw.ReadStart(), draw.ReadStart() + draw.ReadBytes());
    // Clearing for a non-indexed draw keeps an earlier indexed draw's indices from staying behind.
    if (draw.indices)
      last.indices.assign(draw.indices, draw.indices + draw.elementCount);
    else
      last.indices.clear();
    ++state.drawCount;
  }
  return state.Note(line, result);
}

// "SetSkinningMatrices <count> <count x 16 palette values> <16 projection values>".
DeviceResult FakeDevice::SetSkinningMatrices(const float* palette, uint32_t count, const float projection[16]) {
  // The line carries count * 16 palette values and then the 16 projection values, e.g. count 2
  // gives 48 numbers: 32 from palette, then 16 from projection. A count of 0 is accepted and
  // records only the projection.
  if (!palette || !projection || count > MAX_SKIN_MATRICES) return DEVERR_INVALIDCALL;
  std::string text = "SetSkinningMatrices " + std::to_string(count);
  char number[32];
  for (uint32_t i = 0; i < count * 16 + 16; ++i) {
    std::snprintf(number, sizeof number, " %g", static_cast<double>(i < count * 16 ? palette[i] : projection[i - count * 16]));
    text += number;
  }
  return m_pCore->state->Note(text);
}

}  // namespace plat::fake
