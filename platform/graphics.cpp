/*
 * Picks the backend when the program is built and keeps, in a file-level string, why the last
 * creation failed. It also supplies the program's handle and the standard modes that every backend
 * adds to its mode list.
 */
#include "platform/graphics.h"

#include "platform/fake/fake_graphics.h"
#ifdef QUENLOR_WITH_GL
#include "platform/gl/gl_system.h"
#endif

namespace plat {

namespace {
// Only its address matters: it is what the program's handle points at.
char g_ModuleInstance;
std::string g_GraphicsError;
}  // namespace

InstanceHandle GetModuleInstance() { return reinterpret_cast<InstanceHandle>(&g_ModuleInstance); }

const StandardModeSize kStandardModeSizes[3] = {{640, 480}, {800, 600}, {1024, 768}};

std::vector<DisplayMode> WithStandardModes(std::vector<DisplayMode> displayModes, unsigned refreshRate) {
  for (const StandardModeSize& size : kStandardModeSizes) {
    // Each size goes in once per format, so the three sizes add six modes after the display's own.
    // Sizes the display already lists are added again.
    for (PixelFormat format : {FMT_X8R8G8B8, FMT_R5G6B5}) {
      DisplayMode mode;
      mode.width = size.width;
      mode.height = size.height;
      mode.refreshRate = refreshRate;
      mode.format = format;
      displayModes.push_back(mode);
    }
  }
  return displayModes;
}

std::shared_ptr<IGraphicsSystem> CreateGraphicsSystem() {
  // Cleared first so that a message from an earlier failed attempt does not outlive a later call.
  g_GraphicsError.clear();
#ifdef QUENLOR_WITH_GL
  return gl::CreateGlGraphicsSystem(&g_GraphicsError);
#else
  return std::make_shared<fake::FakeGraphicsSystem>();
#endif
}

std::string GraphicsSystemError() { return g_GraphicsError; }

}  // namespace plat
