/*
 * Keeps one state object that the system, its windows and its devices share, so each may outlive
 * the others. Windows register their id as live and may set a listener. Devices append scene calls
 * to the shared record themselves and pass texture, state and effect calls to a FakeDeviceStates
 * whose record callback writes into that same record. PostEvent queues window events, and
 * PumpEvents delivers them only to listeners of windows still live.
 */
#include "platform/fake/fake_graphics.h"

#include <deque>
#include <map>
#include <set>

#include "platform/fake/fake_device_states.h"

namespace plat::fake {

// Shared by the system, its windows and its devices, so any of them may outlive the others.
struct FakeState {
  // Every recorded line, in call order.
  std::vector<std::string> record;
  std::deque<WindowEvent> events;
  // Ids of windows neither destroyed nor destructed; PumpEvents drops events for any other id.
  std::set<uint32_t> liveWindows;
  // A null listener may be stored; PumpEvents skips it.
  std::map<uint32_t, IWindowListener*> listeners;
  // Pre-incremented on each creation, so the first window gets id 1.
  uint32_t lastWindowId = 0;
  // The same options object goes to every device's FakeDeviceStates, so later changes reach
  // devices already made.
  std::shared_ptr<FakeTextureOptions> textures = std::make_shared<FakeTextureOptions>();
};

namespace {

// For example 800, 600, true gives "800x600 windowed".
std::string ModeText(unsigned width, unsigned height, bool windowed) {
  return std::to_string(width) + "x" + std::to_string(height) + (windowed ? " windowed" : " fullscreen");
}

class FakeWindow : public IWindow {
 public:
  FakeWindow(std::shared_ptr<FakeState> state, uint32_t id) : m_pState(std::move(state)), m_nId(id) {
    m_pState->liveWindows.insert(m_nId);
  }
  // Removes the listener too, so events still queued for this id are dropped and never reach a
  // dead listener.
  ~FakeWindow() override {
    m_pState->liveWindows.erase(m_nId);
    m_pState->listeners.erase(m_nId);
  }

  uint32_t GetId() const override { return m_nId; }

  void SetListener(IWindowListener* listener) override { m_pState->listeners[m_nId] = listener; }

  // Records the destruction and stops event delivery at once. The listener entry stays until the
  // window object is destructed.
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
  // m_pState is declared before m_States, so it is already set when the lambda copies it. The copy
  // keeps the shared state alive for as long as the record callback exists.
  explicit FakeDevice(std::shared_ptr<FakeState> state)
      : m_pState(std::move(state)),
        m_States(m_pState->textures, [state = m_pState](const std::string& line) { state->record.push_back(line); }) {}

  // Scene calls always answer DEV_OK and only add their name to the record.
  DeviceResult BeginScene() override { return Note("BeginScene"); }
  DeviceResult EndScene() override { return Note("EndScene"); }
  DeviceResult Present() override { return Note("Present"); }

  // Textures, device states and effects: platform/fake/fake_device_states.h.
  DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, PixelFormat format,
                             Pool pool, std::shared_ptr<ITexture>& texture) override {
    return m_States.CreateTexture(width, height, levels, usage, format, pool, texture);
  }
  DeviceResult SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture) override {
    return m_States.SetTexture(stage, texture);
  }
  DeviceResult GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture) override {
    return m_States.GetTexture(stage, texture);
  }
  DeviceResult SetRenderState(uint32_t state, uint32_t value) override { return m_States.SetRenderState(state, value); }
  DeviceResult GetRenderState(uint32_t state, uint32_t& value) override { return m_States.GetRenderState(state, value); }
  DeviceResult SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override {
    return m_States.SetTextureStageState(stage, state, value);
  }
  DeviceResult GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& value) override {
    return m_States.GetTextureStageState(stage, state, value);
  }
  DeviceResult SetVertexProgram(uint32_t program) override { return m_States.SetVertexProgram(program); }
  DeviceResult GetVertexProgram(uint32_t& program) override { return m_States.GetVertexProgram(program); }
  DeviceResult SetTransform(uint32_t state, const float* matrix) override {
    return m_States.SetTransform(state, matrix);
  }
  DeviceResult GetTransform(uint32_t state, float* matrix) override {
    return m_States.GetTransform(state, matrix);
  }
  // Answers from the shared options, so states refused through RefuseState make it false.
  bool ValidateState(const fx::StateAssignment& state) const override { return m_States.ValidateState(state); }
  DeviceResult CreateEffect(const fx::EffectDesc& desc, std::unique_ptr<IEffect>& effect) override {
    return m_States.CreateEffect(*this, desc, effect);
  }

 private:
  DeviceResult Note(const char* call) {
    m_pState->record.push_back(call);
    return DEV_OK;
  }

  std::shared_ptr<FakeState> m_pState;
  FakeDeviceStates m_States;
};

}  // namespace

FakeGraphicsSystem::FakeGraphicsSystem() : m_pState(std::make_shared<FakeState>()) {}

FakeGraphicsSystem::~FakeGraphicsSystem() = default;

// The id advances before the line is built, so the line names the window's own id. Fullscreen is
// recorded as the opposite of windowed.
std::unique_ptr<IWindow> FakeGraphicsSystem::CreateWindow(const WindowDesc& desc) {
  uint32_t id = ++m_pState->lastWindowId;
  m_pState->record.push_back("CreateWindow " + std::to_string(id) + " '" + desc.title + "' " +
                             ModeText(desc.width, desc.height, !desc.fullscreen));
  return std::make_unique<FakeWindow>(m_pState, id);
}

// Always succeeds; the line shows the window id and back-buffer size.
DeviceResult FakeGraphicsSystem::CreateDevice(IWindow& window, const PresentParameters& params,
                                              std::shared_ptr<IDevice>& device) {
  m_pState->record.push_back("CreateDevice " + std::to_string(window.GetId()) + " " +
                             ModeText(params.backBufferWidth, params.backBufferHeight, params.windowed));
  device = std::make_shared<FakeDevice>(m_pState);
  return DEV_OK;
}

// Records "PumpEvents" even when nothing is queued. The loop re-checks the queue after each event,
// so events a listener posts during dispatch are delivered in the same pump.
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

// Queuing is not recorded; only the pump is.
void FakeGraphicsSystem::PostEvent(const WindowEvent& event) { m_pState->events.push_back(event); }

void FakeGraphicsSystem::Record(const std::string& line) { m_pState->record.push_back(line); }

const std::vector<std::string>& FakeGraphicsSystem::GetRecord() const { return m_pState->record; }

// Clears only the lines; window ids keep counting.
void FakeGraphicsSystem::ClearRecord() { m_pState->record.clear(); }

uint32_t FakeGraphicsSystem::GetLastWindowId() const { return m_pState->lastWindowId; }

// Writes the shared options, so devices created earlier round their next textures too.
void FakeGraphicsSystem::SetRoundTexturesToPowerOfTwo(bool round) { m_pState->textures->roundToPowerOfTwo = round; }

void FakeGraphicsSystem::RefuseState(fx::StateKind kind, uint32_t number) {
  m_pState->textures->refused.insert({kind, number});
}

int FakeGraphicsSystem::GetLiveDefaultPoolTextures() const { return m_pState->textures->liveDefaultPoolTextures; }

}  // namespace plat::fake
