// mkobject: turns a model source (docs/model-source.md) into an ".object" file.
//
//   mkobject <source.txt> <out.object>
//
// Exit code 0; 1 with "<file>:<line>: <message>" on stderr for a source it cannot read.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model_writer.h"
#include "platform/vertex_format.h"
#include "quenlor_math.h"

namespace of = Quenlor::objectfile;
using Quenlor::CMatrix;
using Quenlor::CQuaternion;
using Quenlor::CVector3;

namespace {

// Every problem in a source is thrown as this type. Read adds the file name and line in front, and
// main prints the message and exits with 1.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

const double kPi = 3.14159265358979323846;

// Row-vector rotation about a principal axis: v' = v x M.
CMatrix Rotation(const std::string& axis, float degrees) {
  // Converts degrees to radians. For example, 90 gives a = pi/2, c = 0 and s = 1.
  const float a = static_cast<float>(degrees * kPi / 180.0);
  const float c = std::cos(a), s = std::sin(a);
  // (i, j) is the plane of the rotation. Since v' = v x M, row i maps axis i to c·e_i + s·e_j, so
  // z by 90 turns (1,0,0) into (0,1,0); x turns y towards z, and y turns z towards x.
  int i = 0, j = 1;  // z: x towards y
  if (axis == "x") i = 1, j = 2;
  else if (axis == "y") i = 2, j = 0;
  else if (axis != "z") throw SourceError("axis is x, y or z");
  CMatrix m(true);
  m.m[i][i] = c;
  m.m[i][j] = s;
  m.m[j][i] = -s;
  m.m[j][j] = c;
  return m;
}

// Builds the (x, y, z, w) quaternion axis·sin(θ/2), cos(θ/2). Dividing degrees by 360 rather than
// 180 gives the half angle in radians directly, so z by 180 gives about (0, 0, 1, 0).
CQuaternion AxisQuaternion(const std::string& axis, float degrees) {
  const float half = static_cast<float>(degrees * kPi / 360.0);
  const float s = std::sin(half);
  CVector3 v = axis == "x" ? CVector3(1, 0, 0) : axis == "y" ? CVector3(0, 1, 0) : CVector3(0, 0, 1);
  // An unknown name first picks the z vector, but it is rejected here before anything is returned.
  if (axis != "x" && axis != "y" && axis != "z") throw SourceError("axis is x, y or z");
  return CQuaternion(v.x * s, v.y * s, v.z * s, std::cos(half));
}

// A vertex made by a generator; written as position, (weights,) colour and one texture set.
struct GenVertex {
  CVector3 p;
  uint32_t colour;
  float u, v;
};

// Extra per-node state kept in m_States under the node's index. Vertices made by box and ellipsoid
// wait in generated until Finish turns them into bytes, while raw marks that "vertex" lines wrote
// bytes directly; the two are kept apart.
struct NodeState {
  of::NodeRecord* record = nullptr;
  std::vector<GenVertex> generated;
  bool raw = false;
  bool bound = false;  // skinbind: weights by x
  // The skinbind range along x: Finish gives bone 0 a weight of 1 at x0 that falls to 0 at x1.
  float x0 = 0, x1 = 0;
  // Set when a "vertexcount" line gave vertexCountField, so that Finish keeps that value instead
  // of the computed count.
  bool countGiven = false;
};

class Source {
 public:
  explicit Source(const std::string& fileName) : m_FileName(fileName) {}

  // Call this before Finished. Errors thrown by Line are rethrown with a "file:line:" prefix.
  // After the last line there must be at least one node, and then every node state is finished.
  void Read(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
      ++m_nLine;
      const size_t hash = line.find('#');
      // Everything from '#' to the end of the line is dropped before the words are split, so Rest
      // also never sees comment text.
      if (hash != std::string::npos) line.erase(hash);
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      if (w.empty()) continue;
      try {
        Line(w, line);
      } catch (const SourceError& e) {
        throw SourceError(m_FileName + ":" + std::to_string(m_nLine) + ": " + e.what());
      }
    }
    if (m_Nodes.empty()) throw SourceError(m_FileName + ": no node");
    // Finishing waits until all lines are read because "subset all" and the vertex count depend on
    // each node's final vertices and indices. The map is keyed by index, so nodes finish in source
    // order.
    for (auto& entry : m_States) Finish(entry.second);
  }

 private:
  // The whole word must be a number: "1.5x" and an empty word both throw.
  static float F(const std::string& s) {
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (end == s.c_str() || *end) throw SourceError("not a number: " + s);
    return v;
  }
  // Base 0 accepts "0x1F" as 31, "31" as 31 and "017" as octal 15. The cast keeps only the low 32
  // bits.
  static uint32_t U(const std::string& s) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 0);
    if (end == s.c_str() || *end) throw SourceError("not a whole number: " + s);
    return static_cast<uint32_t>(v);
  }
  // n counts the keyword itself, which is why the message asks for n - 1 values.
  static void Need(const std::vector<std::string>& w, size_t n) {
    if (w.size() < n) throw SourceError("'" + w[0] + "' needs " + std::to_string(n - 1) + " values");
  }
  // Returns the text after the keyword with leading spaces and tabs removed, so "header   My
  // Model" gives "My Model", inner spaces kept.
  static std::string Rest(const std::string& line, const std::string& keyword) {
    size_t at = line.find(keyword) + keyword.size();
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return line.substr(at);
  }
  // The state of the most recently declared node. It already exists, because each "node" line sets
  // a record for every index.
  NodeState& Current() {
    if (m_Nodes.empty()) throw SourceError("no node yet");
    return m_States[m_Nodes.size() - 1];
  }
  of::AnimationRecord& CurrentAnimation() {
    if (m_Object.animationSet.animations.empty()) throw SourceError("no animation yet");
    return m_Object.animationSet.animations.back();
  }
  // Sets matrix = matrix x op. With row vectors, v x (M x op) = (v x M) x op, so each transform
  // line applies after the ones before it: "translate" then "rotate" moves first and then turns
  // about the origin. The 64 bytes are the 16 floats.
  void Multiply(const CMatrix& op) {
    of::NodeRecord& node = *Current().record;
    const CMatrix m = CMatrix(node.matrix) * op;
    std::memcpy(node.matrix, &m.m[0][0], 64);
  }
  void Generated(NodeState& state) {
    if (state.raw) throw SourceError("generators and raw vertices do not mix in one node");
  }

  // Dispatches on the first word. Most keywords change the latest node, bone or animation, so the
  // order of lines in the source decides where data lands.
  void Line(const std::vector<std::string>& w, const std::string& line) {
    const std::string& k = w[0];
    if (k == "header") {
      m_Object.header = Rest(line, "header");
    } else if (k == "material") {
      Need(w, 3);
      of::MaterialRecord m;
      m.id = U(w[1]);
      m.effect = w[2];
      for (size_t i = 3; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        if (eq == std::string::npos) throw SourceError("expected name=value: " + w[i]);
        const std::string name = w[i].substr(0, eq), value = w[i].substr(eq + 1);
        // The names "tex0" to "tex3" fill texture slots 0 to 3 by their digit.
        if (name.size() == 4 && name.compare(0, 3, "tex") == 0 && name[3] >= '0' && name[3] <= '3')
          m.textures[name[3] - '0'] = value;
        else if (name == "colour1")
          m.colour1 = U("0x" + value);
        else if (name == "colour2")
          m.colour2 = U("0x" + value);
        else
          throw SourceError("unknown material field " + name);
      }
      m_Object.materials.push_back(m);
    } else if (k == "node") {
      Need(w, 3);
      static const std::map<std::string, uint32_t> kinds = {{"plain", of::KIND_NODE},
                                                            {"mesh", of::KIND_MESH},
                                                            {"spline", of::KIND_SPLINE},
                                                            {"skinweights", of::KIND_SKIN_WEIGHTED},
                                                            {"skin", of::KIND_SKIN}};
      auto kind = kinds.find(w[2]);
      if (kind == kinds.end()) throw SourceError("unknown kind " + w[2]);
      std::string parent;
      // Only parent= fields are allowed; if one repeats, the last one wins.
      for (size_t i = 3; i < w.size(); ++i) {
        if (w[i].compare(0, 7, "parent=") != 0) throw SourceError("unknown node field " + w[i]);
        parent = w[i].substr(7);
      }
      int parentIndex = -1;
      // The first node is the root, with parent -1. A later node hangs from node 0 unless it names
      // an earlier node; with duplicate names, the last match found wins.
      if (!m_Nodes.empty()) {
        parentIndex = 0;
        if (!parent.empty()) {
          parentIndex = -1;
          for (size_t i = 0; i < m_Nodes.size(); ++i)
            if (m_Nodes[i].name == parent) parentIndex = static_cast<int>(i);
          if (parentIndex < 0) throw SourceError("no node " + parent + " before this one");
        }
      } else if (!parent.empty()) {
        throw SourceError("the first node is the root");
      }
      of::NodeRecord node;
      node.name = w[1];
      node.kind = kind->second;
      modelwriter::Identity(node.matrix);
      m_Nodes.push_back(node);
      m_Parents.push_back(parentIndex);
      // Records move while the vector grows: states point at them again after each node.
      for (size_t i = 0; i < m_Nodes.size(); ++i) m_States[i].record = &m_Nodes[i];
    } else if (k == "matrix") {
      Need(w, 17);
      // Replaces the whole matrix with the 16 values in the order given, discarding earlier
      // transforms.
      for (int i = 0; i < 16; ++i) Current().record->matrix[i] = F(w[i + 1]);
    } else if (k == "translate") {
      Need(w, 4);
      CMatrix m(true);
      // The translation goes in row 3 with w = 1, as v' = v x M requires.
      m.SetRow(3, CVector3(F(w[1]), F(w[2]), F(w[3])), 1.0f);
      Multiply(m);
    } else if (k == "rotate") {
      Need(w, 3);
      Multiply(Rotation(w[1], F(w[2])));
    } else if (k == "scale") {
      Need(w, 4);
      CMatrix m(true);
      m.m[0][0] = F(w[1]);
      m.m[1][1] = F(w[2]);
      m.m[2][2] = F(w[3]);
      Multiply(m);
    } else if (k == "skipped") {
      Current().record->skipped = Rest(line, "skipped");
    } else if (k == "format") {
      Need(w, 2);
      Current().record->vertexFormat = U(w[1]);
    } else if (k == "vertexcount") {
      Need(w, 2);
      Current().record->vertexCountField = U(w[1]);
      Current().countGiven = true;
    } else if (k == "vertex") {
      NodeState& state = Current();
      if (!state.generated.empty()) throw SourceError("generators and raw vertices do not mix in one node");
      state.raw = true;
      // Each value becomes four bytes, low byte first. "0x" words give their integer bits and all
      // other words give float bits, so "1.0" appends 00 00 80 3F and "0xFF" appends FF 00 00 00.
      for (size_t i = 1; i < w.size(); ++i) {
        uint32_t bits = 0;
        if (w[i].compare(0, 2, "0x") == 0) {
          bits = U(w[i]);
        } else {
          const float f = F(w[i]);
          std::memcpy(&bits, &f, 4);
        }
        for (int b = 0; b < 4; ++b) state.record->vertices.push_back(static_cast<uint8_t>(bits >> (8 * b)));
      }
    } else if (k == "index") {
      for (size_t i = 1; i < w.size(); ++i) {
        const uint32_t v = U(w[i]);
        // Indices are stored as 16 bits; "index32" only changes how they are written.
        if (v > 0xFFFF) throw SourceError("an index is at most 65535");
        Current().record->indices.push_back(static_cast<uint16_t>(v));
      }
    } else if (k == "index32") {
      Current().record->indicesConverted = true;
    } else if (k == "subset") {
      Need(w, 3);
      of::SubsetRecord subset;
      subset.material = U(w[1]);
      if (w[2] == "all") {
        // This marker is replaced by Finish with the node's triangle count; firstTriangle keeps
        // its default.
        subset.triangleCount = 0xFFFFFFFFu;  // filled in at the end
      } else {
        Need(w, 4);
        subset.firstTriangle = U(w[2]);
        subset.triangleCount = U(w[3]);
      }
      Current().record->subsets.push_back(subset);
    } else if (k == "skinvalues") {
      Need(w, 4);
      for (int i = 0; i < 3; ++i) Current().record->skinValues[i] = U(w[i + 1]);
    } else if (k == "bone") {
      Need(w, 2);
      of::BoneRecord bone;
      bone.name = w[1];
      // A bone's offset starts as the identity. "offsettranslate" then sets only elements 12 to
      // 14, the translation row, and keeps the rest.
      modelwriter::Identity(bone.offset);
      Current().record->bones.push_back(bone);
    } else if (k == "offset" || k == "offsettranslate") {
      if (Current().record->bones.empty()) throw SourceError("no bone yet");
      of::BoneRecord& bone = Current().record->bones.back();
      if (k == "offset") {
        Need(w, 17);
        for (int i = 0; i < 16; ++i) bone.offset[i] = F(w[i + 1]);
      } else {
        Need(w, 4);
        bone.offset[12] = F(w[1]);
        bone.offset[13] = F(w[2]);
        bone.offset[14] = F(w[3]);
      }
    } else if (k == "weight") {
      Need(w, 3);
      if (Current().record->bones.empty()) throw SourceError("no bone yet");
      Current().record->bones.back().weights.push_back({U(w[1]), U(w[2])});
    } else if (k == "splinevalue") {
      Need(w, 2);
      Current().record->splineValue = U(w[1]);
    } else if (k == "point") {
      Need(w, 4);
      Current().record->points.push_back(CVector3(F(w[1]), F(w[2]), F(w[3])));
    } else if (k == "line") {
      Need(w, 8);
      const CVector3 a(F(w[1]), F(w[2]), F(w[3])), b(F(w[4]), F(w[5]), F(w[6]));
      // n steps give n + 1 points, both ends included: 0 0 0 to 2 0 0 with 2 steps gives x = 0, 1
      // and 2.
      const uint32_t n = U(w[7]);
      if (n == 0) throw SourceError("a line needs at least one step");
      for (uint32_t i = 0; i <= n; ++i) Current().record->points.push_back(CVector3::Lerp(a, b, static_cast<float>(i) / n));
    } else if (k == "box") {
      Need(w, 5);
      NodeState& state = Current();
      Generated(state);
      // The sizes are halved into half-extents, the colour is hex without a prefix, and words 5 to
      // 7 are an optional centre.
      Box(state, CVector3(F(w[1]), F(w[2]), F(w[3])) * 0.5f, U("0x" + w[4]), Offset(w, 5));
    } else if (k == "ellipsoid") {
      Need(w, 7);
      NodeState& state = Current();
      Generated(state);
      Ellipsoid(state, CVector3(F(w[1]), F(w[2]), F(w[3])), U(w[4]), U(w[5]), U("0x" + w[6]), Offset(w, 7));
    } else if (k == "skinbind") {
      Need(w, 3);
      Current().bound = true;
      Current().x0 = F(w[1]);
      Current().x1 = F(w[2]);
    } else if (k == "set") {
      Need(w, 2);
      m_Object.animationSet.name = w[1];
    } else if (k == "animation") {
      Need(w, 2);
      of::AnimationRecord animation;
      animation.node = w[1];
      m_Object.animationSet.animations.push_back(animation);
    } else if (k == "poskey") {
      Need(w, 5);
      CurrentAnimation().positionKeys.push_back({F(w[1]), CVector3(F(w[2]), F(w[3]), F(w[4]))});
    } else if (k == "rotkey") {
      Need(w, 6);
      CurrentAnimation().rotationKeys.push_back({F(w[1]), CQuaternion(F(w[2]), F(w[3]), F(w[4]), F(w[5]))});
    } else if (k == "scalekey") {
      Need(w, 5);
      CurrentAnimation().scaleKeys.push_back({F(w[1]), CVector3(F(w[2]), F(w[3]), F(w[4]))});
    } else if (k == "swing") {
      // swing <axis> <degrees> <period ms> <steps> [phase degrees]
      Need(w, 5);
      const float degrees = F(w[2]), period = F(w[3]);
      const uint32_t steps = U(w[4]);
      // The phase is given in degrees and converted to radians here; without it, the swing starts
      // at angle 0.
      const float phase = w.size() > 5 ? static_cast<float>(F(w[5]) * kPi / 180.0) : 0.0f;
      if (steps == 0 || period <= 0.0f) throw SourceError("a swing needs steps and a period");
      // Adds steps + 1 keys from t = 0 to t = period, both ends included. For 30 degrees, period
      // 1000 and 4 steps, t = 0, 250, 500, 750 and 1000 give about 0, 30, 0, -30 and 0 degrees.
      for (uint32_t i = 0; i <= steps; ++i) {
        const float t = period * static_cast<float>(i) / static_cast<float>(steps);
        const float angle = degrees * std::sin(static_cast<float>(2.0 * kPi) * t / period + phase);
        CurrentAnimation().rotationKeys.push_back({t, AxisQuaternion(w[1], angle)});
      }
    } else {
      throw SourceError("unknown keyword " + k);
    }
  }

  static CVector3 Offset(const std::vector<std::string>& w, size_t at) {
    // All three words are needed. Fewer leave a default-built CVector3, so one or two stray words
    // are ignored.
    if (w.size() < at + 3) return CVector3();
    return CVector3(F(w[at]), F(w[at + 1]), F(w[at + 2]));
  }

  // Each face adds four corners, scaled by the half-extents and moved to the centre, with uv (i/2,
  // i%2): (0,0), (0,1), (1,0), (1,1). The triangles are 0,1,2 and 2,1,3, giving 24 vertices and 36
  // indices per box.
  static void Box(NodeState& state, const CVector3& h, uint32_t colour, const CVector3& c) {
    // Each face: four corners, two triangles.
    static const int faces[6][4][3] = {
        {{-1, -1, -1}, {-1, 1, -1}, {1, -1, -1}, {1, 1, -1}}, {{1, -1, 1}, {1, 1, 1}, {-1, -1, 1}, {-1, 1, 1}},
        {{-1, -1, 1}, {-1, 1, 1}, {-1, -1, -1}, {-1, 1, -1}}, {{1, -1, -1}, {1, 1, -1}, {1, -1, 1}, {1, 1, 1}},
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, -1}, {1, 1, 1}},     {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}, {1, -1, -1}}};
    for (const auto& face : faces) {
      // base is the number of vertices already generated, so several generators in one node share
      // one vertex list and index into it correctly.
      const uint16_t base = static_cast<uint16_t>(state.generated.size());
      for (int i = 0; i < 4; ++i)
        state.generated.push_back({c + CVector3(face[i][0] * h.x, face[i][1] * h.y, face[i][2] * h.z), colour,
                                   static_cast<float>(i / 2), static_cast<float>(i % 2)});
      for (int i : {0, 1, 2, 2, 1, 3}) state.record->indices.push_back(static_cast<uint16_t>(base + i));
    }
  }

  static void Ellipsoid(NodeState& state, const CVector3& r, uint32_t slices, uint32_t stacks, uint32_t colour,
                        const CVector3& c) {
    if (slices < 3 || stacks < 2) throw SourceError("an ellipsoid needs 3 slices and 2 stacks at least");
    const uint16_t base = static_cast<uint16_t>(state.generated.size());
    // Poles along x, so long bodies lie along x.
    for (uint32_t i = 0; i <= stacks; ++i) {
      const double a = kPi * i / stacks;
      for (uint32_t j = 0; j <= slices; ++j) {
        const double b = 2.0 * kPi * j / slices;
        const CVector3 p(static_cast<float>(-std::cos(a)) * r.x, static_cast<float>(std::sin(a) * std::cos(b)) * r.y,
                         static_cast<float>(std::sin(a) * std::sin(b)) * r.z);
        state.generated.push_back({c + p, colour, static_cast<float>(j) / slices, static_cast<float>(i) / stacks});
      }
    }
    for (uint32_t i = 0; i < stacks; ++i)
      for (uint32_t j = 0; j < slices; ++j) {
        // a is ring i, column j, and b is the same column on the next ring; each cell becomes two
        // triangles.
        const uint32_t a = base + i * (slices + 1) + j, b = a + slices + 1;
        for (uint32_t v : {a, b, a + 1, a + 1, b, b + 1}) state.record->indices.push_back(static_cast<uint16_t>(v));
      }
  }

  // Generated vertices into bytes; "subset all" filled in; the stored vertex count.
  static void Finish(NodeState& state) {
    of::NodeRecord& node = *state.record;
    if (!state.generated.empty()) {
      // Indices are 16-bit, so a node holds at most 65535 generated vertices.
      if (state.generated.size() > 0xFFFF) throw SourceError(node.name + ": too many vertices");
      // Generated vertices override any "format" line. A skin-bound vertex is three position
      // floats, a weight float, a packed bone-index word, the colour and one uv pair; otherwise it
      // is position, colour and uv.
      node.vertexFormat = state.bound ? (plat::FVF_XYZB2 | plat::FVF_LASTBETA_UBYTE4 | plat::FVF_DIFFUSE | plat::FVF_TEX1)
                                      : (plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1);
      modelwriter::ModelBytes bytes;
      for (const GenVertex& v : state.generated) {
        bytes.Float(v.p.x).Float(v.p.y).Float(v.p.z);
        if (state.bound) {
          // The weight falls linearly and is clamped to [0, 1]. With x0 = 0 and x1 = 2, a vertex
          // at x = 0.5 gets 0.75; 0x00000100 packs bone indices 0 and 1 into the low two bytes.
          float w0 = (state.x1 - v.p.x) / (state.x1 - state.x0);
          w0 = w0 < 0.0f ? 0.0f : (w0 > 1.0f ? 1.0f : w0);
          bytes.Float(w0).U32(0x00000100u);  // bones 0 and 1
        }
        bytes.U32(v.colour).Float(v.u).Float(v.v);
      }
      node.vertices.assign(bytes.Bytes().begin(), bytes.Bytes().end());
    }
    const uint32_t stride = plat::VertexSize(node.vertexFormat);
    // A format whose size is 0 gives a count of 0 instead of a division by zero; with a 24-byte
    // stride, 576 bytes give 24.
    const uint32_t count = stride ? static_cast<uint32_t>(node.vertices.size() / stride) : 0;
    if (!state.countGiven) node.vertexCountField = count;
    // Triangles are indices / 3, or vertices / 3 when there are no indices; a box's 36 indices
    // give 12.
    const uint32_t triangles = static_cast<uint32_t>((node.indices.empty() ? count : node.indices.size()) / 3);
    for (of::SubsetRecord& subset : node.subsets)
      if (subset.triangleCount == 0xFFFFFFFFu) subset.triangleCount = triangles;
  }

  // Copies node index and, recursively, every node whose parent it is, in source order. A parent
  // always comes before its children, so the recursion ends.
  of::NodeRecord Assemble(size_t index) {
    of::NodeRecord node = m_Nodes[index];
    for (size_t i = 0; i < m_Nodes.size(); ++i)
      if (m_Parents[i] == static_cast<int>(index) && i != index) node.children.push_back(Assemble(i));
    return node;
  }

 public:
  // Call this after Read. The tree is rebuilt from node 0 each time and copied into the object.
  of::ObjectRecord Finished() {
    m_Object.root = Assemble(0);
    return m_Object;
  }

 private:
  std::string m_FileName;
  int m_nLine = 0;
  of::ObjectRecord m_Object;
  // Nodes in source order. m_Parents holds each node's parent index at the same position, and
  // m_States holds its NodeState.
  std::vector<of::NodeRecord> m_Nodes;
  std::vector<int> m_Parents;
  std::map<size_t, NodeState> m_States;
};

}  // namespace

// Exit status 2 for wrong arguments, 1 for an unreadable source, a source error or a failed write,
// and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkobject <source.txt> <out.object>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "%s: cannot read\n", argv[1]);
    return 1;
  }
  try {
    Source source(argv[1]);
    source.Read(in);
    const std::string bytes = modelwriter::WriteObject(source.Finished());
    std::ofstream out(argv[2], std::ios::binary);
    out << bytes;
    if (!out) {
      std::fprintf(stderr, "%s: cannot write\n", argv[2]);
      return 1;
    }
  } catch (const SourceError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
