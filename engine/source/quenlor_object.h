// Models: a CObject loads one ".object" file (or an ".ani" pack of them) into a template node
// tree with its materials and animation sets, and hands out deep copies with their skin bones
// rebound. CObjectManager caches objects by exact file name.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "quenlor_animation.h"
#include "quenlor_geometry.h"
#include "quenlor_objectfile.h"

class TiXmlElement;

namespace Quenlor {

class CNode;
class CMeshNode;

class CObject {
 public:
  class CAnimation {
   public:
    virtual ~CAnimation() = default;
    std::string node;
    std::vector<CPositionKey> positionKeys;
    std::vector<CRotationKey> rotationKeys;
    std::vector<CScaleKey> scaleKeys;
  };
  class CAnimationSet {
   public:
    virtual ~CAnimationSet();
    std::string name;
    std::vector<CAnimation*> animations;  // owned
  };

  // An empty object (root null).
  CObject();
  // Loads the file at once: ".ani" (exactly) is a pack, anything else an ".object" file. A
  // missing or rejected file leaves the object empty; a pack that does not parse throws.
  explicit CObject(const std::string& fileName);
  virtual ~CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  CNode* GetRoot() const { return m_pRoot; }
  // A deep copy of the template with its skins bound to the copy's nodes; the caller owns it.
  // Null for an empty object.
  CNode* CreateInstance() const;
  // Gives every skin in the subtree of `pNode` its bones, found by name below `pRoot`.
  static void BindSkinBones(CNode* pRoot, CNode* pNode);
  // Replaces the object's contents with a tree built from decoded records (the second step of
  // loading, which needs the render system and the current queue).
  void Build(const objectfile::ObjectRecord& record);

  const std::vector<objectfile::MaterialRecord*>& GetMaterialRecords() const { return m_Materials; }
  const std::vector<CMeshNode*>& GetMeshNodes() const { return m_MeshNodes; }
  const std::list<CAnimationSet*>& GetAnimationSets() const { return m_AnimationSets; }
  const std::vector<CGeometryPtr>& GetGeometries() const { return m_Geometries; }

  // Reference counting of CObjectPtr; Release deletes at 0 and never counts below it.
  void AddRef() { ++m_nRefCount; }
  void Release();
  uint32_t GetRefCount() const { return m_nRefCount; }

 private:
  void LoadObjectFile(const std::string& fileName);
  void LoadAniPack(const std::string& fileName);
  // False (logged) when the file is missing or rejected; the object is left as it was.
  bool ReadFile(const std::string& fileName, objectfile::ObjectRecord& record);
  CNode* BuildNode(const objectfile::NodeRecord& record, CNode* pParent);
  void AddAnimationSet(const objectfile::AnimationSetRecord& record);
  void Clear();

  CNode* m_pRoot = nullptr;
  std::vector<CGeometryPtr> m_Geometries;
  std::vector<objectfile::MaterialRecord*> m_Materials;
  std::vector<CMeshNode*> m_MeshNodes;
  std::list<CAnimationSet*> m_AnimationSets;
  uint32_t m_nRefCount = 0;
};

// Counting handle to a CObject; the last handle to let go deletes it.
class CObjectPtr {
 public:
  CObjectPtr() = default;
  CObjectPtr(CObject* pObject);  // NOLINT: handles are made from new objects freely
  CObjectPtr(const CObjectPtr& other);
  ~CObjectPtr();
  // Raises the new object before it lowers the old one, so assigning a handle to itself (or to
  // another handle of the same object) never frees it.
  CObjectPtr& operator=(const CObjectPtr& other);
  CObject* Get() const { return m_pObject; }
  CObject* operator->() const { return m_pObject; }
  CObject& operator*() const { return *m_pObject; }
  explicit operator bool() const { return m_pObject != nullptr; }

 private:
  CObject* m_pObject = nullptr;
};

class CObjectManager {
 public:
  static CObjectManager& Instance();
  // The cached object of exactly that name, else one loaded now and cached. A pack that does not
  // parse throws, and nothing is cached.
  CObjectPtr GetObject(const std::string& fileName);
  // Forgets every cached object; handles held elsewhere keep theirs. Cached materials point at
  // the effects of the queue they were loaded with, so fixtures clear the cache with the queue.
  void Clear() { m_Objects.clear(); }
  size_t GetCount() const { return m_Objects.size(); }

  // Scene-graph XML: the root of a new tree of nodes, cameras, lights, emitters and model
  // instances, owned by the caller; null for a missing, malformed or too deeply nested file, or
  // one that does not start with its root element, with what is wrong in `problem` (the caller
  // says what it does without the scene). What the tree is made without is a WARN line naming
  // the file.
  CNode* LoadScene(const std::string& fileName, std::string* problem = nullptr);
  // One node element and its subtree; never null.
  CNode* ParseNode(const TiXmlElement* pElement);

 private:
  CObjectManager() = default;
  std::map<std::string, CObjectPtr> m_Objects;
};

}  // namespace Quenlor
