// Debug annotations: render objects that live for one frame (debug lines, axes and boxes, the
// GUI bridge's one-shot quads), queued by the annotation stage and deleted at the frame's end.
// Debug drawing is off until Toggle; while off, AddLine, AddAxes and AddBox make nothing.
#pragma once
#include <cstdint>
#include <list>

#include "quenlor_material.h"
#include "quenlor_math.h"
#include "quenlor_node.h"
#include "quenlor_root.h"

namespace Quenlor {

class CAnnotation : public CFrameHandler {
 public:
  // Registered with the root existing at its first use.
  static CAnnotation& Instance();

  // Registers with the current root.
  CAnnotation();
  // Deletes what is still pending.
  ~CAnnotation() override;
  CAnnotation(const CAnnotation&) = delete;
  CAnnotation& operator=(const CAnnotation&) = delete;

  // Deletes the objects of the delete list and empties both lists.
  bool FrameEnded(const CFrameEvent& event) override;

  // A line from `from` to `to` in the ARGB colour, through `world` (null: identity).
  virtual void AddLine(const CVector3& from, const CVector3& to, uint32_t colour, const CMatrix* world);
  // Red x, green y and blue z axes of that length from the origin of `world`.
  virtual void AddAxes(float length, const CMatrix* world);
  // The edges of the box between the corners, as 15 lines.
  virtual void AddBox(const CVector3& min, const CVector3& max, uint32_t colour, const CMatrix* world);

  // Queued each frame until the frame ends; deleted then when asked.
  void AddObject(CNode* object, bool deleteAtFrameEnd);
  // Only deleted at the frame's end, never queued.
  void AddObjectToDelete(IRenderTarget* object);
  // QueueForRendering of every object to draw.
  void QueueAll();

  void Toggle() { m_bEnabled = !m_bEnabled; }
  bool IsEnabled() const { return m_bEnabled; }
  size_t GetDrawCount() const { return m_Draw.size(); }
  size_t GetDeleteCount() const { return m_Delete.size(); }
  const std::list<CNode*>& GetDrawList() const { return m_Draw; }

 private:
  void DeletePending();

  std::list<IRenderTarget*> m_Delete;  // owned
  std::list<CNode*> m_Draw;
  bool m_bEnabled = false;
};

// One coloured line for one frame; it registers itself with its handler for drawing and
// deletion at the frame's end. Its effect is the current queue's "Diffuse.fx" (none without
// a queue: the queue then skips it).
class CLineRenderTarget : public CNode {
 public:
  struct Vertex {
    float x, y, z;
    uint32_t colour;
  };

  CLineRenderTarget(const CVector3& from, const CVector3& to, uint32_t colour, const CMatrix* world,
                    CAnnotation& handler = CAnnotation::Instance());

  const CMatrix& GetWorldMatrix(uint32_t /*nIndex*/) const override { return m_mWorld; }
  CMaterial* GetMaterial(uint32_t /*dwMaterial*/) override { return &m_Material; }
  // One item of material 0 in the current queue.
  int QueueForRendering() override;
  // One line list from memory with lighting off.
  plat::DeviceResult Render(uint32_t dwMaterial) override;

  const Vertex* GetVertices() const { return m_Vertices; }

 private:
  Vertex m_Vertices[2];
  CMaterial m_Material;
};

}  // namespace Quenlor
