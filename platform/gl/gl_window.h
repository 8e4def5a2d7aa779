// A platform window on SDL2, drawn into by the GL device.
#pragma once
#include <map>
#include <memory>

#include "platform/graphics.h"
#include "platform/gl/sdl_video.h"

namespace plat::gl {

class GlWindow;

// The windows of one graphics system by SDL window id, for the event pump.
struct GlWindowRegistry {
  std::map<uint32_t, GlWindow*> windows;
};

class GlWindow : public IWindow {
 public:
  GlWindow(std::shared_ptr<GlWindowRegistry> registry, std::shared_ptr<SdlWindowHandle> handle);
  ~GlWindow() override;
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  uint32_t GetId() const override { return m_nId; }
  void SetListener(IWindowListener* listener) override { m_pListener = listener; }
  // Hides the window; the SDL window itself goes when the last device drawing into it does.
  void Destroy() override;
  bool IsDestroyed() const override { return m_bDestroyed; }
  void SetTitle(const std::string& title) override;
  void GetPosition(int& x, int& y) const override;
  void SetPosition(int x, int y) override;
  // On the display the window is on.
  void Centre() override;
  void GetClientSize(unsigned& width, unsigned& height) const override;
  void SetClientSize(unsigned width, unsigned height) override;
  bool IsMinimised() const override;
  // Desktop fullscreen: no mode switch, the back buffer is scaled.
  void SetFullscreen(bool fullscreen) override;
  bool IsFullscreen() const override;
  void SetSystemCursorVisible(bool visible) override;
  void PostCloseRequest() override;

  const std::shared_ptr<SdlWindowHandle>& GetHandle() const { return m_pHandle; }
  IWindowListener* GetListener() const { return m_pListener; }

 private:
  std::shared_ptr<GlWindowRegistry> m_pRegistry;
  std::shared_ptr<SdlWindowHandle> m_pHandle;
  uint32_t m_nId;
  IWindowListener* m_pListener = nullptr;
  bool m_bDestroyed = false;
};

}  // namespace plat::gl
