/*
 * Loads models in two steps: ReadFile turns a resource into decoded records, logging and giving up
 * on a missing or rejected file, and Build replaces the object's contents with a node tree made
 * from them. BuildNode creates each node by kind, gives meshes their geometry and one material per
 * subset, and recurses into children. Once the tree exists, skins are bound to their bones by name
 * and animation tracks are attached to the nodes they name. An ".ani" pack builds the tree from
 * its first entry and only adds animation sets from the rest.
 */
#include "quenlor_object.h"

#include <tinyxml.h>

#include "platform/pixel_format.h"
#include "quenlor_datarange.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_material.h"
#include "quenlor_meshnode.h"
#include "quenlor_node.h"
#include "quenlor_renderqueue.h"
#include "quenlor_resource.h"
#include "quenlor_skinnode.h"
#include "quenlor_splinenode.h"
#include "quenlor_string.h"
#include "quenlor_texture.h"
#include "quenlor_texturemanager.h"
#include "quenlor_xml.h"

namespace Quenlor {

namespace {

// From the last dot of the name's last path element, or empty.
std::string Extension(const std::string& name) {
  // A dot before the last separator belongs to a folder: "dir.v2/model" gives empty, "a/b.ani"
  // gives ".ani" with the dot, and the constructor compares it case-sensitively.
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return name.substr(dot);
}

// Keeps the trailing separator so an entry's file name can be appended directly: "packs/walk.ani"
// gives "packs/".
std::string Folder(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The caller goes on without what the file would give: `taken` says what.
void LogRejected(const std::string& name, const std::string& reason, const std::string& taken) {
  LogWrite(LOG_WARN, "Incorrect object file [" + name + "]: " + reason + "; " + taken);
}

// The word holds alpha, red, green, blue from the top byte down; the output is red, green, blue,
// alpha in 0 .. 1, so 0x80FF0000 gives {1, 0, 0, 128/255 ≈ 0.502}.
void ToFloats(uint32_t argb, float out[4]) {
  out[0] = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
  out[1] = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
  out[2] = static_cast<float>(argb & 0xFFu) / 255.0f;
  out[3] = static_cast<float>((argb >> 24) & 0xFFu) / 255.0f;
}

}  // namespace

CObject::CAnimationSet::~CAnimationSet() {
  for (CAnimation* animation : animations) delete animation;
}

CObject::CObject() = default;

CObject::CObject(const std::string& fileName) {
  if (Extension(fileName) == ".ani")
    LoadAniPack(fileName);
  else
    LoadObjectFile(fileName);
}

CObject::~CObject() { Clear(); }

void CObject::Clear() {
  for (objectfile::MaterialRecord* material : m_Materials) delete material;
  m_Materials.clear();
  for (CAnimationSet* set : m_AnimationSets) delete set;
  m_AnimationSets.clear();
  // Deleting the root frees the whole tree, mesh nodes included; m_MeshNodes only points into it,
  // so it is cleared without deleting.
  delete m_pRoot;
  m_pRoot = nullptr;
  m_MeshNodes.clear();
  m_Geometries.clear();
}

void CObject::Release() {
  // A count already at 0 still deletes, so an object that never had a handle dies on its first
  // Release.
  if (m_nRefCount > 0) --m_nRefCount;
  if (m_nRefCount == 0) delete this;
}

bool CObject::ReadFile(const std::string& fileName, objectfile::ObjectRecord& record) {
  CResource file(fileName);
  try {
    file.Load();
  } catch (const Exception& e) {
    // Only a missing file is recovered from; any other load error reaches the caller.
    if (e.GetCode() != ERR_FILE_NOT_FOUND) throw;
    LogRecovered(fileName, e.GetDetails() + "; the model is left out");
    return false;
  }
  std::string reason;
  if (!objectfile::DecodeObject(file.GetData(), file.GetSize(), record, reason)) {
    LogRejected(fileName, reason, "the model is left out");
    return false;
  }
  // Such files are still built, with identity values in place of the bad numbers; one line reports
  // how many there were and the first.
  if (record.unusableCount > 0)
    LogWrite(LOG_WARN, "Object file [" + fileName + "]: " + std::to_string(record.unusableCount) +
                           " numbers not finite or beyond " + NumberText(objectfile::MAX_OBJECT_NUMBER) +
                           ", each its identity value taken; the first: " + record.firstUnusable);
  return true;
}

void CObject::LoadObjectFile(const std::string& fileName) {
  objectfile::ObjectRecord record;
  if (ReadFile(fileName, record)) Build(record);
}

void CObject::LoadAniPack(const std::string& fileName) {
  CResource file(fileName);
  try {
    file.Load();
  } catch (const Exception& e) {
    if (e.GetCode() != ERR_FILE_NOT_FOUND) throw;
    LogRecovered(fileName, e.GetDetails() + "; the model is left without these animations");
    return;
  }
  const std::string text(static_cast<const char*>(file.GetData()), file.GetSize());
  TiXmlDocument document;
  std::string problem;
  const XmlParse parsed = ParseXml(text.c_str(), document, problem);
  // Nesting that is too deep counts as a rejected file and is only logged; any other parse failure
  // throws, so the manager caches nothing.
  if (parsed == XmlParse::TooDeep) {
    LogRejected(fileName, problem, "the model is left without these animations");
    return;
  }
  if (parsed != XmlParse::Parsed)
    QUENLOR_EXCEPT(ERR_GENERAL, "Failed to parse file [" + fileName + "]", "CObject::LoadAniPack");
  const TiXmlElement* root = document.RootElement();
  // A document without a root element leaves the object empty.
  if (!root) return;
  const std::string folder = Folder(fileName);
  // Only the first entry builds the tree, since Build clears the object. If the first file is
  // missing or rejected, first is already false, so no tree is built and later sets find no root
  // to attach tracks to.
  bool first = true;
  for (const TiXmlElement* entry = root->FirstChildElement("animation"); entry;
       entry = entry->NextSiblingElement("animation")) {
    const char* value = entry->Attribute("value");
    // Entry names are relative to the pack's folder; the path is empty only when the pack has no
    // folder and the entry no value.
    const std::string path = folder + (value ? value : "");
    objectfile::ObjectRecord record;
    if (path.empty()) {
      // A resource needs a name: an entry without one counts as a file that is not there.
      LogRejected(fileName, "an animation entry names no file", "the entry is passed over");
      // Such an entry still uses up the first slot, so no later entry builds the tree.
      first = false;
    } else if (first) {
      first = false;
      if (ReadFile(path, record)) Build(record);
    } else if (ReadFile(path, record)) {
      AddAnimationSet(record.animationSet);
    }
  }
}

void CObject::Build(const objectfile::ObjectRecord& record) {
  // Clearing first makes Build a replacement; materials are copied before the nodes because
  // BuildNode looks them up by id in m_Materials.
  Clear();
  for (const objectfile::MaterialRecord& material : record.materials)
    m_Materials.push_back(new objectfile::MaterialRecord(material));
  m_pRoot = BuildNode(record.root, nullptr);
  // Bones can be anywhere below the root, so binding waits until the whole tree exists; animation
  // sets come last, once every node they name can be found.
  BindSkinBones(m_pRoot, m_pRoot);
  AddAnimationSet(record.animationSet);
}

CNode* CObject::BuildNode(const objectfile::NodeRecord& record, CNode* pParent) {
  const CMatrix local(record.matrix);
  CNode* node = nullptr;
  CMeshNode* mesh = nullptr;
  CSkinNode* skin = nullptr;
  switch (record.kind) {
    case objectfile::KIND_MESH: node = mesh = new CMeshNode(record.name.c_str(), local); break;
    case objectfile::KIND_SPLINE: {
      auto* spline = new CSplineNode(record.name.c_str(), local);
      spline->SetPoints(record.points);
      node = spline;
      break;
    }
    // Both skin kinds make a CSkinNode, which is also handled as a mesh below; they differ only in
    // whether bone weights are kept.
    case objectfile::KIND_SKIN_WEIGHTED:
    case objectfile::KIND_SKIN: node = mesh = skin = new CSkinNode(record.name.c_str(), local); break;
    default: node = new CNode(record.name.c_str(), local); break;
  }
  if (pParent) pParent->AddChild(node);

  if (mesh) {
    auto geometry = std::make_shared<CGeometry>();
    geometry->SetData(record.vertices.data(), static_cast<uint32_t>(record.vertices.size()),
                      record.indices.empty() ? nullptr : record.indices.data(),
                      static_cast<uint32_t>(record.indices.size() * 2), record.vertexFormat, record.vertexFormat);
    if (record.indicesConverted) LogWrite(LOG_INFO, "Incorrect indices size [" + record.name + "] reexport needed !!!");
    mesh->SetGeometry(geometry);
    // Without a current render queue the materials get no effect.
    const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue();
    std::vector<CMaterial> materials;
    std::vector<CGeometry::CSubset> subsets;
    for (const objectfile::SubsetRecord& subset : record.subsets) {
      CMaterial material;
      // The first material record with the subset's id wins; with no match the subset keeps a
      // default CMaterial, so materials and subsets stay the same length and pair up by index.
      for (const objectfile::MaterialRecord* source : m_Materials) {
        if (source->id != subset.material) continue;
        if (queue) material.effect = queue->GetEffect(source->effect.c_str(), true);
        ToFloats(source->colour1, material.colour1);
        ToFloats(source->colour2, material.colour2);
        for (uint32_t channel = 0; channel < 3; ++channel) {
          if (source->textures[channel].empty()) continue;
          try {
            // The top level only: no effect samples the levels below it (every mip filter is None).
            material.textures[channel] = CTextureManager::Instance().LoadTexture(
                source->textures[channel], static_cast<unsigned>(-1), static_cast<unsigned>(-1), 1, plat::FMT_UNKNOWN);
          } catch (const Exception&) {
            // logged; the subset draws without that texture
          }
        }
        material.id = source->id;
        break;
      }
      materials.push_back(material);
      subsets.push_back(CGeometry::CSubset{subset.firstTriangle, subset.triangleCount});
    }
    mesh->SetMaterials(materials);
    geometry->SetSubsets(subsets);
    m_MeshNodes.push_back(mesh);
    // Skin geometry is kept out of m_Geometries, while every mesh, skin or not, goes into
    // m_MeshNodes.
    if (!skin) m_Geometries.push_back(geometry);
  }
  if (skin) {
    std::vector<std::string> names;
    std::vector<CSkinNode::CWeightList> weights;
    std::vector<CMatrix> offsets;
    for (const objectfile::BoneRecord& bone : record.bones) {
      names.push_back(bone.name);
      // For KIND_SKIN the weights list stays empty, while names and offsets get one entry per
      // bone.
      if (record.kind == objectfile::KIND_SKIN_WEIGHTED) weights.push_back(bone.weights);
      offsets.emplace_back(bone.offset);
    }
    skin->SetBoneNames(names);
    skin->SetWeights(weights);
    skin->SetOffsetMatrices(offsets);
  }
  // Children are built after this node is complete, depth first in record order.
  for (const objectfile::NodeRecord& child : record.children) BuildNode(child, node);
  return node;
}

void CObject::AddAnimationSet(const objectfile::AnimationSetRecord& record) {
  auto* set = new CAnimationSet;
  set->name = record.name;
  m_AnimationSets.push_back(set);
  // Every animation is stored in the set even when no node matches it or there is no root yet.
  for (const objectfile::AnimationRecord& source : record.animations) {
    auto* animation = new CAnimation;
    animation->node = source.node;
    animation->positionKeys = source.positionKeys;
    animation->rotationKeys = source.rotationKeys;
    animation->scaleKeys = source.scaleKeys;
    set->animations.push_back(animation);
    if (!m_pRoot) continue;
    // The root is matched by exact name, while FindChild below it ignores ASCII letter case.
    CNode* target = source.node == m_pRoot->GetName() ? m_pRoot : m_pRoot->FindChild(source.node.c_str());
    if (!target) continue;
    auto* track = new CAnimationTrack;
    track->SetName(record.name);
    track->SetPositionKeys(source.positionKeys);
    track->SetRotationKeys(source.rotationKeys);
    track->SetScaleKeys(source.scaleKeys);
    // Each track is keyed by the set's name, so a node animated by several sets holds one named
    // track per set in one controller.
    CAnimationMap tracks;
    tracks[record.name] = CAnimationTrackPtr(track);
    target->CreateController();
    target->GetController()->AddAnimations(tracks);
  }
}

CNode* CObject::CreateInstance() const {
  if (!m_pRoot) return nullptr;
  // The copy's skins are bound again by name within the copy, so an instance's skins follow the
  // instance's own nodes.
  CNode* copy = m_pRoot->Clone();
  BindSkinBones(copy, copy);
  return copy;
}

void CObject::BindSkinBones(CNode* pRoot, CNode* pNode) {
  if (!pRoot || !pNode) return;
  if (auto* skin = dynamic_cast<CSkinNode*>(pNode)) {
    std::vector<CNode*> bones;
    // A name found nowhere below pRoot gives a null entry, which keeps bone indices in line with
    // the names; pRoot itself is never matched, because FindChild does not compare it.
    for (const std::string& name : skin->GetBoneNames()) bones.push_back(pRoot->FindChild(name.c_str()));
    skin->SetBones(bones);
  }
  // Recurses through the whole subtree, so nested skins are bound too.
  for (int i = 0; i < pNode->GetChildCount(); ++i) BindSkinBones(pRoot, pNode->GetChild(i));
}

// ---------------------------------------------------------------------------------------------

CObjectPtr::CObjectPtr(CObject* pObject) : m_pObject(pObject) {
  if (m_pObject) m_pObject->AddRef();
}

CObjectPtr::CObjectPtr(const CObjectPtr& other) : m_pObject(other.m_pObject) {
  if (m_pObject) m_pObject->AddRef();
}

CObjectPtr::~CObjectPtr() {
  if (m_pObject) m_pObject->Release();
}

CObjectPtr& CObjectPtr::operator=(const CObjectPtr& other) {
  CObject* old = m_pObject;
  if (other.m_pObject) other.m_pObject->AddRef();
  m_pObject = other.m_pObject;
  if (old) old->Release();
  return *this;
}

CObjectManager& CObjectManager::Instance() {
  static CObjectManager manager;
  return manager;
}

CObjectPtr CObjectManager::GetObject(const std::string& fileName) {
  auto found = m_Objects.find(fileName);
  // Names that differ only in letter case or path spelling are separate entries, and each loads
  // the file again.
  if (found != m_Objects.end()) return found->second;
  // If loading throws, nothing reaches the map. A missing or rejected file still yields an empty
  // object that is cached, so later requests get it without reading the file again. The map's
  // handle keeps the count at 1 or more until Clear.
  CObjectPtr object(new CObject(fileName));
  m_Objects[fileName] = object;
  return object;
}

}  // namespace Quenlor
