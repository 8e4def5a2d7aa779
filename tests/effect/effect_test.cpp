// The engine's effects and effect parameters over the recording fake device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <regex>

#include "device_fixture.h"
#include "fake_clock.h"
#include "math_compare.h"
#include "platform/fake/fake_device_states.h"
#include "quenlor_effectcamera.h"
#include "quenlor_exception.h"
#include "quenlor_fxeffect.h"
#include "quenlor_material.h"
#include "quenlor_texturemanager.h"

using namespace Quenlor;
using testsupport::MatrixEq;
using testsupport::MatrixNear;

namespace {

// A matrix whose entries count up row by row from `first`; for example, Numbered(100) has
// m[0][0]=100, m[1][0]=104 and m[3][3]=115. Every entry is written, and different starts give
// different matrices, so a value taken from the wrong source shows.
CMatrix Numbered(float first) {
  CMatrix m(false);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = first + static_cast<float>(r * 4 + c);
  return m;
}

// The offset goes in the fourth row; read back as 16 floats, x and z land at [12] and [14], which
// is what the draw test checks.
CMatrix Translation(float x, float y, float z) {
  CMatrix m(true);
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// A target offering `matrices` and one material.
class TestTarget : public IRenderTarget {
 public:
  // The visible count is the number of matrices. GetWorldMatrix uses at(), so a bad index throws.
  // Every index shares the one material, and Render draws nothing.
  unsigned IsVisible() const override { return static_cast<unsigned>(matrices.size()); }
  const CMatrix& GetWorldMatrix(uint32_t index) const override { return matrices.at(index); }
  plat::DeviceResult Render(uint32_t) override { return plat::DEV_OK; }
  CMaterial* GetMaterial(uint32_t) override { return &material; }

  std::vector<CMatrix> matrices;
  CMaterial material;
};

class TestCamera : public IEffectCameraSource {
 public:
  // Always reports a camera. Its view and projection start at 100 and -50, so they differ from
  // each other and from the target's matrices.
  bool GetCameraMatrices(CMatrix& v, CMatrix& p) const override {
    v = view;
    p = projection;
    return true;
  }
  CMatrix view = Numbered(100.0f);
  CMatrix projection = Numbered(-50.0f);
};

// Keeps what parameters write.
class Captured : public IFxParameterCallback {
 public:
  // Each kind of value is kept in call order; a texture is kept as the CTexture its instance
  // holds, for pointer comparison.
  void SetMatrix(const plat::EffectParameterDesc&, const CMatrix& m) override { matrices.push_back(m); }
  void SetFloat(const plat::EffectParameterDesc&, float value) override { floats.push_back(value); }
  void SetTexture(const plat::EffectParameterDesc&, const CTextureInstance& texture) override {
    textures.push_back(texture.GetTexture());
  }
  std::vector<CMatrix> matrices;
  std::vector<float> floats;
  std::vector<CTexture*> textures;
};

// The camera source is set for every test and cleared at TearDown, so it never points at a fixture
// that has gone.
class EffectTest : public testsupport::DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    SetEffectCameraSource(&camera);
  }
  void TearDown() override { SetEffectCameraSource(nullptr); }

  // Builds the effect straight from text. A text that does not parse throws, as
  // ExceptionsCarryTheirOperation shows, instead of returning null.
  std::unique_ptr<CFxEffectD3D8> Make(const std::string& text, const std::string& name = "test.fx") {
    return std::make_unique<CFxEffectD3D8>(name, text.data(), text.size());
  }
  uint32_t RenderState(uint32_t state) {
    uint32_t value = 0;
    device().GetRenderState(state, value);
    return value;
  }
  uint32_t StageState(uint32_t stage, uint32_t state) {
    uint32_t value = 0;
    device().GetTextureStageState(stage, state, value);
    return value;
  }
  // The record from `from` on, without the lines of other calls.
  std::vector<std::string> Lines(size_t from) const {
    return std::vector<std::string>(record().begin() + static_cast<long>(from), record().end());
  }

  TestCamera camera;
};

// Applies the parameter the factory makes for `name` to `item`.
Captured Apply(const std::string& name, const CRenderItem& item) {
  // The desc carries only the name. Each call makes a fresh parameter and a fresh Captured, so
  // calls never mix values. An unknown name records a failure and gives an empty Captured.
  plat::EffectParameterDesc desc;
  desc.name = name;
  std::unique_ptr<IFxParameter> param(CreateFxParameter(name.c_str(), desc));
  Captured captured;
  EXPECT_TRUE(param) << name;
  if (param) param->Apply(captured, desc, item);
  return captured;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Factory and binding

TEST_F(EffectTest, FactoryKnowsTheEngineNames) {
  // Names match in any case. worldview takes exactly two digits, from 00 to 20, so 21, 3 and 003
  // are unknown; tex channels run from 0 to 7. Each unknown name logs one "Unknown parameter
  // semantics" line. view, projection, worldviewproj and the times are per frame; world, the
  // channels, the lights and worldview are per object.
  struct Case {
    const char* name;
    bool known;
    bool perObject;
  } cases[] = {
      {"world", true, true},          {"World", true, true},           {"VIEW", true, false},
      {"Projection", true, false},    {"worldviewproj", true, false},  {"time", true, false},
      {"LastTime", true, false},      {"elapsedtime", true, false},    {"quenlor_texchannel0", true, true},
      {"QUENLOR_TEXCHANNEL7", true, true}, {"quenlor_lightpos", true, true}, {"quenlor_lightcolor", true, true},
      {"worldview00", true, true},    {"WorldView20", true, true},     {"worldview21", false, false},
      {"worldview3", false, false},   {"worldview003", false, false},  {"quenlor_texchannel8", false, false},
      {"quenlor_texchannel", false, false}, {"ContainerName", false, false},
      {"ContainerPriority", false, false},  {"Alpha", false, false},   {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Mark();
    plat::EffectParameterDesc desc;
    std::unique_ptr<IFxParameter> param(CreateFxParameter(c.name, desc));
    EXPECT_EQ(param != nullptr, c.known);
    if (param) {
      EXPECT_EQ(param->IsPerObject(), c.perObject);
    }
    EXPECT_EQ(log.CountContaining(0, std::string("Unknown parameter semantics \"") + c.name + "\""), c.known ? 0 : 1);
  }
  // The number comes from the name's suffix: "quenlor_texchannel5" gives channel 5 and
  // "worldview17" gives index 17.
  std::unique_ptr<IFxParameter> channel(CreateFxParameter("quenlor_texchannel5", {}));
  EXPECT_EQ(dynamic_cast<CFxParamTextureChannel&>(*channel).GetChannel(), 5u);
  std::unique_ptr<IFxParameter> worldview(CreateFxParameter("worldview17", {}));
  EXPECT_EQ(dynamic_cast<CFxParamWorldViewMatrix&>(*worldview).GetIndex(), 17u);
}

TEST_F(EffectTest, LoadingBindsKnownNamesAndReadsTheContainer) {
  auto effect = Make(
      "matrix World; matrix VIEW; matrix Projection; matrix worldview20; matrix worldview21;\n"
      "texture quenlor_texchannel7; texture quenlor_texchannel8;\n"
      "string ContainerName = \"ascsort\"; dword ContainerPriority = 100;\n"
      "technique T { pass { } }\n");
  EXPECT_EQ(effect->GetName(), "test.fx");
  EXPECT_EQ(effect->GetContainerName(), "ascsort");
  EXPECT_EQ(effect->GetContainerPriority(), 100);
  // Unknown names are logged once each; loading goes on without them.
  for (const char* unknown : {"worldview21", "quenlor_texchannel8"})
    EXPECT_EQ(log.CountContaining(0, std::string("Unknown parameter semantics \"") + unknown + "\""), 1) << unknown;
  // The container's two names are read, not bound, and are not unknown either.
  for (const char* bound : {"World", "VIEW", "Projection", "worldview20", "quenlor_texchannel7", "ContainerName",
                            "ContainerPriority"})
    EXPECT_EQ(log.CountContaining(0, std::string("\"") + bound + "\""), 0) << bound;

  // Bound ones are written while drawing: per-frame ones at Begin, per-object ones per item.
  TestTarget target;
  target.matrices = {Translation(1, 2, 3)};
  // Taking the record's size here leaves only the drawing's lines for Lines(mark).
  size_t mark = record().size();
  effect->Begin();
  effect->BeginPass(0, CRenderItem(&target, 0));
  effect->End();
  std::vector<std::string> lines = Lines(mark);
  // One Begin and one BeginPass write each bound matrix once: VIEW and Projection at Begin, World
  // and worldview20 for the item.
  for (const char* name : {"World", "VIEW", "Projection", "worldview20"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Effect SetMatrix ") + name), 1) << name;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Effect SetMatrix worldview21"), 0);

  // An effect without the container parameters gets "nosort" and priority 0, and has no container
  // object.
  auto plain = Make("technique T { pass { } }");
  EXPECT_EQ(plain->GetContainerName(), "nosort");
  EXPECT_EQ(plain->GetContainerPriority(), 0);
  EXPECT_EQ(plain->GetContainer(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Values

TEST_F(EffectTest, MatricesComeFromTheTargetAndTheCamera) {
  TestTarget target;
  target.matrices = {Translation(10, 20, 30), Numbered(1), Numbered(2), Numbered(3), Numbered(4)};
  const CRenderItem item(&target, 0);

  // The item's index 0 picks the target's first matrix, the translation.
  EXPECT_TRUE(MatrixEq(Apply("world", item).matrices.at(0), target.matrices[0]));
  EXPECT_TRUE(MatrixEq(Apply("view", item).matrices.at(0), camera.view));
  EXPECT_TRUE(MatrixEq(Apply("projection", item).matrices.at(0), camera.projection));
  // A per-frame value: no world part, whatever the target.
  EXPECT_TRUE(MatrixEq(Apply("worldviewproj", item).matrices.at(0), camera.view * camera.projection));
  // worldviewNN takes the target's matrix NN whatever the item's index, and multiplies it by the
  // view: with the item at index 0, worldview03 still uses matrices[3].
  EXPECT_TRUE(MatrixEq(Apply("worldview03", item).matrices.at(0), target.matrices[3] * camera.view));
  EXPECT_TRUE(MatrixEq(Apply("worldview00", item).matrices.at(0), target.matrices[0] * camera.view));
  // Once only two matrices are left, indices 2 and 3 are past the end and give the view alone;
  // index 1 still takes its world part.
  target.matrices.resize(2);
  EXPECT_TRUE(MatrixEq(Apply("worldview03", item).matrices.at(0), camera.view));
  EXPECT_TRUE(MatrixEq(Apply("worldview02", item).matrices.at(0), camera.view));
  EXPECT_TRUE(MatrixEq(Apply("worldview01", item).matrices.at(0), target.matrices[1] * camera.view));

  // No camera connected, or one without a camera: identity.
  SetEffectCameraSource(nullptr);
  EXPECT_TRUE(MatrixEq(Apply("view", item).matrices.at(0), CMatrix::Identity()));
  EXPECT_TRUE(MatrixEq(Apply("worldviewproj", item).matrices.at(0), CMatrix::Identity()));
  // A source that reports no camera gives identity, the same as having no source.
  struct NoCamera : IEffectCameraSource {
    bool GetCameraMatrices(CMatrix&, CMatrix&) const override { return false; }
  } none;
  SetEffectCameraSource(&none);
  EXPECT_TRUE(MatrixEq(Apply("projection", item).matrices.at(0), CMatrix::Identity()));
}

TEST_F(EffectTest, TimesComeFromTheFrameTimer) {
  testsupport::FakeClock clock(1000);
  testsupport::ScopedTimerClock scoped(&clock);
  CTimer& timer = CTimer::Instance();
  // Three updates give a nonzero elapsed time and a total time larger than it, so time, lasttime
  // and elapsedtime are three different values. lasttime is time minus elapsed.
  for (int64_t counter : {0, 40, 65}) {
    clock.counter = counter;
    timer.Update();
  }
  ASSERT_GT(timer.GetElapsed(), 0.0);
  ASSERT_GT(timer.GetTime(), timer.GetElapsed());
  // An item with no target: the time parameters need none.
  const CRenderItem none;
  EXPECT_FLOAT_EQ(Apply("time", none).floats.at(0), static_cast<float>(timer.GetTime()));
  EXPECT_FLOAT_EQ(Apply("lasttime", none).floats.at(0), static_cast<float>(timer.GetTime() - timer.GetElapsed()));
  EXPECT_FLOAT_EQ(Apply("elapsedtime", none).floats.at(0), static_cast<float>(timer.GetElapsed()));
}

// Only slot 2 holds a texture. Channel 2 writes it once; channel 0 and an item with no target
// write nothing; lightpos writes nothing at all for this target.
TEST_F(EffectTest, TextureChannelsWriteOnlyWhatTheMaterialHolds) {
  CTextureManager manager;
  TestTarget target;
  target.matrices = {CMatrix::Identity()};
  target.material.textures[2] = manager.CreateTexture("two");
  const CRenderItem item(&target, 0);
  Captured two = Apply("quenlor_texchannel2", item);
  ASSERT_EQ(two.textures.size(), 1u);
  EXPECT_EQ(two.textures[0], target.material.textures[2].GetTexture());
  EXPECT_TRUE(Apply("quenlor_texchannel0", item).textures.empty());
  EXPECT_TRUE(Apply("quenlor_texchannel2", CRenderItem()).textures.empty());
  Captured light = Apply("quenlor_lightpos", item);
  EXPECT_TRUE(light.matrices.empty() && light.floats.empty() && light.textures.empty());
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(EffectTest, DrawProtocolOrdersValuesTransformAndStates) {
  CTextureManager manager;
  const uint8_t pixel[] = {1, 2, 3, 4};
  TestTarget target;
  target.matrices = {Translation(5, 6, 7)};
  target.material.textures[0] = manager.LoadTextureFromRawBuffer("t", pixel, 4, 1, 1, plat::FMT_A8R8G8B8);
  // The fake device names each texture, so the record's SetTexture lines can be matched to this
  // one.
  const std::string texture = plat::fake::TextureName(target.material.textures[0].GetCurrentFrame().get());

  auto effect = Make(
      "matrix View; float Time; matrix World; texture quenlor_texchannel0;\n"
      "technique T { pass { AlphaRef = 9; Texture[0] = <quenlor_texchannel0>; } }\n");
  // Set before Begin, so End has to give back 3 after the pass writes 9.
  device().SetRenderState(plat::fx::RS_ALPHAREF, 3);
  const size_t mark = record().size();
  effect->Begin();
  effect->BeginPass(0, CRenderItem(&target, 0));
  EXPECT_EQ(RenderState(plat::fx::RS_ALPHAREF), 9u);
  float world[16];
  device().GetTransform(plat::TS_WORLD, world);
  // The World parameter's translation becomes the device's world transform: x 5 at [12], z 7 at
  // [14].
  EXPECT_EQ(world[12], 5.0f);
  EXPECT_EQ(world[14], 7.0f);
  effect->BeginPass(1, CRenderItem(&target, 0));  // beyond the pass count: values only
  effect->End();
  EXPECT_EQ(RenderState(plat::fx::RS_ALPHAREF), 3u);

  // Parameters are bound from the last declared to the first.
  const std::vector<std::string> expected = {
      "Effect Begin 1",
      "Effect SetFloat Time 0",
      "Effect SetMatrix View",
      "Effect SetTexture quenlor_texchannel0 " + texture,
      "Effect SetMatrix World",
      "SetTransform 256",
      "Effect Pass 0",
      "SetRenderState 24 9",
      "SetTexture 0 " + texture,
      "Effect SetTexture quenlor_texchannel0 " + texture,
      "Effect SetMatrix World",
      "SetTransform 256",
      "Effect End",
      "SetTexture 0 null",
      "SetRenderState 24 3",
  };
  // Begin writes the per-frame values, Time then View. Each BeginPass writes the per-object values
  // and the transform before the pass, so the device's SetTexture follows the pass states. Pass 1
  // repeats the values with no "Effect Pass" line. End then unbinds the texture and puts AlphaRef
  // back to 3.
  EXPECT_EQ(Lines(mark), expected);
}

TEST_F(EffectTest, NestedBeginsRestoreCorrectly) {
  // CullMode is set to CW on the device beforehand, so restoring it can be told apart from the
  // pass's None.
  auto effect = Make("technique T { pass { Lighting = false; CullMode = None; } }");
  TestTarget target;
  target.matrices = {CMatrix::Identity()};
  device().SetRenderState(plat::fx::RS_CULLMODE, plat::fx::CULL_CW);
  effect->Begin();
  effect->Begin();
  effect->BeginPass(0, CRenderItem(&target, 0));
  EXPECT_EQ(RenderState(plat::fx::RS_LIGHTING), 0u);
  effect->End();
  EXPECT_EQ(RenderState(plat::fx::RS_LIGHTING), 1u);  // the outer Begin has applied no pass
  // This pass runs under the outer Begin, whose End must then put back both Lighting and CW
  // culling.
  effect->BeginPass(0, CRenderItem(&target, 0));
  effect->End();
  EXPECT_EQ(RenderState(plat::fx::RS_LIGHTING), 1u);
  EXPECT_EQ(RenderState(plat::fx::RS_CULLMODE), plat::fx::CULL_CW);
}

TEST_F(EffectTest, DeviceResetReachesTheEffect) {
  auto effect = Make("technique T { pass { } }");
  const size_t mark = record().size();
  effect->OnRelease();
  effect->OnRestore();
  // OnRelease and OnRestore forward to the runtime's lost-device and reset-device notices, once
  // each, in that order.
  EXPECT_EQ(Lines(mark), (std::vector<std::string>{"Effect OnLostDevice", "Effect OnResetDevice"}));
}

TEST_F(EffectTest, EffectsHearTheRenderSystemsResets) {
  auto first = Make("technique T { pass { } }", "first.fx");
  auto second = Make("technique T { pass { } }", "second.fx");
  auto& listeners = engine.renderSystem().GetLostDeviceListeners();
  // Each effect joins the render system's lost-device listeners in creation order.
  ASSERT_EQ(listeners, (std::vector<IOnLostDeviceNotify*>{first.get(), second.get()}));
  engine.renderSystem().OnDeviceLost();
  const size_t mark = record().size();
  engine.renderSystem().RestoreLostDevice();
  std::vector<std::string> lines;
  for (const std::string& line : Lines(mark))
    if (line.rfind("Effect", 0) == 0 || line.rfind("Reset", 0) == 0) lines.push_back(line);
  // Within RestoreLostDevice every listener hears lost before the device reset, and reset after
  // it, in listener order.
  EXPECT_EQ(lines, (std::vector<std::string>{"Effect OnLostDevice", "Effect OnLostDevice", "Reset 800x600 windowed",
                                             "Effect OnResetDevice", "Effect OnResetDevice"}));
  first.reset();
  // Destroying an effect takes it off the listener list.
  EXPECT_EQ(listeners, (std::vector<IOnLostDeviceNotify*>{second.get()}));
}

// Uses its own engine, outside the fixture, so it can be destroyed first. The test has no
// expectations: it passes if destroying the effect after its render system completes.
TEST(EffectLifetime, EffectMayOutliveItsRenderSystem) {
  auto engine = std::make_unique<testsupport::FakeEngine>();
  engine->renderSystem().SetInstanceHandle(plat::GetModuleInstance());
  engine->renderSystem().Initialise(0, "test", false);
  std::unique_ptr<CBaseEffect> effect(CreateDefaultEffect());
  ASSERT_TRUE(effect);
  engine.reset();  // at exit the render queues, and their effects, outlive the render system
  effect.reset();
}

// ---------------------------------------------------------------------------------------------
// Loading

TEST_F(EffectTest, FirstTechniqueTheDeviceRefusesIsPassedOver) {
  WriteData("fog.fx",
            "technique Fogged { pass { FogEnable = true; } }\n"
            "technique Plain { pass { AlphaRef = 4; } }\n");
  Rescan();
  // Refused after the file is written but before loading, so the first technique cannot run and
  // LoadEffect falls back to Plain.
  engine.graphics().RefuseState(plat::fx::StateKind::Render, plat::fx::RS_FOGENABLE);
  std::unique_ptr<CBaseEffect> effect(LoadEffect("fog.fx"));
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->GetName(), "fog.fx");
  effect->Begin();
  effect->BeginPass(0, CRenderItem());
  EXPECT_EQ(RenderState(plat::fx::RS_ALPHAREF), 4u);
  // FogEnable keeps 0 because the Fogged technique was never chosen.
  EXPECT_EQ(RenderState(plat::fx::RS_FOGENABLE), 0u);
  effect->End();
}

// An assignment to a stage the device does not have is left out and named in a WARN; the rest of
// the effect draws as written: stage 0 keeps its picture and its colour.
TEST_F(EffectTest, AStageIndexNoDeviceHasLeavesThatAssignmentOut) {
  WriteData("fish.fx",
            "texture quenlor_texchannel0;\ntexture quenlor_texchannel1;\n"
            "technique T { pass {\n"
            "    Texture[0] = <quenlor_texchannel0>; ColorOp[0] = Modulate;\n"
            "    ColorOp[8] = Disable;\n"
            "    Texture[9] = <quenlor_texchannel1>; } }\n");
  Rescan();
  CTextureManager manager;
  const uint8_t pixel[] = {1, 2, 3, 4};
  TestTarget target;
  target.matrices = {CMatrix::Identity()};
  target.material.textures[0] = manager.LoadTextureFromRawBuffer("t0", pixel, 4, 1, 1, plat::FMT_A8R8G8B8);
  target.material.textures[1] = manager.LoadTextureFromRawBuffer("t1", pixel, 4, 1, 1, plat::FMT_A8R8G8B8);
  const std::string texture = plat::fake::TextureName(target.material.textures[0].GetCurrentFrame().get());
  std::unique_ptr<CBaseEffect> effect(LoadEffect("fish.fx"));
  ASSERT_TRUE(effect);
  EXPECT_EQ(log.Count(LOG_WARN, "Effect [fish.fx] 5:13: stage index [8] of state 'ColorOp' outside 0 to 7, "
                                "assignment left out"),
            1)
      << log.Text();
  EXPECT_EQ(log.Count(LOG_WARN, "Effect [fish.fx] 6:13: stage index [9] of state 'Texture' outside 0 to 7, "
                                "assignment left out"),
            1)
      << log.Text();
  // Stage 0 still binds channel 0's texture with Modulate: dropping the bad assignments removes
  // nothing else.
  effect->Begin();
  effect->BeginPass(0, CRenderItem(&target, 0));
  std::shared_ptr<plat::ITexture> bound;
  ASSERT_EQ(device().GetTexture(0, bound), plat::DEV_OK);
  EXPECT_EQ(plat::fake::TextureName(bound.get()), texture);
  EXPECT_EQ(StageState(0, plat::fx::TSS_COLOROP), plat::fx::TOP_MODULATE);
  effect->End();
}

// Four kinds of failure each give null with their own log line: a technique whose pixel shader the
// fake refuses, a file with no technique, a syntax error whose message carries 3:5, and a missing
// file.
TEST_F(EffectTest, EffectsThatCannotLoadGiveNull) {
  WriteData("shaded.fx", "technique T { pass { PixelShader = ps_1_1; } }\n");
  WriteData("empty.fx", "float A;\n");
  WriteData("bad.fx", "float A;\ntechnique T { pass {\n    Lightnin = false; } }\n");
  Rescan();
  EXPECT_EQ(LoadEffect("shaded.fx"), nullptr);
  EXPECT_TRUE(log.Has(1, "Can't find valid technique in effect \"shaded.fx\"")) << log.Text();
  EXPECT_EQ(LoadEffect("empty.fx"), nullptr);
  EXPECT_TRUE(log.Has(1, "Can't find valid technique in effect \"empty.fx\""));
  EXPECT_EQ(LoadEffect("bad.fx"), nullptr);
  EXPECT_TRUE(log.Has(1, "Error while loading effect \"bad.fx\": Error: 3:5: unknown state 'Lightnin'"))
      << log.Text();
  EXPECT_EQ(LoadEffect("absent.fx"), nullptr);
  EXPECT_TRUE(log.Has(1, "Failed to get file [absent.fx]"));
}

TEST_F(EffectTest, ExceptionsCarryTheirOperation) {
  try {
    // The returned effect is dropped; only the throw matters here.
    Make("technique {", "broken.fx");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetCode(), 0u);
    EXPECT_EQ(e.GetFunction(), "CFxEffectD3D8::LoadEffectFromMem");
    EXPECT_EQ(e.GetDetails().rfind("Error while loading effect \"broken.fx\": Error: 1:", 0), 0u) << e.GetDetails();
  }
}

// ---------------------------------------------------------------------------------------------
// The default effect

TEST_F(EffectTest, DefaultEffectAppliesItsStates) {
  // The built-in effect has no file, so its name is "::default", with the default container and
  // priority.
  std::unique_ptr<CBaseEffect> effect(CreateDefaultEffect());
  ASSERT_TRUE(effect);
  EXPECT_EQ(effect->GetName(), "::default");
  EXPECT_EQ(effect->GetContainerName(), "nosort");
  EXPECT_EQ(effect->GetContainerPriority(), 0);

  CTextureManager manager;
  const uint8_t pixel[] = {1, 2, 3, 4};
  TestTarget target;
  target.matrices = {CMatrix::Identity()};
  target.material.textures[0] = manager.LoadTextureFromRawBuffer("t", pixel, 4, 1, 1, plat::FMT_A8R8G8B8);

  using namespace plat::fx;
  // Its one pass turns off lighting and culling, keeps depth testing and depth writes, blends by
  // source alpha, and modulates stage 0's texture by the diffuse colour for both colour and alpha.
  effect->Begin();
  effect->BeginPass(0, CRenderItem(&target, 0));
  EXPECT_EQ(RenderState(RS_LIGHTING), 0u);
  EXPECT_EQ(RenderState(RS_CULLMODE), CULL_NONE);
  EXPECT_EQ(RenderState(RS_ZENABLE), 1u);
  EXPECT_EQ(RenderState(RS_ZWRITEENABLE), 1u);
  EXPECT_EQ(RenderState(RS_ALPHABLENDENABLE), 1u);
  EXPECT_EQ(RenderState(RS_SRCBLEND), BLEND_SRCALPHA);
  EXPECT_EQ(RenderState(RS_DESTBLEND), BLEND_INVSRCALPHA);
  for (uint32_t op : {TSS_COLOROP, TSS_ALPHAOP}) EXPECT_EQ(StageState(0, op), TOP_MODULATE);
  for (uint32_t arg : {TSS_COLORARG1, TSS_ALPHAARG1}) EXPECT_EQ(StageState(0, arg), TA_TEXTURE);
  for (uint32_t arg : {TSS_COLORARG2, TSS_ALPHAARG2}) EXPECT_EQ(StageState(0, arg), TA_DIFFUSE);
  std::shared_ptr<plat::ITexture> bound;
  device().GetTexture(0, bound);
  // The stage gets the current frame of material slot 0.
  EXPECT_EQ(bound, target.material.textures[0].GetCurrentFrame());
  effect->End();
  // End returns lighting and blending to the device's defaults.
  EXPECT_EQ(RenderState(RS_LIGHTING), 1u);
  EXPECT_EQ(RenderState(RS_ALPHABLENDENABLE), 0u);

  // Each call makes an effect of its own.
  std::unique_ptr<CBaseEffect> other(CreateDefaultEffect());
  EXPECT_NE(other.get(), effect.get());
}

TEST(DefaultEffectText, IsTheOneTheFormatDocumentShows) {
  std::string doc = testsupport::ReadFile(QUENLOR_EFFECT_DOC);
  std::smatch match;
  // The lazy match takes the first fx code fence after the heading, and its body has to equal the
  // built-in text exactly.
  ASSERT_TRUE(std::regex_search(doc, match, std::regex("## The default effect[\\s\\S]*?```fx\n([\\s\\S]*?)```")));
  EXPECT_EQ(match[1].str(), GetDefaultEffectText());
}
