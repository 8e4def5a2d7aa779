/*
 * Turns an object record into a byte string. Every integer is four bytes, low byte first, every
 * float is its bit pattern in the same form, and strings and byte blocks carry a 32-bit length in
 * front. Object writes the header, the materials, the node tree and then the animation set. Array
 * sections carry both an element count and a byte size. Each writer appends to one growing buffer
 * and returns the builder, so calls chain.
 */
#include "model_writer.h"

#include <cstring>

namespace modelwriter {

using namespace Quenlor::objectfile;

// The bytes are built by shifting, so the order is low byte first whatever the host byte order.
ModelBytes& ModelBytes::U32(uint32_t value) {
  const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                         static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
  m_Bytes.append(bytes, 4);
  return *this;
}

ModelBytes& ModelBytes::Float(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  return U32(bits);
}

// The length is in bytes and no terminator follows.
ModelBytes& ModelBytes::String(const std::string& text) {
  U32(static_cast<uint32_t>(text.size()));
  m_Bytes += text;
  return *this;
}

ModelBytes& ModelBytes::Block(const std::vector<uint8_t>& bytes) {
  U32(static_cast<uint32_t>(bytes.size()));
  return Raw(bytes.data(), bytes.size());
}

ModelBytes& ModelBytes::Raw(const void* data, size_t size) {
  // A zero size skips the append, since data() of an empty vector may be null.
  if (size) m_Bytes.append(static_cast<const char*>(data), size);
  return *this;
}

ModelBytes& ModelBytes::Matrix(const float m[16]) {
  U32(MATRIX_BYTES);
  for (int i = 0; i < 16; ++i) Float(m[i]);
  return *this;
}

ModelBytes& ModelBytes::Material(const MaterialRecord& material) {
  U32(material.id).String(material.effect);
  // Every texture slot is written, and an empty one appears as length 0.
  for (const std::string& texture : material.textures) String(texture);
  return U32(material.colour1).U32(material.colour2);
}

ModelBytes& ModelBytes::Node(const NodeRecord& node) {
  String(node.name).Matrix(node.matrix).U32(node.kind);
  // A spline writes its text, value, point count, byte size and xyz floats. A plain node has no
  // body, and every other kind writes mesh data.
  if (node.kind == KIND_SPLINE) {
    String(node.skipped).U32(node.splineValue).U32(static_cast<uint32_t>(node.points.size()));
    U32(static_cast<uint32_t>(node.points.size() * POINT_BYTES));
    for (const Quenlor::CVector3& p : node.points) Float(p.x).Float(p.y).Float(p.z);
  } else if (node.kind != KIND_NODE) {
    String(node.skipped).U32(node.vertexFormat).U32(node.vertexCountField).Block(node.vertices);
    U32(static_cast<uint32_t>(node.indices.size()));
    // With index32 set, each index is widened to four bytes and the byte size is count x 4;
    // otherwise each index takes two bytes, low byte first.
    if (node.indicesConverted) {
      U32(static_cast<uint32_t>(node.indices.size() * 4));
      for (uint16_t index : node.indices) U32(index);
    } else {
      U32(static_cast<uint32_t>(node.indices.size() * 2));
      for (uint16_t index : node.indices) {
        const char bytes[2] = {static_cast<char>(index & 0xFF), static_cast<char>(index >> 8)};
        m_Bytes.append(bytes, 2);
      }
    }
    U32(static_cast<uint32_t>(node.subsets.size()));
    for (const SubsetRecord& subset : node.subsets) U32(subset.material).U32(subset.firstTriangle).U32(subset.triangleCount);
    // Both skin kinds write bones with offset matrices, but only the weighted kind adds its three
    // skin values and per-bone (index, weight) pairs.
    if (node.kind == KIND_SKIN_WEIGHTED || node.kind == KIND_SKIN) {
      if (node.kind == KIND_SKIN_WEIGHTED)
        for (uint32_t value : node.skinValues) U32(value);
      U32(static_cast<uint32_t>(node.bones.size()));
      for (const BoneRecord& bone : node.bones) {
        String(bone.name);
        if (node.kind == KIND_SKIN_WEIGHTED) {
          U32(static_cast<uint32_t>(bone.weights.size()));
          for (const auto& weight : bone.weights) U32(weight.first).U32(weight.second);
        }
        Matrix(bone.offset);
      }
    }
  }
  // The children count comes after the node's own data and is followed by each child in full, so
  // the tree is written depth first.
  U32(static_cast<uint32_t>(node.children.size()));
  for (const NodeRecord& child : node.children) Node(child);
  return *this;
}

ModelBytes& ModelBytes::AnimationSet(const AnimationSetRecord& set) {
  String(set.name).U32(static_cast<uint32_t>(set.animations.size()));
  for (const AnimationRecord& animation : set.animations) {
    String(animation.node);
    U32(static_cast<uint32_t>(animation.positionKeys.size()));
    U32(static_cast<uint32_t>(animation.positionKeys.size() * POSITION_KEY_BYTES));
    for (const auto& key : animation.positionKeys) Float(key.time).Float(key.position.x).Float(key.position.y).Float(key.position.z);
    U32(static_cast<uint32_t>(animation.rotationKeys.size()));
    U32(static_cast<uint32_t>(animation.rotationKeys.size() * ROTATION_KEY_BYTES));
    for (const auto& key : animation.rotationKeys)
      Float(key.time).Float(key.rotation.x).Float(key.rotation.y).Float(key.rotation.z).Float(key.rotation.w);
    U32(static_cast<uint32_t>(animation.scaleKeys.size()));
    U32(static_cast<uint32_t>(animation.scaleKeys.size() * SCALE_KEY_BYTES));
    for (const auto& key : animation.scaleKeys) Float(key.time).Float(key.scale.x).Float(key.scale.y).Float(key.scale.z);
  }
  return *this;
}

ModelBytes& ModelBytes::Object(const ObjectRecord& object) {
  String(object.header).U32(static_cast<uint32_t>(object.materials.size()));
  for (const MaterialRecord& material : object.materials) Material(material);
  Node(object.root);
  return AnimationSet(object.animationSet);
}

std::string WriteObject(const ObjectRecord& object) { return ModelBytes().Object(object).Bytes(); }

void Identity(float m[16]) {
  // i % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal of a 4x4 matrix.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

}  // namespace modelwriter
