/*
 * Collects one-frame debug geometry and frees it when each frame ends. The single CAnnotation is
 * built on first use and registered as a frame handler. It keeps a draw list, which QueueAll hands
 * to the render queue, and a delete list that it owns. Each line, axis or box edge is its own
 * CLineRenderTarget, which joins both lists from its constructor. FrameEnded empties both lists,
 * so debug objects are drawn only in the frame that made them.
 */
#include "quenlor_annotation.h"

#include "platform/fx_format.h"
#include "platform/vertex_format.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_renderqueue.h"
#include "quenlor_texture.h"

namespace Quenlor {

namespace {

// Start x, y, z and end x, y, z of each box line: '0' the minimum, '1' the maximum.
const char* const kBoxLines[15] = {"000010", "010110", "110100", "100000", "001011", "011111", "111101", "101001",
                                   "010011", "011111", "110111", "000100", "000001", "001101", "100101"};

// Each selector character picks the minimum or maximum of one axis; for "010110" the start is
// (min.x, max.y, min.z) and, read from selector + 3, the end is (max.x, max.y, min.z).
CVector3 Corner(const CVector3& min, const CVector3& max, const char* selector) {
  return CVector3(selector[0] == '1' ? max.x : min.x, selector[1] == '1' ? max.y : min.y,
                  selector[2] == '1' ? max.z : min.z);
}

}  // namespace

CAnnotation& CAnnotation::Instance() {
  // Built on the first call, so it registers with whichever root exists then; later calls return
  // the same object.
  static CAnnotation annotation;
  return annotation;
}

CAnnotation::CAnnotation() { CRoot::Instance().AddFrameHandler(this); }

CAnnotation::~CAnnotation() { DeletePending(); }

void CAnnotation::DeletePending() {
  // Taken out first: a destructor may register again.
  std::list<IRenderTarget*> pending;
  pending.swap(m_Delete);
  // Objects added without deleteAtFrameEnd leave the draw list here too, but are not deleted.
  m_Draw.clear();
  for (IRenderTarget* object : pending) delete object;
}

bool CAnnotation::FrameEnded(const CFrameEvent& /*event*/) {
  DeletePending();
  return true;
}

void CAnnotation::AddLine(const CVector3& from, const CVector3& to, uint32_t colour, const CMatrix* world) {
  if (!m_bEnabled) return;
  // The pointer is not kept here: the constructor registers the object with this annotation, which
  // owns it and deletes it at the frame's end.
  new CLineRenderTarget(from, to, colour, world, *this);
}

void CAnnotation::AddAxes(float length, const CMatrix* world) {
  if (!m_bEnabled) return;
  const CVector3 origin;
  AddLine(origin, CVector3(length, 0.0f, 0.0f), 0xFFFF0000u, world);
  AddLine(origin, CVector3(0.0f, length, 0.0f), 0xFF00FF00u, world);
  AddLine(origin, CVector3(0.0f, 0.0f, length), 0xFF0000FFu, world);
}

void CAnnotation::AddBox(const CVector3& min, const CVector3& max, uint32_t colour, const CMatrix* world) {
  if (!m_bEnabled) return;
  for (const char* selector : kBoxLines)
    AddLine(Corner(min, max, selector), Corner(min, max, selector + 3), colour, world);
}

void CAnnotation::AddObject(CNode* object, bool deleteAtFrameEnd) {
  if (!object) return;
  m_Draw.push_back(object);
  if (deleteAtFrameEnd) m_Delete.push_back(object);
}

void CAnnotation::AddObjectToDelete(IRenderTarget* object) {
  if (object) m_Delete.push_back(object);
}

void CAnnotation::QueueAll() {
  for (CNode* object : m_Draw) object->QueueForRendering();
}

// ---------------------------------------------------------------------------------------------

CLineRenderTarget::CLineRenderTarget(const CVector3& from, const CVector3& to, uint32_t colour, const CMatrix* world,
                                     CAnnotation& handler) {
  m_Vertices[0] = {from.x, from.y, from.z, colour};
  m_Vertices[1] = {to.x, to.y, to.z, colour};
  m_mWorld = world ? *world : CMatrix(true);
  if (const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue())
    m_Material.effect = queue->GetEffect("Diffuse.fx", true);
  handler.AddObject(this, true);
}

int CLineRenderTarget::QueueForRendering() {
  const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue();
  if (!queue) return 0;
  queue->Add(CRenderItem(this, 0));
  return 1;
}

plat::DeviceResult CLineRenderTarget::Render(uint32_t /*dwMaterial*/) {
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  if (!device) return plat::DEV_E_FAIL;
  // Lighting is off only around this one line and is turned back on before the draw's result is
  // returned, even when the draw failed.
  device->SetRenderState(plat::fx::RS_LIGHTING, 0);
  device->SetVertexFormat(plat::FVF_XYZ | plat::FVF_DIFFUSE);
  const plat::DeviceResult result = device->DrawPrimitiveFromMemory(plat::PT_LINELIST, 1, m_Vertices, sizeof(Vertex));
  device->SetRenderState(plat::fx::RS_LIGHTING, 1);
  return result;
}

static_assert(sizeof(CLineRenderTarget::Vertex) == 16, "a line vertex is 16 bytes");

}  // namespace Quenlor
