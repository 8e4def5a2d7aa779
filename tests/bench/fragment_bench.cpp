// What a draw's fragments cost: one full-screen quad (800 x 600) through each of the game's
// effects (data/effects) and on each texture format its pictures come in, against the bare
// loop's textured quad (bare_loop.h: its own window and context, one RGBA texture, modulated by
// the vertex colour and blended). Each frame clears, draws the one quad, presents and finishes
// (glFinish), so the rasteriser's work is counted; the picture is a colour gradient with alpha
// 0xC0, so blending has work to do, or opaque where the case says so.
//
// Reported per case: the frame's wall time and the processor time of every thread of the
// process (the rasteriser's included), which a busy machine changes far less; the ratios of
// both to the bare quad's are printed last. Run with SDL_VIDEODRIVER=offscreen (the default it
// sets when unset); LP_NUM_THREADS=0 has the rasteriser draw on the calling thread.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bare_loop.h"
#include "bench_rounds.h"
#include "game_device.h"
#include "dds_writer.h"
#include "platform/effect_runtime.h"
#include "platform/fx_format.h"
#include "platform/gl/gl_system.h"
#include "platform/vertex_format.h"

namespace {

const int kWidth = 800;
const int kHeight = 600;

struct Vertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};

// The same quad for the skinning program: positions in pixels, moved to the screen by its
// projection.
struct SkinVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

// One case: an effect file, the format of its picture and what the game sets beside it.
struct Case {
  std::string name;
  std::string effect;           // file in data/effects
  plat::PixelFormat format;     // FMT_UNKNOWN: no picture
  bool opaque = false;          // the picture's alpha is 1 everywhere
  uint32_t factor = 0xFFFFFFFF;  // the texture factor (the sprites' alpha)
  bool fog = false;             // fog on, as the fish in the fog have it
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  const std::pair<const char*, plat::PixelFormat> formats[] = {
      {"A8R8G8B8", plat::FMT_A8R8G8B8}, {"DXT1", plat::FMT_DXT1}, {"DXT5", plat::FMT_DXT5}};
  for (const char* effect : {"TranspNoLight", "TranspNoLight_filtered", "TranspNoZForGui", "Transp_for_fish", "opaque"})
    for (const auto& format : formats) cases.push_back({std::string(effect) + "/" + format.first, effect, format.second});
  cases.push_back({"TranspNoLight/A8R8G8B8 opaque", "TranspNoLight", plat::FMT_A8R8G8B8, true});
  cases.push_back({"TranspNoLight/DXT1 opaque", "TranspNoLight", plat::FMT_DXT1, true});
  cases.push_back({"TranspNoLight/A8R8G8B8 factor 0.75", "TranspNoLight", plat::FMT_A8R8G8B8, false, 0xBFFFFFFF});
  cases.push_back({"Transp_for_fish/A8R8G8B8 fog", "Transp_for_fish", plat::FMT_A8R8G8B8, false, 0xFFFFFFFF, true});
  cases.push_back({"Diffuse", "Diffuse", plat::FMT_UNKNOWN});
  cases.push_back({"fade", "fade", plat::FMT_UNKNOWN, false, 0x80203040});
  return cases;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The gradient as ARGB words, alpha 0xC0 or opaque.
std::vector<uint32_t> Picture(bool opaque) {
  std::vector<uint32_t> argb = bench::GradientPixels(kWidth, kHeight);  // R, G, B, A bytes
  for (uint32_t& p : argb) {
    const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
    p = (opaque ? 0xFF000000u : 0xC0000000u) | r << 16 | g << 8 | b;
  }
  return argb;
}

struct Scene {
  std::shared_ptr<plat::IGraphicsSystem> system;
  std::unique_ptr<plat::IWindow> window;
  std::shared_ptr<plat::IDevice> device;
  std::map<std::string, std::unique_ptr<plat::IEffect>> effects;
  std::map<std::string, std::shared_ptr<plat::ITexture>> textures;  // by format and opacity
  std::vector<Vertex> quad;
  std::vector<SkinVertex> skinQuad;
  bench::BareLoop bare;
  std::vector<bench::BareLoop::Vertex> bareQuad, none;
};

Scene* g_scene = nullptr;

std::string TextureKey(plat::PixelFormat format, bool opaque) {
  return std::to_string(format) + (opaque ? " opaque" : "");
}

bool MakeTexture(Scene& s, plat::PixelFormat format, bool opaque) {
  const std::vector<uint32_t> argb = Picture(opaque);
  std::vector<uint8_t> bytes = ddswriter::EncodeLevel(argb, kWidth, kHeight, format);
  std::shared_ptr<plat::ITexture>& texture = s.textures[TextureKey(format, opaque)];
  return s.device->CreateTexture(kWidth, kHeight, 1, 0, format, plat::POOL_MANAGED, texture) == plat::DEV_OK &&
         texture->UploadLevel(0, bytes.data(), bytes.size()) == plat::DEV_OK;
}

bool SetUp() {
  g_scene = new Scene;
  Scene& s = *g_scene;
  s.system = plat::gl::CreateGlGraphicsSystem();
  if (!s.system) return false;
  if (!bench::OpenGameDevice(*s.system, kWidth, kHeight, s.window, s.device)) return false;
  for (const Case& c : Cases()) {
    if (!s.effects.count(c.effect)) {
      plat::fx::EffectDesc effect;
      std::string error;
      if (!plat::fx::Parse(ReadText(std::string(QUENLOR_DATA_EFFECTS) + "/" + c.effect + ".fx"), effect, error)) {
        std::fprintf(stderr, "fragment_bench: %s.fx: %s\n", c.effect.c_str(), error.c_str());
        return false;
      }
      std::unique_ptr<plat::IEffect>& made = s.effects[c.effect];
      if (s.device->CreateEffect(effect, made) != plat::DEV_OK) return false;
      const int technique = made->FindNextValidTechnique(-1);
      if (technique < 0 || made->SetTechnique(technique) != plat::DEV_OK) {
        std::fprintf(stderr, "fragment_bench: %s.fx: no technique the device runs\n", c.effect.c_str());
        return false;
      }
    }
    if (c.format != plat::FMT_UNKNOWN && !s.textures.count(TextureKey(c.format, c.opaque)) &&
        !MakeTexture(s, c.format, c.opaque))
      return false;
  }
  const Vertex corners[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                             {kWidth, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                             {0, kHeight, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                             {kWidth, kHeight, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
  for (int i : {0, 1, 2, 1, 3, 2}) {
    s.quad.push_back(corners[i]);
    s.skinQuad.push_back({corners[i].x, corners[i].y, 0.5f, corners[i].colour, corners[i].u, corners[i].v});
  }
  bench::BareLoop::AddQuad(s.bareQuad, 0, 0, kWidth, kHeight);
  return s.bare.Open(kWidth, kHeight, bench::GradientPixels(kWidth, kHeight), kWidth, kHeight);
}

void TearDown() {
  g_scene->bare.Close();
  delete g_scene;
}

// The effect's texture parameter, if it has one.
int TextureParameter(const plat::IEffect& effect) {
  for (uint32_t i = 0; i < effect.GetParameterCount(); ++i)
    if (effect.GetParameterDesc(i)->type == plat::fx::ParamType::Texture) return static_cast<int>(i);
  return -1;
}

// One frame of the case; with `samples`, the samples its quad drew.
void Frame(const Case& c, uint64_t* samples = nullptr) {
  Scene& s = *g_scene;
  plat::IDevice& d = *s.device;
  plat::IEffect& effect = *s.effects.at(c.effect);
  d.BeginScene();
  d.Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  d.SetRenderState(plat::fx::RS_TEXTUREFACTOR, c.factor);
  d.SetRenderState(plat::fx::RS_FOGENABLE, c.fog ? 1 : 0);
  if (c.fog) d.SetRenderState(plat::fx::RS_FOGCOLOR, 0xFF305070u);
  const int parameter = TextureParameter(effect);
  if (parameter >= 0)
    effect.SetTexture(static_cast<uint32_t>(parameter),
                      c.format == plat::FMT_UNKNOWN ? nullptr : s.textures.at(TextureKey(c.format, c.opaque)));
  // The skinning effect's matrices: every palette entry as it is, the projection from pixels (top
  // row first) onto the screen.
  const bool skinned = c.effect == "Transp_for_fish";
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static const float projection[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
  for (uint32_t i = 0; i < effect.GetParameterCount(); ++i) {
    const plat::EffectParameterDesc* desc = effect.GetParameterDesc(i);
    if (desc->type == plat::fx::ParamType::Matrix) effect.SetMatrix(i, desc->name == "projection" ? projection : identity);
  }
  unsigned query = 0;
  if (samples) {
    glGenQueries(1, &query);
    glBeginQuery(GL_SAMPLES_PASSED, query);
  }
  unsigned passes = 0;
  effect.Begin(passes);
  for (unsigned pass = 0; pass < passes; ++pass) {
    effect.Pass(pass);
    if (skinned) {
      d.SetVertexFormat(plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_TEX1);
      d.DrawPrimitiveFromMemory(plat::PT_TRIANGLELIST, 2, s.skinQuad.data(), sizeof(SkinVertex));
    } else {
      d.SetVertexFormat(plat::FVF_XYZRHW | plat::FVF_DIFFUSE | plat::FVF_TEX1);
      d.DrawPrimitiveFromMemory(plat::PT_TRIANGLELIST, 2, s.quad.data(), sizeof(Vertex));
    }
  }
  effect.End();
  d.EndScene();
  if (samples) {
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 passed = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &passed);
    glDeleteQueries(1, &query);
    *samples = passed;
  }
  d.Present();
  glFinish();
}

void BM_Effect(benchmark::State& state, const Case& c) {
  for (auto _ : state) Frame(c);
}

void BM_BareQuad(benchmark::State& state) {
  for (auto _ : state) g_scene->bare.Frame(g_scene->none, g_scene->bareQuad);
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::InitializeRounds(argc, argv)) return 1;
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!SetUp()) {
    std::fprintf(stderr, "fragment_bench: cannot make the GL scene\n");
    return 1;
  }
  const std::vector<Case> cases = Cases();
  benchmark::RegisterBenchmark("bare quad", BM_BareQuad)
      ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
  for (const Case& c : cases)
    benchmark::RegisterBenchmark(c.name.c_str(), BM_Effect, c)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const double bareTime = reporter.Time("bare quad/"), bareWork = reporter.ProcessorTime("bare quad/");
  std::printf("\nOne full-screen quad against the bare textured quad (%.3f ms, %.3f ms of processor time;\n"
              "medians of the rounds; screens: the samples the quad drew over the screen's pixels):\n"
              "%-36s %10s %10s %10s\n", bareTime, bareWork, "effect/picture", "x wall", "x work", "screens");
  for (const Case& c : cases) {
    const double time = reporter.Time(c.name + "/"), work = reporter.ProcessorTime(c.name + "/");
    if (time <= 0) continue;
    uint64_t samples = 0;
    Frame(c, &samples);
    std::printf("%-36s %10.2f %10.2f %10.2f\n", c.name.c_str(), bareTime > 0 ? time / bareTime : 0.0,
                bareWork > 0 ? work / bareWork : 0.0,
                static_cast<double>(samples) / (static_cast<double>(kWidth) * kHeight));
  }
  TearDown();
  benchmark::Shutdown();
  return 0;
}
