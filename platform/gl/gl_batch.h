// A draw batch of the GL device: small indexed triangle lists joined into one list, their
// positions moved into view space on the CPU. A software rasteriser pays much for every draw, and
// most of a level's draws are such lists of one state, the sprites, that differ only in their
// world matrix. The batch calls no GL: the device says which draws it may take and what was told
// between two of them, and draws the list (gl_draw.cpp).
//
// GL holds the batch's state from its first draw on. A state told afterwards is noted with the
// value it had (the first time only); the next draw joins only when every noted state holds that
// value again, as effects that set their states for a draw and put them back leave them.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/device_buffers.h"
#include "platform/device_state.h"
#include "platform/graphics.h"
#include "platform/vertex_format.h"

namespace plat::gl {

// What blending, told on, makes of a draw (GlDevice::OutcomeOfBlending): GL blends it, draws it
// with blending off as its source alone, or has nothing to draw.
enum class BlendOutcome { Blends, Source, Nothing };

class GlDrawBatch {
 public:
  // Draws of more vertices or indices go alone.
  static constexpr uint32_t kMaxDrawVertices = 64;
  static constexpr uint32_t kMaxDrawIndices = 96;
  // Whether the draw is of the kind a batch takes, as far as the draw itself shows: a small
  // indexed triangle list of untransformed positions without blend weights.
  static bool Takes(const CheckedDraw& draw, const VertexLayout& layout);
  // Whether a world x view leaves w at 1, so view space needs no w.
  static bool Affine(const Matrix16& modelView);

  // A state told while the batch is open: a render state, a stage's state or a stage's texture
  // (its address), with the value it had before.
  enum class Told { RenderState, StageState, Texture };
  struct Note {
    Told what;
    uint32_t stage;  // stage states and textures
    uint32_t state;  // render and stage states
    uintptr_t before;
  };

  bool IsOpen() const { return m_bOpen; }
  // Starts the batch with the draw, a taken one (above) under an affine `modelView`.
  // `sets`: the coordinate set each of the first `units` texture units reads.
  void Open(const CheckedDraw& draw, const VertexLayout& layout, const Matrix16& modelView, BlendOutcome blending,
            const uint32_t* sets, int units);
  // Whether a taken draw joins the open batch: the same format, stride and blending, room for its
  // vertices under 16-bit indices, and every noted state as it was (`now(note)`: its value now).
  template <class Now>
  bool Joins(const CheckedDraw& draw, BlendOutcome blending, const Now& now) const;
  // Adds a joining draw: its vertices moved into view space, its indices after those before.
  void Append(const CheckedDraw& draw, const VertexLayout& layout, const Matrix16& modelView);
  // Notes a state about to be told, while the batch is open; a state already noted keeps its
  // first value.
  void NoteTold(Told what, uint32_t stage, uint32_t state, uintptr_t before);
  // Closes the batch; whether it holds anything to draw. What it holds stays readable until the
  // next Open.
  bool Close();

  uint32_t Format() const { return m_nFormat; }
  uint32_t Stride() const { return m_nStride; }
  uint32_t VertexCount() const { return m_nVertexCount; }
  const std::vector<uint8_t>& Vertices() const { return m_Vertices; }  // in view space
  const std::vector<uint16_t>& Indices() const { return m_Indices; }
  const uint32_t* Sets() const { return m_Sets; }
  const std::vector<Note>& Notes() const { return m_Told; }

 private:
  bool m_bOpen = false;
  uint32_t m_nFormat = 0;
  uint32_t m_nStride = 0;
  BlendOutcome m_Blending = BlendOutcome::Blends;
  std::vector<uint8_t> m_Vertices;
  std::vector<uint16_t> m_Indices;
  uint32_t m_nVertexCount = 0;
  uint32_t m_Sets[MAX_TEXTURE_STAGES] = {};
  // States told since the batch's last draw.
  std::vector<Note> m_Told;
};

template <class Now>
bool GlDrawBatch::Joins(const CheckedDraw& draw, BlendOutcome blending, const Now& now) const {
  // Vertices of another stride would be read at the first draw's.
  if (!m_bOpen || draw.format != m_nFormat || draw.stride != m_nStride || blending != m_Blending ||
      m_nVertexCount + draw.vertexCount > 0xFFFFu)
    return false;
  for (const Note& note : m_Told)
    if (now(note) != note.before) return false;
  return true;
}

}  // namespace plat::gl
