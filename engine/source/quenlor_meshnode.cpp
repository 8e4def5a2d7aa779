/*
 * Implements a scene node that draws shared geometry with per-subset materials. On each
 * world-matrix update it recomputes its world box and keeps one entry in the current render
 * queue's spatial tree. Queueing adds one render item per material that has an effect, unless the
 * tree entry reports the node out of view. CFadeMeshNode builds a screen-space quad drawn with a
 * colour set through the texture factor. GetScreenBounds projects the geometry box to find the
 * node's area on screen.
 */
#include "quenlor_meshnode.h"

#include <algorithm>

#include "platform/fx_format.h"
#include "platform/vertex_format.h"
#include "quenlor_assert.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_timer.h"

namespace Quenlor {

CMeshNode::CMeshNode() : m_WorldBox(-1) {}

CMeshNode::CMeshNode(const char* szName, const CMatrix& local) : CNode(szName, local), m_WorldBox(-1) {}

// The geometry pointer is shared with other, not duplicated, and the materials are copied. The
// tree handle is not taken over, because a handle belongs to one node.
CMeshNode::CMeshNode(const CMeshNode& other)
    : CNode(other), m_pGeometry(other.m_pGeometry), m_WorldBox(other.m_WorldBox), m_Materials(other.m_Materials) {}

// Assignment also leaves this node's own tree handle as it is.
CMeshNode& CMeshNode::operator=(const CMeshNode& other) {
  if (this == &other) return *this;
  CNode::operator=(other);
  m_pGeometry = other.m_pGeometry;
  m_WorldBox = other.m_WorldBox;
  m_Materials = other.m_Materials;
  return *this;
}

CMeshNode::~CMeshNode() { RemoveTreeEntry(); }

void CMeshNode::RemoveTreeEntry() {
  // A handle whose tree is gone is only deleted; a live one takes its entry with it.
  delete m_pTreeHandle;
  m_pTreeHandle = nullptr;
}

plat::DeviceResult CMeshNode::Render(uint32_t dwMaterial) {
  if (!m_pGeometry) return plat::DEVERR_INVALIDCALL;
  return m_pGeometry->Draw(dwMaterial);
}

CMaterial* CMeshNode::GetMaterial(uint32_t dwMaterial) {
  QUENLOR_ASSERT(dwMaterial < m_Materials.size());
  return &m_Materials[dwMaterial];
}

const CMatrix& CMeshNode::UpdateWorldMatrix(const CMatrix& parentWorld) {
  // The base update runs first so that m_mWorld is current before the box is transformed.
  CNode::UpdateWorldMatrix(parentWorld);
  if (!m_pGeometry) return m_mWorld;
  m_WorldBox = m_pGeometry->GetBox().Transform(m_mWorld);
  const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue();
  CSpatialTree* tree = queue ? queue->GetTree() : nullptr;
  // An entry in another tree (or in one that is gone) is given up for one in this tree.
  if (m_pTreeHandle && (!m_pTreeHandle->GetTree() || m_pTreeHandle->GetTree() != tree)) RemoveTreeEntry();
  if (!tree) return m_mWorld;
  if (m_pTreeHandle)
    tree->Move(m_pTreeHandle, m_WorldBox);
  else
    m_pTreeHandle = tree->Insert(this, m_WorldBox);
  return m_mWorld;
}

bool CMeshNode::IsInView() {
  // A node with no tree entry is never culled.
  if (!m_pTreeHandle || !m_pTreeHandle->GetTree()) return true;
  return m_pTreeHandle->GetTree()->GetState(m_pTreeHandle) >= 0;
}

int CMeshNode::QueueForRendering() {
  const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue();
  if (!queue || !IsInView()) return 0;
  int queued = 0;
  for (uint32_t i = 0; i < m_Materials.size(); ++i) {
    if (!m_Materials[i].effect) continue;
    // The index i is the material number that Render later receives.
    queue->Add(CRenderItem(this, i));
    ++queued;
  }
  return queued;
}

void CMeshNode::Update() {
  CNode::Update();
  // The elapsed value is divided by 1000: an elapsed 16 becomes 0.016 seconds.
  const float seconds = static_cast<float>(CTimer::Instance().GetElapsed() / 1000.0);
  for (CMaterial& material : m_Materials)
    for (auto& texture : material.textures) texture.second.AdvanceTime(seconds);
}

CNode* CMeshNode::Clone() const {
  CMeshNode* pCopy = new CMeshNode(*this);
  CloneChildrenInto(pCopy);
  return pCopy;
}

// ---------------------------------------------------------------------------------------------

namespace {

// A pre-transformed screen vertex: position with rhw, two colours and one texture coordinate, laid
// out to match the format flags built below.
struct CFadeVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};
static_assert(sizeof(CFadeVertex) == 32, "fade vertices are 32 bytes");

}  // namespace

CFadeMeshNode::CFadeMeshNode(unsigned width, unsigned height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const CFadeVertex vertices[4] = {
      {0.0f, 0.0f, 0.0f, 1.0f, 0xFF00FF00u, 0xFFFFFFFFu, 0.0f, 0.0f},
      {0.0f, h, 0.0f, 1.0f, 0xFF000000u, 0xFFFFFFFFu, 0.0f, 1.0f},
      {w, 0.0f, 0.0f, 1.0f, 0xFF000000u, 0xFFFFFFFFu, 1.0f, 0.0f},
      {w, h, 0.0f, 1.0f, 0xFF000000u, 0xFFFFFFFFu, 1.0f, 1.0f},
  };
  // Two triangles, (0,1,2) and (1,3,2), cover the w by h rectangle.
  const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
  const uint32_t format = plat::FVF_XYZRHW | plat::FVF_DIFFUSE | plat::FVF_SPECULAR | plat::FVF_TEX1;
  m_pGeometry = std::make_shared<CGeometry>();
  m_pGeometry->SetData(vertices, sizeof vertices, indices, sizeof indices, format);
  m_pGeometry->SetSubsets({CGeometry::CSubset{0, 2}});
  CMaterial material;
  // With no current queue the effect stays null, so the material is not drawn.
  if (const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue()) material.effect = queue->GetEffect("fade.fx", true);
  AddMaterial(material);
}

plat::DeviceResult CFadeMeshNode::Render(uint32_t dwMaterial) {
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  if (!device) return plat::DEVERR_INVALIDCALL;
  device->SetTexture(0, nullptr);
  uint32_t saved = 0;
  // The old texture factor is saved and restored after the draw, so later draws do not inherit
  // m_dwColour.
  device->GetRenderState(plat::fx::RS_TEXTUREFACTOR, saved);
  device->SetRenderState(plat::fx::RS_TEXTUREFACTOR, m_dwColour);
  plat::DeviceResult result = CMeshNode::Render(dwMaterial);
  device->SetRenderState(plat::fx::RS_TEXTUREFACTOR, saved);
  return result;
}

bool CMeshNode::GetScreenBounds(uint32_t, const CMatrix& viewProjection, CScreenRect& bounds) {
  const CGeometryPtr& geometry = GetGeometry();
  // Only untransformed XYZ positions can go through the matrices below.
  if (!geometry || (geometry->GetFVF() & plat::FVF_POSITION_MASK) != plat::FVF_XYZ) return false;
  const CBox& box = geometry->GetBox();
  // An empty box (min above max) fails here, and so does a box holding NaN.
  if (!(box.min.x <= box.max.x && box.min.y <= box.max.y && box.min.z <= box.max.z)) return false;
  // World is applied first and view-projection second, in row-vector order.
  const CMatrix toClip = CMatrix(GetWorldMatrix(0)) * viewProjection;
  bounds = CScreenRect::Empty();
  for (int corner = 0; corner < 8; ++corner) {
    const CVector3 p(corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                     corner & 4 ? box.max.z : box.min.z);
    const float w = toClip.TransformW(p);
    // A corner behind the eye has no place on the screen.
    if (!(w > 1e-6f)) return false;
    const CVector3 clip = toClip.TransformPoint(p);
    bounds.Include(clip.x / w, clip.y / w);
  }
  return true;
}

}  // namespace Quenlor
