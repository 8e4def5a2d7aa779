// The ".object" model format as plain records: a decoder over the file's bytes that checks
// every length, count and reference before it reads or allocates, and needs no device. CObject
// builds nodes, geometry and materials from the records.
//
// Layout (little-endian; lengths are u32 byte counts, strings unterminated): a skipped header
// block, the materials, the root node record with its children nested inside, one animation
// set. docs/model-source.md describes every field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quenlor_animation.h"
#include "quenlor_math.h"

namespace Quenlor {
namespace objectfile {

enum NodeKind : uint32_t {
  KIND_NODE = 0,
  KIND_MESH = 1,
  KIND_SPLINE = 2,
  KIND_SKIN_WEIGHTED = 3,  // skin with per-bone weight lists
  KIND_SKIN = 4,
  KIND_LAST = 4,
};

// Deeper trees are refused; the decoder recurses once per level.
constexpr uint32_t MAX_NESTING = 256;
// The skinning palette's size.
constexpr uint32_t MAX_BONES = 21;
constexpr uint32_t MATRIX_BYTES = 64;
constexpr uint32_t POSITION_KEY_BYTES = 16;
constexpr uint32_t ROTATION_KEY_BYTES = 20;
constexpr uint32_t SCALE_KEY_BYTES = 16;
constexpr uint32_t POINT_BYTES = 12;
constexpr uint32_t SUBSET_BYTES = 12;

struct MaterialRecord {
  uint32_t id = 0;
  std::string effect;
  std::string textures[4];  // the fourth is kept, never used
  uint32_t colour1 = 0;     // ARGB
  uint32_t colour2 = 0;
};

struct SubsetRecord {
  uint32_t material = 0;
  uint32_t firstTriangle = 0;
  uint32_t triangleCount = 0;
};

struct BoneRecord {
  std::string name;
  std::vector<std::pair<uint32_t, uint32_t>> weights;  // kind 3 only
  float offset[16] = {};
};

struct NodeRecord {
  std::string name;
  float matrix[16] = {};
  uint32_t kind = KIND_NODE;
  // Geometry of kinds 1, 3 and 4.
  std::string skipped;           // the block before the vertex format; also the spline's
  uint32_t vertexFormat = 0;
  uint32_t vertexCountField = 0;  // as stored; the count follows from the data
  std::vector<uint8_t> vertices;
  std::vector<uint16_t> indices;  // 16-bit, converted when the file held 32-bit ones
  bool indicesConverted = false;  // the file held 32-bit indices
  std::vector<SubsetRecord> subsets;
  uint32_t skinValues[3] = {};    // kind 3 only, not used
  std::vector<BoneRecord> bones;
  // Spline (kind 2).
  uint32_t splineValue = 0;       // not used
  std::vector<CVector3> points;
  std::vector<NodeRecord> children;
};

struct AnimationRecord {
  std::string node;
  std::vector<CPositionKey> positionKeys;
  std::vector<CRotationKey> rotationKeys;
  std::vector<CScaleKey> scaleKeys;
};

struct AnimationSetRecord {
  std::string name;
  std::vector<AnimationRecord> animations;
};

struct ObjectRecord {
  std::string header;
  std::vector<MaterialRecord> materials;
  NodeRecord root;
  AnimationSetRecord animationSet;
  // Numbers no model can use (not finite, or beyond MAX_OBJECT_NUMBER) in matrices and animation
  // keys, each replaced by its identity value: what the first was, and how many there were.
  std::string firstUnusable;
  uint32_t unusableCount = 0;
};

// The largest magnitude a matrix entry or key value may have; beyond it a model is out of any view.
constexpr float MAX_OBJECT_NUMBER = 1.0e6f;

// Decodes a whole file. False with a short reason ("string length past the end", ...) when the
// bytes are truncated or inconsistent; `out` is then unspecified.
bool DecodeObject(const void* data, size_t size, ObjectRecord& out, std::string& reason);

}  // namespace objectfile
}  // namespace Quenlor
