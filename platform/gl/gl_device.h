// The GL device: a compatibility context on the device window, the back buffer of the present
// parameters' size (the window's framebuffer or a framebuffer object, gl_core.h) with colour,
// 24-bit depth and 8-bit stencil, and the device state applied to fixed-function GL.
//
// State is sent lazily inside a scene: render states, transforms, texture stages and textures
// told to the device between BeginScene and EndScene reach GL at the next draw (what the draw
// reads) and at EndScene (all of it). Outside a scene every value reaches GL before the call
// that told it returns, so GL can be read back at any time there.
//
// Direct3D conventions hold: depth runs 0..1 (glClipControl ..., GL_ZERO_TO_ONE) and row-vector
// matrices load unchanged. Framebuffer objects hold their top row first (GL_UPPER_LEFT), so
// viewports and scissors take the engine's top-down rows unchanged there; the window's own
// framebuffer holds its bottom row first (GL_LOWER_LEFT), where rows are counted from the other
// end. Present swaps a back buffer that is the window's; one of ours it first draws into the
// window flipped and scaled to fit, with black bars (only the bars are cleared).
#pragma once
#include <bitset>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/device_buffers.h"
#include "platform/device_state.h"
#include "platform/graphics.h"
#include "platform/gl/gl_batch.h"
#include "platform/gl/gl_core.h"
#include "platform/gl/gl_stages.h"
#include "platform/vertex_format.h"

namespace plat::gl {

class GlDevice : public IDevice {
 public:
  // The core's back buffer must have been built.
  explicit GlDevice(std::shared_ptr<GlCore> core);
  ~GlDevice() override;

  DeviceResult TestCooperativeLevel() override;
  DeviceResult Reset(const PresentParameters& params) override;
  DeviceResult BeginScene() override;
  DeviceResult EndScene() override;
  DeviceResult Present() override;
  DeviceResult Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t colour, float z,
                     uint32_t stencil) override;
  DeviceResult SetViewport(const Viewport& viewport) override;
  DeviceResult GetViewport(Viewport& viewport) override;
  DeviceResult SetTransform(uint32_t state, const float* matrix) override;
  DeviceResult GetTransform(uint32_t state, float* matrix) override;
  DeviceResult SetRenderState(uint32_t state, uint32_t value) override;
  DeviceResult GetRenderState(uint32_t state, uint32_t& value) override;

  // Drawing (platform/gl/gl_draw.cpp): client arrays from buffer objects or from memory;
  // pre-transformed vertices go through a projection that maps target pixels, with their
  // centres, onto the viewport.
  DeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t format, Pool pool,
                                  std::shared_ptr<IVertexBuffer>& buffer) override;
  DeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, IndexFormat format, Pool pool,
                                 std::shared_ptr<IIndexBuffer>& buffer) override;
  DeviceResult SetStreamSource(unsigned stream, const std::shared_ptr<IVertexBuffer>& buffer,
                               unsigned stride) override;
  DeviceResult SetIndices(const std::shared_ptr<IIndexBuffer>& indices, unsigned baseVertexIndex) override;
  DeviceResult SetVertexFormat(uint32_t format) override;
  DeviceResult GetVertexFormat(uint32_t& format) override;
  DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
  DeviceResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex,
                                    uint32_t primitiveCount) override;
  DeviceResult DrawPrimitiveFromMemory(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                       uint32_t stride) override;
  DeviceResult DrawIndexedPrimitiveFromMemory(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                              uint32_t primitiveCount, const void* indices, IndexFormat indexFormat,
                                              const void* vertices, uint32_t stride) override;

  // Render targets (platform/gl/gl_targets.cpp): texture levels and depth surfaces drawn into
  // through a framebuffer of the device's own.
  DeviceResult GetRenderTarget(std::shared_ptr<ISurface>& surface) override;
  DeviceResult GetDepthStencilSurface(std::shared_ptr<ISurface>& surface) override;
  DeviceResult GetSurfaceLevel(const std::shared_ptr<ITexture>& texture, uint32_t level,
                               std::shared_ptr<ISurface>& surface) override;
  DeviceResult CreateDepthStencilSurface(uint32_t width, uint32_t height, PixelFormat format,
                                         uint32_t multiSampleType, std::shared_ptr<ISurface>& surface) override;
  DeviceResult SetRenderTarget(const std::shared_ptr<ISurface>& target,
                               const std::shared_ptr<ISurface>& depth) override;

  // Textures (platform/gl/gl_texture.h) and texture stages (platform/gl/gl_stages.h). The
  // vertex program SkinIndexed4 draws through the skinning program (platform/gl/gl_skinning.cpp).
  DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, PixelFormat format,
                             Pool pool, std::shared_ptr<ITexture>& texture) override;
  DeviceResult SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture) override;
  DeviceResult GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture) override;
  DeviceResult SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) override;
  DeviceResult GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& value) override;
  DeviceResult SetVertexProgram(uint32_t program) override;
  DeviceResult GetVertexProgram(uint32_t& program) override;
  DeviceResult SetSkinningMatrices(const float* palette, uint32_t count, const float projection[16]) override;
  bool ValidateState(const fx::StateAssignment& state) const override;
  DeviceResult CreateEffect(const fx::EffectDesc& desc, std::unique_ptr<IEffect>& effect) override;

  const std::shared_ptr<GlCore>& GetCore() const { return m_pCore; }

  // Test hook: while on, Present reads the window's pixels (top row first) after drawing the
  // back buffer into it and before the swap.
  void SetPresentCapture(bool capture) { m_bCapture = capture; }
  const std::vector<uint32_t>& GetPresentedPixels() const { return m_PresentedPixels; }
  unsigned GetPresentedWidth() const { return m_nPresentedWidth; }
  unsigned GetPresentedHeight() const { return m_nPresentedHeight; }

 private:
  // Puts every state, transform and the viewport back to their defaults and applies them.
  void ApplyDefaults();
  // Sends GL what differs from what it holds: what a draw reads, or (`everything`) all of it.
  // A draw of pre-transformed vertices reads the pixel projection and no lighting instead of
  // the device's transforms and lighting; GL keeps those until a draw that reads the device's.
  // A draw that blending cannot change (`blendOff`) is drawn with it off; GL takes the told value
  // again at the next draw that needs it and at every full sync.
  void SyncState(bool everything, bool pretransformed = false, bool blendOff = false);
  // The render states told since the last sync, where GL holds another value.
  void SyncRenderStates(bool pretransformed, bool blendOff);
  // What blending, told on, makes of a draw inside a scene, as far as the states and the draw
  // show it. The blend gives the source as it is (One, Zero), or it mixes by source alpha
  // (SrcAlpha, InvSrcAlpha) where every fragment's alpha is 1 (opaque textures, a diffuse alpha
  // of 255 in every vertex, a factor of 1): GL draws it with blending off (Source). It keeps what
  // is there (Zero, One), or mixes by a source alpha of 0 everywhere, and the draw writes no depth
  // or stencil: nothing to draw at all (Nothing).
  BlendOutcome OutcomeOfBlending(const CheckedDraw& draw, const VertexLayout& layout) const;
  void MarkRenderState(uint32_t state);
  // Whether GL holds the state at that value (as applied: unknown values are noted, not sent).
  bool GlHolds(uint32_t state, uint32_t value) const { return m_GlKnown[state] && m_GlStates[state] == value; }
  void NoteGlState(uint32_t state, uint32_t value);
  void ApplyRenderState(uint32_t state, uint32_t value);
  void ApplyFog();
  void ApplyTransforms();
  // The world and view transforms as one, GL's model-view.
  Matrix16 ModelView() const { return Multiply(m_Transforms.Get(TS_WORLD), m_Transforms.Get(TS_VIEW)); }
  // Loads what differs from the matrices GL holds.
  void LoadMatrices(const Matrix16& projection, const Matrix16& modelView);
  // Enables and disables client arrays until exactly `arrays` (bits as m_nClientArrays) are on.
  void SetClientArrays(uint32_t arrays);
  void ApplyViewport();
  // The clear colour, sent when GL holds another.
  void SetClearColour(uint32_t argb);
  // Drawing and targets.
  DeviceResult DrawChecked(const CheckedDraw& draw, unsigned vertexBuffer, size_t vertexOffset, unsigned indexBuffer);
  // The vertex arrays of a layout over a buffer object (its name) or client memory (0), the
  // element buffer too for an indexed draw.
  // The coordinate set each unit reads is the stages' (`sets` null) or the given one.
  void BindArrays(const VertexLayout& layout, const char* base, int stride, unsigned vertexBuffer, bool indexed,
                  unsigned indexBuffer, const uint32_t* sets = nullptr);
  // After each draw in a scene: a flush every so many draws (GlCore::DrawsPerFlush).
  void CountDraw();

  // Draw batches (gl_batch.h): a small indexed triangle list of one state goes to GL with its
  // positions moved into view space and the model-view identity, joined to the draws before it
  // while no state they read has changed; with the draw skips off each goes alone, by the same
  // path. Whether the draw can join a batch in the device's state; `modelView` is its world x
  // view when it can.
  bool Batchable(const CheckedDraw& draw, const VertexLayout& layout, Matrix16& modelView) const;
  // Starts a batch with the draw: GL takes the state now, the model-view identity.
  void OpenBatch(const CheckedDraw& draw, const VertexLayout& layout, const Matrix16& modelView,
                 BlendOutcome blending);
  // Draws the batch, if any; before anything that changes GL's state, target or pictures.
  void FlushBatch();
  // A state about to be told: noted while a batch is open, with its value before.
  void NoteRenderState(uint32_t state);
  void NoteStageState(uint32_t stage, uint32_t state);
  void NoteTexture(uint32_t stage);
  // The value a noted state holds now.
  uintptr_t ToldValue(const GlDrawBatch::Note& note) const;
  // The back buffer with its depth buffer as the target again (creation and reset).
  void ResetTargets();
  // Before a draw of untransformed vertices while SkinIndexed4 is selected: the skinning program
  // with its matrices and the weights and indices as attributes. False (fixed function) when the
  // program cannot be built.
  bool BeginSkinning(const VertexLayout& layout, const char* base, int stride);
  // Fixed function again: before a draw without the program, at the end of a scene and after a
  // draw outside one.
  void EndSkinning();
  // Binds the framebuffer of the current target with its row order.
  void BindTarget();
  // A top-down row span of the current target as GL's row from which it starts.
  int GlRow(int top, int height) const {
    return m_bWindowTarget ? static_cast<int>(m_nTargetHeight) - top - height : top;
  }
  // Whether GL can apply the render state with that value (references are checked when applied).
  bool ValidRenderState(const fx::StateAssignment& state) const;

  std::shared_ptr<GlCore> m_pCore;
  // Limits read once, when the device is made.
  int m_nTexCoordUnits = 0;
  // What GL holds, so that only changes are sent: the render states below kShadowedStates as
  // last applied, the matrices last loaded (the matrix mode is left at model-view), the client
  // arrays enabled (bit 0 vertex, 1 normal, 2 colour, 3 secondary colour, 8 + u texture unit u's
  // coordinates). Render states above have no GL use and are only stored.
  static const uint32_t kShadowedStates = 256;
  uint32_t m_GlStates[kShadowedStates] = {};
  std::bitset<kShadowedStates> m_GlKnown;
  // Render states told since the last sync, each once.
  std::bitset<kShadowedStates> m_DirtyStates;
  uint16_t m_DirtyList[kShadowedStates] = {};
  unsigned m_nDirty = 0;
  bool m_bTransformsDirty = false;
  // The vertex and index buffers GL has bound for drawing, kept alive while it does: a buffer
  // deleted while bound would leave GL with none and its name free for the next buffer.
  std::shared_ptr<IVertexBuffer> m_pGlVertexBuffer;
  std::shared_ptr<IIndexBuffer> m_pGlIndexBuffer;
  // What each array pointer GL holds was last given: the buffer it reads (kept alive, so its name
  // is not another buffer's while GL still points into it), where and how. A pointer given again
  // as it was is not sent.
  struct ArrayPointer {
    std::shared_ptr<IVertexBuffer> buffer;
    unsigned name = 0;
    const char* at = nullptr;
    int stride = 0;
    int size = 0;
    bool known = false;
    // Whether it holds these values; if not, takes them and answers false.
    bool Holds(const std::shared_ptr<IVertexBuffer>& from, unsigned bufferName, const char* where, int bytes,
               int values);
  };
  ArrayPointer m_GlVertexPointer, m_GlNormalPointer, m_GlColourPointer;
  ArrayPointer m_GlTexCoordPointers[MAX_TEXTURE_STAGES];
  void ForgetArrayPointers();
  unsigned m_nGlVertexBuffer = 0;
  unsigned m_nGlIndexBuffer = 0;
  bool m_bGlBuffersKnown = false;
  Matrix16 m_GlProjection;
  Matrix16 m_GlModelView;
  bool m_bGlMatricesKnown = false;
  // The clear values GL holds.
  uint32_t m_nGlClearColour = 0;
  float m_fGlClearDepth = 0.0f;
  uint32_t m_nGlClearStencil = 0;
  bool m_bClearColourKnown = false;
  bool m_bClearDepthKnown = false;
  bool m_bClearStencilKnown = false;
  uint32_t m_nClientArrays = 0;
  RenderStateStore m_RenderStates;
  TransformStore m_Transforms;
  GlTextureStages m_Stages;
  uint32_t m_nVertexProgram = 0;
  // The skinning program's matrices as last handed over, and the program (0: not built yet).
  Matrix16 m_SkinPalette[MAX_SKIN_MATRICES];
  Matrix16 m_SkinProjection = IdentityMatrix();
  // The skinning program (0: not built yet) and its uniforms' locations, found once when it is
  // built; whether GL has it bound, with which of its attribute arrays.
  struct SkinProgram {
    unsigned name = 0;
    int palette = -1;
    int projection = -1;
    int weightCount = -1;
    bool bound = false;
    bool weightsArray = false;
    bool indicesArray = false;
    // The values the program and GL hold, not sent again: the projection and weight count
    // uniforms, and the constant weights and indices (which a draw from an array leaves undefined).
    Matrix16 projectionSent;
    bool projectionKnown = false;
    float weightCountSent = -1.0f;
    bool weightsConstant = false;
    bool indicesConstant = false;
  };
  SkinProgram m_Skin;
  bool m_bSkinProgramFailed = false;
  Viewport m_Viewport;
  DrawBindings m_Draw;
  std::shared_ptr<ISurface> m_pTarget;
  std::shared_ptr<ISurface> m_pDepth;
  unsigned m_nTargetWidth = 0;
  unsigned m_nTargetHeight = 0;
  unsigned m_nTargetFramebuffer = 0;  // ours, for targets other than the back buffer with its depth
  bool m_bOwnFramebuffer = false;     // whether the current target is drawn through it
  bool m_bWindowTarget = false;       // the current target is the window's framebuffer
  bool m_bOriginKnown = false;        // GL's clip origin is the one m_bWindowTarget asks for
  bool m_bInScene = false;
  int m_nDrawsSinceFlush = 0;
  GlDrawBatch m_Batch;
  bool m_bCapture = false;
  std::vector<uint32_t> m_PresentedPixels;
  unsigned m_nPresentedWidth = 0;
  unsigned m_nPresentedHeight = 0;
};

}  // namespace plat::gl
