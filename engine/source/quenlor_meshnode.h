// The drawable scene node: shared geometry with one material per subset. Each frame it keeps
// its world box in the current render queue's spatial tree and, when in view, puts one render
// item per material that has an effect into the current render queue. CFadeMeshNode is the
// full-screen quad of the screen fade, drawn in one colour.
#pragma once
#include <cstdint>
#include <vector>

#include "quenlor_geometry.h"
#include "quenlor_material.h"
#include "quenlor_node.h"
#include "quenlor_renderqueue.h"
#include "quenlor_texture.h"

namespace Quenlor {

class CMeshNode : public CNode {
 public:
  CMeshNode();
  CMeshNode(const char* szName, const CMatrix& local);
  // The node part as CNode copies it, the same geometry, the world box and the materials; no
  // tree entry.
  CMeshNode(const CMeshNode& other);
  CMeshNode& operator=(const CMeshNode& other);
  // Takes the node's entry out of its tree.
  ~CMeshNode() override;

  void SetGeometry(const CGeometryPtr& geometry) { m_pGeometry = geometry; }
  const CGeometryPtr& GetGeometry() const { return m_pGeometry; }

  void AddMaterial(const CMaterial& material) { m_Materials.push_back(material); }
  void SetMaterials(const std::vector<CMaterial>& materials) { m_Materials = materials; }
  uint32_t GetMaterialCount() const { return static_cast<uint32_t>(m_Materials.size()); }

  // Draws subset dwMaterial of the geometry.
  plat::DeviceResult Render(uint32_t dwMaterial) override;
  // For geometry without blend weights, whose every vertex follows world matrix 0 (the skinning
  // program's palette entry 0 for a skin): the corners of its box through that matrix and
  // `viewProjection`.
  bool GetScreenBounds(uint32_t dwMaterial, const CMatrix& viewProjection, CScreenRect& bounds) override;
  // Stops on "dwMaterial < m_Materials.size()" for an index past the end.
  CMaterial* GetMaterial(uint32_t dwMaterial) override;

  // The node's computation; then, with geometry, the world box, which the current queue's tree
  // gets (inserted the first time, moved afterwards). Without a queue or tree nothing is kept.
  const CMatrix& UpdateWorldMatrix(const CMatrix& parentWorld) override;
  // When in view: one item per material with an effect into the current queue. Returns how
  // many were queued.
  int QueueForRendering() override;
  // The node's animation, then every material's textures by the frame's elapsed seconds.
  void Update() override;
  CNode* Clone() const override;

  // True without a tree entry, else when the entry is inside or partly inside.
  virtual bool IsInView();

  const CBox& GetWorldBox() const { return m_WorldBox; }
  bool HasTreeEntry() const { return m_pTreeHandle != nullptr; }

 protected:
  CGeometryPtr m_pGeometry;
  CSpatialTree::CHandle* m_pTreeHandle = nullptr;
  CBox m_WorldBox;
  std::vector<CMaterial> m_Materials;

 private:
  void RemoveTreeEntry();
};

class CFadeMeshNode : public CMeshNode {
 public:
  // Four pre-transformed vertices covering (0, 0) .. (width, height), one material with the
  // effect "fade.fx" of the current render queue (none without a queue).
  CFadeMeshNode(unsigned width, unsigned height);
  ~CFadeMeshNode() override = default;

  uint32_t GetColour() const { return m_dwColour; }
  void SetColour(uint32_t argb) { m_dwColour = argb; }

  // Stage 0 without texture, the texture factor set to the colour for the draw and put back.
  plat::DeviceResult Render(uint32_t dwMaterial) override;
  // A colour without alpha draws nothing and is not queued.
  bool IsInView() override { return (m_dwColour & 0xFF000000u) != 0; }

 private:
  uint32_t m_dwColour = 0xAA00FF00u;
};

}  // namespace Quenlor
