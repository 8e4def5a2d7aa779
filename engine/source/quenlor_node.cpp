/*
 * Implements the scene-tree node: ownership of children and controller, the per-frame walk, name
 * search and animation fan-out. ProcessTree drives a frame, giving each node its world matrix from
 * the parent's already updated one, queuing it and advancing its controller before visiting its
 * children. AddChild, RemoveChild and DetachChild keep parent links and child lists in step on
 * both sides. Destruction works bottom-up, so each dying child unlinks itself from its parent's
 * list.
 */
#include "quenlor_node.h"

#include <algorithm>

#include "quenlor_timer.h"

namespace Quenlor {

namespace {

// Serves as the parent world of a root in ProcessTree; the function-local static lives for the
// whole program, so the returned reference stays valid.
const CMatrix& SharedIdentity() {
  static const CMatrix identity(true);
  return identity;
}

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal only when both strings end together: "Bone" against "bONE1" matches four characters, then
// b[4] is '1', not the terminator, so the result is false.
bool EqualIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i)
    if (b[i] == '\0' || FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return b[i] == '\0';
}

}  // namespace

CNode::CNode() : m_mWorld(true), m_mLocal(true) {}

CNode::CNode(const char* szName, const CMatrix& local) : m_mWorld(true), m_mLocal(local) {
  if (szName) m_Name = szName;
}

// Delegates to the default constructor first, so the controller pointer is null before assignment
// calls DeleteController.
CNode::CNode(const CNode& other) : CNode() { *this = other; }

CNode::~CNode() {
  // Each child's destructor takes it out of this list.
  while (!m_Children.empty()) delete m_Children.back();
  // Runs after the children are gone, so the parent's list never keeps a pointer to this node.
  if (m_pParent) m_pParent->DetachChild(this);
  delete m_pController;
}

CNode& CNode::operator=(const CNode& other) {
  // Without this check DeleteController would free the very controller about to be copied.
  if (this == &other) return *this;
  m_Name = other.m_Name;
  m_mLocal = other.m_mLocal;
  m_mWorld = other.m_mWorld;
  DeleteController();
  if (other.m_pController) m_pController = new CAnimationController(*other.m_pController);
  return *this;
}

const CMatrix& CNode::UpdateWorldMatrix(const CMatrix& parentWorld) {
  m_mWorld = m_mLocal * parentWorld;
  return m_mWorld;
}

void CNode::Update() {
  if (!m_pController || !m_pController->IsEnabled()) return;
  m_pController->Update(static_cast<float>(CTimer::Instance().GetElapsed()));
  // The matrix is taken only while a current animation exists, so a controller with nothing
  // playing leaves the local matrix alone.
  if (m_pController->GetCurrentAnimation()) m_mLocal = m_pController->GetMatrix();
}

CNode* CNode::Clone() const {
  // Always a plain CNode here; CloneChildrenInto calls each child's virtual Clone, so the children
  // keep their own types.
  CNode* pCopy = new CNode();
  *pCopy = *this;
  CloneChildrenInto(pCopy);
  return pCopy;
}

void CNode::CloneChildrenInto(CNode* pCopy) const {
  for (CNode* pChild : m_Children) pCopy->AddChild(pChild->Clone());
}

void CNode::PlayAnimation(bool bLoop, bool bRecursive, float fSpeed) {
  if (m_pController) {
    m_pController->Play(bLoop);
    m_pController->SetSpeed(fSpeed);
  }
  if (bRecursive)
    for (CNode* pChild : m_Children) pChild->PlayAnimation(bLoop, bRecursive, fSpeed);
}

void CNode::StopAnimation(bool bRecursive) {
  if (m_pController) m_pController->Stop();
  if (bRecursive)
    for (CNode* pChild : m_Children) pChild->StopAnimation(bRecursive);
}

void CNode::ResetAnimation(bool bRecursive) {
  if (m_pController) m_pController->Reset();
  if (bRecursive)
    for (CNode* pChild : m_Children) pChild->ResetAnimation(bRecursive);
}

void CNode::EnableAnimation(bool bEnable) {
  if (m_pController) m_pController->SetEnabled(bEnable);
}

void CNode::SetAnimationTime(float fTime, bool bRecursive) {
  if (m_pController) m_pController->SetTime(fTime);
  if (bRecursive)
    for (CNode* pChild : m_Children) pChild->SetAnimationTime(fTime, bRecursive);
}

void CNode::SetName(const char* szName) {
  if (szName && *szName) m_Name = szName;
}

int CNode::AddChild(CNode* pChild) {
  if (pChild) {
    // A node belongs to one parent only.
    if (pChild->m_pParent) pChild->m_pParent->RemoveChild(pChild);
    // Re-adding a current child removes it first and appends it again, so it moves to the end
    // instead of appearing twice.
    pChild->m_pParent = this;
    m_Children.push_back(pChild);
  }
  return GetChildCount();
}

bool CNode::RemoveChild(CNode* pChild) {
  auto it = std::find(m_Children.begin(), m_Children.end(), pChild);
  if (it == m_Children.end() || pChild == nullptr) return false;
  pChild->m_pParent = nullptr;
  m_Children.erase(it);
  return true;
}

void CNode::DetachChild(CNode* pChild) {
  // Children die from the last one, so search from the back.
  auto it = std::find(m_Children.rbegin(), m_Children.rend(), pChild);
  // std::next(it).base() turns the reverse iterator into a forward one at the same element; the
  // parent link is cleared even when the child is not found.
  if (it != m_Children.rend()) m_Children.erase(std::next(it).base());
  pChild->m_pParent = nullptr;
}

CNode* CNode::GetChild(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetChildCount()) return nullptr;
  return m_Children[nIndex];
}

CNode* CNode::FindChild(const char* szName) const {
  if (!szName) return nullptr;
  // Each child's whole subtree is searched before the next sibling: with child A holding a node
  // named "x" and a later child B named "X", A's node is returned.
  for (CNode* pChild : m_Children) {
    if (EqualIgnoringCase(pChild->m_Name, szName)) return pChild;
    if (CNode* pFound = pChild->FindChild(szName)) return pFound;
  }
  return nullptr;
}

void CNode::ProcessTree(uint32_t dwFlags) {
  if (!m_bEnabled || !m_bCameraVisible) return;
  if (dwFlags & PROCESS_WORLD_MATRIX)
    UpdateWorldMatrix(m_pParent ? m_pParent->GetWorldMatrix(0) : SharedIdentity());
  // Queuing follows the world update so drawables queue at this frame's position; animation runs
  // afterwards, so the local matrix it sets reaches the world matrix only on the next pass.
  if (dwFlags & PROCESS_QUEUE) QueueForRendering();
  if (dwFlags & PROCESS_ANIMATION) Update();
  // By index, so a child added during the walk cannot invalidate it.
  for (size_t i = 0; i < m_Children.size(); ++i) m_Children[i]->ProcessTree(dwFlags);
}

void CNode::SetAlpha(float fAlpha) {
  if (fAlpha < 0.0f) fAlpha = 0.0f;
  if (fAlpha > 1.0f) fAlpha = 1.0f;
  m_fAlpha = fAlpha;
}

void CNode::SetAlphaRecursive(float fAlpha) {
  SetAlpha(fAlpha);
  for (CNode* pChild : m_Children) pChild->SetAlphaRecursive(fAlpha);
}

bool CNode::SetEnabled(bool bEnabled) {
  bool bPrevious = m_bEnabled;
  m_bEnabled = bEnabled;
  return bPrevious;
}

void CNode::UpdateCameraVisibility(const std::string& cameraName, bool bRecursive) {
  // An empty list means visible to every camera; otherwise the name must match exactly, letter
  // case included.
  m_bCameraVisible = m_CameraNames.empty() ||
                     std::find(m_CameraNames.begin(), m_CameraNames.end(), cameraName) != m_CameraNames.end();
  if (bRecursive)
    for (CNode* pChild : m_Children) pChild->UpdateCameraVisibility(cameraName, bRecursive);
}

CMatrix CNode::ComputeAbsoluteMatrix() const {
  CMatrix m = m_mLocal;
  // Uses local matrices only, so it holds even when no pass has refreshed world matrices: node N
  // under P under root R gives N.local × P.local × R.local.
  for (const CNode* p = m_pParent; p; p = p->m_pParent) m = m * p->m_mLocal;
  return m;
}

void CNode::CreateController() {
  // An existing controller is kept, so several animation sets add tracks to the same one.
  if (!m_pController) m_pController = new CAnimationController();
}

void CNode::DeleteController() {
  delete m_pController;
  m_pController = nullptr;
}

bool CNode::IsAnimationPlaying() const { return m_pController && m_pController->IsPlaying(); }

float CNode::GetAnimationLength(const std::string& name, bool bRecursive) const {
  float fLength = 0.0f;
  if (m_pController) {
    const CAnimationMap& animations = m_pController->GetAnimations();
    auto it = animations.find(name);
    if (it != animations.end() && it->second) fLength = it->second->GetLength();
  }
  if (bRecursive)
    for (CNode* pChild : m_Children) fLength = std::max(fLength, pChild->GetAnimationLength(name, true));
  return fLength;
}

}  // namespace Quenlor
