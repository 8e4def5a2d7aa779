/*
 * Turns the bytes of a ".object" file into plain records and refuses truncated or inconsistent
 * input with a one-line reason. A Reader cursor walks the bytes once, in file order: header
 * string, materials, the node tree (read recursively, with spline or geometry payloads chosen by
 * node kind), then one animation set. Each count is bounded by the bytes left before anything is
 * sized from it, and each index and subset is checked against the geometry it refers to. Only
 * after a complete, successful decode are the matrices, spline points and animation keys scanned,
 * and any unusable numbers are replaced by identity values.
 */
#include "quenlor_objectfile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/vertex_format.h"

namespace Quenlor {
namespace objectfile {

namespace {

// Forward-only cursor over one byte span. Every read checks Left() before touching memory, so
// m_nPos never passes m_nSize and Left() cannot wrap.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

  size_t Left() const { return m_nSize - m_nPos; }
  // Keeps only the first reason. The decoder reports whichever check failed first, and later
  // failures while unwinding cannot overwrite it.
  bool Fail(const char* reason) {
    if (m_Reason.empty()) m_Reason = reason;
    return false;
  }
  const std::string& Reason() const { return m_Reason; }

  bool U32(uint32_t& value, const char* what) {
    if (Left() < 4) return Fail(what);
    // Little-endian assembly: the bytes 01 02 00 00 give 0x201 = 513, whatever the host's byte
    // order.
    value = static_cast<uint32_t>(m_pData[m_nPos]) | static_cast<uint32_t>(m_pData[m_nPos + 1]) << 8 |
            static_cast<uint32_t>(m_pData[m_nPos + 2]) << 16 | static_cast<uint32_t>(m_pData[m_nPos + 3]) << 24;
    m_nPos += 4;
    return true;
  }
  bool Float(float& value, const char* what) {
    uint32_t bits = 0;
    if (!U32(bits, what)) return false;
    // Reinterprets the 32 bits as a float through memcpy, so no alignment or aliasing rule is
    // broken.
    std::memcpy(&value, &bits, 4);
    return true;
  }
  // A u32 length, then that many bytes.
  bool Block(const uint8_t*& bytes, uint32_t& length, const char* what) {
    if (!U32(length, what)) return false;
    // Checked against what is left, not against the total size, so a length claiming more than the
    // rest of the file fails before the cursor moves.
    if (length > Left()) return Fail(what);
    bytes = m_pData + m_nPos;
    m_nPos += length;
    return true;
  }
  bool String(std::string& value, const char* what) {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (!Block(bytes, length, what)) return false;
    value.assign(reinterpret_cast<const char*>(bytes), length);
    return true;
  }
  // At least 64 bytes; the first 64 are the matrix, the rest is stepped over.
  bool Matrix(float out[16], const char* what) {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    // Block has already advanced over the whole block, so any bytes past the first 64 are stepped
    // over without a separate skip.
    if (!Block(bytes, length, what)) return false;
    if (length < MATRIX_BYTES) return Fail("matrix block shorter than 64 bytes");
    std::memcpy(out, bytes, MATRIX_BYTES);
    return true;
  }
  bool Raw(size_t count, const uint8_t*& bytes, const char* what) {
    if (count > Left()) return Fail(what);
    bytes = m_pData + m_nPos;
    m_nPos += count;
    return true;
  }

 private:
  const uint8_t* m_pData;
  size_t m_nSize;
  size_t m_nPos = 0;
  std::string m_Reason;
};

// Unaligned read from a block that Block or Raw has already bounds-checked. The caller must ensure
// that 4 bytes exist at p.
float FloatAt(const uint8_t* p) {
  float value;
  std::memcpy(&value, p, 4);
  return value;
}

uint32_t U32At(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Replaces a number no model can use by `identity` and notes it in the record.
void Usable(ObjectRecord& record, float& value, float identity, const std::string& where) {
  // NaN, infinities and magnitudes above MAX_OBJECT_NUMBER are all treated as unusable. Exactly
  // 1.0e6 still passes.
  if (std::isfinite(value) && std::fabs(value) <= MAX_OBJECT_NUMBER) return;
  // The post-increment compares the old count, so only the first unusable number is described and
  // every one is counted.
  if (record.unusableCount++ == 0) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value));
    record.firstUnusable = where + " [" + text + "]";
  }
  value = identity;
}

void CheckMatrix(ObjectRecord& record, float m[16], const std::string& where) {
  // Indices 0, 5, 10 and 15 (those with i % 5 == 0) are the diagonal of the 4x4 matrix. A bad
  // diagonal entry becomes 1 and any other becomes 0, giving identity entries.
  for (int i = 0; i < 16; ++i) Usable(record, m[i], i % 5 == 0 ? 1.0f : 0.0f, where);
}

void CheckNumbers(ObjectRecord& record, NodeRecord& node) {
  CheckMatrix(record, node.matrix, "matrix of node [" + node.name + "]");
  for (BoneRecord& bone : node.bones) CheckMatrix(record, bone.offset, "offset of bone [" + bone.name + "]");
  // Spline points are replaced by 0, which is not an identity like the matrix diagonal.
  for (CVector3& point : node.points)
    for (float* v : {&point.x, &point.y, &point.z}) Usable(record, *v, 0.0f, "spline point of [" + node.name + "]");
  // Recurses to the same depth as ReadNode, which is capped by MAX_NESTING.
  for (NodeRecord& child : node.children) CheckNumbers(record, child);
}

void CheckNumbers(ObjectRecord& record, AnimationRecord& animation) {
  const std::string where = "animation key of [" + animation.node + "]";
  for (CPositionKey& key : animation.positionKeys)
    for (float* v : {&key.time, &key.position.x, &key.position.y, &key.position.z}) Usable(record, *v, 0.0f, where);
  for (CRotationKey& key : animation.rotationKeys) {
    for (float* v : {&key.time, &key.rotation.x, &key.rotation.y, &key.rotation.z}) Usable(record, *v, 0.0f, where);
    // w is replaced by 1 and x, y, z by 0, so a bad rotation key falls back toward the identity
    // quaternion.
    Usable(record, key.rotation.w, 1.0f, where);
  }
  for (CScaleKey& key : animation.scaleKeys) {
    Usable(record, key.time, 0.0f, where);
    // Scale falls back to 1 on each axis and time to 0.
    for (float* v : {&key.scale.x, &key.scale.y, &key.scale.z}) Usable(record, *v, 1.0f, where);
  }
}

bool ReadMaterial(Reader& in, MaterialRecord& m) {
  if (!in.U32(m.id, "material id past the end")) return false;
  if (!in.String(m.effect, "string length past the end")) return false;
  // Exactly four texture strings follow the effect, one for each entry of the fixed array.
  for (std::string& texture : m.textures)
    if (!in.String(texture, "string length past the end")) return false;
  return in.U32(m.colour1, "material colour past the end") && in.U32(m.colour2, "material colour past the end");
}

bool ReadGeometry(Reader& in, NodeRecord& node) {
  if (!in.String(node.skipped, "block length past the end")) return false;
  if (!in.U32(node.vertexFormat, "vertex format past the end")) return false;
  if (!in.U32(node.vertexCountField, "vertex count past the end")) return false;
  // A format with no per-vertex size is refused here. Otherwise the division below would be by
  // zero.
  const uint32_t stride = plat::VertexSize(node.vertexFormat);
  if (stride == 0) return in.Fail("vertex format without vertices");
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (!in.Block(bytes, length, "vertex data past the end")) return false;
  node.vertices.assign(bytes, bytes + length);
  // The vertex count comes from the data, not from vertexCountField. For example, 100 bytes at
  // stride 32 give 3 vertices, and the last 4 bytes are kept but can never be indexed.
  const uint32_t vertexCount = length / stride;

  uint32_t indexCount = 0;
  if (!in.U32(indexCount, "index count past the end")) return false;
  if (!in.Block(bytes, length, "index data past the end")) return false;
  // The index width is chosen by which size matches the count. For example, 6 indices in 12 bytes
  // are 16-bit and in 24 bytes are 32-bit. A count of 0 with an empty block matches the 16-bit
  // case first. The 64-bit products keep huge counts from wrapping.
  if (static_cast<uint64_t>(indexCount) * 2 == length) {
    node.indices.resize(indexCount);
    for (uint32_t i = 0; i < indexCount; ++i)
      node.indices[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  } else if (static_cast<uint64_t>(indexCount) * 4 == length) {
    node.indices.resize(indexCount);
    for (uint32_t i = 0; i < indexCount; ++i) {
      const uint32_t value = U32At(bytes + 4 * i);
      if (value > 0xFFFFu) return in.Fail("32-bit index above 65535");
      node.indices[i] = static_cast<uint16_t>(value);
    }
    // An empty 32-bit list is not marked as converted.
    node.indicesConverted = indexCount > 0;
  } else {
    return in.Fail("index data size does not match the index count");
  }
  // Checked after conversion, so both widths must stay below the data-derived vertex count.
  for (uint16_t index : node.indices)
    if (index >= vertexCount) return in.Fail("index beyond the vertices");

  uint32_t subsetCount = 0;
  if (!in.U32(subsetCount, "subset count past the end")) return false;
  // All subsets are checked against the bytes left before resize. The unchecked U32 reads in the
  // loop below therefore cannot run off the end.
  if (static_cast<uint64_t>(subsetCount) * SUBSET_BYTES > in.Left()) return in.Fail("subsets past the end");
  // Unindexed geometry draws straight from the vertices, so subsets are measured against the
  // vertex count instead.
  const uint64_t elements = node.indices.empty() ? vertexCount : node.indices.size();
  node.subsets.resize(subsetCount);
  for (SubsetRecord& subset : node.subsets) {
    in.U32(subset.material, "");
    in.U32(subset.firstTriangle, "");
    in.U32(subset.triangleCount, "");
    // Triangles are counted in elements of three. For example, first 2 and count 3 end at element
    // 15, which must not exceed `elements`. The 64-bit sum cannot overflow.
    const uint64_t end = (static_cast<uint64_t>(subset.firstTriangle) + subset.triangleCount) * 3;
    if (end > elements) return in.Fail("subset beyond the geometry");
  }

  // Meshes carry no skin. Kinds 3 and 4 continue to the bones, and only kind 3 carries the three
  // skin values and weight lists.
  if (node.kind == KIND_MESH) return true;
  if (node.kind == KIND_SKIN_WEIGHTED)
    for (uint32_t& value : node.skinValues)
      if (!in.U32(value, "skin values past the end")) return false;
  uint32_t boneCount = 0;
  if (!in.U32(boneCount, "bone count past the end")) return false;
  if (boneCount > MAX_BONES) return in.Fail("more than 21 bones");
  node.bones.resize(boneCount);
  for (BoneRecord& bone : node.bones) {
    if (!in.String(bone.name, "string length past the end")) return false;
    if (node.kind == KIND_SKIN_WEIGHTED) {
      uint32_t weightCount = 0;
      if (!in.U32(weightCount, "weight count past the end")) return false;
      const uint8_t* weights = nullptr;
      // Each weight is a pair of u32 (8 bytes). The pair is checked before Raw so the count cannot
      // size the vector beyond the data.
      if (static_cast<uint64_t>(weightCount) * 8 > in.Left()) return in.Fail("weight count past the end");
      in.Raw(weightCount * size_t{8}, weights, "weight count past the end");
      bone.weights.resize(weightCount);
      for (uint32_t i = 0; i < weightCount; ++i) bone.weights[i] = {U32At(weights + 8 * i), U32At(weights + 8 * i + 4)};
    }
    if (!in.Matrix(bone.offset, "offset matrix past the end")) return false;
  }
  return true;
}

bool ReadSpline(Reader& in, NodeRecord& node) {
  if (!in.String(node.skipped, "block length past the end")) return false;
  if (!in.U32(node.splineValue, "spline past the end")) return false;
  uint32_t pointCount = 0;
  if (!in.U32(pointCount, "point count past the end")) return false;
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (!in.Block(bytes, length, "point data past the end")) return false;
  // The block may hold more than the points need, and the extra bytes are skipped with it. For
  // example, 2 points need at least 24 bytes.
  if (static_cast<uint64_t>(pointCount) * POINT_BYTES > length) return in.Fail("point data shorter than its count");
  node.points.resize(pointCount);
  for (uint32_t i = 0; i < pointCount; ++i) {
    const uint8_t* p = bytes + POINT_BYTES * i;
    node.points[i] = CVector3(FloatAt(p), FloatAt(p + 4), FloatAt(p + 8));
  }
  return true;
}

bool ReadNode(Reader& in, NodeRecord& node, uint32_t depth) {
  // The root is read at depth 1, so at most 256 levels are accepted before the recursion is
  // refused.
  if (depth > MAX_NESTING) return in.Fail("nodes nested deeper than 256 levels");
  if (!in.String(node.name, "string length past the end")) return false;
  if (!in.Matrix(node.matrix, "matrix block past the end")) return false;
  if (!in.U32(node.kind, "node kind past the end")) return false;
  // Kinds 1, 3 and 4 share ReadGeometry. Kind 0 has no payload and goes straight to its child
  // count.
  if (node.kind > KIND_LAST) return in.Fail("unknown node kind");
  if (node.kind == KIND_SPLINE) {
    if (!ReadSpline(in, node)) return false;
  } else if (node.kind != KIND_NODE) {
    if (!ReadGeometry(in, node)) return false;
  }
  uint32_t childCount = 0;
  if (!in.U32(childCount, "child count past the end")) return false;
  // Every child record takes at least 80 bytes: lengths, matrix, kind and child count.
  if (childCount > in.Left() / 80) return in.Fail("child count past the end");
  node.children.resize(childCount);
  for (NodeRecord& child : node.children)
    if (!ReadNode(in, child, depth + 1)) return false;
  return true;
}

// u32 count, then a block of at least count x keyBytes.
bool KeyBlock(Reader& in, uint32_t keyBytes, uint32_t& count, const uint8_t*& bytes) {
  if (!in.U32(count, "key count past the end")) return false;
  uint32_t length = 0;
  if (!in.Block(bytes, length, "key data past the end")) return false;
  // A longer block is accepted and its tail is skipped. `bytes` points at the block's start for
  // the caller's key loop.
  if (static_cast<uint64_t>(count) * keyBytes > length) return in.Fail("key data shorter than its count");
  return true;
}

bool ReadAnimation(Reader& in, AnimationRecord& animation) {
  if (!in.String(animation.node, "string length past the end")) return false;
  uint32_t count = 0;
  const uint8_t* p = nullptr;
  // The key blocks always come in the order position, rotation, scale. Each loop walks p by the
  // key's fixed size inside the block that KeyBlock just checked.
  if (!KeyBlock(in, POSITION_KEY_BYTES, count, p)) return false;
  animation.positionKeys.resize(count);
  for (CPositionKey& key : animation.positionKeys) {
    key.time = FloatAt(p);
    key.position = CVector3(FloatAt(p + 4), FloatAt(p + 8), FloatAt(p + 12));
    p += POSITION_KEY_BYTES;
  }
  if (!KeyBlock(in, ROTATION_KEY_BYTES, count, p)) return false;
  animation.rotationKeys.resize(count);
  for (CRotationKey& key : animation.rotationKeys) {
    key.time = FloatAt(p);
    key.rotation = CQuaternion(FloatAt(p + 4), FloatAt(p + 8), FloatAt(p + 12), FloatAt(p + 16));
    p += ROTATION_KEY_BYTES;
  }
  if (!KeyBlock(in, SCALE_KEY_BYTES, count, p)) return false;
  animation.scaleKeys.resize(count);
  for (CScaleKey& key : animation.scaleKeys) {
    key.time = FloatAt(p);
    key.scale = CVector3(FloatAt(p + 4), FloatAt(p + 8), FloatAt(p + 12));
    p += SCALE_KEY_BYTES;
  }
  return true;
}

}  // namespace

bool DecodeObject(const void* data, size_t size, ObjectRecord& out, std::string& reason) {
  // Reset first so that no fields from an earlier decode survive, whatever the outcome.
  out = ObjectRecord();
  // Null data is read as zero bytes, so the first read fails with "header length past the end".
  Reader in(static_cast<const uint8_t*>(data), data ? size : 0);
  // Each later step runs only while `ok` holds, so the first failure stops the decode and Reader
  // keeps its reason.
  bool ok = in.String(out.header, "header length past the end");
  uint32_t materialCount = 0;
  // Every material record takes at least 32 bytes.
  if (ok) ok = in.U32(materialCount, "material count past the end");
  if (ok && materialCount > in.Left() / 32) ok = in.Fail("material count past the end");
  if (ok) {
    out.materials.resize(materialCount);
    for (MaterialRecord& material : out.materials)
      if (!(ok = ReadMaterial(in, material))) break;
  }
  // Any bytes left after the animation set are not looked at.
  if (ok) ok = ReadNode(in, out.root, 1);
  uint32_t animationCount = 0;
  if (ok) ok = in.String(out.animationSet.name, "string length past the end");
  if (ok) ok = in.U32(animationCount, "animation count past the end");
  // Every animation takes at least 28 bytes (name length and three key blocks).
  if (ok && animationCount > in.Left() / 28) ok = in.Fail("animation count past the end");
  if (ok) {
    out.animationSet.animations.resize(animationCount);
    for (AnimationRecord& animation : out.animationSet.animations)
      if (!(ok = ReadAnimation(in, animation))) break;
  }
  // `reason` is written only on failure and is left untouched on success.
  if (!ok) {
    reason = in.Reason();
    return false;
  }
  // Runs only after a complete decode, because partially filled records would be scanned
  // otherwise.
  CheckNumbers(out, out.root);
  for (AnimationRecord& animation : out.animationSet.animations) CheckNumbers(out, animation);
  return true;
}

}  // namespace objectfile
}  // namespace Quenlor
