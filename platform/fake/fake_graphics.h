// The recording fake graphics backend: no screen, no drawing. Every call on the system, its
// windows and its devices appends one line to a single ordered record that tests read, and
// tests fill its event queue. It is a fake and says so: nothing it "shows" is visible anywhere.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/fx_format.h"
#include "platform/graphics.h"

namespace plat::fake {

struct FakeState;

// Record lines:
//   "CreateWindow <id> '<title>' <w>x<h> windowed|fullscreen"   "DestroyWindow <id>"
//   "CreateDevice <id> <w>x<h> windowed|fullscreen"              "PumpEvents"
//   "BeginScene"  "EndScene"  "Present"
// and the texture, state and effect lines of platform/fake/fake_device_states.h.
class FakeGraphicsSystem : public IGraphicsSystem {
 public:
  FakeGraphicsSystem();
  ~FakeGraphicsSystem() override;

  std::unique_ptr<IWindow> CreateWindow(const WindowDesc& desc) override;
  DeviceResult CreateDevice(IWindow& window, const PresentParameters& params,
                            std::shared_ptr<IDevice>& device) override;
  void PumpEvents() override;

  // Queues an event for the next pump; one for an unknown or destroyed window is dropped there.
  void PostEvent(const WindowEvent& event);
  // Lets tests put their own lines between the fake's, so one record shows the whole order.
  void Record(const std::string& line);
  const std::vector<std::string>& GetRecord() const;
  void ClearRecord();
  // Id of the most recently created window; 0 before the first.
  uint32_t GetLastWindowId() const;

  // Textures and effects. From now on every device of this system rounds texture sizes up to
  // powers of two, as a device without non-power-of-two textures does.
  void SetRoundTexturesToPowerOfTwo(bool round);
  // Every device of this system refuses the state from now on, whatever its value, so any
  // technique assigning it is not valid.
  void RefuseState(fx::StateKind kind, uint32_t number);
  int GetLiveDefaultPoolTextures() const;

 private:
  std::shared_ptr<FakeState> m_pState;
};

}  // namespace plat::fake
