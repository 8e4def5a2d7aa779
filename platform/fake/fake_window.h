// A window of the recording fake: its state lives in the shared FakeState, so tests can play
// the window manager after the window is gone.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/fake/fake_state.h"

namespace plat::fake {

// The object keeps only its id and the saved windowed geometry. Everything else is the entry under
// that id in the shared state's windows map.
class FakeWindow : public IWindow {
 public:
  FakeWindow(std::shared_ptr<FakeState> state, uint32_t id) : m_pState(std::move(state)), m_nId(id) {}
  ~FakeWindow() override {
    // The listener is dropped so that nothing more is sent to it. The entry stays, marked
    // destroyed, so tests can still read its last state.
    m_pState->listeners.erase(m_nId);
    Self().destroyed = true;
  }

  uint32_t GetId() const override { return m_nId; }

  void SetListener(IWindowListener* listener) override { m_pState->listeners[m_nId] = listener; }

  void Destroy() override {
    // The destroyed flag is set, but the listener stays registered until the object itself goes
    // away.
    m_pState->Note("DestroyWindow " + std::to_string(m_nId));
    Self().destroyed = true;
  }

  bool IsDestroyed() const override { return Self().destroyed; }

  void SetTitle(const std::string& title) override {
    m_pState->Note("SetTitle " + std::to_string(m_nId) + " '" + title + "'");
    Self().title = title;
  }

  void GetPosition(int& x, int& y) const override {
    x = Self().x;
    y = Self().y;
  }

  void SetPosition(int x, int y) override {
    m_pState->Note("SetPosition " + std::to_string(m_nId) + " " + std::to_string(x) + " " + std::to_string(y));
    Self().x = x;
    Self().y = y;
  }

  void Centre() override {
    m_pState->Note("Centre " + std::to_string(m_nId));
    CentreOnDesktop(*m_pState, Self());
  }
  // A window is centred on the first adapter's desktop.
  static void CentreOnDesktop(const FakeState& state, FakeWindowState& window) {
    const DisplayMode& desktop = state.adapters.at(0).desktop;
    // This uses signed, truncating division. For a 1920x1080 desktop and an 800x600 window the
    // result is (560, 240), and a window larger than the desktop gets negative coordinates.
    window.x = (static_cast<int>(desktop.width) - static_cast<int>(window.width)) / 2;
    window.y = (static_cast<int>(desktop.height) - static_cast<int>(window.height)) / 2;
  }

  void GetClientSize(unsigned& width, unsigned& height) const override {
    width = Self().width;
    height = Self().height;
  }

  void SetClientSize(unsigned width, unsigned height) override {
    m_pState->Note("SetClientSize " + std::to_string(m_nId) + " " + std::to_string(width) + "x" +
                   std::to_string(height));
    // The requested size is recorded, but the stored size is clamped to the minimum: a 100x50
    // request against a 320x240 minimum stores 320x240.
    Self().width = std::max(width, Self().minWidth);
    Self().height = std::max(height, Self().minHeight);
  }

  bool IsMinimised() const override { return Self().minimised; }

  // Like a desktop fullscreen: the window covers the desktop, and leaving it gives the
  // windowed size back.
  void SetFullscreen(bool fullscreen) override {
    m_pState->Note("SetFullscreen " + std::to_string(m_nId) + (fullscreen ? " fullscreen" : " windowed"));
    FakeWindowState& self = Self();
    // Every call is recorded, but repeating the current mode changes nothing, which keeps the
    // saved windowed geometry from being overwritten by desktop-sized values.
    if (fullscreen == self.fullscreen) return;
    self.fullscreen = fullscreen;
    if (fullscreen) {
      // The windowed geometry lives in this object, not in the shared state, so it is lost with
      // the object.
      m_nWindowedX = self.x;
      m_nWindowedY = self.y;
      m_nWindowedWidth = self.width;
      m_nWindowedHeight = self.height;
      const DisplayMode& desktop = m_pState->adapters.at(0).desktop;
      self.x = 0;
      self.y = 0;
      self.width = desktop.width;
      self.height = desktop.height;
    } else {
      self.x = m_nWindowedX;
      self.y = m_nWindowedY;
      self.width = m_nWindowedWidth;
      self.height = m_nWindowedHeight;
    }
  }

  bool IsFullscreen() const override { return Self().fullscreen; }

  void SetSystemCursorVisible(bool visible) override {
    m_pState->Note("SetSystemCursorVisible " + std::to_string(m_nId) + (visible ? " true" : " false"));
    Self().cursorVisible = visible;
  }

  void PostCloseRequest() override {
    m_pState->Note("PostCloseRequest " + std::to_string(m_nId));
    WindowEvent event;
    event.windowId = m_nId;
    event.type = WindowEventType::Close;
    // The close request is only queued in the shared event list, not handed to the listener here.
    m_pState->events.push_back(event);
  }

  // The size a fullscreen window had before, for desktop-sized windows made fullscreen at once.
  void RememberWindowed(int x, int y, unsigned width, unsigned height) {
    m_nWindowedX = x;
    m_nWindowedY = y;
    m_nWindowedWidth = width;
    m_nWindowedHeight = height;
  }

 private:
  // operator[] creates a default entry for an unknown id, so even the const getters can add one.
  FakeWindowState& Self() const { return m_pState->windows[m_nId]; }

  std::shared_ptr<FakeState> m_pState;
  uint32_t m_nId;
  int m_nWindowedX = 0;
  int m_nWindowedY = 0;
  unsigned m_nWindowedWidth = 0;
  unsigned m_nWindowedHeight = 0;
};

}  // namespace plat::fake
