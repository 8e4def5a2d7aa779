/*
 * Runs the application's lifetime through the root: the constructor registers the application, and
 * Run opens the window, installs a frame handler that stops the loop once the window closes, then
 * calls Initialize, the root's rendering loop and Deinitialize.
 */
#include "quenlor_application.h"

#include "quenlor_d3d9renderwindow.h"

namespace Quenlor {

bool CAppInputHandler::Handle(const CInputEvent&) { return true; }

bool CAppFrameHandler::FrameStarted(const CFrameEvent&) { return !m_pWindow->IsClosed(); }

CApplication::CApplication(plat::InstanceHandle instance) : m_hInstance(instance) {
  CRoot::Instance().SetApplication(this);
}

CApplication::~CApplication() {
  CRoot& root = CRoot::Instance();
  if (m_pFrameHandler) root.RemoveFrameHandler(m_pFrameHandler);
  delete m_pFrameHandler;
  // Cleared only while the root still names this application, so a newer one stays registered.
  if (root.GetApplication() == this) root.SetApplication(nullptr);
}

void CApplication::ChangeCamera(const std::string&) {}

void CApplication::FadeToNextCamera() {}

int CApplication::Run() {
  CRoot& root = CRoot::Instance();
  m_pRenderWindow = root.CreateRenderWindow(m_nVideoMode, m_hInstance, "", m_nFullscreen != 0);
  if (m_pInputHandler) m_pRenderWindow->SetInputHandler(m_pInputHandler);

  // A second Run of one application replaces its handler.
  if (m_pFrameHandler) {
    root.RemoveFrameHandler(m_pFrameHandler);
    delete m_pFrameHandler;
  }
  m_pFrameHandler = new CAppFrameHandler(m_pRenderWindow);
  root.AddFrameHandler(m_pFrameHandler);

  int result = Initialize();
  if (result < 0) return result;
  root.StartRendering();
  return Deinitialize();
}

}  // namespace Quenlor
