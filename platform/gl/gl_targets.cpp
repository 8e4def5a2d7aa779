// Render targets of the GL device: the back buffer of each generation, texture levels and depth
// surfaces. The back buffer with its own depth buffer is drawn through the core's framebuffer;
// every other pairing goes through a framebuffer of the device's own, with the colour and depth
// attachments of the pair. Texture levels hold their top row first, as the back buffer does.
#include <GL/gl.h>
#include <GL/glext.h>

#include "platform/gl/gl_device.h"
#include "platform/gl/gl_texture.h"
// Last: it turns the GL entry points into counted calls.
#include "platform/gl/gl_counted.h"

namespace plat::gl {

namespace {

// The back buffer or its depth buffer, for one generation of the core's buffers.
class GlSurface : public ISurface {
 public:
  GlSurface(std::shared_ptr<GlCore> core, bool depth)
      : m_pCore(std::move(core)), m_nGeneration(m_pCore->GetGeneration()), m_bDepth(depth) {}

  DeviceResult GetDesc(SurfaceDesc& desc) const override {
    if (!IsCurrent()) return DEVERR_INVALIDCALL;
    const PresentParameters& params = m_pCore->GetParams();
    desc.format = m_bDepth ? params.autoDepthStencilFormat : params.backBufferFormat;
    desc.width = params.backBufferWidth;
    desc.height = params.backBufferHeight;
    return DEV_OK;
  }

  DeviceResult ReadPixels(std::vector<uint32_t>& argb) const override {
    if (m_bDepth || !IsCurrent()) return DEVERR_INVALIDCALL;
    const PresentParameters& params = m_pCore->GetParams();
    m_pCore->ReadBackBuffer(argb);
    if (params.backBufferFormat != FMT_A8R8G8B8)
      for (uint32_t& pixel : argb) pixel |= 0xFF000000u;
    return DEV_OK;
  }

  bool IsCurrent() const { return m_nGeneration == m_pCore->GetGeneration(); }
  bool IsDepth() const { return m_bDepth; }
  const GlCore* GetCore() const { return m_pCore.get(); }

 private:
  // Not const: reading makes the context current and binds for the read.
  std::shared_ptr<GlCore> m_pCore;
  unsigned m_nGeneration;
  bool m_bDepth;
};

// One level of a texture; it keeps the texture alive.
class GlTextureSurface : public ISurface {
 public:
  GlTextureSurface(std::shared_ptr<GlTexture> texture, uint32_t level)
      : m_pTexture(std::move(texture)), m_nLevel(level) {}

  DeviceResult GetDesc(SurfaceDesc& desc) const override { return m_pTexture->GetLevelDesc(m_nLevel, desc); }
  DeviceResult ReadPixels(std::vector<uint32_t>& argb) const override { return m_pTexture->ReadLevel(m_nLevel, argb); }

  const GlTexture& GetTexture() const { return *m_pTexture; }
  uint32_t GetLevel() const { return m_nLevel; }

 private:
  std::shared_ptr<GlTexture> m_pTexture;
  uint32_t m_nLevel;
};

// A depth-stencil renderbuffer made by CreateDepthStencilSurface.
class GlDepthSurface : public ISurface {
 public:
  GlDepthSurface(std::shared_ptr<GlCore> core, const SurfaceDesc& desc, unsigned name)
      : m_pCore(std::move(core)), m_Desc(desc), m_nName(name) {}
  ~GlDepthSurface() override {
    m_pCore->MakeCurrent();
    glDeleteRenderbuffers(1, &m_nName);
  }

  DeviceResult GetDesc(SurfaceDesc& desc) const override {
    desc = m_Desc;
    return DEV_OK;
  }
  DeviceResult ReadPixels(std::vector<uint32_t>&) const override { return DEVERR_INVALIDCALL; }

  unsigned GetName() const { return m_nName; }
  bool HasStencil() const { return m_Desc.format == FMT_D24S8; }
  const GlCore* GetCore() const { return m_pCore.get(); }

 private:
  std::shared_ptr<GlCore> m_pCore;
  SurfaceDesc m_Desc;
  unsigned m_nName;
};

void DrainErrors() {
  for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace

DeviceResult GlDevice::GetRenderTarget(std::shared_ptr<ISurface>& surface) {
  surface = m_pTarget;
  return DEV_OK;
}

DeviceResult GlDevice::GetDepthStencilSurface(std::shared_ptr<ISurface>& surface) {
  surface = m_pDepth;
  return m_pDepth ? DEV_OK : DEVERR_NOTAVAILABLE;
}

DeviceResult GlDevice::GetSurfaceLevel(const std::shared_ptr<ITexture>& texture, uint32_t level,
                                       std::shared_ptr<ISurface>& surface) {
  surface.reset();
  auto own = std::dynamic_pointer_cast<GlTexture>(texture);
  if (!own || own->GetCore() != m_pCore.get() || level >= own->GetLevelCount()) return DEVERR_INVALIDCALL;
  surface = std::make_shared<GlTextureSurface>(std::move(own), level);
  return DEV_OK;
}

DeviceResult GlDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, PixelFormat format, uint32_t,
                                                 std::shared_ptr<ISurface>& surface) {
  surface.reset();
  GLenum internal = 0;
  switch (format) {
    case FMT_D16: internal = GL_DEPTH_COMPONENT16; break;
    case FMT_D24X8: internal = GL_DEPTH_COMPONENT24; break;
    case FMT_D24S8: internal = GL_DEPTH24_STENCIL8; break;
    case FMT_D32: internal = GL_DEPTH_COMPONENT32; break;
    default: return DEVERR_INVALIDCALL;
  }
  m_pCore->MakeCurrent();
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (width == 0 || height == 0 || width > static_cast<uint32_t>(maxSize) || height > static_cast<uint32_t>(maxSize))
    return DEVERR_INVALIDCALL;
  DrainErrors();
  GLuint name = 0;
  GLint previous = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
  glGenRenderbuffers(1, &name);
  glBindRenderbuffer(GL_RENDERBUFFER, name);
  glRenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
  if (GLenum error = glGetError(); error != GL_NO_ERROR) {
    glDeleteRenderbuffers(1, &name);
    return error == GL_OUT_OF_MEMORY ? DEV_E_OUTOFMEMORY : DEVERR_INVALIDCALL;
  }
  SurfaceDesc desc;
  desc.format = format;
  desc.width = width;
  desc.height = height;
  surface = std::make_shared<GlDepthSurface>(m_pCore, desc, name);
  return DEV_OK;
}

DeviceResult GlDevice::SetRenderTarget(const std::shared_ptr<ISurface>& target, const std::shared_ptr<ISurface>& depth) {
  FlushBatch();
  m_pCore->MakeCurrent();
  SurfaceDesc targetDesc, depthDesc;
  // The colour: the back buffer of this generation or a render-target texture level of ours.
  auto* backBuffer = dynamic_cast<const GlSurface*>(target.get());
  auto* level = dynamic_cast<const GlTextureSurface*>(target.get());
  bool validTarget = (backBuffer && !backBuffer->IsDepth() && backBuffer->GetCore() == m_pCore.get()) ||
                     (level && level->GetTexture().GetCore() == m_pCore.get() &&
                      (level->GetTexture().GetUsage() & USAGE_RENDERTARGET));
  if (!validTarget || target->GetDesc(targetDesc) != DEV_OK) return DEVERR_INVALIDCALL;

  // The depth partner: none, the back buffer's own, or a depth surface of ours.
  auto* autoDepth = dynamic_cast<const GlSurface*>(depth.get());
  auto* madeDepth = dynamic_cast<const GlDepthSurface*>(depth.get());
  if (depth) {
    bool ours = (autoDepth && autoDepth->IsDepth() && autoDepth->GetCore() == m_pCore.get()) ||
                (madeDepth && madeDepth->GetCore() == m_pCore.get());
    if (!ours || depth->GetDesc(depthDesc) != DEV_OK || depthDesc.width < targetDesc.width ||
        depthDesc.height < targetDesc.height)
      return DEVERR_INVALIDCALL;
  } else {
    autoDepth = nullptr;
  }

  // The back buffer with its own depth buffer is the core's framebuffer; anything else is ours,
  // and pairs with the back buffer's buffers only while they are renderbuffers of ours.
  const bool own = !(backBuffer && autoDepth);
  if (own && (backBuffer || autoDepth) && m_pCore->LeaveWindow()) BindTarget();
  if (own) {
    if (!m_nTargetFramebuffer) glGenFramebuffers(1, &m_nTargetFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_nTargetFramebuffer);
    if (level)
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, level->GetTexture().GetName(),
                             static_cast<GLint>(level->GetLevel()));
    else
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pCore->GetBackBufferColour(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (autoDepth)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                m_pCore->GetBackBufferDepthStencil());
    else if (madeDepth)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, madeDepth->HasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                GL_RENDERBUFFER, madeDepth->GetName());
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      BindTarget();
      return DEVERR_INVALIDCALL;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
  }
  m_pTarget = target;
  m_pDepth = depth;
  m_bOwnFramebuffer = own;
  m_nTargetWidth = targetDesc.width;
  m_nTargetHeight = targetDesc.height;
  BindTarget();
  m_Viewport = FullViewport(m_nTargetWidth, m_nTargetHeight);
  ApplyViewport();
  return DEV_OK;
}

void GlDevice::ResetTargets() {
  const PresentParameters& params = m_pCore->GetParams();
  m_pTarget = std::make_shared<GlSurface>(m_pCore, false);
  m_pDepth.reset();
  if (params.enableAutoDepthStencil) m_pDepth = std::make_shared<GlSurface>(m_pCore, true);
  m_bOwnFramebuffer = false;
  m_nTargetWidth = params.backBufferWidth;
  m_nTargetHeight = params.backBufferHeight;
  m_Viewport = FullViewport(m_nTargetWidth, m_nTargetHeight);
  BindTarget();
}

void GlDevice::BindTarget() {
  glBindFramebuffer(GL_FRAMEBUFFER, m_bOwnFramebuffer ? m_nTargetFramebuffer : m_pCore->GetBackBufferFramebuffer());
  const bool window = !m_bOwnFramebuffer && m_pCore->IsDirect();
  if (m_bOriginKnown && window == m_bWindowTarget) return;
  glClipControl(window ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_ZERO_TO_ONE);
  m_bWindowTarget = window;
  m_bOriginKnown = true;
}

}  // namespace plat::gl
