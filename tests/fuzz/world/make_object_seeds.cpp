// Writes a few valid ".object" files into the folder given: a plain node, a textured mesh with
// 32-bit indices, a spline, weighted and plain skins and an animation set.
#include <fstream>
#include <string>

#include "model_writer.h"
#include "platform/vertex_format.h"

namespace of = Quenlor::objectfile;

namespace {

// Builds a node of the given kind with an identity matrix. Plain nodes and splines stop after the
// shared fields; every other kind also gets a four-vertex quad, and the two skin kinds also get
// two bones.
of::NodeRecord Node(const std::string& name, uint32_t kind) {
  of::NodeRecord node;
  node.name = name;
  node.kind = kind;
  modelwriter::Identity(node.matrix);
  // A spline carries two points and, like a plain node, no vertex data.
  if (kind == of::KIND_SPLINE) node.points = {Quenlor::CVector3(0, 0, 0), Quenlor::CVector3(1, 2, 3)};
  if (kind == of::KIND_NODE || kind == of::KIND_SPLINE) return node;
  node.vertexFormat = plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1;
  // Four zeroed vertices of 24 bytes each; the indices below use all four, 0 to 3, as two
  // triangles.
  node.vertices.assign(4 * 24, 0);
  node.indices = {0, 1, 2, 2, 1, 3};
  node.subsets = {of::SubsetRecord{1, 0, 2}};
  if (kind == of::KIND_SKIN || kind == of::KIND_SKIN_WEIGHTED) {
    of::BoneRecord bone;
    bone.name = "bone";
    modelwriter::Identity(bone.offset);
    if (kind == of::KIND_SKIN_WEIGHTED) bone.weights = {{0, 1}, {1, 2}};
    // Both bones start as copies of one bone. The second is renamed to a name that no node in
    // these records carries, so each skin seed holds one bone that matches a node and one that
    // matches none.
    node.bones = {bone, bone};
    node.bones[1].name = "absent";
  }
  return node;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a folder argument nothing is written and the exit code is 2.
  if (argc < 2) return 2;
  std::vector<of::ObjectRecord> records(4);
  records[0].root = Node("root", of::KIND_NODE);
  records[1].root = Node("mesh", of::KIND_MESH);
  records[1].root.indicesConverted = true;
  of::MaterialRecord material;
  material.id = 1;
  material.effect = "opaque.fx";
  material.textures[0] = "fish.png";
  material.colour1 = 0x80FF4000u;
  records[1].materials = {material};
  records[2].root = Node("root", of::KIND_NODE);
  // The node named bone sits beside the skin, so the skin's first bone has a node to match.
  records[2].root.children = {Node("path_00", of::KIND_SPLINE), Node("skin", of::KIND_SKIN), Node("bone", of::KIND_NODE)};
  records[3].materials = {material};
  records[3].root = Node("body", of::KIND_SKIN_WEIGHTED);
  records[3].root.children = {Node("bone", of::KIND_NODE)};
  records[3].animationSet.name = "swim";
  of::AnimationRecord animation;
  animation.node = "bone";
  // The bone moves one unit along x between the keys at 0 and 1000.
  animation.positionKeys = {{0.0f, Quenlor::CVector3()}, {1000.0f, Quenlor::CVector3(1, 0, 0)}};
  animation.rotationKeys = {{0.0f, Quenlor::CQuaternion(0, 0, 0, 1)}};
  animation.scaleKeys = {{0.0f, Quenlor::CVector3(1, 1, 1)}};
  records[3].animationSet.animations = {animation};
  int n = 0;
  for (const of::ObjectRecord& record : records) {
    // Records are written in order as seed0.object to seed3.object; binary mode keeps the bytes
    // untranslated.
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++) + ".object", std::ios::binary);
    out << modelwriter::WriteObject(record);
  }
  return 0;
}
