// Helpers of the model tests: a device over the fake with a current render queue, whose cached
// objects go with it, and records of small models for the writer.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "model_writer.h"
#include "platform/vertex_format.h"
#include "quenlor_object.h"
#include "quenlor_renderqueue.h"

namespace worldtest {

namespace of = Quenlor::objectfile;

class ModelFixture : public testsupport::QueueFixture {
 protected:
  void TearDown() override {
    Quenlor::CObjectManager::Instance().Clear();
    QueueFixture::TearDown();
  }
  void WriteModel(const std::string& name, const of::ObjectRecord& record) {
    WriteData(name, modelwriter::WriteObject(record));
    Rescan();
  }
};

inline of::NodeRecord Plain(const std::string& name, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
  of::NodeRecord node;
  node.name = name;
  modelwriter::Identity(node.matrix);
  node.matrix[12] = x;
  node.matrix[13] = y;
  node.matrix[14] = z;
  return node;
}

// Positions only (12 bytes a vertex).
inline std::vector<uint8_t> Positions(const std::vector<float>& xyz) {
  std::vector<uint8_t> bytes(xyz.size() * 4);
  std::memcpy(bytes.data(), xyz.data(), bytes.size());
  return bytes;
}

// A unit quad of four position vertices, two triangles, one subset of material `material`.
inline of::NodeRecord Quad(const std::string& name, uint32_t kind = of::KIND_MESH, uint32_t material = 1) {
  of::NodeRecord node = Plain(name);
  node.kind = kind;
  node.vertexFormat = plat::FVF_XYZ;
  node.vertexCountField = 4;
  node.vertices = Positions({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
  node.indices = {0, 1, 2, 2, 1, 3};
  node.subsets = {of::SubsetRecord{material, 0, 2}};
  return node;
}

inline of::MaterialRecord Material(uint32_t id, const std::string& effect) {
  of::MaterialRecord material;
  material.id = id;
  material.effect = effect;
  material.colour1 = 0x80FF4000u;
  material.colour2 = 0xFF0000FFu;
  return material;
}

// Position keys at 0 and 1000 ms from (0, 0, 0) to `to`.
inline of::AnimationRecord Move(const std::string& node, const Quenlor::CVector3& to) {
  of::AnimationRecord animation;
  animation.node = node;
  animation.positionKeys = {{0.0f, Quenlor::CVector3()}, {1000.0f, to}};
  return animation;
}

}  // namespace worldtest
