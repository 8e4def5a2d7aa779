// The screen-quad stage: draws a texture over the whole back buffer through an effect. It is a
// scene node too, so the effect sees it as the drawn target; subclasses replace its Render to
// draw another quad.
#pragma once
#include "quenlor_material.h"
#include "quenlor_node.h"
#include "quenlor_renderstage.h"
#include "quenlor_texture.h"

namespace Quenlor {

class CBaseEffect;

class CRSScreenQuad : public CNode, public IRenderStage {
 public:
  // The effect is not owned; null draws with the current queue's default effect.
  CRSScreenQuad(CBaseEffect* effect, const CTextureInstance& texture);
  ~CRSScreenQuad() override = default;

  // Begin, BeginPass(0) for this quad, Render(0), End.
  void Execute() override;

  // Four pre-transformed vertices (x, y, z 0, rhw 1, u, v) as a strip of two triangles from
  // (0, 0) to (W, H), W and H the back buffer's size less 1, u and v from 0 to 1.
  plat::DeviceResult Render(uint32_t dwMaterial) override;
  CMaterial* GetMaterial(uint32_t /*dwMaterial*/) override { return &m_Material; }

 protected:
  CMaterial m_Material;
};

}  // namespace Quenlor
