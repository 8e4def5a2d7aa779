/*
 * Implements the render window. Create opens a platform window, listens to it and records its
 * position and size. CreateD3DResources then fills the present parameters, picks back-buffer and
 * depth formats, and makes the device once per driver. Present and SwapBuffers work with the
 * render system singleton's lost flag: a failed present sets it, and the next Present either waits
 * or resets the device and fetches the surfaces again. Moves, resizes and style switches also set
 * the flag, so a reset follows. Platform events arrive in OnWindowEvent and leave as input events
 * for the handler.
 */
#include "quenlor_d3d9renderwindow.h"

#include "quenlor_assert.h"
#include "quenlor_d3d9driver.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_root.h"

namespace Quenlor {

namespace {

// Present sleeps this long before returning while the device cannot yet be reset, so a lost device
// is not polled in a tight loop.
const uint32_t PRESENT_RETRY_SLEEP_MS = 50;
// The smallest client width and height the window may be shrunk to.
const unsigned MIN_CLIENT_SIZE = 100;
// Where the window is placed when switching to windowed.
const int WINDOWED_SWITCH_LEFT = 20;
const int WINDOWED_SWITCH_TOP = 20;

// Only called for mouse events; any type not listed, MouseMove included, gives MOUSE_MOVE.
uint32_t MouseAction(plat::WindowEventType type) {
  switch (type) {
    case plat::WindowEventType::LeftButtonDown: return MOUSE_LEFT_DOWN;
    case plat::WindowEventType::RightButtonDown: return MOUSE_RIGHT_DOWN;
    case plat::WindowEventType::LeftButtonUp: return MOUSE_LEFT_UP;
    case plat::WindowEventType::RightButtonUp: return MOUSE_RIGHT_UP;
    case plat::WindowEventType::LeftButtonDoubleClick: return MOUSE_LEFT_DOUBLECLICK;
    default: return MOUSE_MOVE;
  }
}

}  // namespace

const char* const CD3D9RenderWindow::WINDOW_CLASS_NAME = "QuenlorD3D9Wnd";

// The instance handle is dropped. The driver is not owned and is used by later calls, so it must
// outlive the window.
CD3D9RenderWindow::CD3D9RenderWindow(plat::InstanceHandle, CD3D9Driver* pDriver) : m_pDriver(pDriver) {}

CD3D9RenderWindow::~CD3D9RenderWindow() {
  // The listener is cleared in the destructor body while m_pWindow still exists, so no event
  // reaches this object while its members are being destroyed.
  ForgetSurfaces();
  if (m_pWindow) m_pWindow->SetListener(nullptr);
}

void CD3D9RenderWindow::Create(const std::string& title, unsigned width, unsigned height, unsigned colourDepth,
                               bool fullscreen, uint32_t multisampleType, uint32_t multisampleQuality) {
  QUENLOR_ASSERT((m_pDriver) && ("m_pDriver == NULL"));
  m_nWidth = width;
  m_nHeight = height;
  // Stays -1 until the real position is known below.
  m_nLeft = -1;
  m_nTop = -1;
  m_nMultisampleType = multisampleType;
  m_nMultisampleQuality = multisampleQuality;

  // A fixed-size window centred on the desktop, or one covering the desktop.
  plat::WindowDesc desc;
  desc.title = title;
  desc.width = width;
  desc.height = height;
  desc.fullscreen = fullscreen;
  desc.centred = !fullscreen;
  desc.minWidth = MIN_CLIENT_SIZE;
  desc.minHeight = MIN_CLIENT_SIZE;
  // The icon comes from the CRoot singleton, which must exist by now.
  desc.icon = CRoot::Instance().GetApplicationIcon();
  m_pWindow = m_pDriver->GetD3D()->CreateWindow(desc);
  if (!m_pWindow) QUENLOR_EXCEPT(ERR_GENERAL, "Failed to create the render window", "CD3D9RenderWindow::Create");
  // From here on, window events call OnWindowEvent.
  m_pWindow->SetListener(this);

  // A fullscreen window covers the desktop while the engine goes on seeing the mode's size.
  if (fullscreen) {
    m_nLeft = 0;
    m_nTop = 0;
  } else {
    // A windowed window reports what the window manager made, which may differ from the size asked
    // for.
    m_pWindow->GetPosition(m_nLeft, m_nTop);
    m_pWindow->GetClientSize(m_nWidth, m_nHeight);
  }
  m_strTitle = title;
  // CreateD3DResources reads these fields, so they must be set before it runs.
  m_bDepthBuffer = true;
  m_bFullscreen = fullscreen;
  m_nColourDepth = colourDepth;

  std::string line;
  FormatString(line, "D3D9 : Created D3D9 Rendering Window '%s' : %ux%u, %ubpp", m_strTitle.c_str(), m_nWidth,
               m_nHeight, m_nColourDepth);
  LogWrite(LOG_INFO, line);

  // The back buffer has the mode's size, whatever size the window manager gave the window.
  CreateD3DResources(width, height);
  // Becomes active only after the device exists; an exception above leaves it false.
  m_bActive = true;
}

void CD3D9RenderWindow::CreateD3DResources(unsigned width, unsigned height) {
  QUENLOR_ASSERT((m_pDriver) && ("m_pDriver == NULL"));
  plat::IGraphicsSystem* d3d = m_pDriver->GetD3D();
  unsigned adapter = m_pDriver->GetAdapterNumber();

  // Starts from defaults so nothing from an earlier creation carries over.
  m_PresentParameters = plat::PresentParameters();
  m_PresentParameters.backBufferWidth = width;
  m_PresentParameters.backBufferHeight = height;
  m_PresentParameters.backBufferCount = 1;
  m_PresentParameters.swapEffect = plat::SWAPEFFECT_DISCARD;
  m_PresentParameters.deviceWindow = m_pWindow.get();
  m_PresentParameters.windowed = !m_bFullscreen;
  m_PresentParameters.enableAutoDepthStencil = m_bDepthBuffer;
  m_PresentParameters.multiSampleType = m_nMultisampleType;

  plat::DisplayMode current;
  d3d->GetAdapterDisplayMode(adapter, current);
  // Fullscreen picks the format from the requested depth: 16 or less gives R5G6B5 and anything
  // above gives X8R8G8B8. A windowed back buffer takes the desktop's current format.
  if (m_bFullscreen)
    m_PresentParameters.backBufferFormat = m_nColourDepth <= 16 ? plat::FMT_R5G6B5 : plat::FMT_X8R8G8B8;
  else
    m_PresentParameters.backBufferFormat = current.format;

  // Above 16-bit colour the fallback is D24S8 when it is supported and matches the back buffer,
  // then D24X8 when it is supported but does not match, then D32 when supported, and finally D16.
  // A depth of 16 or less always gets D16.
  plat::PixelFormat depthFormat = plat::FMT_D16;
  if (m_nColourDepth > 16) {
    if (d3d->CheckDepthStencilFormat(adapter, current.format, plat::FMT_D24S8) == plat::DEV_OK) {
      depthFormat = d3d->CheckDepthStencilMatch(adapter, current.format, m_PresentParameters.backBufferFormat,
                                                plat::FMT_D24S8) == plat::DEV_OK
                        ? plat::FMT_D24S8
                        : plat::FMT_D24X8;
    } else if (d3d->CheckDepthStencilFormat(adapter, current.format, plat::FMT_D32) == plat::DEV_OK) {
      depthFormat = plat::FMT_D32;
    }
  }
  m_PresentParameters.autoDepthStencilFormat = depthFormat;

  std::shared_ptr<plat::IDevice> device = m_pDriver->GetD3DDevice();
  // Only the first window on a driver creates the device; later ones reuse it as it is.
  if (!device) {
    plat::DeviceCaps caps;
    d3d->GetDeviceCaps(adapter, plat::DEVTYPE_HAL, caps);
    // Hardware vertex processing needs at least 4 blend matrices and a non-zero blend matrix
    // index; for example, 4 matrices with index 0 gives software processing.
    uint32_t vertexProcessing = caps.maxVertexBlendMatrices >= 4 && caps.maxVertexBlendMatrixIndex > 0
                                    ? plat::CREATE_HARDWARE_VERTEXPROCESSING
                                    : plat::CREATE_SOFTWARE_VERTEXPROCESSING;
    plat::DeviceResult result = d3d->CreateDevice(adapter, plat::DEVTYPE_HAL, *m_pWindow, vertexProcessing,
                                                  m_PresentParameters, device);
    // A success with no device is treated as E_FAIL so the throw below covers it.
    if (result == plat::DEV_OK && !device) result = plat::DEV_E_FAIL;
    if (result != plat::DEV_OK) {
      // The window is destroyed before the throw, and the device result becomes the exception
      // code.
      Destroy();
      QUENLOR_EXCEPT(result, "Failed to create Direct3D9 Device: " + CD3D9RenderSystem::GetErrorText(result),
                     "CD3D9RenderWindow::createD3DResources");
    }
    // Stored on the driver, where Initialise picks it up for the render system.
    m_pDriver->SetD3DDevice(device);
  }
  // Surfaces are read once the device exists; a failed query leaves that surface null.
  FetchSurfaces();
}

void CD3D9RenderWindow::FetchSurfaces() {
  const std::shared_ptr<plat::IDevice>& device = m_pDriver->GetD3DDevice();
  if (device->GetRenderTarget(m_pBackBufferSurface) != plat::DEV_OK) m_pBackBufferSurface.reset();
  if (device->GetDepthStencilSurface(m_pDepthStencilSurface) != plat::DEV_OK) m_pDepthStencilSurface.reset();
}

// Drops the references so nothing here holds the old surfaces across a reset.
void CD3D9RenderWindow::ForgetSurfaces() {
  m_pBackBufferSurface.reset();
  m_pDepthStencilSurface.reset();
}

void CD3D9RenderWindow::Present() {
  CD3D9RenderSystem& renderSystem = CD3D9RenderSystem::Instance();
  // While the flag is set, the buffers are swapped only after a successful reset.
  if (renderSystem.IsDeviceLost()) {
    plat::IDevice* device = renderSystem.GetDevice();
    QUENLOR_ASSERT(device);
    // Still lost: the surfaces are dropped and the frame is skipped after a short sleep.
    if (device->TestCooperativeLevel() == plat::DEVERR_DEVICELOST) {
      ForgetSurfaces();
      m_pDriver->GetD3D()->Sleep(PRESENT_RETRY_SLEEP_MS);
      return;
    }
    // Any other state gets a reset attempt; failures other than "device lost" throw out of here.
    renderSystem.RestoreLostDevice();
    // The reset answered "device lost" again, so the flag remains and the next frame retries.
    if (renderSystem.IsDeviceLost()) {
      m_pDriver->GetD3D()->Sleep(PRESENT_RETRY_SLEEP_MS);
      LogWrite(LOG_ERROR, "Failed to restore device !");
      return;
    }
    // The reset replaced the surfaces, so they are read again.
    FetchSurfaces();
  }
  SwapBuffers();
}

void CD3D9RenderWindow::SwapBuffers() {
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  QUENLOR_ASSERT(device);
  plat::DeviceResult result = device->Present();
  // A lost device only sets the flag and the reset waits for the next Present; other failures
  // throw with the result as code.
  if (result == plat::DEVERR_DEVICELOST) {
    CD3D9RenderSystem::Instance().OnDeviceLost();
  } else if (result != plat::DEV_OK) {
    QUENLOR_EXCEPT(result, "Error Presenting surfaces", "D3D9RenderWindow::swapBuffers");
  }
}

void CD3D9RenderWindow::WindowMovedOrResized() {
  // A minimised or destroyed window leaves the flag alone, so no reset is forced.
  if (!m_pWindow || m_pWindow->IsDestroyed() || m_pWindow->IsMinimised()) return;
  // The back buffer keeps its size: the platform scales it into the window.
  if (m_PresentParameters.windowed) {
    m_pWindow->GetPosition(m_nLeft, m_nTop);
    m_pWindow->GetClientSize(m_nWidth, m_nHeight);
  }
  // Every move or resize, fullscreen ones included, sets the flag, so the next Present resets the
  // device.
  CD3D9RenderSystem::Instance().OnDeviceLost();
}

void CD3D9RenderWindow::UpdateWindowStyle(unsigned width, unsigned height) {
  QUENLOR_ASSERT(m_pWindow);
  if (m_PresentParameters.windowed) {
    // The device is reset with the windowed present parameters the caller has already set, before
    // the window's style changes.
    CD3D9RenderSystem::Instance().RestoreLostDevice();
    m_pWindow->SetFullscreen(false);
    m_pWindow->SetClientSize(width, height);
    // Position and size are read back because the window manager may move or clamp the window.
    m_pWindow->SetPosition(WINDOWED_SWITCH_LEFT, WINDOWED_SWITCH_TOP);
    m_pWindow->GetPosition(m_nLeft, m_nTop);
    m_pWindow->GetClientSize(m_nWidth, m_nHeight);
    // The window manager has the last word on the size; the back buffer is scaled anyway.
    if (m_nWidth != width || m_nHeight != height) {
      std::string line;
      FormatString(line, "D3D9 : Windowed client area is %ux%u instead of %ux%u", m_nWidth, m_nHeight, width,
                   height);
      LogWrite(LOG_ERROR, line);
    }
    m_bFullscreen = false;
    // Flagged again so the next Present resets against the resized window.
    CD3D9RenderSystem::Instance().OnDeviceLost();
  } else {
    // No reset happens here; the caller's WindowMovedOrResized sets the flag. The back buffer
    // takes the new size.
    m_pWindow->SetFullscreen(true);
    m_nLeft = 0;
    m_nTop = 0;
    m_nWidth = width;
    m_nHeight = height;
    m_PresentParameters.backBufferWidth = width;
    m_PresentParameters.backBufferHeight = height;
    m_bFullscreen = true;
  }
}

void CD3D9RenderWindow::Destroy() {
  // The platform window is destroyed at most once, so both Close and a failed device creation can
  // call this.
  if (m_pWindow && !m_pWindow->IsDestroyed()) {
    m_pWindow->Destroy();
    // What the program does at its close (the quit's save) shows in the log before this line.
    LogWrite(LOG_INFO, "Render window destroyed");
  }
  // Cleared even when the window was already gone.
  m_bActive = false;
}

void CD3D9RenderWindow::SetSystemCursorVisible(bool visible) {
  // Remembered even without a window, but passed on only to an existing one.
  m_bSystemCursor = visible;
  if (m_pWindow) m_pWindow->SetSystemCursorVisible(visible);
}

void CD3D9RenderWindow::OnWindowEvent(const plat::WindowEvent& event) {
  CInputEvent input;
  switch (event.type) {
    case plat::WindowEventType::Close:
      // The handler runs only on the first Close, before the window is taken down, so it can still
      // use the window.
      if (!m_bClosed && m_closeHandler) m_closeHandler();
      Destroy();
      // Set after Destroy so a repeated Close skips the handler.
      m_bClosed = true;
      return;
    case plat::WindowEventType::MovedOrResized:
      // Moves and resizes produce no input event.
      WindowMovedOrResized();
      return;
    case plat::WindowEventType::MouseMove:
    case plat::WindowEventType::LeftButtonDown:
    case plat::WindowEventType::LeftButtonUp:
    case plat::WindowEventType::LeftButtonDoubleClick:
    case plat::WindowEventType::RightButtonDown:
    case plat::WindowEventType::RightButtonUp:
      input.type = INPUT_MOUSE;
      input.mouse.x = event.x;
      input.mouse.y = event.y;
      input.mouse.action = MouseAction(event.type);
      break;
    case plat::WindowEventType::KeyDown:
    case plat::WindowEventType::KeyUp:
      input.type = INPUT_KEY;
      // The character is narrowed to char, and the virtual key goes into both key fields.
      input.key.character = static_cast<char>(event.character);
      input.key.virtualKey = event.virtualKey;
      input.key.pressed = event.type == plat::WindowEventType::KeyDown;
      input.key.shift = event.shift;
      input.key.control = event.control;
      input.key.keyData = event.keyData;
      input.key.virtualKey2 = event.virtualKey;
      break;
    case plat::WindowEventType::Activate:
      // The flag is kept here for IsActive as well as being forwarded.
      m_bActive = event.active;
      input.type = INPUT_ACTIVATE;
      // The game reads the active word in the first field; both carry it.
      input.activate.lParam = event.active ? 1u : 0u;
      input.activate.wParam = event.active ? 1u : 0u;
      input.activate.action = 0;
      break;
  }
  // Events are dropped while there is no handler.
  if (m_pInputHandler) m_pInputHandler->Handle(input);
}

}  // namespace Quenlor
