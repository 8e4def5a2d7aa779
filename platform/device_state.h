// State every device backend keeps the same way: the render-state store with its defaults,
// the transform store, and the viewport rules. The backends apply what they understand.
#pragma once
#include <array>
#include <cstdint>
#include <map>

#include "platform/graphics.h"

namespace plat {

// The value a render state has after device creation or a reset; 0 for numbers without a
// documented default. z testing is on only when the device has an automatic depth buffer.
uint32_t DefaultRenderState(uint32_t state, bool autoDepthStencil);

// Texture-stage state `state` of `stage` as a new device holds it.
uint32_t DefaultTextureStageState(uint32_t stage, uint32_t state);

class RenderStateStore {
 public:
  RenderStateStore() { Reset(false); }
  // Forgets every value set; Get answers the defaults again.
  void Reset(bool autoDepthStencil);
  uint32_t Get(uint32_t state) const {
    return state < kDirect ? m_Direct[state] : GetOther(state);
  }
  void Set(uint32_t state, uint32_t value) {
    if (state < kDirect)
      m_Direct[state] = value;
    else
      m_Values[state] = value;
  }
  // The states with a default worth applying to a fresh context, with their values.
  static const uint32_t kDefaultedStates[];
  static const size_t kDefaultedStateCount;

 private:
  // Every state number in use lies below; the rest of the 32-bit range goes to the map.
  static const uint32_t kDirect = 256;
  uint32_t GetOther(uint32_t state) const;

  std::array<uint32_t, kDirect> m_Direct;
  std::map<uint32_t, uint32_t> m_Values;
  bool m_bAutoDepthStencil = false;
};

using Matrix16 = std::array<float, 16>;

Matrix16 IdentityMatrix();
// Row-vector product: a transform applied first stands first (a x b).
Matrix16 Multiply(const Matrix16& a, const Matrix16& b);

class TransformStore {
 public:
  void Reset() { m_Values.clear(); }
  // Unset transforms are the identity.
  const Matrix16& Get(uint32_t state) const;
  void Set(uint32_t state, const float* matrix);

 private:
  std::map<uint32_t, Matrix16> m_Values;
};

// A viewport covering the whole target, depth 0..1.
Viewport FullViewport(unsigned width, unsigned height);
bool ViewportFits(const Viewport& viewport, unsigned targetWidth, unsigned targetHeight);

// A clear rectangle clipped to the viewport; false when nothing is left.
bool ClipToViewport(const Rect& rect, const Viewport& viewport, Rect& clipped);

}  // namespace plat
