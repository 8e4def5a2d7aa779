/*
 * StartRendering pumps platform events and calls RenderOneFrame until the stop flag is set or a
 * frame handler returns false. Each frame updates the timer, gives every handler FrameStarted,
 * begins the device scene, runs the registered render queues, ends the scene, presents the window,
 * and then gives every handler FrameEnded. Instance returns a replacement root when one has been
 * set, and otherwise a function-local static. A flag marks the walks over the handlers, so that
 * removing a handler during a walk trips an assertion.
 */
#include "quenlor_root.h"

#include "platform/clock.h"
#include "quenlor_application.h"
#include "quenlor_assert.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_random.h"
#include "quenlor_timer.h"

namespace Quenlor {

namespace {
// Not owned; while it is null, Instance returns the built-in root.
CRoot* g_pReplacement = nullptr;

// Marks the walk over the handlers, also when a handler throws out of it.
struct CallingHandlers {
  explicit CallingHandlers(bool& flag) : m_flag(flag) { m_flag = true; }
  ~CallingHandlers() { m_flag = false; }
  bool& m_flag;
};
}  // namespace

bool CFrameHandler::FrameStarted(const CFrameEvent&) { return true; }

bool CFrameHandler::FrameEnded(const CFrameEvent&) { return true; }

CRoot& CRoot::Instance() {
  if (g_pReplacement) return *g_pReplacement;
  static CRoot root;
  return root;
}

void CRoot::ReplaceInstance(CRoot* root) { g_pReplacement = root; }

// Seeds the shared random generator from the tick count, so each run gives a different sequence
// unless something reseeds it.
CRoot::CRoot() { SeedRandom(plat::TickCount()); }

CRoot::~CRoot() = default;

void CRoot::AddFrameHandler(CFrameHandler* handler) { m_FrameHandlers.insert(handler); }

void CRoot::RemoveFrameHandler(CFrameHandler* handler) {
  // Erasing a handler during a walk would disturb the iteration in progress.
  QUENLOR_ASSERT(!m_bCallingHandlers);
  m_FrameHandlers.erase(handler);
}

CD3D9RenderWindow* CRoot::CreateRenderWindow(unsigned videoModeIndex, plat::InstanceHandle instance,
                                             const std::string& title, bool fullscreen) {
  CD3D9RenderSystem& renderSystem = CD3D9RenderSystem::Instance();
  renderSystem.SetInstanceHandle(instance);
  m_pRenderWindow = renderSystem.Initialise(videoModeIndex, title, fullscreen);
  return m_pRenderWindow;
}

plat::IconHandle CRoot::GetApplicationIcon() const {
  return m_pApplication ? m_pApplication->GetIcon() : nullptr;
}

void CRoot::StartRendering() {
  m_bStopRendering = false;
  for (;;) {
    if (m_bStopRendering) break;
    // Quit requests are not looked at: only the stop flag or a handler ends the loop.
    CD3D9RenderSystem::Instance().GetGraphicsSystem().PumpEvents();
    if (!RenderOneFrame()) break;
  }
}

bool CRoot::RenderOneFrame() {
  // When a FrameStarted handler returns false, BeginScene, the queues and EndScene are all skipped
  // for that frame.
  if (!FireFrameStarted()) return false;
  if (m_pRenderQueues) m_pRenderQueues->RunQueues();
  return FireFrameEnded();
}

CFrameEvent CRoot::MakeFrameEvent() const {
  const CTimer& timer = CTimer::Instance();
  CFrameEvent event;
  event.elapsed = timer.GetElapsed();
  event.time = timer.GetTime();
  return event;
}

bool CRoot::FireFrameStarted() {
  CTimer::Instance().Update();
  CFrameEvent event = MakeFrameEvent();
  {
    CallingHandlers calling(m_bCallingHandlers);
    for (CFrameHandler* handler : m_FrameHandlers) {
      // Returning here skips the later handlers and BeginScene, while the guard still clears the
      // flag.
      if (!handler->FrameStarted(event)) return false;
    }
  }
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  QUENLOR_ASSERT(device);
  device->BeginScene();
  return true;
}

bool CRoot::FireFrameEnded() {
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  QUENLOR_ASSERT(device);
  device->EndScene();
  QUENLOR_ASSERT(m_pRenderWindow);
  m_pRenderWindow->Present();
  CFrameEvent event = MakeFrameEvent();
  CallingHandlers calling(m_bCallingHandlers);
  for (CFrameHandler* handler : m_FrameHandlers) {
    // By this point the frame has already been presented, so a false result only ends the loop.
    if (!handler->FrameEnded(event)) return false;
  }
  return true;
}

void CRoot::ChangeCamera(const std::string& name) {
  if (m_pApplication) m_pApplication->ChangeCamera(name);
}

void CRoot::FadeToNextCamera() {
  if (m_pApplication) m_pApplication->FadeToNextCamera();
}

}  // namespace Quenlor
