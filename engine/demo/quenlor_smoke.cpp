// quenlor_smoke: opens the window in the game's video mode (800 x 600 x 32, windowed) through
// CApplication::Run, clears every frame to one colour and ends when the window closes.
//
//   quenlor_smoke [--frames N] [--shot file.png] [--close-after N]
//
// --frames N stops after N frames; --shot writes the last back buffer as PNG at the end;
// --close-after N posts a close request after frame N, as the close box would. The log
// "vasklog.txt" goes to the current folder. Exit code 0, 1 on an engine error or a failed
// shot, 2 for bad arguments.
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "quenlor_application.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_root.h"

using namespace Quenlor;

namespace {

const uint32_t CLEAR_COLOUR = 0xFF336699u;

struct Options {
  long frames = -1;      // -1: until the window closes
  long closeAfter = -1;  // -1: never
  std::string shot;
};

void Usage() {
  std::fprintf(stderr, "usage: quenlor_smoke [--frames N] [--shot file.png] [--close-after N]\n");
}

bool ParseCount(const char* text, long& value) {
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text, &end, 10);
  return errno == 0 && end != text && *end == '\0' && value > 0;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (name == "--frames") {
      if (!ParseCount(value, options.frames)) return false;
    } else if (name == "--close-after") {
      if (!ParseCount(value, options.closeAfter)) return false;
    } else if (name == "--shot") {
      options.shot = value;
      if (options.shot.empty()) return false;
    } else {
      return false;
    }
  }
  return true;
}

class CSmokeApplication : public CApplication,
                          public CAppInputHandler,
                          public CFrameHandler,
                          public IRenderQueueRunner {
 public:
  explicit CSmokeApplication(const Options& options) : CApplication(plat::GetModuleInstance()), m_Options(options) {
    // As the game does: mode 0 need not be the one it wants.
    int mode = -1;
    if (!CD3D9RenderSystem::Instance().FindVideoMode(mode, 800, 600, 32))
      QUENLOR_EXCEPT(ERR_GENERAL, "Video mode 800x600x32 is missing", "CSmokeApplication::CSmokeApplication");
    m_nVideoMode = static_cast<unsigned>(mode);
    m_nFullscreen = 0;
    m_pInputHandler = this;
  }

  int Initialize() override {
    CRoot::Instance().AddFrameHandler(this);
    CRoot::Instance().SetRenderQueues(this);
    return 0;
  }

  int Deinitialize() override {
    CRoot::Instance().SetRenderQueues(nullptr);
    std::printf("quenlor_smoke: %ld frames\n", m_nFrames);
    if (!m_Options.shot.empty() && !WriteShot()) return 1;
    return 0;
  }

  void RunQueues() override {
    plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
    device->Clear(0, nullptr, plat::CLEAR_TARGET | plat::CLEAR_ZBUFFER, CLEAR_COLOUR, 1.0f, 0);
  }

  bool FrameEnded(const CFrameEvent&) override {
    ++m_nFrames;
    if (m_nFrames == m_Options.closeAfter) m_pRenderWindow->GetPlatformWindow()->PostCloseRequest();
    return m_nFrames != m_Options.frames;
  }

 private:
  bool WriteShot() {
    plat::ISurface* backBuffer = m_pRenderWindow->GetBackBufferSurface();
    plat::SurfaceDesc desc;
    std::vector<uint32_t> argb;
    if (!backBuffer || backBuffer->GetDesc(desc) != plat::DEV_OK || backBuffer->ReadPixels(argb) != plat::DEV_OK) {
      LogWrite(LOG_ERROR, "quenlor_smoke: the back buffer cannot be read");
      return false;
    }
    std::vector<unsigned char> rgb(argb.size() * 3);
    for (size_t i = 0; i < argb.size(); ++i) {
      rgb[i * 3 + 0] = static_cast<unsigned char>(argb[i] >> 16);
      rgb[i * 3 + 1] = static_cast<unsigned char>(argb[i] >> 8);
      rgb[i * 3 + 2] = static_cast<unsigned char>(argb[i]);
    }
    int width = static_cast<int>(desc.width), height = static_cast<int>(desc.height);
    if (!stbi_write_png(m_Options.shot.c_str(), width, height, 3, rgb.data(), width * 3)) {
      LogWrite(LOG_ERROR, "quenlor_smoke: cannot write " + m_Options.shot);
      return false;
    }
    LogWrite(LOG_INFO, "quenlor_smoke: wrote " + m_Options.shot);
    return true;
  }

  Options m_Options;
  long m_nFrames = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    Usage();
    return 2;
  }
  CLog::Instance().Open("vasklog.txt");
  try {
    CSmokeApplication application(options);
    return application.Run();
  } catch (const Exception& e) {
    // Its text is in the log already.
    std::fprintf(stderr, "quenlor_smoke: %s\n", e.GetFullText().c_str());
    return 1;
  }
}
