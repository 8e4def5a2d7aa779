#include "quenlor_d3d9renderwindow.h"

#include "quenlor_assert.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"

namespace Quenlor {

CD3D9RenderWindow::CD3D9RenderWindow(plat::InstanceHandle, plat::IGraphicsSystem* graphics)
    : m_pGraphics(graphics) {}

CD3D9RenderWindow::~CD3D9RenderWindow() {
  if (m_pWindow) m_pWindow->SetListener(nullptr);
}

void CD3D9RenderWindow::Create(const std::string& title, unsigned width, unsigned height,
                               unsigned colourDepth, bool fullscreen) {
  QUENLOR_ASSERT(m_pGraphics);
  plat::WindowDesc desc;
  desc.title = title;
  desc.width = width;
  desc.height = height;
  desc.fullscreen = fullscreen;
  m_pWindow = m_pGraphics->CreateWindow(desc);
  QUENLOR_ASSERT(m_pWindow);
  m_pWindow->SetListener(this);

  m_nWidth = width;
  m_nHeight = height;
  m_strTitle = title;
  m_bFullscreen = fullscreen;
  m_nColourDepth = colourDepth;

  std::string line;
  FormatString(line, "D3D9 : Created D3D9 Rendering Window '%s' : %ux%u, %ubpp", m_strTitle.c_str(),
               m_nWidth, m_nHeight, m_nColourDepth);
  LogWrite(LOG_INFO, line);

  plat::PresentParameters params;
  params.backBufferWidth = m_nWidth;
  params.backBufferHeight = m_nHeight;
  params.windowed = !m_bFullscreen;
  plat::DeviceResult result = m_pGraphics->CreateDevice(*m_pWindow, params, m_pDevice);
  if (result != plat::DEV_OK || !m_pDevice) {
    Destroy();
    QUENLOR_EXCEPT(result, "Failed to create Direct3D9 Device: " + CD3D9RenderSystem::GetErrorText(result),
                   "CD3D9RenderWindow::createD3DResources");
  }
  m_bActive = true;
}

void CD3D9RenderWindow::Present() {
  QUENLOR_ASSERT(m_pDevice);
  m_pDevice->Present();
}

void CD3D9RenderWindow::Destroy() {
  if (m_pWindow && !m_pWindow->IsDestroyed()) m_pWindow->Destroy();
  m_bActive = false;
}

void CD3D9RenderWindow::OnWindowEvent(const plat::WindowEvent& event) {
  switch (event.type) {
    case plat::WindowEventType::Close:
      Destroy();
      m_bClosed = true;
      break;
  }
}

}  // namespace Quenlor
