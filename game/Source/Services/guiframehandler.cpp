/*
 * Connects the engine to the GUI library. The constructor registers as a frame handler and creates
 * the GUI system on the program's renderer and resource provider; each frame feeds the elapsed
 * time and renders all contexts; each input event becomes mouse or key calls on the default
 * context. The destructor destroys the GUI system before the renderer and provider it was created
 * with.
 */
#include "guiframehandler.h"

#include <CEGUI/Exceptions.h>
#include <CEGUI/GUIContext.h>
#include <CEGUI/InputEvent.h>
#include <CEGUI/System.h>

#include "nulllogger.h"
#include "platform/cp1251.h"
#include "quenlor_cegui.h"

namespace Quenlor {

namespace {

// Multi-click timing and radius of the window layer.
const float DOUBLE_CLICK_SECONDS = 0.5f;
// Used as both width and height of the tolerance area, so the area is a 64 by 64 square.
const float DOUBLE_CLICK_SIZE = 64.0f;

}  // namespace

CGUIFrameHandler::CGUIFrameHandler() {
  // Registered before the rest of the setup; the destructor removes it before tearing the system
  // down.
  CRoot::Instance().AddFrameHandler(this);
  renderer = new CCEGUIRenderer();
  resourceProvider = new CCEGUIResourceProvider();
  // Library exceptions are no longer echoed to standard error.
  CEGUI::Exception::setStdErrEnabled(false);
  // Without a logger of the program's the library would make one that writes CEGUI.log.
  if (!CEGUI::Logger::getSingletonPtr()) {
    // The logger base registers itself as the library's logger singleton on construction, so
    // System::create below finds it; static storage keeps it alive past System::destroy.
    static NullLogger logger;
  }
  // The empty string is the config file name; the log file name goes to the discarding logger,
  // whose setLogFilename does nothing.
  CEGUI::System::create(*renderer, resourceProvider, nullptr, nullptr, nullptr, "", "CEGUI.log");
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  context.setMouseButtonMultiClickTimeout(DOUBLE_CLICK_SECONDS);
  context.setMouseButtonMultiClickTolerance(CEGUI::Sizef(DOUBLE_CLICK_SIZE, DOUBLE_CLICK_SIZE));
}

CGUIFrameHandler::~CGUIFrameHandler() {
  CRoot::Instance().RemoveFrameHandler(this);
  // Checked so that no system is destroyed when none exists.
  if (CEGUI::System::getSingletonPtr()) CEGUI::System::destroy();
  delete renderer;
  delete resourceProvider;
}

bool CGUIFrameHandler::FrameStarted(const CFrameEvent& event) {
  CEGUI::System& system = CEGUI::System::getSingleton();
  // Frame time arrives in milliseconds: 16 ms becomes 0.016 s. The system and the default context
  // each keep their own clock, so both are pulsed.
  const float seconds = static_cast<float>(event.elapsed / 1000.0);
  system.injectTimePulse(seconds);
  system.getDefaultGUIContext().injectTimePulse(seconds);
  system.renderAllGUIContexts();
  return true;
}

bool CGUIFrameHandler::FrameEnded(const CFrameEvent&) {
  // Texts the renderer queued during this frame are dropped once it ends, so the next frame starts
  // with none.
  renderer->ClearQueuedTexts();
  return true;
}

uint32_t CGUIFrameHandler::keyToScanCode(uint32_t, uint32_t keyData) {
  // For key data 0x011C0001, bits 16-23 give 0x1C and bit 24 is set, so the result is 0x9C.
  uint32_t scan = (keyData >> 16) & 0xFFu;
  if (keyData & (1u << 24)) scan |= 0x80u;
  return scan;
}

bool CGUIFrameHandler::Handle(const CInputEvent& event) {
  CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
  if (event.type == INPUT_MOUSE) {
    switch (event.mouse.action) {
      case MOUSE_MOVE:
        context.injectMousePosition(static_cast<float>(event.mouse.x), static_cast<float>(event.mouse.y));
        break;
      case MOUSE_LEFT_DOWN:
        context.injectMouseButtonDown(CEGUI::LeftButton);
        break;
      case MOUSE_LEFT_UP:
        context.injectMouseButtonUp(CEGUI::LeftButton);
        break;
      case MOUSE_LEFT_DOUBLECLICK:
        // The second click of a double click, whole.
        context.injectMouseButtonDown(CEGUI::LeftButton);
        context.injectMouseButtonUp(CEGUI::LeftButton);
        // Two complete presses in a row, each measured against the multi-click timeout and area
        // set in the constructor.
        context.injectMouseButtonDown(CEGUI::LeftButton);
        context.injectMouseButtonUp(CEGUI::LeftButton);
        break;
      default:  // the right button means nothing to the GUI
        break;
    }
  } else if (event.type == INPUT_KEY) {
    const CEGUI::Key::Scan scan =
        static_cast<CEGUI::Key::Scan>(keyToScanCode(event.key.virtualKey, event.key.keyData));
    // Key-down sends both the key and its character; key-up sends only the key.
    if (event.key.pressed) {
      context.injectKeyDown(scan);
      // The window layer composes dead keys already; 0 (no character) is injected too.
      const char32_t character = event.key.character
                                     ? plat::Cp1251ToCodePoint(static_cast<unsigned char>(event.key.character))
                                     : 0;
      context.injectChar(static_cast<CEGUI::String::value_type>(character));
    } else {
      context.injectKeyUp(scan);
    }
  }
  // True for every event, including the right-button ones that are ignored.
  return true;
}

}  // namespace Quenlor
