/*
 * Implements the render system. It builds the adapter list on demand and opens the render window
 * for a video mode of adapter 0, then takes the device from that adapter's driver. It resets a
 * lost device while notifying listeners. Listeners live in a vector shared with
 * CLostDeviceRegistration objects, which hold it only weakly so they can outlive the render
 * system. Vertex streams bound through SetStreamSource are counted, so a reset or shutdown can
 * unbind them first. Points are projected between world and screen with the device's viewport,
 * view and projection.
 */
#include "quenlor_d3d9rendersystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "quenlor_assert.h"
#include "quenlor_d3d9driver.h"
#include "quenlor_d3d9renderwindow.h"
#include "quenlor_d3d9videomode.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"

namespace Quenlor {

namespace {

// When non-null, Instance() returns this object instead of the function-local static.
CD3D9RenderSystem* g_pReplacement = nullptr;
const char* const SYSTEM_NAME = "Direct3D9 Rendering System";

// The device writes the transform for the given state through a pointer to the first element, so
// the elements of m must lie contiguously.
CMatrix ReadTransform(plat::IDevice& device, uint32_t state) {
  CMatrix m(true);
  device.GetTransform(state, &m.m[0][0]);
  return m;
}

// p x M followed by the division by w.
CVector3 TransformCoord(const CVector3& p, const CMatrix& m) {
  // Row vector times matrix: translation comes from row 3 and w from column 3. For example, w = 2
  // with x = 4 gives a result x of 2.
  float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
  float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
  float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
  float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
  // Division is skipped when w is exactly 1, where it would change nothing, or 0, where it would
  // divide by zero, so those cases return the undivided result.
  if (w != 0.0f && w != 1.0f) return CVector3(x / w, y / w, z / w);
  return CVector3(x, y, z);
}

}  // namespace

// A replacement wins. Otherwise the static is built with the default graphics system on the first
// call; if that constructor throws, the next call tries the construction again.
CD3D9RenderSystem& CD3D9RenderSystem::Instance() {
  if (g_pReplacement) return *g_pReplacement;
  static CD3D9RenderSystem renderSystem;
  return renderSystem;
}

void CD3D9RenderSystem::ReplaceInstance(CD3D9RenderSystem* renderSystem) { g_pReplacement = renderSystem; }

CD3D9RenderSystem::CD3D9RenderSystem(std::shared_ptr<plat::IGraphicsSystem> graphics) {
  LogWrite(LOG_INFO, std::string("CD3D9 : ") + SYSTEM_NAME + " created.");
  // A given graphics system is used as is; only a null one makes the backend create its own.
  m_pD3D = graphics ? std::move(graphics) : plat::CreateGraphicsSystem();
  if (!m_pD3D)
    QUENLOR_EXCEPT(ERR_NO_GRAPHICS, "Failed to create Direct3D9 object", "CD3D9RenderSystem::CD3D9RenderSystem");
}

// Streams are unbound while the device still exists. The drivers are destroyed before the graphics
// system because each keeps a raw pointer to it, and they also hold shared references to the
// device.
CD3D9RenderSystem::~CD3D9RenderSystem() {
  if (m_pD3DDevice) UnbindStreams();
  m_pD3DDevice.reset();
  delete m_pRenderWindow;
  m_pRenderWindow = nullptr;
  m_pDriverList.reset();
  m_pD3D.reset();
  LogWrite(LOG_INFO, "D3D9 : Shutting down cleanly.");
}

CD3D9DriverList* CD3D9RenderSystem::GetDriverList() {
  QUENLOR_ASSERT((m_pD3D) && ("m_pD3D = NULL"));
  // Adapters are enumerated once; every later call returns the same list.
  if (!m_pDriverList) m_pDriverList = std::make_unique<CD3D9DriverList>(m_pD3D.get());
  return m_pDriverList.get();
}

bool CD3D9RenderSystem::FindVideoMode(int& index, const unsigned& width, const unsigned& height,
                                      const unsigned& colourDepth) {
  // Set to -1 up front so every false return leaves it there.
  index = -1;
  // A system without a display has no adapter 0, so no mode either.
  if (GetDriverList()->Count() == 0) return false;
  // Only adapter 0 is searched, and its mode list is built here on first use. GetColourDepth
  // answers only 16 or 32, so any other depth finds nothing. For example, with modes 640x480x16
  // then 640x480x32, asking for 640, 480, 32 returns index 1.
  CD3D9VideoModeList* modes = GetDriverList()->Item(0)->GetVideoModeList();
  for (unsigned i = 0; i < modes->Count(); ++i) {
    CD3D9VideoMode* mode = modes->item(i);
    if (mode->GetWidth() == width && mode->GetHeight() == height && mode->GetColourDepth() == colourDepth) {
      index = static_cast<int>(i);
      return true;
    }
  }
  index = -1;
  return false;
}

CD3D9RenderWindow* CD3D9RenderSystem::Initialise(unsigned videoModeIndex, const std::string& title,
                                                 bool fullscreen) {
  LogWrite(LOG_INFO, "D3D9: System Initialization");
  // The handle must have been set with SetInstanceHandle first.
  QUENLOR_ASSERT(m_hInstance);
  m_pActiveDriver = GetDriverList()->Item(0);
  // item throws on a bad index before the old window is touched.
  CD3D9VideoMode* mode = m_pActiveDriver->GetVideoModeList()->item(videoModeIndex);

  // A previous window is deleted before the new one is made; the device stays on the driver.
  delete m_pRenderWindow;
  m_pRenderWindow = new CD3D9RenderWindow(m_hInstance, m_pActiveDriver);
  m_pRenderWindow->Create(title, mode->GetWidth(), mode->GetHeight(), mode->GetColourDepth(), fullscreen, 0, 0);
  // CreateD3DResources stores the device on the driver, so it can only be read after Create; a
  // second Initialise on the same adapter gets the existing device.
  m_pD3DDevice = m_pActiveDriver->GetD3DDevice();
  return m_pRenderWindow;
}

void CD3D9RenderSystem::OnDeviceLost() {
  LogWrite(LOG_INFO, "!!! Direct3D Device Lost!");
  // Only sets the flag; the window's Present does the reset on its next call.
  m_bDeviceLost = true;
}

void CD3D9RenderSystem::RestoreLostDevice() {
  QUENLOR_ASSERT(m_pD3DDevice && m_pRenderWindow);
  // Streams are unbound and listeners release their resources before Reset, so the device holds
  // none of their buffers while it resets.
  UnbindStreams();
  for (IOnLostDeviceNotify* listener : *m_pLostDeviceListeners) listener->OnRelease();

  plat::DeviceResult result = m_pD3DDevice->Reset(m_pRenderWindow->GetPresentParameters());
  // Still lost: the flag stays set and the listeners stay released; the next attempt calls
  // OnRelease again before retrying.
  if (result == plat::DEVERR_DEVICELOST) return;
  if (result != plat::DEV_OK)
    QUENLOR_EXCEPT(ERR_DEVICE_RESET, "Cannot reset device! " + GetErrorText(result),
                   "CD3D9RenderWindow::restoreLostDevice");

  // Listeners are restored in registration order, and the flag clears only after all of them have
  // returned.
  for (IOnLostDeviceNotify* listener : *m_pLostDeviceListeners) listener->OnRestore();
  m_bDeviceLost = false;
}

void CD3D9RenderSystem::RemoveLostDeviceListener(IOnLostDeviceNotify* listener) {
  std::vector<IOnLostDeviceNotify*>& list = *m_pLostDeviceListeners;
  // Erase-remove takes out every copy of the listener, whereas CLostDeviceRegistration::Release
  // takes out only the first.
  list.erase(std::remove(list.begin(), list.end(), listener), list.end());
}

CLostDeviceRegistration CD3D9RenderSystem::RegisterLostDeviceListener(IOnLostDeviceNotify* listener) {
  AddLostDeviceListener(listener);
  // The registration gets only a weak reference to the list, so it never keeps the list alive.
  return CLostDeviceRegistration(m_pLostDeviceListeners, listener);
}

CLostDeviceRegistration::CLostDeviceRegistration(CLostDeviceRegistration&& other) noexcept
    : m_pList(std::move(other.m_pList)), m_pListener(other.m_pListener) {
  // Clearing the source makes its destructor's Release do nothing.
  other.m_pList.reset();
  other.m_pListener = nullptr;
}

CLostDeviceRegistration& CLostDeviceRegistration::operator=(CLostDeviceRegistration&& other) noexcept {
  if (this != &other) {
    // The listener this object held is taken off before it takes over the other's.
    Release();
    m_pList = std::move(other.m_pList);
    m_pListener = other.m_pListener;
    other.m_pList.reset();
    other.m_pListener = nullptr;
  }
  return *this;
}

void CLostDeviceRegistration::Release() {
  // lock yields null once the render system and its list are gone, and then nothing is removed.
  if (std::shared_ptr<ListenerList> list = m_pList.lock()) {
    auto found = std::find(list->begin(), list->end(), m_pListener);
    // Only the first match is erased, so a listener registered twice stays in the list once.
    if (found != list->end()) list->erase(found);
  }
  // Cleared so that a second Release, or the destructor after an explicit one, does nothing.
  m_pList.reset();
  m_pListener = nullptr;
}

plat::DeviceResult CD3D9RenderSystem::SetStreamSource(unsigned stream, const std::shared_ptr<plat::IVertexBuffer>& buffer,
                                                      unsigned stride) {
  QUENLOR_ASSERT(m_pD3DDevice);
  plat::DeviceResult result = m_pD3DDevice->SetStreamSource(stream, buffer, stride);
  // Keeps a high-water mark. Binding stream 2 with the count at 0 raises it to 3, so UnbindStreams
  // clears streams 0, 1 and 2. A null buffer or a failed call leaves the count unchanged.
  if (buffer && result == plat::DEV_OK) m_nBoundStreams = std::max(m_nBoundStreams, stream + 1);
  return result;
}

void CD3D9RenderSystem::UnbindStreams() {
  // Results are ignored, and the count drops to 0 even if a call fails.
  for (unsigned stream = 0; stream < m_nBoundStreams; ++stream) m_pD3DDevice->SetStreamSource(stream, nullptr, 0);
  m_nBoundStreams = 0;
}

CVector3 CD3D9RenderSystem::UnprojectPoint(const CVector3& screen) {
  QUENLOR_ASSERT(m_pD3DDevice);
  plat::Viewport viewport;
  m_pD3DDevice->GetViewport(viewport);
  // The world transform is not read, so points are taken as already in world space.
  CMatrix viewProjection = ReadTransform(*m_pD3DDevice, plat::TS_VIEW) *
                           ReadTransform(*m_pD3DDevice, plat::TS_PROJECTION);
  CMatrix inverse = CMatrix::Inverse(viewProjection);

  CVector3 clip;
  // Maps pixels to the -1..1 range, with y flipped because screen y grows downward. Example: with
  // the viewport at 0,0 and 800x600 in size, screen (400, 0, 0.5) with depth range 0..1 gives clip
  // (0, 1, 0.5).
  clip.x = (screen.x - static_cast<float>(viewport.x)) * 2.0f / static_cast<float>(viewport.width) - 1.0f;
  clip.y = 1.0f - (screen.y - static_cast<float>(viewport.y)) * 2.0f / static_cast<float>(viewport.height);
  // Maps minZ..maxZ to 0..1, the inverse of the depth mapping in ProjectPoint.
  clip.z = (screen.z - viewport.minZ) / (viewport.maxZ - viewport.minZ);
  return TransformCoord(clip, inverse);
}

CVector3 CD3D9RenderSystem::ProjectPoint(const CVector3& world) {
  QUENLOR_ASSERT(m_pD3DDevice);
  plat::Viewport viewport;
  m_pD3DDevice->GetViewport(viewport);
  CMatrix viewProjection = ReadTransform(*m_pD3DDevice, plat::TS_VIEW) *
                           ReadTransform(*m_pD3DDevice, plat::TS_PROJECTION);
  CVector3 clip = TransformCoord(world, viewProjection);

  CVector3 screen;
  // Reverses UnprojectPoint's mapping: clip x 0 in an 800-pixel viewport at x 0 lands on pixel
  // 400, and clip y 1 lands on the top row.
  screen.x = static_cast<float>(viewport.x) + (1.0f + clip.x) * static_cast<float>(viewport.width) * 0.5f;
  screen.y = static_cast<float>(viewport.y) + (1.0f - clip.y) * static_cast<float>(viewport.height) * 0.5f;
  screen.z = viewport.minZ + clip.z * (viewport.maxZ - viewport.minZ);
  return screen;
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
  // Unnamed results print as 0x plus eight hex digits, 11 characters with the terminator; for
  // example, a result of 255 gives 0x000000FF.
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

}  // namespace Quenlor
