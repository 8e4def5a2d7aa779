// What the render queue's containers draw: a target offering world matrices and materials,
// and the render item that pairs a target with one of its materials.
#pragma once
#include <algorithm>
#include <cfloat>
#include <cstdint>

#include "platform/graphics.h"
#include "quenlor_math.h"

namespace Quenlor {

class CMaterial;

// A rectangle of normalised device coordinates: x from left to right, y from bottom to top.
struct CScreenRect {
  float left, bottom, right, top;

  // A rectangle that the first Include makes a point.
  static CScreenRect Empty() { return {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}; }
  void Include(float x, float y) {
    left = std::min(left, x);
    right = std::max(right, x);
    bottom = std::min(bottom, y);
    top = std::max(top, y);
  }
};

class IRenderTarget {
 public:
  virtual ~IRenderTarget() = default;

  // The number of world matrices the target offers; 0 means there is nothing to draw.
  virtual unsigned IsVisible() const { return 0; }

  virtual const CMatrix& GetWorldMatrix(uint32_t /*nIndex*/) const {
    static const CMatrix identity(true);
    return identity;
  }

  // Draws the target's geometry for one material.
  virtual plat::DeviceResult Render(uint32_t dwMaterial) = 0;

  // The material whose effect decides the container; null when there is none.
  virtual CMaterial* GetMaterial(uint32_t /*dwMaterial*/) { return nullptr; }

  // Whether drawing this material, seen through `viewProjection`, covers the whole target with
  // opaque pixels whatever lies there or at what depth: nothing drawn into the target before it
  // would show. Base: false.
  virtual bool HidesWhatIsBehind(uint32_t /*dwMaterial*/, const CMatrix& /*viewProjection*/) { return false; }

  // The rectangle that holds every vertex of this material's drawing, seen through
  // `viewProjection`, all of them in front of the camera; false when the target cannot tell.
  // Base: false.
  virtual bool GetScreenBounds(uint32_t /*dwMaterial*/, const CMatrix& /*viewProjection*/, CScreenRect& /*bounds*/) {
    return false;
  }
};

// One target (not owned) and one of its material indices, queued by value.
struct CRenderItem {
  CRenderItem() = default;
  CRenderItem(IRenderTarget* target, uint32_t material) : pTarget(target), dwMaterial(material) {}

  CMaterial* GetMaterial() const { return pTarget->GetMaterial(dwMaterial); }

  IRenderTarget* pTarget = nullptr;
  uint32_t dwMaterial = 0;
};

}  // namespace Quenlor
