// The recording fake's device: scenes, clears, the viewport, transforms and render states.
#include "platform/fake/fake_device.h"

#include <algorithm>
#include <cstdio>

namespace plat::fake {

// Both member initialisers still read `state` (its textures and a copy held by the record lambda);
// it is moved into the core only in the body, because moving it earlier would leave it empty by
// the time m_States is built.
FakeDevice::FakeDevice(std::shared_ptr<FakeState> state, const PresentParameters& params)
    : m_pCore(std::make_shared<FakeDeviceCore>()),
      m_States(state->textures, [state](const std::string& line) { state->record.push_back(line); }) {
  m_pCore->state = std::move(state);
  // Rebuild has to run before ResetState, which reads the core's params to size the target and
  // viewport.
  m_pCore->Rebuild(params);
  ResetState();
}

DeviceResult FakeDevice::TestCooperativeLevel() {
  FakeState& state = *m_pCore->state;
  // Answers whatever result is scripted for this call, and records it.
  return state.Note("TestCooperativeLevel", state.Answer(FakeCall::TestCooperativeLevel));
}

DeviceResult FakeDevice::Reset(const PresentParameters& params) {
  FakeState& state = *m_pCore->state;
  std::string line = "Reset " + ModeText(params.backBufferWidth, params.backBufferHeight, params.windowed);
  DeviceResult result = state.Answer(FakeCall::Reset);
  // With strictReset set, the reset fails while any default-pool resource is alive; a failed reset
  // rebuilds nothing and leaves lastParams and every state as they were.
  if (result == DEV_OK && state.strictReset && state.LiveDefaultPool() > 0) result = DEVERR_INVALIDCALL;
  if (result == DEV_OK) {
    m_pCore->Rebuild(params);
    state.lastParams = params;
    ResetState();
  }
  return state.Note(line, result);
}

DeviceResult FakeDevice::BeginScene() {
  // A second BeginScene is an error but keeps the scene open, so the EndScene that follows still
  // succeeds.
  DeviceResult result = m_bInScene ? DEVERR_INVALIDCALL : DEV_OK;
  m_bInScene = true;
  return m_pCore->state->Note("BeginScene", result);
}

DeviceResult FakeDevice::EndScene() {
  // An EndScene outside a scene is an error, yet the flag is cleared anyway.
  DeviceResult result = m_bInScene ? DEV_OK : DEVERR_INVALIDCALL;
  m_bInScene = false;
  return m_pCore->state->Note("EndScene", result);
}

DeviceResult FakeDevice::Present() {
  FakeState& state = *m_pCore->state;
  return state.Note("Present", state.Answer(FakeCall::Present));
}

DeviceResult FakeDevice::Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                               uint32_t stencil) {
  char zText[32];
  // %g prints 1.0f as "1" and 0.5f as "0.5".
  std::snprintf(zText, sizeof zText, "%g", static_cast<double>(z));
  std::string line = "Clear " + std::to_string(flags) + " " + Hex(colour) + " " + zText + " " +
                     std::to_string(stencil);
  if (rectCount > 0) line += " rects " + std::to_string(rectCount);
  // A rect count with no rect array is refused before anything is filled.
  if (rectCount > 0 && !rects) return m_pCore->state->Note(line, DEVERR_INVALIDCALL);
  // Only the target flag changes pixels; depth and stencil clears appear only in the record.
  if (flags & CLEAR_TARGET) {
    if (rectCount == 0) {
      Rect whole;
      // Reaches the viewport's right and bottom edges (x 10 and width 100 give x2 110); Fill then
      // clips the rectangle to the viewport.
      whole.x2 = static_cast<int32_t>(m_Viewport.x + m_Viewport.width);
      whole.y2 = static_cast<int32_t>(m_Viewport.y + m_Viewport.height);
      Fill(whole, colour);
    }
    for (uint32_t i = 0; i < rectCount; ++i) Fill(rects[i], colour);
  }
  return m_pCore->state->Note(line);
}

DeviceResult FakeDevice::SetViewport(const Viewport& viewport) {
  std::string line = "SetViewport " + std::to_string(viewport.x) + " " + std::to_string(viewport.y) + " " +
                     std::to_string(viewport.width) + " " + std::to_string(viewport.height);
  // Checked against the current target's size; a refused viewport leaves the old one in place.
  if (!ViewportFits(viewport, m_nTargetWidth, m_nTargetHeight)) return m_pCore->state->Note(line, DEVERR_INVALIDCALL);
  m_Viewport = viewport;
  return m_pCore->state->Note(line);
}

DeviceResult FakeDevice::GetViewport(Viewport& viewport) {
  viewport = m_Viewport;
  return DEV_OK;
}

DeviceResult FakeDevice::SetTransform(uint32_t state, const float* matrix) {
  std::string line = "SetTransform " + std::to_string(state);
  // A null matrix is refused and noted; the failing GetTransform below adds no line.
  if (!matrix) return m_pCore->state->Note(line, DEVERR_INVALIDCALL);
  m_Transforms.Set(state, matrix);
  return m_pCore->state->Note(line);
}

DeviceResult FakeDevice::GetTransform(uint32_t state, float* matrix) {
  if (!matrix) return DEVERR_INVALIDCALL;
  const Matrix16& m = m_Transforms.Get(state);
  std::copy(m.begin(), m.end(), matrix);
  return DEV_OK;
}

DeviceResult FakeDevice::SetRenderState(uint32_t state, uint32_t value) {
  // Every state and value is accepted and stored without validation.
  m_RenderStates.Set(state, value);
  return m_pCore->state->Note("SetRenderState " + std::to_string(state) + " " + std::to_string(value));
}

DeviceResult FakeDevice::GetRenderState(uint32_t state, uint32_t& value) {
  value = m_RenderStates.Get(state);
  return DEV_OK;
}

// Shared by the constructor and a successful Reset: all stored states return to their defaults and
// a fresh back-buffer surface becomes the target.
void FakeDevice::ResetState() {
  m_RenderStates.Reset(m_pCore->params.enableAutoDepthStencil);
  m_Transforms.Reset();
  m_States.Reset();
  m_Draw.Reset();
  m_pTarget = std::make_shared<FakeSurface>(m_pCore, false);
  m_pDepth.reset();
  // A depth surface exists only when the parameters ask for auto depth-stencil; otherwise it stays
  // null.
  if (m_pCore->params.enableAutoDepthStencil) m_pDepth = std::make_shared<FakeSurface>(m_pCore, true);
  m_nTargetWidth = m_pCore->params.backBufferWidth;
  m_nTargetHeight = m_pCore->params.backBufferHeight;
  m_Viewport = FullViewport(m_nTargetWidth, m_nTargetHeight);
  m_bInScene = false;
}

void FakeDevice::Fill(const Rect& rect, uint32_t colour) {
  Rect clipped;
  if (!ClipToViewport(rect, m_Viewport, clipped)) return;
  // When a texture level is bound as the target, the colour goes into that texture level rather
  // than into the back-buffer pixels.
  if (auto* level = dynamic_cast<FakeTextureSurface*>(m_pTarget.get())) {
    level->GetTexture().Fill(level->GetLevel(), clipped, colour);
    return;
  }
  // Back-buffer pixels are stored row by row, backBufferWidth to a row: row 2 from x 5 at width
  // 640 starts at index 1285.
  unsigned width = m_pCore->params.backBufferWidth;
  for (int32_t y = clipped.y1; y < clipped.y2; ++y)
    std::fill(m_pCore->pixels.begin() + static_cast<size_t>(y) * width + clipped.x1,
              m_pCore->pixels.begin() + static_cast<size_t>(y) * width + clipped.x2, colour);
}

}  // namespace plat::fake
