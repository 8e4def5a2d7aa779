// Skin, spline and chain nodes and the local space helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "math_compare.h"
#include <sstream>

#include "platform/fx_format.h"
#include "quenlor_baseeffect.h"
#include "quenlor_effectcamera.h"
#include "quenlor_chainnode.h"
#include "quenlor_localspace.h"
#include "quenlor_random.h"
#include "quenlor_skinnode.h"
#include "quenlor_splinenode.h"
#include "world_support.h"

using namespace Quenlor;
using namespace worldtest;
using testsupport::VectorNear;

namespace {

// Builds a translation by writing (x, y, z) with a w of 1 into row 3 of CMatrix(true), which these
// tests treat as the identity. Translations therefore compose in row-vector order, so
// Translation(0, 0, 1) * Translation(1, 0, 0) has row 3 of (1, 0, 1).
CMatrix Translation(float x, float y, float z) {
  CMatrix m(true);
  m.SetRow(3, CVector3(x, y, z), 1.0f);
  return m;
}

// A root with a skin and two bones at (1, 0, 0) and (0, 2, 0), world matrices computed.
struct SkinTree {
  // The skin and both bones are siblings under the root, added in that order, so GetChild(0), 1
  // and 2 are skin, b0 and b1. Each test takes ownership of root through a unique_ptr.
  SkinTree() {
    root = new CNode("root", CMatrix(true));
    skin = new CSkinNode("skin", Translation(0, 0, 5));
    bone0 = new CNode("b0", Translation(1, 0, 0));
    bone1 = new CNode("b1", Translation(0, 2, 0));
    root->AddChild(skin);
    root->AddChild(bone0);
    root->AddChild(bone1);
    // Bone names are matched later by BindSkinBones. Their order fixes palette slots: slot 0 is b0
    // and slot 1 is b1.
    skin->SetBoneNames({"b0", "b1"});
    skin->SetOffsetMatrices({CMatrix(true), CMatrix(true)});
    skin->SetWeights({{{0, 1}}, {{2, 3}}});
    // World matrices are computed here, before any test binds bones or reads the palette, so every
    // GetWorldMatrix below sees the translations set in the constructor.
    root->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  }
  CNode* root;
  CSkinNode* skin;
  CNode* bone0;
  CNode* bone1;
};

using SkinTest = ModelFixture;

TEST_F(SkinTest, PaletteIsOffsetTimesBoneWorld) {
  SkinTree t;
  std::unique_ptr<CNode> owner(t.root);
  EXPECT_EQ(t.skin->IsVisible(), 0u);  // unbound
  CObject::BindSkinBones(t.root, t.root);
  EXPECT_EQ(t.skin->IsVisible(), 2u);
  EXPECT_EQ(t.skin->GetWorldMatrix(0).GetRow(3), CVector3(1, 0, 0));
  EXPECT_EQ(t.skin->GetWorldMatrix(1).GetRow(3), CVector3(0, 2, 0));
  // With offset Translation(0, 0, 1) and b0's world at (1, 0, 0), the product offset * bone world
  // has row 3 of (1, 0, 1).
  t.skin->SetOffsetMatrices({Translation(0, 0, 1), CMatrix(true)});
  EXPECT_EQ(t.skin->GetWorldMatrix(0).GetRow(3), CVector3(1, 0, 1));
  // A bone whose name is nowhere keeps its vertices in the bind pose: the skin's own world.
  t.skin->SetBoneNames({"b0", "nobody"});
  CObject::BindSkinBones(t.root, t.root);
  EXPECT_EQ(t.skin->GetBone(1), nullptr);
  EXPECT_EQ(t.skin->IsVisible(), 2u);
  EXPECT_EQ(t.skin->GetWorldMatrix(1).GetRow(3), CVector3(0, 0, 5));
  // An index beyond the two slots also falls back to the skin's own world of (0, 0, 5).
  EXPECT_EQ(t.skin->GetWorldMatrix(7).GetRow(3), CVector3(0, 0, 5));
  // A skin that is its own bone answers its node's world matrix, not its palette.
  t.skin->SetBones({t.skin});
  EXPECT_EQ(t.skin->GetWorldMatrix(0).GetRow(3), CVector3(0, 0, 6));
}

TEST_F(SkinTest, CloneCopiesAndIsReboundByTheCaller) {
  SkinTree t;
  std::unique_ptr<CNode> owner(t.root);
  CObject::BindSkinBones(t.root, t.root);
  std::unique_ptr<CNode> copy(t.root->Clone());
  auto* skin = dynamic_cast<CSkinNode*>(copy->GetChild(0));
  ASSERT_NE(skin, nullptr);
  // Straight after Clone, the copy's bone pointers still point into the template tree. Only
  // BindSkinBones on the copy moves them onto the copy's own children.
  EXPECT_EQ(skin->GetBone(0), t.bone0);  // still the template's
  EXPECT_EQ(skin->GetBoneNames(), t.skin->GetBoneNames());
  EXPECT_EQ(skin->GetWeights(), t.skin->GetWeights());
  EXPECT_EQ(skin->GetOffsetMatrices().size(), 2u);
  CObject::BindSkinBones(copy.get(), copy.get());
  EXPECT_EQ(skin->GetBone(0), copy->GetChild(1));
  EXPECT_EQ(skin->GetBone(1), copy->GetChild(2));
}

// Render must apply the fog colour sampled at Update only around its own draw call. It then puts
// back whatever the device held, without overwriting the device's current value.
TEST_F(SkinTest, FogColourSampledAndSwitchedOnForTheDraw) {
  SkinTree t;
  std::unique_ptr<CNode> owner(t.root);
  CObject::BindSkinBones(t.root, t.root);
  auto geometry = std::make_shared<CGeometry>();
  const std::vector<uint8_t> vertices = Positions({0, 0, 0, 1, 0, 0, 0, 1, 0});
  ASSERT_TRUE(geometry->SetData(vertices.data(), static_cast<uint32_t>(vertices.size()), nullptr, 0, plat::FVF_XYZ));
  geometry->SetSubsets({CGeometry::CSubset{0, 1}});
  t.skin->SetGeometry(geometry);
  t.skin->AddMaterial(CMaterial());

  // Before any update the field is FFFFFFFF: the fog states stay untouched.
  size_t start = record().size();
  // The fog field still holds FFFFFFFF here, so Render issues no SetRenderState line at all.
  t.skin->Render(0);
  std::vector<std::string> lines(record().begin() + static_cast<long>(start), record().end());
  for (const std::string& line : lines) EXPECT_EQ(line.find("SetRenderState"), std::string::npos) << line;

  device().SetRenderState(plat::fx::RS_FOGCOLOR, 0x00112233u);
  device().SetRenderState(plat::fx::RS_FOGENABLE, 0);
  t.skin->Update();
  EXPECT_EQ(t.skin->GetFogColour(), 0x00112233u);
  device().SetRenderState(plat::fx::RS_FOGCOLOR, 7);
  start = record().size();
  t.skin->Render(0);
  lines.assign(record().begin() + static_cast<long>(start), record().end());
  // Returns the index of the first line equal to text, or lines.size() when there is none. A
  // missing line therefore fails every EXPECT_LT against draw.
  auto at = [&](const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) - lines.begin();
  };
  // rfind with a position of 0 is a prefix test, so this finds the first line that starts with
  // DrawPrimitive.
  const long draw = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("DrawPrimitive", 0) == 0; }) - lines.begin();
  ASSERT_LT(draw, static_cast<long>(lines.size())) << testing::PrintToString(lines);
  // Before the draw, the skin sets the sampled colour and an enable flag of 1.
  EXPECT_LT(at("SetRenderState 34 " + std::to_string(0x00112233u)), draw);
  EXPECT_LT(at("SetRenderState 28 1"), draw);
  // After the draw, the device's colour of 7 and enable of 0 come back.
  EXPECT_GT(at("SetRenderState 34 7"), draw);
  EXPECT_GT(at("SetRenderState 28 0"), draw);
  EXPECT_LT(at("SetRenderState 28 0"), static_cast<long>(lines.size()));
  uint32_t value = 0;
  device().GetRenderState(plat::fx::RS_FOGCOLOR, value);
  EXPECT_EQ(value, 7u);
}

// Camera source that always succeeds and hands out whatever view and projection the test stored.
class FixedCamera : public IEffectCameraSource {
 public:
  bool GetCameraMatrices(CMatrix& v, CMatrix& p) const override {
    v = view;
    p = projection;
    return true;
  }
  CMatrix view, projection;
};

TEST_F(SkinTest, SkinningEffectHandsThePaletteToTheDevice) {
  std::string text;
  // Declares worldview00 through worldview20, 21 matrices, with a leading zero for n below 10,
  // plus one projection matrix.
  for (int n = 0; n <= 20; ++n) text += "matrix worldview" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ";\n";
  text += "matrix projection;\ntechnique T { pass P0 { VertexShader = SkinIndexed4; Lighting = false; } }\n";
  WriteData("skin.fx", text);
  Rescan();
  CBaseEffect* effect = queue->GetEffect("skin.fx", true);
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->GetName(), "skin.fx") << log.Text();

  SkinTree t;
  std::unique_ptr<CNode> owner(t.root);
  t.skin->SetOffsetMatrices({Translation(0, 0, 1), Translation(3, 0, 0)});
  CObject::BindSkinBones(t.root, t.root);
  FixedCamera camera;
  camera.view = Translation(0, 0, 10);
  // Doubling the x scale makes the view more than a translation, so multiplying in the wrong order
  // would give a different matrix.
  camera.view.m[0][0] = 2.0f;
  camera.projection = CMatrix::Perspective(45.0f, 1.0f, 1.0f, 50.0f);
  SetEffectCameraSource(&camera);
  const size_t start = record().size();
  effect->Begin();
  effect->BeginPass(0, CRenderItem(t.skin, 0));
  effect->End();
  // Clears the source before the stack camera goes out of scope.
  SetEffectCameraSource(nullptr);

  std::vector<float> values;
  for (size_t i = start; i < record().size(); ++i) {
    if (record()[i].rfind("SetSkinningMatrices ", 0) != 0) continue;
    // substr(20) skips the 20 characters of "SetSkinningMatrices ", leaving the count followed by
    // the floats.
    std::istringstream in(record()[i].substr(20));
    unsigned count = 0;
    in >> count;
    EXPECT_EQ(count, 21u);
    float value;
    while (in >> value) values.push_back(value);
  }
  ASSERT_EQ(values.size(), 22u * 16u) << testing::PrintToString(record());
  // Wraps 16 consecutive floats from the recorded values as one matrix.
  auto entry = [&](size_t n) { return CMatrix(&values[16 * n]); };
  // Each palette entry is offset * bone world * view. For bone 0 that is Translation(0, 0, 1),
  // then b0 at (1, 0, 0), then the scaled view.
  const CMatrix expected[2] = {Translation(0, 0, 1) * t.bone0->GetWorldMatrix(0) * camera.view,
                               Translation(3, 0, 0) * t.bone1->GetWorldMatrix(0) * camera.view};
  EXPECT_TRUE(testsupport::MatrixNear(entry(0), expected[0], 1e-4f));
  EXPECT_TRUE(testsupport::MatrixNear(entry(1), expected[1], 1e-4f));
  // Slots with no bone behind them carry the view matrix alone.
  for (size_t n = 2; n < 21; ++n) EXPECT_TRUE(testsupport::MatrixNear(entry(n), camera.view, 1e-4f)) << n;
  EXPECT_TRUE(testsupport::MatrixNear(entry(21), camera.projection, 1e-4f));
}

TEST_F(SkinTest, SplineIsNeverQueuedAndClonesItsPoints) {
  CSplineNode spline("path", CMatrix(true));
  ASSERT_EQ(spline.GetMaterialCount(), 1u);
  // A new spline gets exactly one material, whose effect is the queue's opaque.fx.
  EXPECT_EQ(spline.GetMaterial(0)->effect, queue->GetEffect("opaque.fx", true));
  spline.SetPoints({CVector3(1, 2, 3), CVector3(4, 5, 6)});
  spline.ProcessTree(CNode::PROCESS_ALL);
  // Even after a full ProcessTree, the spline queues nothing, yet it still reports itself in view.
  EXPECT_EQ(spline.QueueForRendering(), 0);
  EXPECT_TRUE(spline.IsInView());
  std::unique_ptr<CNode> copy(spline.Clone());
  auto* clone = dynamic_cast<CSplineNode*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetPointCount(), 2u);
  EXPECT_EQ(clone->GetPoint(1), CVector3(4, 5, 6));
  // Asking for a point past the end gives a zero vector rather than failing.
  EXPECT_EQ(clone->GetPoint(2), CVector3());
}

// ---------------------------------------------------------------------------------------------

TEST(ChainNode, LinksSettleOneLinkLengthBehindTheHead) {
  // The head has no leader and a speed of 1 per Update along its forward (+x), so 200 updates
  // leave it at x = 200. Its followers have speed 0 and a link length of 10.
  CChainNode head("head", nullptr, 10.0f, 1.0f);
  CChainNode a("a", &head, 10.0f, 0.0f);
  CChainNode b("b", &a, 10.0f, 0.0f);
  CChainNode c("c", &b, 10.0f, 0.0f);
  a.SetPosition(CVector3(-5, 3, 0));
  b.SetPosition(CVector3(-12, -4, 0));
  c.SetPosition(CVector3(-30, 0, 2));
  // Each step updates head to tail, so every link follows its leader's new position.
  for (int i = 0; i < 200; ++i) {
    head.Update();
    a.Update();
    b.Update();
    c.Update();
  }
  EXPECT_NEAR(head.GetPosition().x, 200.0f, 1e-3f);
  const CChainNode* links[] = {&head, &a, &b, &c};
  for (int i = 1; i < 4; ++i) {
    const CVector3 offset = links[i]->GetPosition() - links[i - 1]->GetPosition();
    // Every link ends up 10 behind its leader along -x, whatever scattered start it had.
    EXPECT_NEAR(offset.x, -10.0f, 0.1f) << i;
    EXPECT_NEAR(offset.y, 0.0f, 0.1f) << i;
    EXPECT_NEAR(offset.z, 0.0f, 0.1f) << i;
  }
}

TEST(ChainNode, FollowerPulledSidewaysComesBackIntoTheCone) {
  CChainNode head("head", nullptr, 10.0f, 0.0f);
  CChainNode link("link", &head, 10.0f, 0.0f);
  // The head is never updated and stays at its start. The link begins at a right angle to the
  // head's forward.
  link.SetPosition(CVector3(0, 0, 10));  // straight beside the head
  for (int i = 0; i < 20; ++i) link.Update();
  const CVector3 offset = link.GetPosition() - head.GetPosition();
  const float cosine = offset.Normalized().Dot(-head.GetForward());
  // The offset's cosine against the head's backward direction reaches at least 0.85, within 0.01,
  // while the distance stays one link length.
  EXPECT_GE(cosine, 0.85f - 0.01f);
  EXPECT_NEAR(offset.Length(), 10.0f, 0.1f);
}

TEST(ChainNode, HeadMovesBySpeedAndLinksTakeTheLeadersUp) {
  CChainNode head("head", nullptr, 4.0f, 2.5f);
  head.SetUp(CVector3(0, 0, 1));
  head.Update();
  head.Update();
  // A speed of 2.5 over two updates moves the head 5 along x. Setting up to +z leaves that forward
  // motion unchanged.
  EXPECT_EQ(head.GetPosition(), CVector3(5, 0, 0));
  EXPECT_EQ(head.GetUp(), CVector3(0, 0, 1));
  // The local matrix holds forward, up, side and position as rows 0 to 3, with a fourth column of
  // zeros except m[3][3] = 1.
  const CMatrix& local = head.GetLocalMatrix();
  EXPECT_EQ(local.GetRow(0), head.GetForward());
  EXPECT_EQ(local.GetRow(1), head.GetUp());
  EXPECT_EQ(local.GetRow(2), head.GetSide());
  EXPECT_EQ(local.GetRow(3), head.GetPosition());
  EXPECT_EQ(local.m[3][3], 1.0f);
  EXPECT_EQ(local.m[0][3], 0.0f);

  CChainNode link("link", &head, 4.0f, 0.0f);
  link.SetPosition(CVector3(1, 0, 0));
  link.Update();
  // A follower takes its leader's up vector during its own Update.
  EXPECT_EQ(link.GetUp(), head.GetUp());
  EXPECT_EQ(link.GetLocalMatrix().GetRow(3), link.GetPosition());
}

// ---------------------------------------------------------------------------------------------

TEST(LocalSpace, FreeFunctions) {
  EXPECT_EQ(Clip(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(Clip(-5.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(Clip(0.25f, 0.0f, 1.0f), 0.25f);
  // Interpolate(t, a, b) is a + t(b - a): 2 + 0.25 * 4 = 3.
  EXPECT_EQ(Interpolate(0.25f, 2.0f, 6.0f), 3.0f);
  EXPECT_EQ(Interpolate(0.5f, CVector3(0, 0, 0), CVector3(2, 4, 6)), CVector3(1, 2, 3));
  float accumulator = 1.0f;
  // The accumulator moves toward the new value by the rate, clamped to [0, 1]. A rate of 3 acts as
  // 1, so 1 becomes 5, and a rate of 0.5 takes (1, 1, 1) halfway to (3, 3, 3).
  BlendIntoAccumulator(3.0f, 5.0f, accumulator);  // a rate above 1 counts as 1
  EXPECT_EQ(accumulator, 5.0f);
  CVector3 v(1, 1, 1);
  BlendIntoAccumulator(0.5f, CVector3(3, 3, 3), v);
  EXPECT_EQ(v, CVector3(2, 2, 2));
  // A negative rate counts as 0 and leaves the accumulator as it was.
  BlendIntoAccumulator(-1.0f, CVector3(9, 9, 9), v);
  EXPECT_EQ(v, CVector3(2, 2, 2));

  struct PowerCase {
    float x;
    int n;
    float expected;
  };
  // A negative exponent gives the reciprocal (2^-2 = 0.25), and an exponent of 0 gives 1. A
  // negative base keeps its sign for an odd power.
  for (const PowerCase& c : {PowerCase{2, -2, 0.25f}, PowerCase{2, 0, 1}, PowerCase{3, 5, 243}, PowerCase{-2, 3, -8},
                             PowerCase{0.5f, 20, std::pow(0.5f, 20.0f)}})
    EXPECT_FLOAT_EQ(IntPower(c.x, c.n), c.expected) << c.x << "^" << c.n;
}

TEST(LocalSpace, LimitMaxDeviationAngle) {
  const CVector3 basis(1, 0, 0);
  // (2, 0.5, 0) has a cosine of about 0.97 with the basis, already inside the 0.85 cone, so it
  // comes back unchanged.
  EXPECT_EQ(LimitMaxDeviationAngle(CVector3(2, 0.5f, 0), 0.85f, basis), CVector3(2, 0.5f, 0));
  // A zero vector has no direction, so it comes back as zero.
  EXPECT_EQ(LimitMaxDeviationAngle(CVector3(), 0.85f, basis), CVector3());
  // (0, 3, 0) is at right angles to the basis. It is turned onto the cone's edge in the xy plane,
  // keeping its length and its positive y side.
  const CVector3 moved = LimitMaxDeviationAngle(CVector3(0, 3, 0), 0.85f, basis);
  EXPECT_NEAR(moved.Length(), 3.0f, 0.03f);  // Normalized is approximate
  EXPECT_NEAR(moved.Normalized().Dot(basis), 0.85f, 0.01f);
  EXPECT_GT(moved.y, 0.0f);
  EXPECT_EQ(moved.z, 0.0f);
}

TEST(LocalSpace, RandomVectorInCubeAndFrame) {
  SeedRandom(1);
  bool negative = false;
  for (int i = 0; i < 1000; ++i) {
    const CVector3 v = RandomVectorInCube();
    for (float c : {v.x, v.y, v.z}) {
      EXPECT_GE(c, -1.0f);
      EXPECT_LE(c, 1.0f);
      negative |= c < 0.0f;
    }
  }
  EXPECT_TRUE(negative);
  SeedRandom(1);
  const CVector3 first = RandomVectorInCube();
  // Each component is 2r/32767 - 1 for a raw draw r, mapping 0 to -1 and 32767 to 1.
  EXPECT_FLOAT_EQ(first.x, static_cast<float>(2.0 * 41 / 32767.0 - 1.0));

  CLocalSpace space;
  // A default local space has side (0, 0, -1) and up (0, 1, 0). Regenerating from a forward of +z
  // turns the side to -x and keeps up at +y.
  EXPECT_EQ(space.GetSide(), CVector3(0, 0, -1));
  EXPECT_EQ(space.GetUp(), CVector3(0, 1, 0));
  space.RegenerateLocalSpace(CVector3(0, 0, 1));
  EXPECT_TRUE(VectorNear(space.GetSide(), CVector3(-1, 0, 0), 0.01f));
  EXPECT_TRUE(VectorNear(space.GetUp(), CVector3(0, 1, 0), 0.01f));
}

}  // namespace
