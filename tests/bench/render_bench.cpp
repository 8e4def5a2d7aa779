// The engine's frame against a plain SDL/GL loop (bare_loop.h: its own window and context, no
// engine present path), on SDL's offscreen driver at 800 x 600 (run with
// SDL_VIDEODRIVER=offscreen):
//   - N sprites through CSprite, the render queue and "TranspNoLight.fx", one draw each, against
//     the same N textured, blended quads in one bare glDrawArrays;
//   - N quads of one sprite sheet (one draw) against the same bare draw;
//   - an empty engine frame (clear, camera, queue) against a bare clear;
//   - the same 800 x 600 picture (a full-screen quad and 100 sprites, one draw each) presented
//     into an 800 x 600 window and into a 1280 x 1024 one, letterboxed, each on a device of its
//     own: the cost of a window of another size, against the floor, one full-window textured
//     quad in a bare window of each size.
// Every frame presents through the device and ends with glFinish, so the GPU's work is counted.
// Each case runs 5 times, interleaved with the others; the ratios engine / bare of the medians
// and the backend's GL calls per sprite are printed last.
#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Sprites/sprite.h"
#include "bare_loop.h"
#include "bench_rounds.h"
#include "game_device.h"
#include "Sprites/spritevb.h"
#include "platform/fx_format.h"
#include "platform/gl/gl_calls.h"
#include "platform/gl/gl_system.h"
#include "platform/vertex_format.h"
#include "quenlor_camera.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_renderqueue.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_root.h"
#include "quenlor_rsbasic.h"
#include "quenlor_texturemanager.h"

using namespace Quenlor;
using BareVertex = bench::BareLoop::Vertex;

namespace {

const int kWidth = 800;
const int kHeight = 600;
const int kSize = 64;  // sprite edge in pixels
const int kCounts[] = {1, 100, 1000, 4000};

// The engine over GL with its data folder, made once for the whole program.
struct Scene {
  std::string folder;
  std::unique_ptr<CRoot> root;
  std::unique_ptr<CD3D9RenderSystem> renderSystem;
  CD3D9RenderWindow* window = nullptr;
  std::shared_ptr<CRenderQueue> queue;
  std::unique_ptr<CCamera> camera;
  std::vector<std::unique_ptr<CSprite>> sprites;
  CSpriteVB* sheet = nullptr;
  bench::BareLoop bare;

  plat::IDevice* device() { return renderSystem->GetDevice(); }
};

Scene* g_scene = nullptr;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A white square whose alpha falls off towards the edges, so blending has work to do.
std::vector<uint32_t> SpritePixels() {
  std::vector<uint32_t> pixels(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      int edge = std::min(std::min(x, y), std::min(kSize - 1 - x, kSize - 1 - y));
      uint32_t alpha = static_cast<uint32_t>(std::min(255, 64 + edge * 12));
      pixels[y * kSize + x] = (alpha << 24) | 0x00FFFFFFu;  // stb wants R, G, B, A bytes: white is white
    }
  return pixels;
}

// Sprite i's centre in world units: origin at the screen's centre, y up, one unit a pixel.
void Position(int i, float& x, float& y) {
  const int columns = (kWidth - kSize) / 16, rows = (kHeight - kSize) / 16;
  x = static_cast<float>((i * 7) % columns * 16 - (kWidth - kSize) / 2);
  y = static_cast<float>((i * 3 + i / columns) % rows * 16 - (kHeight - kSize) / 2);
}

// One window and a device of an 800 x 600 back buffer on it, drawing the letterbox cases' picture.
struct WindowDevice {
  std::unique_ptr<plat::IWindow> window;
  std::shared_ptr<plat::IDevice> device;
  std::shared_ptr<plat::ITexture> background, sprite;
};

struct ScreenVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};

std::shared_ptr<plat::IGraphicsSystem> g_windowSystem;
std::map<int, WindowDevice> g_windowDevices;  // by window width
// Bare windows of those sizes, each with one full-window quad of the 800 x 600 gradient.
struct BareWindow {
  bench::BareLoop loop;
  std::vector<BareVertex> quad, none;
};
std::map<int, std::unique_ptr<BareWindow>> g_bareWindows;  // by window width

bool OpenBareWindow(int width, int height) {
  auto& bare = g_bareWindows[width];
  bare = std::make_unique<BareWindow>();
  bench::BareLoop::AddQuad(bare->quad, 0, 0, static_cast<float>(width), static_cast<float>(height));
  return bare->loop.Open(width, height, bench::GradientPixels(kWidth, kHeight), kWidth, kHeight);
}

bool OpenWindowDevice(int width, int height) {
  if (!g_windowSystem) g_windowSystem = plat::gl::CreateGlGraphicsSystem();
  if (!g_windowSystem) return false;
  WindowDevice& w = g_windowDevices[width];
  if (!bench::OpenGameDevice(*g_windowSystem, static_cast<unsigned>(width), static_cast<unsigned>(height), w.window,
                             w.device))
    return false;
  std::vector<uint32_t> gradient(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      gradient[static_cast<size_t>(y) * kWidth + x] = 0xFF000040u | static_cast<uint32_t>(x * 255 / (kWidth - 1)) << 16 |
                                                       static_cast<uint32_t>(y * 255 / (kHeight - 1)) << 8;
  std::vector<uint32_t> sprite = SpritePixels();  // white: the same words as ARGB
  plat::IDevice& d = *w.device;
  return d.CreateTexture(kWidth, kHeight, 1, 0, plat::FMT_X8R8G8B8, plat::POOL_MANAGED, w.background) == plat::DEV_OK &&
         w.background->UploadLevel(0, gradient.data(), static_cast<uint32_t>(gradient.size() * 4)) == plat::DEV_OK &&
         d.CreateTexture(kSize, kSize, 1, 0, plat::FMT_A8R8G8B8, plat::POOL_MANAGED, w.sprite) == plat::DEV_OK &&
         w.sprite->UploadLevel(0, sprite.data(), static_cast<uint32_t>(sprite.size() * 4)) == plat::DEV_OK;
}

void AddScreenQuad(std::vector<ScreenVertex>& out, float left, float top, float right, float bottom, uint32_t colour) {
  const ScreenVertex corners[4] = {{left, top, 0.5f, 1, colour, 0, 0}, {right, top, 0.5f, 1, colour, 1, 0},
                                   {left, bottom, 0.5f, 1, colour, 0, 1}, {right, bottom, 0.5f, 1, colour, 1, 1}};
  for (int i : {0, 1, 2, 1, 3, 2}) out.push_back(corners[i]);
}

// The picture: the background opaque, then 100 sprites blended, each its own draw.
void WindowFrame(WindowDevice& w) {
  static std::vector<ScreenVertex> background, sprites;
  if (background.empty()) {
    AddScreenQuad(background, 0, 0, kWidth, kHeight, 0xFFFFFFFFu);
    for (int i = 0; i < 100; ++i) {
      float x, y;
      Position(i, x, y);
      const float left = x + kWidth / 2 - kSize / 2, top = kHeight / 2 - y - kSize / 2;
      AddScreenQuad(sprites, left, top, left + kSize, top + kSize, 0xBFFFFFFFu);
    }
  }
  plat::IDevice& d = *w.device;
  d.BeginScene();
  d.Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  d.SetRenderState(plat::fx::RS_ZENABLE, 0);
  d.SetRenderState(plat::fx::RS_LIGHTING, 0);
  d.SetRenderState(plat::fx::RS_CULLMODE, plat::fx::CULL_NONE);
  d.SetVertexFormat(plat::FVF_XYZRHW | plat::FVF_DIFFUSE | plat::FVF_TEX1);
  d.SetTexture(0, w.background);
  d.SetRenderState(plat::fx::RS_ALPHABLENDENABLE, 0);
  d.DrawPrimitiveFromMemory(plat::PT_TRIANGLELIST, 2, background.data(), sizeof(ScreenVertex));
  d.SetTexture(0, w.sprite);
  d.SetRenderState(plat::fx::RS_ALPHABLENDENABLE, 1);
  d.SetRenderState(plat::fx::RS_SRCBLEND, plat::fx::BLEND_SRCALPHA);
  d.SetRenderState(plat::fx::RS_DESTBLEND, plat::fx::BLEND_INVSRCALPHA);
  for (size_t i = 0; i < sprites.size(); i += 6)
    d.DrawPrimitiveFromMemory(plat::PT_TRIANGLELIST, 2, &sprites[i], sizeof(ScreenVertex));
  d.EndScene();
  d.Present();
  glFinish();
}

bool SetUp() {
  char pattern[] = "/tmp/render_benchXXXXXX";
  if (!mkdtemp(pattern)) return false;
  g_scene = new Scene;
  Scene& s = *g_scene;
  s.folder = pattern;
  const std::string game = s.folder + "/game";
  std::filesystem::create_directories(game);
  WriteText(game + "/TranspNoLight.fx", ReadText(std::string(QUENLOR_DATA_EFFECTS) + "/TranspNoLight.fx"));
  std::vector<uint32_t> pixels = SpritePixels();
  if (!stbi_write_png((game + "/benchsprite.png").c_str(), kSize, kSize, 4, pixels.data(), kSize * 4)) return false;
  if (!stbi_write_png((game + "/benchsheet.png").c_str(), kSize, kSize, 4, pixels.data(), kSize * 4)) return false;
  WriteText(game + "/bench.map", "# 1 # benchsheet.png # 10 # 64 64\n0 0 1 1\n");

  std::shared_ptr<plat::IGraphicsSystem> graphics = plat::gl::CreateGlGraphicsSystem();
  if (!graphics) return false;
  s.root = std::make_unique<CRoot>();
  CRoot::ReplaceInstance(s.root.get());
  s.renderSystem = std::make_unique<CD3D9RenderSystem>(graphics);
  CD3D9RenderSystem::ReplaceInstance(s.renderSystem.get());
  int mode = -1;
  if (!s.renderSystem->FindVideoMode(mode, kWidth, kHeight, 32)) return false;
  s.window = s.root->CreateRenderWindow(static_cast<unsigned>(mode), plat::GetModuleInstance(), "", false);
  if (!s.window) return false;
  CResourceManager::Instance().Init(game.c_str(), true);

  s.queue = std::make_shared<CRenderQueue>();
  getCurrentRenderQueue() = s.queue;
  s.camera = std::make_unique<CCamera>("ortho", CVector3(0, 0, -10), CVector3(0, 0, 0), 45.0f, 1.0f, 2000.0f);
  s.camera->SetOrthographic(true);
  s.camera->UpdateProjection();
  s.camera->ProcessTree(CNode::PROCESS_WORLD_MATRIX);
  s.queue->AddCamera(s.camera.get());

  for (int i = 0; i < 4000; ++i) {
    s.sprites.push_back(std::make_unique<CSprite>("benchsprite.png", 0xFFFFFFFFu, false, true));
    s.sprites.back()->setAlpha(0.75f);
  }
  CSpriteVBArray::getSingleton().add("bench.map");
  s.sheet = CSpriteVBArray::getSingleton().get("bench.map");
  if (!s.sheet) return false;

  if (!OpenWindowDevice(800, 600) || !OpenWindowDevice(1280, 1024)) return false;
  if (!OpenBareWindow(800, 600) || !OpenBareWindow(1280, 1024)) return false;
  // The bare loop's own window and context, with its own copy of the picture.
  return s.bare.Open(kWidth, kHeight, pixels, kSize, kSize);
}

void TearDown() {
  g_bareWindows.clear();
  g_windowDevices.clear();
  g_windowSystem.reset();
  Scene& s = *g_scene;
  s.bare.Close();
  CSpriteVBArray::getSingleton().clear();
  s.sprites.clear();
  CTextureManager::Instance().DeleteTexture("benchsprite.png");
  getCurrentRenderQueue().reset();
  s.queue.reset();
  CD3D9RenderSystem::ReplaceInstance(nullptr);
  CRoot::ReplaceInstance(nullptr);
  std::filesystem::remove_all(s.folder);
  delete g_scene;
}

void Finish() {
  g_scene->device()->Present();
  glFinish();
}

// The engine's frame: clear, camera, whatever `queue` adds, the queue drawn and emptied.
template <typename Queue>
void EngineFrame(Queue&& queue) {
  plat::IDevice* device = g_scene->device();
  device->BeginScene();
  device->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  CRSSetCamera(0).Execute();
  CRSSetCameraMatrices().Execute();
  queue();
  CRSRenderTargets().Execute();
  CRSClearTargets().Execute();
  device->EndScene();
  Finish();
}

void SpriteFrame(int count) {
  EngineFrame([count] {
    for (int i = 0; i < count; ++i) {
      float x, y;
      Position(i, x, y);
      g_scene->sprites[i]->drawAt(CVector3(x, y, 0));
    }
  });
}

void SheetFrame(int count) {
  EngineFrame([count] {
    CSpriteVBArray::getSingleton().resetAll();
    for (int i = 0; i < count; ++i) {
      float x, y;
      Position(i, x, y);
      g_scene->sheet->addQuad(0, CVector3(x, y, 0), 0.0f, 0xBFFFFFFFu);
    }
    CSpriteVBArray::getSingleton().queueAll();
  });
}

// `count` quads as two triangles each, in target pixels.
std::vector<BareVertex> BareQuads(int count) {
  std::vector<BareVertex> vertices;
  vertices.reserve(static_cast<size_t>(count) * 6);
  for (int i = 0; i < count; ++i) {
    float x, y;
    Position(i, x, y);
    const float left = x + kWidth / 2 - kSize / 2, top = kHeight / 2 - y - kSize / 2;
    bench::BareLoop::AddQuad(vertices, left, top, left + kSize, top + kSize, 0xBFFFFFFFu);
  }
  return vertices;
}

// The same picture as one draw of plain GL in the bare loop's own window: no engine and no
// present path between.
void BareFrame(const std::vector<BareVertex>& vertices) { g_scene->bare.Frame({}, vertices); }

// Frames per second as a rate counter; the frame itself is the iteration.
void Report(benchmark::State& state) {
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EngineSprites(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) SpriteFrame(count);
  Report(state);
}

void BM_EngineSheet(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) SheetFrame(count);
  Report(state);
}

void BM_BareQuads(benchmark::State& state) {
  const std::vector<BareVertex> vertices = BareQuads(static_cast<int>(state.range(0)));
  for (auto _ : state) BareFrame(vertices);
  Report(state);
}

void BM_EngineEmpty(benchmark::State& state) {
  for (auto _ : state) EngineFrame([] {});
  Report(state);
}

void BM_BareEmpty(benchmark::State& state) {
  const std::vector<BareVertex> none;
  for (auto _ : state) BareFrame(none);
  Report(state);
}

// The letterbox picture in a window `range(0)` pixels wide (800 x 600 or 1280 x 1024).
void BM_Window(benchmark::State& state) {
  WindowDevice& w = g_windowDevices.at(static_cast<int>(state.range(0)));
  for (auto _ : state) WindowFrame(w);
  Report(state);
}

BENCHMARK(BM_EngineSprites)->Arg(1)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineSheet)->Arg(1)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareQuads)->Arg(1)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EngineEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();
// One opaque full-window textured quad in a bare window `range(0)` pixels wide.
void BM_BareWindow(benchmark::State& state) {
  BareWindow& bare = *g_bareWindows.at(static_cast<int>(state.range(0)));
  for (auto _ : state) bare.loop.Frame(bare.quad, bare.none);
  Report(state);
}

BENCHMARK(BM_Window)->Arg(800)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareWindow)->Arg(800)->Arg(1280)->Unit(benchmark::kMillisecond)->UseRealTime();

// Backend GL calls of one engine frame of `count` sprites (the first frame is left out: it
// may set up what later frames keep).
uint64_t CallsOfSpriteFrame(int count) {
  SpriteFrame(count);
  const uint64_t before = plat::gl::GlCallCount();
  SpriteFrame(count);
  return plat::gl::GlCallCount() - before;
}

void PrintRatios(const bench::MedianReporter& r) {
  auto ratio = [&](const std::string& engine, const std::string& bare) {
    const double e = r.Time(engine), b = r.Time(bare);
    // Engine frames per second over bare frames per second: bare time over engine time.
    return e > 0 && b > 0 ? b / e : 0.0;
  };
  std::printf("\nFrame rate, engine / bare (median of the rounds; 1.0 = as fast as bare GL):\n");
  std::printf("%8s %10s %10s\n", "N", "sprites", "sheet");
  for (int n : kCounts) {
    const std::string arg = std::to_string(n);
    std::printf("%8d %10.3f %10.3f\n", n, ratio("BM_EngineSprites/" + arg, "BM_BareQuads/" + arg),
                ratio("BM_EngineSheet/" + arg, "BM_BareQuads/" + arg));
  }
  std::printf("%8s %10.3f\n", "empty", ratio("BM_EngineEmpty/", "BM_BareEmpty/"));

  const double small = r.Time("BM_Window/800"), large = r.Time("BM_Window/1280");
  const double bareSmall = r.Time("BM_BareWindow/800"), bareLarge = r.Time("BM_BareWindow/1280");
  std::printf("\nThe same picture in a 1280 x 1024 window, letterboxed: %.3f x the 800 x 600 window's frame,\n"
              "%.3f ms more (%.3f against %.3f ms). The floor: a bare full-window textured quad's frame takes\n"
              "%.3f ms at 1280 x 1024, %.3f ms more than at 800 x 600 (%.3f ms).\n",
              small > 0 ? large / small : 0.0, large - small, large, small, bareLarge, bareLarge - bareSmall,
              bareSmall);

  const uint64_t one = CallsOfSpriteFrame(1), many = CallsOfSpriteFrame(1000);
  std::printf("\nGL calls: empty frame with one sprite %llu, per further sprite %.1f\n",
              static_cast<unsigned long long>(one), static_cast<double>(many - one) / 999.0);
  for (int width : {800, 1280}) {
    WindowFrame(g_windowDevices.at(width));
    const uint64_t before = plat::gl::GlCallCount();
    WindowFrame(g_windowDevices.at(width));
    std::printf("GL calls: letterbox picture in the %d-pixel-wide window %llu\n", width,
                static_cast<unsigned long long>(plat::gl::GlCallCount() - before));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::InitializeRounds(argc, argv)) return 1;
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!SetUp()) {
    std::fprintf(stderr, "render_bench: cannot make the GL scene\n");
    return 1;
  }
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter);
  TearDown();
  benchmark::Shutdown();
  return 0;
}
