// The element of every scene tree: a named node with a parent, ordered owned children, local
// and world matrices, enable flags, alpha and an optional animation controller. Everything
// the render queue draws derives from it.
//
// A node owns its children and its controller; deleting a node detaches it from its parent
// and frees its subtree. Every walk visits children in insertion order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "quenlor_animation.h"
#include "quenlor_math.h"
#include "quenlor_rendertarget.h"

namespace Quenlor {

class CNode : public IRenderTarget {
 public:
  // Flag bits of ProcessTree; a full pass gives all three.
  enum : uint32_t {
    PROCESS_WORLD_MATRIX = 1,
    PROCESS_QUEUE = 2,
    PROCESS_ANIMATION = 4,
    PROCESS_ALL = 7,
  };

  CNode();
  CNode(const char* szName, const CMatrix& local);
  // Copies as assignment does: no parent, no children, flags and alpha as new.
  CNode(const CNode& other);
  ~CNode() override;

  // Copies name, local and world matrices and a fresh copy of the controller (time 0,
  // stopped, enabled, same animations and speed). Parent, children, flags, alpha and camera
  // names stay.
  CNode& operator=(const CNode& other);

  // --- render target ---
  unsigned IsVisible() const override { return 1; }
  const CMatrix& GetWorldMatrix(uint32_t /*nIndex*/) const override { return m_mWorld; }
  // A plain node draws nothing.
  plat::DeviceResult Render(uint32_t /*dwMaterial*/) override { return plat::DEV_E_FAIL; }
  CMaterial* GetMaterial(uint32_t /*dwMaterial*/) override { return nullptr; }

  // --- node operations, in slot order ---
  virtual CMatrix& GetLocalMatrix() { return m_mLocal; }
  // world = local x parent's world; returns the world matrix.
  virtual const CMatrix& UpdateWorldMatrix(const CMatrix& parentWorld);
  // Drawables put their render items into the render queue; the answer is theirs to give.
  virtual int QueueForRendering() { return 0; }
  // Advances an enabled controller by the frame's elapsed milliseconds and takes its matrix
  // as the local matrix. Without controller, disabled or without a current animation, the
  // local matrix stays as it is.
  virtual void Update();
  // Deep copy of the subtree; classes that do not override it copy into a plain CNode.
  virtual CNode* Clone() const;
  virtual void ReservedSlot(uint32_t, uint32_t, uint32_t) {}
  // The animation slots act on this node's controller, if any, then with recursion on every
  // descendant's, in child order.
  virtual void PlayAnimation(bool bLoop, bool bRecursive, float fSpeed);
  virtual void StopAnimation(bool bRecursive);
  virtual void ResetAnimation(bool bRecursive);
  virtual void EnableAnimation(bool bEnable);  // this node only
  // Clamped to the current animation's length; without one the time stays.
  virtual void SetAnimationTime(float fTime, bool bRecursive);

  // --- tree ---
  const char* GetName() const { return m_Name.c_str(); }
  // A null or empty name leaves the name unchanged.
  void SetName(const char* szName);
  CNode* GetParent() const { return m_pParent; }

  // Appends the child (taken from its old parent first, if it has one) and returns the new
  // child count; a null child only returns the count.
  int AddChild(CNode* pChild);
  // Takes the child out of the list without deleting it; false when it is not a child.
  bool RemoveChild(CNode* pChild);
  int GetChildCount() const { return static_cast<int>(m_Children.size()); }
  CNode* GetChild(int nIndex) const;
  // Depth first in child order, letter case ignored (ASCII); the node itself is not compared.
  CNode* FindChild(const char* szName) const;

  // Flag bits as above. A disabled or camera-invisible node skips itself and its subtree.
  void ProcessTree(uint32_t dwFlags);

  // Alpha is clamped to 0 .. 1.
  void SetAlpha(float fAlpha);
  void SetAlphaRecursive(float fAlpha);
  float GetAlpha() const { return m_fAlpha; }

  // Returns the previous value.
  bool SetEnabled(bool bEnabled);
  bool IsEnabled() const { return m_bEnabled; }

  // Visible for the camera when the camera-names list is empty or holds that name.
  void UpdateCameraVisibility(const std::string& cameraName, bool bRecursive);
  bool IsCameraVisible() const { return m_bCameraVisible; }
  std::vector<std::string>& GetCameraNames() { return m_CameraNames; }

  // local x parent's local x ... x root's local.
  CMatrix ComputeAbsoluteMatrix() const;

  // --- animation ---
  void CreateController();
  void DeleteController();
  CAnimationController* GetController() const { return m_pController; }
  bool IsAnimationPlaying() const;
  // Length of the animation of exactly that name (0 without it); with recursion the largest
  // over the subtree.
  float GetAnimationLength(const std::string& name, bool bRecursive) const;

 protected:
  // Adds clones of this node's children to the copy, in order (for Clone overrides).
  void CloneChildrenInto(CNode* pCopy) const;

  CMatrix m_mWorld;
  CMatrix m_mLocal;

 private:
  void DetachChild(CNode* pChild);

  CNode* m_pParent = nullptr;
  std::string m_Name;
  std::vector<CNode*> m_Children;
  std::vector<std::string> m_CameraNames;
  bool m_bEnabled = true;
  bool m_bCameraVisible = true;
  float m_fAlpha = 1.0f;
  CAnimationController* m_pController = nullptr;
};

}  // namespace Quenlor
