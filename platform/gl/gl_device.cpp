/*
 * Turns the device's calls into fixed-function GL and keeps a shadow of what GL holds (render
 * states, clear values, matrices, client arrays), so that only changes are sent. Setters store the
 * told value and mark render states dirty. SyncRenderStates applies only the states where GL holds
 * another value, inside a scene at the next draw and outside one before the setter returns.
 * FlushBatch draws any waiting batch before anything that changes GL's state, target or pictures.
 * ApplyDefaults forgets every shadow and applies the defaults again at construction and Reset.
 * Present letterboxes a back buffer of our own into the window, can capture the window's pixels,
 * swaps, and rebinds the current target.
 */
#include "platform/gl/gl_device.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

#include "platform/effect_runtime.h"
#include "platform/fx_format.h"
#include "platform/gl/gl_texture.h"
#include "platform/gl/gl_values.h"
#include "platform/gl/letterbox.h"
// Last: it turns the GL entry points into counted calls.
#include "platform/gl/gl_counted.h"

namespace plat::gl {

namespace {

// 0 for values GL has no match for; such states are stored and not applied.
GLenum CompareFunction(uint32_t value) {
  // A return of 0 works as "no match" because every GL comparison enum, GL_NEVER included, is
  // nonzero; ValidRenderState and ApplyRenderState both rely on that.
  switch (value) {
    case fx::CMP_NEVER: return GL_NEVER;
    case fx::CMP_LESS: return GL_LESS;
    case fx::CMP_EQUAL: return GL_EQUAL;
    case fx::CMP_LESSEQUAL: return GL_LEQUAL;
    case fx::CMP_GREATER: return GL_GREATER;
    case fx::CMP_NOTEQUAL: return GL_NOTEQUAL;
    case fx::CMP_GREATEREQUAL: return GL_GEQUAL;
    case fx::CMP_ALWAYS: return GL_ALWAYS;
    default: return 0;
  }
}

// False for values GL has no match for (GL_ZERO is 0, so no sentinel will do).
bool BlendFactor(uint32_t value, GLenum& factor) {
  // `factor` is left untouched on false, so callers must check the result before using it;
  // ApplyRenderState needs both factors to map before it calls glBlendFunc.
  switch (value) {
    case fx::BLEND_ZERO: factor = GL_ZERO; return true;
    case fx::BLEND_ONE: factor = GL_ONE; return true;
    case fx::BLEND_SRCCOLOR: factor = GL_SRC_COLOR; return true;
    case fx::BLEND_INVSRCCOLOR: factor = GL_ONE_MINUS_SRC_COLOR; return true;
    case fx::BLEND_SRCALPHA: factor = GL_SRC_ALPHA; return true;
    case fx::BLEND_INVSRCALPHA: factor = GL_ONE_MINUS_SRC_ALPHA; return true;
    case fx::BLEND_DESTALPHA: factor = GL_DST_ALPHA; return true;
    case fx::BLEND_INVDESTALPHA: factor = GL_ONE_MINUS_DST_ALPHA; return true;
    case fx::BLEND_DESTCOLOR: factor = GL_DST_COLOR; return true;
    case fx::BLEND_INVDESTCOLOR: factor = GL_ONE_MINUS_DST_COLOR; return true;
    case fx::BLEND_SRCALPHASAT: factor = GL_SRC_ALPHA_SATURATE; return true;
    default: return false;
  }
}

// Every GL blend equation is nonzero, so 0 marks a value with no match, as in CompareFunction.
GLenum BlendEquation(uint32_t value) {
  switch (value) {
    case fx::BLENDOP_ADD: return GL_FUNC_ADD;
    case fx::BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case fx::BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case fx::BLENDOP_MIN: return GL_MIN;
    case fx::BLENDOP_MAX: return GL_MAX;
    default: return 0;
  }
}

void Enable(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

}  // namespace

// ---- GlDevice ----

GlDevice::GlDevice(std::shared_ptr<GlCore> core) : m_pCore(std::move(core)), m_Stages(m_pCore) {
  // The limit query acts on the current context, so the core's context is made current first.
  m_pCore->MakeCurrent();
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_COORDS, &units);
  // The clamp keeps the coordinate-array loops within MAX_TEXTURE_STAGES; for example, 32 units
  // reported with room for 8 gives 8, and a failed query that leaves 0 gives 0.
  m_nTexCoordUnits = std::clamp<GLint>(units, 0, static_cast<GLint>(MAX_TEXTURE_STAGES));
  // ApplyDefaults reads m_nTexCoordUnits to disable each unit's coordinate array, so the limit
  // must be known first.
  ApplyDefaults();
  // Texture writes and reads of the core's pictures draw a waiting batch first.
  m_pCore->SetDrawFlusher([this] { FlushBatch(); });
}

GlDevice::~GlDevice() {
  // The flusher captures `this`, so it is cleared before anything else so that the core cannot
  // call into a destroyed device.
  m_pCore->SetDrawFlusher(nullptr);
  // A name of 0 means no target framebuffer was ever made, so no context is needed.
  if (!m_nTargetFramebuffer) return;
  m_pCore->MakeCurrent();
  glDeleteFramebuffers(1, &m_nTargetFramebuffer);
}

DeviceResult GlDevice::TestCooperativeLevel() { return DEV_OK; }  // GL never loses its device

DeviceResult GlDevice::Reset(const PresentParameters& params) {
  // The waiting batch is drawn into the back buffer it was built for, before that buffer is
  // rebuilt.
  FlushBatch();
  // On failure the device state is left as it was; ApplyDefaults runs only for a built back
  // buffer.
  if (!m_pCore->BuildBackBuffer(params)) return DEV_E_OUTOFMEMORY;
  ApplyDefaults();
  return DEV_OK;
}

DeviceResult GlDevice::BeginScene() {
  // Nested scenes are refused, and the first BeginScene stays in force.
  if (m_bInScene) return DEVERR_INVALIDCALL;
  m_bInScene = true;
  // The count behind CountDraw's periodic flush starts again with each scene.
  m_nDrawsSinceFlush = 0;
  return DEV_OK;
}

DeviceResult GlDevice::EndScene() {
  if (!m_bInScene) return DEVERR_INVALIDCALL;
  // Order matters: the batch is drawn with the scene's state still in GL, then the scene is left,
  // the skinning program is dropped, and a full sync makes GL hold every told value, as the
  // outside-scene rule requires.
  FlushBatch();
  m_bInScene = false;
  EndSkinning();
  SyncState(true);
  return DEV_OK;
}

DeviceResult GlDevice::Present() {
  FlushBatch();
  m_pCore->MakeCurrent();
  SDL_Window* window = m_pCore->GetWindow().window;
  const PresentParameters& params = m_pCore->GetParams();
  int windowWidth = 0, windowHeight = 0;
  DrawableSize(window, windowWidth, windowHeight);

  // Framebuffer 0 is the window's; both the letterbox drawing and the capture work on it.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // When the core is direct, the back buffer already is the window's framebuffer and there is
  // nothing to copy.
  if (!m_pCore->IsDirect()) {
    // Ours: drawn into the window upright (the window's row 0 is its bottom row), copied when the
    // box has its size, else scaled. Only the bars are cleared; the picture covers the rest.
    const Letterbox box = FitLetterbox(params.backBufferWidth, params.backBufferHeight,
                                       static_cast<unsigned>(windowWidth), static_cast<unsigned>(windowHeight));
    const std::vector<Letterbox> bars =
        LetterboxBars(box, static_cast<unsigned>(windowWidth), static_cast<unsigned>(windowHeight));
    if (!bars.empty()) {
      SetClearColour(0xFF000000u);
      glEnable(GL_SCISSOR_TEST);
      for (const Letterbox& bar : bars) {
        // Bars have top-down rows, but the window counts from its bottom; in a 600-row window, a
        // bar at y 0 of height 60 is scissored from row 540.
        glScissor(bar.x, windowHeight - bar.y - static_cast<GLint>(bar.height), static_cast<GLsizei>(bar.width),
                  static_cast<GLsizei>(bar.height));
        glClear(GL_COLOR_BUFFER_BIT);
      }
      glDisable(GL_SCISSOR_TEST);  // the picture is scissored too
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_pCore->GetBackBufferFramebuffer());
    // At equal size a nearest blit copies the picture; the destination runs from windowHeight -
    // box.y down to windowHeight - box.y - box.height, which flips it. With box.y 60, height 480
    // and a window of 600, rows go to 540 down to 60.
    if (box.width == params.backBufferWidth && box.height == params.backBufferHeight)
      glBlitFramebuffer(0, 0, static_cast<GLint>(params.backBufferWidth), static_cast<GLint>(params.backBufferHeight),
                        box.x, windowHeight - box.y, box.x + static_cast<GLint>(box.width),
                        windowHeight - box.y - static_cast<GLint>(box.height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    else
      m_pCore->DrawBackBufferScaled(box, windowHeight);
  }

  if (m_bCapture) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL_BACK stays the default if the query writes nothing; the buffer being drawn holds the
    // frame just composed, before the swap.
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(static_cast<GLenum>(drawBuffer));
    std::vector<uint32_t> bottomUp(static_cast<size_t>(windowWidth) * static_cast<size_t>(windowHeight));
    // Each pixel is 4 bytes, so an alignment of 4 puts no padding between rows and the vector's
    // size matches what GL writes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL_BGRA with GL_UNSIGNED_INT_8_8_8_8_REV packs each pixel into a uint32 as 0xAARRGGBB on any
    // byte order.
    glReadPixels(0, 0, windowWidth, windowHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, bottomUp.data());
    m_PresentedPixels.resize(bottomUp.size());
    // GL returns the bottom row first; row r goes to row windowHeight - 1 - r, so in a 600-row
    // window row 0 lands at 599.
    for (int row = 0; row < windowHeight; ++row)
      std::copy_n(bottomUp.begin() + static_cast<long>(row) * windowWidth, windowWidth,
                  m_PresentedPixels.begin() + static_cast<long>(windowHeight - 1 - row) * windowWidth);
    m_nPresentedWidth = static_cast<unsigned>(windowWidth);
    m_nPresentedHeight = static_cast<unsigned>(windowHeight);
  }

  m_pCore->SwapWindow();
  // The next frame goes where the window now allows: straight in, or through our framebuffer.
  m_pCore->FollowWindow();
  // Present left framebuffer 0 bound and FollowWindow may change which framebuffer is the target,
  // so the target and viewport are bound again.
  BindTarget();
  ApplyViewport();
  return DEV_OK;
}

DeviceResult GlDevice::Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                             uint32_t stencil) {
  // A nonzero count needs rectangles; a non-null `rects` with a count of 0 is ignored and the
  // viewport is cleared instead.
  if (rectCount > 0 && !rects) return DEVERR_INVALIDCALL;
  FlushBatch();
  m_pCore->MakeCurrent();
  GLbitfield mask = 0;
  // Colour writes are never masked: the device applies no colour write state.
  if (flags & CLEAR_TARGET) {
    SetClearColour(colour);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & CLEAR_ZBUFFER) {
    // glClearDepth is sent only when GL holds another value or none yet; the shadow is updated
    // either way.
    if (!m_bClearDepthKnown || m_fGlClearDepth != z) glClearDepth(static_cast<double>(z));
    m_fGlClearDepth = z;
    m_bClearDepthKnown = true;
    // The depth mask stays open after the clear: the next sync closes it if the state says so.
    if (!GlHolds(fx::RS_ZWRITEENABLE, 1)) {
      glDepthMask(GL_TRUE);
      NoteGlState(fx::RS_ZWRITEENABLE, 1);
      MarkRenderState(fx::RS_ZWRITEENABLE);
    }
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & CLEAR_STENCIL) {
    if (!m_bClearStencilKnown || m_nGlClearStencil != stencil) glClearStencil(static_cast<GLint>(stencil));
    m_nGlClearStencil = stencil;
    m_bClearStencilKnown = true;
    // Every stencil bit is writable, so glClear reaches all of them.
    glStencilMask(0xFFFFFFFFu);
    mask |= GL_STENCIL_BUFFER_BIT;
  } else if (flags & CLEAR_ZBUFFER) {
    // GL runs no stencil test here, so no draw ever sees the stencil: cleared with the depth (to
    // the value last told), a packed depth-stencil buffer is cleared whole instead of texel by
    // texel around the stencil's bits.
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // A mask of 0 (no known flag) clears nothing, but the sync below still runs.
  if (mask != 0) {
    // Only the viewport, or the rectangles within it, are cleared; a viewport over the whole
    // target needs no scissor.
    const bool whole = rectCount == 0 && m_Viewport.x == 0 && m_Viewport.y == 0 &&
                       m_Viewport.width == m_nTargetWidth && m_Viewport.height == m_nTargetHeight;
    if (whole) {
      glClear(mask);
    } else {
      glEnable(GL_SCISSOR_TEST);
      if (rectCount == 0) {
        // GlRow turns the top-down viewport into GL's row; on a 600-row window target, y 100 with
        // height 200 starts at row 300.
        glScissor(static_cast<GLint>(m_Viewport.x),
                  GlRow(static_cast<int>(m_Viewport.y), static_cast<int>(m_Viewport.height)),
                  static_cast<GLsizei>(m_Viewport.width), static_cast<GLsizei>(m_Viewport.height));
        glClear(mask);
      }
      for (uint32_t i = 0; i < rectCount; ++i) {
        Rect clipped;
        // Each rectangle is clipped to the viewport, and one entirely outside it is skipped.
        if (!ClipToViewport(rects[i], m_Viewport, clipped)) continue;
        glScissor(clipped.x1, GlRow(clipped.y1, clipped.y2 - clipped.y1), clipped.x2 - clipped.x1,
                  clipped.y2 - clipped.y1);
        glClear(mask);
      }
      glDisable(GL_SCISSOR_TEST);
    }
  }
  // Outside a scene, the full sync puts back any state this clear changed, such as a closed depth
  // mask.
  if (!m_bInScene) SyncState(true);
  return DEV_OK;
}

DeviceResult GlDevice::SetViewport(const Viewport& viewport) {
  // A viewport that does not fit the current target is refused and the old one kept.
  if (!ViewportFits(viewport, m_nTargetWidth, m_nTargetHeight)) return DEVERR_INVALIDCALL;
  // Batched draws were made under the old viewport, so they are drawn before it changes.
  FlushBatch();
  m_Viewport = viewport;
  m_pCore->MakeCurrent();
  ApplyViewport();
  return DEV_OK;
}

DeviceResult GlDevice::GetViewport(Viewport& viewport) {
  viewport = m_Viewport;
  return DEV_OK;
}

DeviceResult GlDevice::SetTransform(uint32_t state, const float* matrix) {
  if (!matrix) return DEVERR_INVALIDCALL;
  // The batch takes world and view into its vertices; another matrix is GL's to apply.
  if (state != TS_WORLD && state != TS_VIEW) FlushBatch();
  m_Transforms.Set(state, matrix);
  // Only world, view and projection feed ApplyTransforms; any other transform state is stored and
  // flags nothing here.
  if (state == TS_WORLD || state == TS_VIEW || state == TS_PROJECTION) {
    m_bTransformsDirty = true;
    if (!m_bInScene) SyncState(true);
  }
  return DEV_OK;
}

DeviceResult GlDevice::GetTransform(uint32_t state, float* matrix) {
  if (!matrix) return DEVERR_INVALIDCALL;
  const Matrix16& m = m_Transforms.Get(state);
  // The caller's array must hold all 16 floats of the matrix.
  std::copy(m.begin(), m.end(), matrix);
  return DEV_OK;
}

DeviceResult GlDevice::SetRenderState(uint32_t state, uint32_t value) {
  // The state is noted before the store changes, so an open batch can record the value it had.
  NoteRenderState(state);
  m_RenderStates.Set(state, value);
  if (state == fx::RS_TEXTUREFACTOR)
    m_Stages.SetTextureFactor(value);  // the stages shadow it unit by unit
  else if (state < kShadowedStates)
    MarkRenderState(state);
  else
    return DEV_OK;  // GL has no use for it
  if (!m_bInScene) SyncState(true);
  return DEV_OK;
}

void GlDevice::SetClearColour(uint32_t argb) {
  // The colour is sent only when GL holds another value or none yet.
  if (m_bClearColourKnown && m_nGlClearColour == argb) return;
  float rgba[4];
  ArgbToFloats(argb, rgba);
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  m_nGlClearColour = argb;
  m_bClearColourKnown = true;
}

void GlDevice::MarkRenderState(uint32_t state) {
  // Each state enters the list at most once, so m_nDirty never exceeds kShadowedStates, the list's
  // capacity.
  if (m_DirtyStates[state]) return;
  m_DirtyStates[state] = true;
  m_DirtyList[m_nDirty++] = static_cast<uint16_t>(state);
}

void GlDevice::NoteGlState(uint32_t state, uint32_t value) {
  m_GlStates[state] = value;
  m_GlKnown[state] = true;
}

void GlDevice::SyncRenderStates(bool pretransformed, bool blendOff) {
  // The count is taken and m_nDirty reset first, because deferred states are marked again during
  // the loop. Each such re-mark is written at a slot no higher than the one being read, which has
  // already been read, so the loop never meets its own re-marks.
  const unsigned count = m_nDirty;
  m_nDirty = 0;
  for (unsigned i = 0; i < count; ++i) {
    const uint32_t state = m_DirtyList[i];
    // The flag is cleared before any re-mark, so MarkRenderState does not skip it.
    m_DirtyStates[state] = false;
    if (pretransformed && state == fx::RS_LIGHTING) {
      MarkRenderState(state);  // off for this draw; the device's value waits for the next
      continue;
    }
    uint32_t value = m_RenderStates.Get(state);
    // The draw is made with blending off while the told value stays marked, so it returns at the
    // next draw that blends or at a full sync.
    if (blendOff && state == fx::RS_ALPHABLENDENABLE) {
      value = 0;
      MarkRenderState(state);  // the told value waits for the next draw that blends
    }
    // Values with no GL match are noted as held even though nothing was sent, which GlHolds
    // accepts as "as applied".
    if (GlHolds(state, value)) continue;
    ApplyRenderState(state, value);
    NoteGlState(state, value);
    // One GL call carries several states: GL holds the others' values too now.
    switch (state) {
      case fx::RS_ALPHAREF:
      case fx::RS_ALPHAFUNC:
        NoteGlState(fx::RS_ALPHAREF, m_RenderStates.Get(fx::RS_ALPHAREF));
        NoteGlState(fx::RS_ALPHAFUNC, m_RenderStates.Get(fx::RS_ALPHAFUNC));
        break;
      case fx::RS_SRCBLEND:
      case fx::RS_DESTBLEND:
        NoteGlState(fx::RS_SRCBLEND, m_RenderStates.Get(fx::RS_SRCBLEND));
        NoteGlState(fx::RS_DESTBLEND, m_RenderStates.Get(fx::RS_DESTBLEND));
        break;
      case fx::RS_FOGTABLEMODE:
      case fx::RS_FOGVERTEXMODE:
      case fx::RS_FOGSTART:
      case fx::RS_FOGEND:
      case fx::RS_FOGDENSITY:
        for (uint32_t fog : {fx::RS_FOGTABLEMODE, fx::RS_FOGVERTEXMODE, fx::RS_FOGSTART, fx::RS_FOGEND, fx::RS_FOGDENSITY})
          NoteGlState(fog, m_RenderStates.Get(fog));
        break;
      default:
        break;
    }
  }
}

DeviceResult GlDevice::GetRenderState(uint32_t state, uint32_t& value) {
  value = m_RenderStates.Get(state);
  return DEV_OK;
}

DeviceResult GlDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                     PixelFormat format, Pool pool, std::shared_ptr<ITexture>& texture) {
  return GlTexture::Create(m_pCore, width, height, levels, usage, format, pool, texture);
}

DeviceResult GlDevice::SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture) {
  NoteTexture(stage);
  const DeviceResult result = m_Stages.SetTexture(stage, texture);
  if (!m_bInScene) m_Stages.Sync(true);
  return result;
}

DeviceResult GlDevice::GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture) {
  return m_Stages.GetTexture(stage, texture);
}

DeviceResult GlDevice::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
  NoteStageState(stage, state);
  const DeviceResult result = m_Stages.SetState(stage, state, value);
  if (!m_bInScene) m_Stages.Sync(true);
  return result;
}

DeviceResult GlDevice::GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& value) {
  return m_Stages.GetState(stage, state, value);
}

DeviceResult GlDevice::SetVertexProgram(uint32_t program) {
  m_nVertexProgram = program;
  return DEV_OK;
}

DeviceResult GlDevice::GetVertexProgram(uint32_t& program) {
  program = m_nVertexProgram;
  return DEV_OK;
}

bool GlDevice::ValidateState(const fx::StateAssignment& state) const {
  switch (state.kind) {
    case fx::StateKind::Render: return ValidRenderState(state);
    case fx::StateKind::TextureStage:
    case fx::StateKind::Texture: return m_Stages.Validate(state);
    case fx::StateKind::VertexShader:
      // The vertex shader state accepts only no program or the indexed four-weight skinning
      // program.
      return state.value.dword == fx::VERTEX_PROGRAM_NONE || state.value.dword == fx::VERTEX_PROGRAM_SKIN_INDEXED4;
    case fx::StateKind::PixelShader: return state.value.dword == 0;  // no pixel programs on GL
  }
  // A kind outside those cases is refused.
  return false;
}

DeviceResult GlDevice::CreateEffect(const fx::EffectDesc& desc, std::unique_ptr<IEffect>& effect) {
  effect = std::make_unique<EffectRuntime>(*this, desc);
  return DEV_OK;
}

bool GlDevice::ValidRenderState(const fx::StateAssignment& state) const {
  // A parameter reference has no value yet, so it is accepted here and checked when applied.
  if (state.value.kind == fx::Value::Kind::ParamRef) return true;
  const uint32_t value = state.value.dword;
  GLenum factor;
  switch (state.number) {
    case fx::RS_ZENABLE: return value <= 1;  // no w-buffer
    case fx::RS_SRCBLEND:
    case fx::RS_DESTBLEND: return BlendFactor(value, factor);
    case fx::RS_ZFUNC:
    case fx::RS_ALPHAFUNC: return CompareFunction(value) != 0;
    case fx::RS_BLENDOP: return BlendEquation(value) != 0;
    // Cull values from CULL_NONE through CULL_CCW are accepted.
    case fx::RS_CULLMODE: return value >= fx::CULL_NONE && value <= fx::CULL_CCW;
    case fx::RS_FOGTABLEMODE:
    case fx::RS_FOGVERTEXMODE: return value <= fx::FOG_LINEAR;
    default: return true;  // kept, and applied where GL has them
  }
}

void GlDevice::ApplyDefaults() {
  const PresentParameters& params = m_pCore->GetParams();
  // The render-state defaults take the present parameters' auto depth-stencil flag.
  m_RenderStates.Reset(params.enableAutoDepthStencil);
  m_Transforms.Reset();
  m_nVertexProgram = fx::VERTEX_PROGRAM_NONE;
  for (Matrix16& m : m_SkinPalette) m = IdentityMatrix();
  m_SkinProjection = IdentityMatrix();
  m_Draw.Reset();
  m_bInScene = false;

  // GL may hold anything now (a reset, a new back buffer): everything is sent again.
  m_GlKnown.reset();
  m_DirtyStates.reset();
  m_nDirty = 0;
  m_bTransformsDirty = false;
  m_bGlMatricesKnown = false;
  m_bGlBuffersKnown = false;
  ForgetArrayPointers();
  m_bOriginKnown = false;
  m_bClearColourKnown = m_bClearDepthKnown = m_bClearStencilKnown = false;
  // The context must be current for the GL calls from EndSkinning onward.
  m_pCore->MakeCurrent();
  EndSkinning();
  m_Skin.weightsConstant = m_Skin.indicesConstant = false;
  // The target is reset before ApplyViewport, which reads the target's height and row order
  // through GlRow.
  ResetTargets();
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glCullFace(GL_BACK);
  // The shadows assume model-view is the current mode; LoadMatrices loads the model-view without
  // switching.
  glMatrixMode(GL_MODELVIEW);
  glClientActiveTexture(GL_TEXTURE0);
  for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY})
    glDisableClientState(array);
  // Counting down leaves unit 0 client-active at the end; with no units, unit 0 was already
  // selected above.
  for (int unit = m_nTexCoordUnits; unit-- > 0;) {
    glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  // Every client array is now disabled, so the shadow bits are all clear.
  m_nClientArrays = 0;
  m_Stages.Reset();
  // Defaulted states go straight to GL and the shadow, bypassing the dirty list that was just
  // emptied.
  for (size_t i = 0; i < RenderStateStore::kDefaultedStateCount; ++i) {
    uint32_t state = RenderStateStore::kDefaultedStates[i];
    ApplyRenderState(state, m_RenderStates.Get(state));
    NoteGlState(state, m_RenderStates.Get(state));
  }
  m_Stages.Sync(true);  // the factor
  // With m_bGlMatricesKnown false, both matrices are loaded.
  ApplyTransforms();
  ApplyViewport();
}

void GlDevice::ApplyRenderState(uint32_t state, uint32_t value) {
  switch (state) {
    case fx::RS_ZENABLE:
      Enable(GL_DEPTH_TEST, value != 0);
      break;
    case fx::RS_ZWRITEENABLE:
      glDepthMask(value ? GL_TRUE : GL_FALSE);
      break;
    case fx::RS_ZFUNC:
      // An unmatched function leaves GL's depth function as it was.
      if (GLenum function = CompareFunction(value)) glDepthFunc(function);
      break;
    case fx::RS_ALPHATESTENABLE:
      Enable(GL_ALPHA_TEST, value != 0);
      break;
    case fx::RS_ALPHAREF:
    case fx::RS_ALPHAFUNC:
      // Both values come from the store, whichever of the two changed; the reference's low byte is
      // scaled to 0..1, so 0x80 gives 128/255, about 0.502.
      if (GLenum function = CompareFunction(m_RenderStates.Get(fx::RS_ALPHAFUNC)))
        glAlphaFunc(function, static_cast<float>(m_RenderStates.Get(fx::RS_ALPHAREF) & 0xFF) / 255.0f);
      break;
    case fx::RS_ALPHABLENDENABLE:
      Enable(GL_BLEND, value != 0);
      break;
    case fx::RS_SRCBLEND:
    case fx::RS_DESTBLEND: {
      GLenum source, destination;
      if (BlendFactor(m_RenderStates.Get(fx::RS_SRCBLEND), source) &&
          BlendFactor(m_RenderStates.Get(fx::RS_DESTBLEND), destination))
        glBlendFunc(source, destination);
      break;
    }
    case fx::RS_BLENDOP:
      if (GLenum equation = BlendEquation(value)) glBlendEquation(equation);
      break;
    case fx::RS_CULLMODE:
      // With the top row first, GL's winding is the one seen on the screen.
      Enable(GL_CULL_FACE, value == fx::CULL_CW || value == fx::CULL_CCW);
      // ApplyDefaults culls back faces, so marking clockwise triangles as front removes
      // counter-clockwise ones; CULL_NONE only disables culling and leaves the front face as it
      // was.
      if (value == fx::CULL_CCW) glFrontFace(GL_CW);
      if (value == fx::CULL_CW) glFrontFace(GL_CCW);
      break;
    case fx::RS_FOGENABLE:
      Enable(GL_FOG, value != 0);
      break;
    case fx::RS_FOGCOLOR: {
      float rgba[4];
      ArgbToFloats(value, rgba);
      glFogfv(GL_FOG_COLOR, rgba);
      break;
    }
    case fx::RS_FOGTABLEMODE:
    case fx::RS_FOGVERTEXMODE:
    case fx::RS_FOGSTART:
    case fx::RS_FOGEND:
    case fx::RS_FOGDENSITY:
      ApplyFog();
      break;
    case fx::RS_LIGHTING:
      Enable(GL_LIGHTING, value != 0);
      break;
    case fx::RS_TEXTUREFACTOR:
      m_Stages.SetTextureFactor(value);
      break;
    default:
      break;  // stored only
  }
}

void GlDevice::ApplyFog() {
  // The table mode wins; the vertex mode is used only when the table mode is FOG_NONE, so a table
  // mode of none with a vertex mode of EXP2 gives GL_EXP2.
  uint32_t mode = m_RenderStates.Get(fx::RS_FOGTABLEMODE);
  if (mode == fx::FOG_NONE) mode = m_RenderStates.Get(fx::RS_FOGVERTEXMODE);
  // Fog with neither mode set takes its factor from the vertices there; linear is the nearest here.
  glFogi(GL_FOG_MODE, mode == fx::FOG_EXP ? GL_EXP : mode == fx::FOG_EXP2 ? GL_EXP2 : GL_LINEAR);
  // Start, end and density are floats stored as their bits in the 32-bit state values.
  glFogf(GL_FOG_START, FloatFromBits(m_RenderStates.Get(fx::RS_FOGSTART)));
  glFogf(GL_FOG_END, FloatFromBits(m_RenderStates.Get(fx::RS_FOGEND)));
  glFogf(GL_FOG_DENSITY, FloatFromBits(m_RenderStates.Get(fx::RS_FOGDENSITY)));
}

void GlDevice::ApplyTransforms() {
  // Row-vector matrices read column by column are the column-vector matrices GL wants.
  LoadMatrices(m_Transforms.Get(TS_PROJECTION), ModelView());
}

void GlDevice::LoadMatrices(const Matrix16& projection, const Matrix16& modelView) {
  // The projection is loaded in projection mode, and the mode returns to model-view, which the
  // model-view load below depends on.
  if (!m_bGlMatricesKnown || projection != m_GlProjection) {
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.data());
    glMatrixMode(GL_MODELVIEW);
    m_GlProjection = projection;
  }
  if (!m_bGlMatricesKnown || modelView != m_GlModelView) {
    glLoadMatrixf(modelView.data());
    m_GlModelView = modelView;
  }
  m_bGlMatricesKnown = true;
}

void GlDevice::ApplyViewport() {
  // The row comes from GlRow for the target's row order; the depth range maps the viewport's
  // minZ..maxZ.
  glViewport(static_cast<GLint>(m_Viewport.x), GlRow(static_cast<int>(m_Viewport.y), static_cast<int>(m_Viewport.height)),
             static_cast<GLsizei>(m_Viewport.width), static_cast<GLsizei>(m_Viewport.height));
  glDepthRange(static_cast<double>(m_Viewport.minZ), static_cast<double>(m_Viewport.maxZ));
}

}  // namespace plat::gl
