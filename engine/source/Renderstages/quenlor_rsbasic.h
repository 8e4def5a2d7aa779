// The engine's basic render stages: clearing, choosing the camera and handing its matrices to
// the device, walking a scene tree, and drawing and emptying the current queue's containers.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "quenlor_renderstage.h"
#include "quenlor_rendertarget.h"

namespace Quenlor {

class CNode;

// Clears the current viewport: the colour when clearTarget is set, the depth buffer to z when
// clearZ is set, and the stencil to 0 with the depth.
class CRSClear : public IRenderStage {
 public:
  CRSClear(uint32_t dwColour, bool bClearTarget, float fZ, bool bClearZ)
      : m_dwColour(dwColour), m_bClearTarget(bClearTarget), m_fZ(fZ), m_bClearZ(bClearZ) {}
  void Execute() override;
  uint32_t GetColour() const { return m_dwColour; }
  bool ClearsTarget() const { return m_bClearTarget; }
  float GetZ() const { return m_fZ; }
  bool ClearsZ() const { return m_bClearZ; }

 private:
  uint32_t m_dwColour;
  bool m_bClearTarget;
  float m_fZ;
  bool m_bClearZ;
};

// Selects camera nIndex of the current queue (an index past its cameras stops on an assertion).
class CRSSetCamera : public IRenderStage {
 public:
  explicit CRSSetCamera(unsigned nIndex) : m_nIndex(nIndex) {}
  void Execute() override;
  unsigned GetIndex() const { return m_nIndex; }

 private:
  unsigned m_nIndex;
};

// The device's view and projection from the current queue's camera.
class CRSSetCameraMatrices : public IRenderStage {
 public:
  void Execute() override;
};

// ProcessTree(mask) of a tree that is not owned.
class CRSProcessTree : public IRenderStage {
 public:
  CRSProcessTree(CNode* pTree, uint32_t dwMask) : m_pTree(pTree), m_dwMask(dwMask) {}
  void Execute() override;
  CNode* GetTree() const { return m_pTree; }
  uint32_t GetMask() const { return m_dwMask; }

 private:
  CNode* m_pTree;
  uint32_t m_dwMask;
};

// RenderContainers of the current queue.
class CRSRenderTargets : public IRenderStage {
 public:
  void Execute() override;
  // Asked at each Execute: true when what this pass would draw is covered later in the frame by
  // an opaque picture over the whole target, so drawing it can be left out. Unset: never.
  void SetHiddenWhen(std::function<bool()> hidden) { m_Hidden = std::move(hidden); }
  // Asked at each Execute: rectangles of the target that opaque pictures will cover later in the
  // frame. An item that tells where it draws (IRenderTarget::GetScreenBounds through the queue's
  // camera) is left out when that lies off the target or, with a pixel to spare, inside one of
  // them; from the container `coveringContainer` on, which draws the covering pictures in this
  // pass, nothing is left out. Unset: every item is drawn.
  // Neither question is asked while plat::DrawSkipsOn() is off.
  void SetCoveredWhen(std::function<std::vector<CScreenRect>()> covered, std::string coveringContainer = std::string()) {
    m_Covered = std::move(covered);
    m_CoveringContainer = std::move(coveringContainer);
  }

 private:
  std::function<bool()> m_Hidden;
  std::function<std::vector<CScreenRect>()> m_Covered;
  std::string m_CoveringContainer;
};

// ClearContainers of the current queue.
class CRSClearTargets : public IRenderStage {
 public:
  void Execute() override;
};

}  // namespace Quenlor
