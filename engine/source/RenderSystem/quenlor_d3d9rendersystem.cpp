#include "quenlor_d3d9rendersystem.h"

#include <cstdio>

#include "quenlor_assert.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"

namespace Quenlor {

namespace {
CD3D9RenderSystem* g_pReplacement = nullptr;
const char* const SYSTEM_NAME = "Direct3D9 Rendering System";
}  // namespace

CD3D9RenderSystem& CD3D9RenderSystem::Instance() {
  if (g_pReplacement) return *g_pReplacement;
  static CD3D9RenderSystem renderSystem;
  return renderSystem;
}

void CD3D9RenderSystem::ReplaceInstance(CD3D9RenderSystem* renderSystem) {
  g_pReplacement = renderSystem;
}

CD3D9RenderSystem::CD3D9RenderSystem(std::shared_ptr<plat::IGraphicsSystem> graphics) {
  LogWrite(LOG_INFO, std::string("CD3D9 : ") + SYSTEM_NAME + " created.");
  m_pGraphics = graphics ? std::move(graphics) : plat::CreateGraphicsSystem();
  if (!m_pGraphics)
    QUENLOR_EXCEPT(ERR_NO_GRAPHICS, "Failed to create Direct3D9 object",
                   "CD3D9RenderSystem::CD3D9RenderSystem");
}

CD3D9RenderSystem::~CD3D9RenderSystem() {
  m_pDevice.reset();
  delete m_pRenderWindow;
  m_pGraphics.reset();
  LogWrite(LOG_INFO, "D3D9 : Shutting down cleanly.");
}

CD3D9RenderWindow* CD3D9RenderSystem::Initialise(unsigned videoModeIndex, const std::string& title,
                                                 bool fullscreen) {
  (void)videoModeIndex;
  LogWrite(LOG_INFO, "D3D9: System Initialization");
  QUENLOR_ASSERT(m_hInstance);
  m_pRenderWindow = new CD3D9RenderWindow(m_hInstance, m_pGraphics.get());
  m_pRenderWindow->Create(title, 800, 600, 32, fullscreen);
  m_pDevice = m_pRenderWindow->GetDevice();
  return m_pRenderWindow;
}

std::string CD3D9RenderSystem::GetErrorText(plat::DeviceResult result) {
  switch (result) {
    case plat::DEV_OK: return "S_OK";
    case plat::DEV_E_FAIL: return "E_FAIL";
    case plat::DEV_E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    case plat::DEVERR_DEVICELOST: return "D3DERR_DEVICELOST";
    case plat::DEVERR_DEVICENOTRESET: return "D3DERR_DEVICENOTRESET";
    case plat::DEVERR_NOTAVAILABLE: return "D3DERR_NOTAVAILABLE";
    case plat::DEVERR_INVALIDCALL: return "D3DERR_INVALIDCALL";
  }
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

}  // namespace Quenlor
