// Owns the program's GUI system: creates it on the engine's renderer bridge and resource
// provider, lets it build its geometry once per frame and injects the window's mouse and
// keyboard events into its default context.
#pragma once
#include <cstdint>

#include "quenlor_application.h"
#include "quenlor_root.h"

namespace Quenlor {

class CCEGUIRenderer;
class CCEGUIResourceProvider;

class CGUIFrameHandler : public CFrameHandler, public CAppInputHandler {
 public:
  // Registers with the root and creates the GUI system (and a discarding logger first when
  // the program has none yet).
  CGUIFrameHandler();
  // Leaves the root, then destroys the GUI system, the renderer and the provider.
  ~CGUIFrameHandler() override;
  CGUIFrameHandler(const CGUIFrameHandler&) = delete;
  CGUIFrameHandler& operator=(const CGUIFrameHandler&) = delete;

  // The frame's time pulse, then the GUI's geometry for this frame.
  bool FrameStarted(const CFrameEvent& event) override;
  // Frees the frame's texts outside windows.
  bool FrameEnded(const CFrameEvent& event) override;
  // Injects the event; always true.
  bool Handle(const CInputEvent& event) override;

  CCEGUIRenderer* GetRenderer() const { return renderer; }

  // The set-1 scan code of the key data (bits 16-23), with 0x80 for extended keys (bit 24).
  static uint32_t keyToScanCode(uint32_t virtualKey, uint32_t keyData);

 private:
  CCEGUIRenderer* renderer = nullptr;
  CCEGUIResourceProvider* resourceProvider = nullptr;
};

}  // namespace Quenlor
