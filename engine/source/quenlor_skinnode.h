// A mesh whose vertices follow bone nodes: the skinning effect reads one palette matrix per
// bone (offset x bone's world) through "worldview00" .. "worldview20". Bones are bound by name
// after each load or clone; until then the skin has none and is never drawn.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quenlor_meshnode.h"

namespace Quenlor {

class CSkinNode : public CMeshNode {
 public:
  // The palette reaches 21 entries, "worldview00" .. "worldview20".
  static constexpr uint32_t MAX_BONES = 21;
  typedef std::vector<std::pair<uint32_t, uint32_t>> CWeightList;

  CSkinNode() = default;
  CSkinNode(const char* szName, const CMatrix& local) : CMeshNode(szName, local) {}

  // Null entries are bones whose name was not found: their palette entry is the skin's own
  // world matrix, so the vertices they drive stay in the bind pose.
  void SetBones(const std::vector<CNode*>& bones) { m_Bones = bones; }
  void SetBoneNames(const std::vector<std::string>& names) { m_BoneNames = names; }
  const std::vector<std::string>& GetBoneNames() const { return m_BoneNames; }
  void SetWeights(const std::vector<CWeightList>& weights) { m_Weights = weights; }
  const std::vector<CWeightList>& GetWeights() const { return m_Weights; }
  void SetOffsetMatrices(const std::vector<CMatrix>& offsets) { m_OffsetMatrices = offsets; }
  const std::vector<CMatrix>& GetOffsetMatrices() const { return m_OffsetMatrices; }
  uint32_t GetBoneCount() const { return static_cast<uint32_t>(m_Bones.size()); }
  CNode* GetBone(uint32_t nIndex) const { return nIndex < m_Bones.size() ? m_Bones[nIndex] : nullptr; }
  uint32_t GetFogColour() const { return m_dwFogColour; }

  // The bound bone count.
  unsigned IsVisible() const override { return GetBoneCount(); }
  // offset[index] x bone[index]'s world, in one shared matrix the next call overwrites: copy it
  // at once. Without a bone (or offset) at that index, the skin's own world matrix.
  const CMatrix& GetWorldMatrix(uint32_t nIndex) const override;
  // Axes of every bound bone to the debug annotation; the sampled fog colour, when there is
  // one, is switched on for the draw and the two fog states put back afterwards.
  plat::DeviceResult Render(uint32_t dwMaterial) override;
  // Samples the device's fog colour, then the mesh node's update.
  void Update() override;
  // Bones are copied as they are; BindSkinBones points them into the copy.
  CNode* Clone() const override;

 private:
  uint32_t m_dwFogColour = 0xFFFFFFFFu;
  std::vector<CMatrix> m_OffsetMatrices;
  std::vector<CNode*> m_Bones;
  std::vector<std::string> m_BoneNames;
  std::vector<CWeightList> m_Weights;
};

}  // namespace Quenlor
