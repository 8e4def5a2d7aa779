#include "platform/fake/fake_graphics.h"

#include <deque>
#include <map>
#include <set>

namespace plat::fake {

// Shared by the system, its windows and its devices, so any of them may outlive the others.
struct FakeState {
  std::vector<std::string> record;
  std::deque<WindowEvent> events;
  std::set<uint32_t> liveWindows;
  std::map<uint32_t, IWindowListener*> listeners;
  uint32_t lastWindowId = 0;
};

namespace {

std::string ModeText(unsigned width, unsigned height, bool windowed) {
  return std::to_string(width) + "x" + std::to_string(height) + (windowed ? " windowed" : " fullscreen");
}

class FakeWindow : public IWindow {
 public:
  FakeWindow(std::shared_ptr<FakeState> state, uint32_t id) : m_pState(std::move(state)), m_nId(id) {
    m_pState->liveWindows.insert(m_nId);
  }
  ~FakeWindow() override {
    m_pState->liveWindows.erase(m_nId);
    m_pState->listeners.erase(m_nId);
  }

  uint32_t GetId() const override { return m_nId; }

  void SetListener(IWindowListener* listener) override { m_pState->listeners[m_nId] = listener; }

  void Destroy() override {
    m_pState->record.push_back("DestroyWindow " + std::to_string(m_nId));
    m_bDestroyed = true;
    m_pState->liveWindows.erase(m_nId);
  }

  bool IsDestroyed() const override { return m_bDestroyed; }

 private:
  std::shared_ptr<FakeState> m_pState;
  uint32_t m_nId;
  bool m_bDestroyed = false;
};

class FakeDevice : public IDevice {
 public:
  explicit FakeDevice(std::shared_ptr<FakeState> state) : m_pState(std::move(state)) {}

  DeviceResult BeginScene() override { return Note("BeginScene"); }
  DeviceResult EndScene() override { return Note("EndScene"); }
  DeviceResult Present() override { return Note("Present"); }

 private:
  DeviceResult Note(const char* call) {
    m_pState->record.push_back(call);
    return DEV_OK;
  }

  std::shared_ptr<FakeState> m_pState;
};

}  // namespace

FakeGraphicsSystem::FakeGraphicsSystem() : m_pState(std::make_shared<FakeState>()) {}

FakeGraphicsSystem::~FakeGraphicsSystem() = default;

std::unique_ptr<IWindow> FakeGraphicsSystem::CreateWindow(const WindowDesc& desc) {
  uint32_t id = ++m_pState->lastWindowId;
  m_pState->record.push_back("CreateWindow " + std::to_string(id) + " '" + desc.title + "' " +
                             ModeText(desc.width, desc.height, !desc.fullscreen));
  return std::make_unique<FakeWindow>(m_pState, id);
}

DeviceResult FakeGraphicsSystem::CreateDevice(IWindow& window, const PresentParameters& params,
                                              std::shared_ptr<IDevice>& device) {
  m_pState->record.push_back("CreateDevice " + std::to_string(window.GetId()) + " " +
                             ModeText(params.backBufferWidth, params.backBufferHeight, params.windowed));
  device = std::make_shared<FakeDevice>(m_pState);
  return DEV_OK;
}

void FakeGraphicsSystem::PumpEvents() {
  m_pState->record.push_back("PumpEvents");
  while (!m_pState->events.empty()) {
    WindowEvent event = m_pState->events.front();
    m_pState->events.pop_front();
    if (m_pState->liveWindows.count(event.windowId) == 0) continue;
    auto listener = m_pState->listeners.find(event.windowId);
    if (listener != m_pState->listeners.end() && listener->second)
      listener->second->OnWindowEvent(event);
  }
}

void FakeGraphicsSystem::PostEvent(const WindowEvent& event) { m_pState->events.push_back(event); }

void FakeGraphicsSystem::Record(const std::string& line) { m_pState->record.push_back(line); }

const std::vector<std::string>& FakeGraphicsSystem::GetRecord() const { return m_pState->record; }

void FakeGraphicsSystem::ClearRecord() { m_pState->record.clear(); }

uint32_t FakeGraphicsSystem::GetLastWindowId() const { return m_pState->lastWindowId; }

}  // namespace plat::fake
