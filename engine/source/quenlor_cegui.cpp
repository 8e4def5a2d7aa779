/*
 * Bridges the CEGUI library to the engine's textures, render queue and resource files.
 * CCEGUITexture wraps an engine texture instance and bumps a generation number whenever its pixels
 * or size change. CCEGUIGeometryBuffer keeps the library's triangles in batches by texture; when
 * drawn, it rebuilds them into pre-transformed mesh nodes only if its settings or a texture's
 * generation changed. CCEGUIRenderer owns the textures and buffers, collects the nodes drawn each
 * frame between beginRendering and RenderQuads, and lays out engine text into buffers of its own.
 * CCEGUIResourceProvider hands the library copies of files read through the engine's resources,
 * checking skin files first.
 */
#include "quenlor_cegui.h"

#include <CEGUI/CentredRenderedString.h>
#include <CEGUI/Colour.h>
#include <CEGUI/ColourRect.h>
#include <CEGUI/DataContainer.h>
#include <CEGUI/DefaultRenderedStringParser.h>
#include <CEGUI/Exceptions.h>
#include <CEGUI/Font.h>
#include <CEGUI/FontManager.h>
#include <CEGUI/GUIContext.h>
#include <CEGUI/LeftAlignedRenderedString.h>
#include <CEGUI/Quaternion.h>
#include <CEGUI/RenderQueue.h>
#include <CEGUI/RenderedStringWordWrapper.h>
#include <CEGUI/System.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp1251.h"
#include "platform/vertex_format.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_exception.h"
#include "quenlor_guiskin.h"
#include "quenlor_log.h"
#include "quenlor_renderqueue.h"
#include "quenlor_resource.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_texturemanager.h"
#include "quenlor_xml.h"

namespace Quenlor {

namespace {

// Every GUI mesh uses this effect, fetched from the current render queue whenever a buffer is
// rebuilt.
const char* const GUI_EFFECT = "TranspNoZForGui.fx";
// Screen-space position with rhw, one diffuse colour and one texture coordinate pair, in the order
// of CGuiVertex's fields.
const uint32_t GUI_FVF = plat::FVF_XYZRHW | plat::FVF_DIFFUSE | plat::FVF_TEX1;  // 0x144

// Seven four-byte fields give the 28 bytes checked below, the stride the geometry takes through
// GUI_FVF.
struct CGuiVertex {
  float x, y, z, rhw;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(CGuiVertex) == 28, "GUI vertices are 28 bytes");

std::string ToStd(const CEGUI::String& text) { return FromGuiString(text); }

// A colour channel from 0..1 to the nearest byte, as a float colour reaches an 8-bit target.
uint32_t ChannelByte(float value) {
  // A NaN fails the comparison and, like any value at or below zero, gives 0; 0.5 gives 127.5 +
  // 0.5, truncated to 128.
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 255;
  return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

// Packed as ARGB with alpha in the top byte; an opaque colour with 0.5 in each channel gives
// 0xFF808080.
uint32_t RoundedArgb(const CEGUI::Colour& colour) {
  return ChannelByte(colour.getAlpha()) << 24 | ChannelByte(colour.getRed()) << 16 |
         ChannelByte(colour.getGreen()) << 8 | ChannelByte(colour.getBlue());
}

// The GUI's coordinates are pixel edges; pre-transformed vertices are pixel centres, drawn with
// the platform's edge bias: together, GUI geometry lies exactly on the pixel grid.
constexpr float PIXEL_EDGE_TO_CENTRE = -0.5f + plat::PRETRANSFORMED_EDGE_BIAS;

// Keeps the part of a convex polygon on the inner side of one clip line.
template <class Inside, class Cut>
void ClipPolygon(std::vector<CEGUI::Vertex>& polygon, Inside inside, Cut cut) {
  // Each edge from a to b keeps a when a is inside and adds the crossing point whenever exactly
  // one end is inside, so an edge lying wholly outside adds nothing; a polygon clipped away
  // becomes empty, and later passes return at once.
  if (polygon.empty()) return;
  std::vector<CEGUI::Vertex> out;
  out.reserve(polygon.size() + 2);
  for (size_t i = 0; i < polygon.size(); ++i) {
    const CEGUI::Vertex& a = polygon[i];
    const CEGUI::Vertex& b = polygon[(i + 1) % polygon.size()];
    const bool inA = inside(a), inB = inside(b);
    if (inA) out.push_back(a);
    if (inA != inB) {
      // Only reached when one end is inside and the other is not, so the two coordinates differ
      // and cut never divides by zero; t is the fraction of the way from a to b where the edge
      // meets the line.
      const float t = cut(a, b);
      CEGUI::Vertex v;
      v.position = a.position + (b.position - a.position) * t;
      v.tex_coords = a.tex_coords + (b.tex_coords - a.tex_coords) * t;
      // Colour, like position and texture coordinates, is blended linearly at t.
      v.colour_val = CEGUI::Colour(a.colour_val.getRed() + (b.colour_val.getRed() - a.colour_val.getRed()) * t,
                                   a.colour_val.getGreen() + (b.colour_val.getGreen() - a.colour_val.getGreen()) * t,
                                   a.colour_val.getBlue() + (b.colour_val.getBlue() - a.colour_val.getBlue()) * t,
                                   a.colour_val.getAlpha() + (b.colour_val.getAlpha() - a.colour_val.getAlpha()) * t);
      out.push_back(v);
    }
  }
  polygon.swap(out);
}

// The triangle clipped against the rectangle, fanned into triangles.
void ClipTriangle(const CEGUI::Vertex* triangle, const CEGUI::Rectf& clip, std::vector<CEGUI::Vertex>& out) {
  // The four passes run left, right, top, bottom; vertices exactly on an edge count as inside.
  std::vector<CEGUI::Vertex> polygon(triangle, triangle + 3);
  const float left = clip.left(), right = clip.right(), top = clip.top(), bottom = clip.bottom();
  ClipPolygon(polygon, [&](const CEGUI::Vertex& v) { return v.position.d_x >= left; },
              [&](const CEGUI::Vertex& a, const CEGUI::Vertex& b) {
                return (left - a.position.d_x) / (b.position.d_x - a.position.d_x);
              });
  ClipPolygon(polygon, [&](const CEGUI::Vertex& v) { return v.position.d_x <= right; },
              [&](const CEGUI::Vertex& a, const CEGUI::Vertex& b) {
                return (right - a.position.d_x) / (b.position.d_x - a.position.d_x);
              });
  ClipPolygon(polygon, [&](const CEGUI::Vertex& v) { return v.position.d_y >= top; },
              [&](const CEGUI::Vertex& a, const CEGUI::Vertex& b) {
                return (top - a.position.d_y) / (b.position.d_y - a.position.d_y);
              });
  ClipPolygon(polygon, [&](const CEGUI::Vertex& v) { return v.position.d_y <= bottom; },
              [&](const CEGUI::Vertex& a, const CEGUI::Vertex& b) {
                return (bottom - a.position.d_y) / (b.position.d_y - a.position.d_y);
              });
  // Fanned from vertex 0: an untouched triangle gives itself back, a five-vertex polygon gives
  // (0,1,2), (0,2,3) and (0,3,4), and a polygon of fewer than three vertices gives nothing.
  for (size_t i = 1; i + 1 < polygon.size(); ++i) {
    out.push_back(polygon[0]);
    out.push_back(polygon[i]);
    out.push_back(polygon[i + 1]);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CEGUI::String ToGuiString(const std::string& text) {
  // Each CP1251 character becomes its UTF-32 code point, appended to the library string one code
  // point at a time.
  const std::u32string wide = plat::Cp1251ToUtf32(text);
  CEGUI::String out;
  for (char32_t c : wide) out += static_cast<CEGUI::utf32>(c);
  return out;
}

std::string FromGuiString(const CEGUI::String& text) {
  std::u32string wide;
  wide.reserve(text.length());
  // The library string's code points are copied out one by one, then converted back to CP1251 in a
  // single call.
  for (size_t i = 0; i < text.length(); ++i) wide += static_cast<char32_t>(text[i]);
  return plat::Utf32ToCp1251(wide);
}

// ---------------------------------------------------------------------------------------------

CCEGUITexture::CCEGUITexture(CCEGUIRenderer& owner, const CEGUI::String& name) : m_Owner(owner), m_Name(name) {}

CCEGUITexture::~CCEGUITexture() {
  // Memory textures are this object's own; file textures stay with the manager for others.
  if (m_strEngineName.compare(0, 4, "tex_") == 0) CTextureManager::Instance().DeleteTexture(m_strEngineName);
}

// The sizes come from the texture's surface, which may differ from the data size kept in
// m_DataSize. A missing texture or a zero side gives a zero scale instead of a division by zero;
// 256 pixels give 1/256. The generation bump makes every buffer that drew with this texture
// rebuild.
void CCEGUITexture::TakeSizes() {
  CTexture* texture = m_Instance.GetTexture();
  m_Size = texture ? CEGUI::Sizef(static_cast<float>(texture->GetSurfaceWidth()),
                                  static_cast<float>(texture->GetSurfaceHeight()))
                   : CEGUI::Sizef(0.0f, 0.0f);
  m_TexelScaling = CEGUI::Vector2f(m_Size.d_width > 0.0f ? 1.0f / m_Size.d_width : 0.0f,
                                   m_Size.d_height > 0.0f ? 1.0f / m_Size.d_height : 0.0f);
  ++m_nGeneration;
}

void CCEGUITexture::loadFromFile(const CEGUI::String& filename, const CEGUI::String&) {
  const std::string name = ToStd(filename);
  CTextureManager& manager = CTextureManager::Instance();
  // The top level only: the GUI's effect samples no other.
  CTextureInstance instance = manager.LoadTexture(name, 0, 0, 1, plat::FMT_UNKNOWN);
  // A missing texture, or one without frames, counts as not loaded.
  if (!instance.GetTexture() || instance.GetTexture()->GetFrameCount() == 0) {
    // The manager keeps a missing image as an empty texture; the GUI would show nothing.
    manager.DeleteTexture(name);
    QUENLOR_EXCEPT(ERR_FILE_NOT_FOUND, "Failed to load GUI image [" + name + "]", "CCEGUITexture::loadFromFile");
  }
  // The previous memory texture is released only after the new one has loaded, so a failed load
  // keeps the old image.
  if (m_strEngineName.compare(0, 4, "tex_") == 0) manager.DeleteTexture(m_strEngineName);
  m_Instance = instance;
  m_strEngineName = name;
  // m_DataSize takes the image's own width and height, and TakeSizes takes the surface's.
  m_DataSize = CEGUI::Sizef(static_cast<float>(instance.GetTexture()->GetWidth()),
                            static_cast<float>(instance.GetTexture()->GetHeight()));
  TakeSizes();
}

void CCEGUITexture::LoadRaw(const void* buffer, unsigned width, unsigned height, PixelFormat format) {
  if (!isPixelFormatSupported(format))
    CEGUI_THROW(CEGUI::InvalidRequestException("Data was supplied in an unsupported pixel format."));
  // PF_RGB is three bytes a pixel and PF_RGBA four; a 64 x 32 RGBA image is 8192 bytes.
  const unsigned bytes = format == PF_RGB ? 3u : 4u;
  std::vector<uint8_t> empty;
  // A null buffer loads a zero-filled image of the same size, held in empty while the texture is
  // made.
  if (!buffer) {
    empty.assign(static_cast<size_t>(width) * height * bytes, 0);
    buffer = empty.data();
  }
  std::string name;
  // The owner's counter gives each memory texture its own tex_ name, the prefix by which this
  // class later deletes only the textures it made itself.
  FormatString(name, "tex_%d", static_cast<int>(m_Owner.NextTextureNumber()));
  CTextureManager& manager = CTextureManager::Instance();
  // Exactly the data's size: a square's empty fringe would show where the GUI stretches it.
  CTextureInstance instance =
      manager.LoadTextureFromRawBuffer(name, buffer, width * height * bytes, width, height,
                                       format == PF_RGB ? plat::FMT_R8G8B8 : plat::FMT_A8R8G8B8, false);
  if (m_strEngineName.compare(0, 4, "tex_") == 0) manager.DeleteTexture(m_strEngineName);
  m_Instance = instance;
  m_strEngineName = name;
  m_DataSize = CEGUI::Sizef(static_cast<float>(width), static_cast<float>(height));
  TakeSizes();
}

void CCEGUITexture::loadFromMemory(const void* buffer, const CEGUI::Sizef& size, PixelFormat format) {
  // Float sizes are truncated to whole pixels.
  LoadRaw(buffer, static_cast<unsigned>(size.d_width), static_cast<unsigned>(size.d_height), format);
}

void CCEGUITexture::CreateEmpty(const CEGUI::Sizef& size) {
  // An empty texture is an all-zero RGBA image, so every pixel is transparent black.
  LoadRaw(nullptr, static_cast<unsigned>(size.d_width), static_cast<unsigned>(size.d_height), PF_RGBA);
}

void CCEGUITexture::blitFromMemory(const void* sourceData, const CEGUI::Rectf& area) {
  // Nothing is written when there is no first frame, no source data, a failed surface query or
  // lock, or an empty area.
  std::shared_ptr<plat::ITexture> frame = m_Instance.GetTexture() ? m_Instance.GetTexture()->GetFrame(0) : nullptr;
  if (!frame || !sourceData) return;
  plat::SurfaceDesc desc;
  if (frame->GetLevelDesc(0, desc) != plat::DEV_OK) return;
  // The area's corners are truncated to whole pixels; source rows are the area's width times four
  // bytes, tightly packed.
  const int x0 = static_cast<int>(area.left()), y0 = static_cast<int>(area.top());
  const int width = static_cast<int>(area.getWidth()), height = static_cast<int>(area.getHeight());
  if (width <= 0 || height <= 0) return;
  plat::LockedRect rect;
  if (frame->LockRect(0, rect) != plat::DEV_OK) return;
  const uint8_t* source = static_cast<const uint8_t*>(sourceData);
  uint8_t* rows = static_cast<uint8_t*>(rect.bits);
  for (int y = 0; y < height; ++y) {
    const int ty = y0 + y;
    // Rows and columns off the surface are skipped, but the source index still follows the area,
    // so the part that fits lands in place.
    if (ty < 0 || ty >= static_cast<int>(desc.height)) continue;
    for (int x = 0; x < width; ++x) {
      const int tx = x0 + x;
      if (tx < 0 || tx >= static_cast<int>(desc.width)) continue;
      const uint8_t* in = source + (static_cast<size_t>(y) * width + x) * 4;
      uint8_t* out = rows + static_cast<size_t>(ty) * rect.pitch + static_cast<size_t>(tx) * 4;
      // R, G, B, A bytes to the word 0xAARRGGBB, stored B, G, R, A.
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
    }
  }
  frame->UnlockRect(0);
  // Geometry drawn with this texture rebuilds on its next draw.
  ++m_nGeneration;
}

void CCEGUITexture::blitToMemory(void* targetData) {
  std::shared_ptr<plat::ITexture> frame = m_Instance.GetTexture() ? m_Instance.GetTexture()->GetFrame(0) : nullptr;
  if (!frame || !targetData) return;
  plat::SurfaceDesc desc;
  if (frame->GetLevelDesc(0, desc) != plat::DEV_OK) return;
  plat::LockedRect rect;
  if (frame->LockRect(0, rect) != plat::DEV_OK) return;
  uint8_t* out = static_cast<uint8_t*>(targetData);
  const uint8_t* rows = static_cast<const uint8_t*>(rect.bits);
  // The whole surface is written out as tightly packed RGBA, width times height times four bytes,
  // so the target must hold at least that much.
  for (unsigned y = 0; y < desc.height; ++y)
    for (unsigned x = 0; x < desc.width; ++x, out += 4) {
      const uint8_t* in = rows + static_cast<size_t>(y) * rect.pitch + static_cast<size_t>(x) * 4;
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = in[3];
    }
  frame->UnlockRect(0);
}

bool CCEGUITexture::isPixelFormatSupported(const PixelFormat format) const {
  return format == PF_RGBA || format == PF_RGB;
}

// ---------------------------------------------------------------------------------------------

CCEGUIGeometryBuffer::CCEGUIGeometryBuffer(CCEGUIRenderer& owner) : m_Owner(owner) {}

CCEGUIGeometryBuffer::~CCEGUIGeometryBuffer() = default;

void CCEGUIGeometryBuffer::setTranslation(const CEGUI::Vector3f& v) {
  // An unchanged value leaves the built nodes as they are; any change marks them for rebuilding.
  if (v == m_Translation) return;
  m_Translation = v;
  Invalidate();
}

void CCEGUIGeometryBuffer::setRotation(const CEGUI::Quaternion& r) {
  // Rotations are never applied; the first non-identity one per buffer is logged and later ones
  // pass silently.
  if (r == CEGUI::Quaternion::IDENTITY || m_bWarnedRotation) return;
  m_bWarnedRotation = true;
  LogWrite(LOG_ERROR, "GUI geometry: rotation is not supported and is ignored");
}

// Ignored: a pivot only matters for rotation, which is not applied.
void CCEGUIGeometryBuffer::setPivot(const CEGUI::Vector3f&) {}

void CCEGUIGeometryBuffer::setClippingRegion(const CEGUI::Rectf& region) {
  // Whole pixels, each edge cut to its whole part, as the GUI library's own renderers clip.
  CEGUI::Rectf whole(std::trunc(region.left()), std::trunc(region.top()), std::trunc(region.right()),
                     std::trunc(region.bottom()));
  // Truncation moves edges toward zero, so 10.7 becomes 10 and -0.5 becomes -0; an unchanged
  // result needs no rebuild.
  if (whole == m_ClipRect) return;
  m_ClipRect = whole;
  Invalidate();
}

void CCEGUIGeometryBuffer::appendVertex(const CEGUI::Vertex& vertex) { appendGeometry(&vertex, 1); }

void CCEGUIGeometryBuffer::appendGeometry(const CEGUI::Vertex* const vbuff, CEGUI::uint vertex_count) {
  if (!vbuff || vertex_count == 0) return;
  // A new batch starts whenever the active texture differs from the last batch's: 6 vertices with
  // A, 6 more with A and 3 with B give {A, 0, 12} and {B, 12, 3}.
  if (m_Batches.empty() || m_Batches.back().texture != m_pActiveTexture)
    m_Batches.push_back(CBatch{m_pActiveTexture, m_Vertices.size(), 0});
  m_Batches.back().count += vertex_count;
  m_Vertices.insert(m_Vertices.end(), vbuff, vbuff + vertex_count);
  Invalidate();
}

void CCEGUIGeometryBuffer::setActiveTexture(CEGUI::Texture* texture) {
  // The cast holds for textures this renderer made, all of them CCEGUITexture; a null texture
  // gives batches drawn without one.
  m_pActiveTexture = static_cast<CCEGUITexture*>(texture);
}

void CCEGUIGeometryBuffer::reset() {
  // Clears vertices, batches and the active texture, so the next append starts a fresh batch.
  m_Vertices.clear();
  m_Batches.clear();
  m_pActiveTexture = nullptr;
  Invalidate();
}

void CCEGUIGeometryBuffer::setRenderEffect(CEGUI::RenderEffect* effect) {
  // The effect is stored but not used when rebuilding.
  m_pEffect = effect;
  if (effect && !m_bWarnedEffect) {
    m_bWarnedEffect = true;
    LogWrite(LOG_ERROR, "GUI geometry: render effects are not supported and are ignored");
  }
}

void CCEGUIGeometryBuffer::setClippingActive(const bool active) {
  if (active == m_bClipping) return;
  m_bClipping = active;
  Invalidate();
}

void CCEGUIGeometryBuffer::SetScale(float scale) {
  if (scale == m_fScale) return;
  m_fScale = scale;
  Invalidate();
}

// Runs from the const draw, so it rewrites the cached nodes and the texture generations that draw
// compares; one mesh node comes out of each batch that keeps at least one whole triangle.
void CCEGUIGeometryBuffer::Rebuild() const {
  m_Nodes.clear();
  m_TextureGenerations.clear();
  const std::shared_ptr<CRenderQueue>& queue = getCurrentRenderQueue();
  CBaseEffect* effect = queue ? queue->GetEffect(GUI_EFFECT, true) : nullptr;
  std::vector<CEGUI::Vertex> placed, clipped;
  std::vector<CGuiVertex> bytes;
  for (const CBatch& batch : m_Batches) {
    // Recorded for every batch, empty ones too, so this list stays the same length as m_Batches
    // for draw's check.
    m_TextureGenerations.push_back(batch.texture ? batch.texture->GetGeneration() : 0);
    placed.clear();
    for (size_t i = batch.first; i < batch.first + batch.count; ++i) {
      CEGUI::Vertex v = m_Vertices[i];
      // Scale applies to x and y only, then translation; with scale 2 and translation (100, 50),
      // the point (10, 5) goes to (120, 60).
      v.position.d_x = v.position.d_x * m_fScale + m_Translation.d_x;
      v.position.d_y = v.position.d_y * m_fScale + m_Translation.d_y;
      v.position.d_z += m_Translation.d_z;
      placed.push_back(v);
    }
    const std::vector<CEGUI::Vertex>* source = &placed;
    if (m_bClipping) {
      clipped.clear();
      // Only whole triangles are clipped; trailing vertices that make no triangle are dropped.
      for (size_t i = 0; i + 2 < placed.size(); i += 3) ClipTriangle(&placed[i], m_ClipRect, clipped);
      source = &clipped;
    }
    // Without clipping, a vertex count that is not a multiple of three also loses its remainder
    // here.
    const size_t triangles = source->size() / 3;
    // A batch with no triangle left adds no node.
    if (triangles == 0) continue;
    bytes.clear();
    for (size_t i = 0; i < triangles * 3; ++i) {
      const CEGUI::Vertex& v = (*source)[i];
      // The screen position is offset by PIXEL_EDGE_TO_CENTRE and given rhw 1; the colour is
      // rounded to 8-bit channels.
      bytes.push_back(CGuiVertex{v.position.d_x + PIXEL_EDGE_TO_CENTRE, v.position.d_y + PIXEL_EDGE_TO_CENTRE,
                                 v.position.d_z, 1.0f, RoundedArgb(v.colour_val), v.tex_coords.d_x,
                                 v.tex_coords.d_y});
    }
    auto geometry = std::make_shared<CGeometry>();
    geometry->SetData(bytes.data(), static_cast<uint32_t>(bytes.size() * sizeof(CGuiVertex)), nullptr, 0, GUI_FVF);
    // One subset covers every triangle of the batch's geometry.
    geometry->SetSubsets({CGeometry::CSubset{0, static_cast<uint32_t>(triangles)}});
    CMaterial material;
    material.effect = effect;
    // A batch without a texture gets a material with nothing in texture slot 0.
    if (batch.texture) material.textures[0] = batch.texture->GetInstance();
    auto node = std::make_shared<CMeshNode>("ceguiquad", CMatrix());
    node->SetGeometry(geometry);
    node->AddMaterial(material);
    m_Nodes.push_back(std::move(node));
  }
  // Without a queue there is no effect yet: try again on the next draw.
  m_bDirty = effect == nullptr;
}

void CCEGUIGeometryBuffer::draw() const {
  // Stale when marked dirty, when the batch count no longer matches the recorded generations, or
  // when any batch's texture has been loaded or blitted since the last rebuild.
  bool stale = m_bDirty || m_TextureGenerations.size() != m_Batches.size();
  for (size_t i = 0; !stale && i < m_Batches.size(); ++i)
    stale = (m_Batches[i].texture ? m_Batches[i].texture->GetGeneration() : 0) != m_TextureGenerations[i];
  if (stale) Rebuild();
  // Every draw adds the nodes again; the shared pointers in the frame list keep them alive until
  // beginRendering clears it.
  for (const std::shared_ptr<CMeshNode>& node : m_Nodes) m_Owner.AddToFrame(node);
}

// ---------------------------------------------------------------------------------------------

void CCEGUIRenderTarget::draw(const CEGUI::RenderQueue& queue) { queue.draw(); }

void CCEGUIRenderTarget::setArea(const CEGUI::Rectf& area) {
  m_Area = area;
  CEGUI::RenderTargetEventArgs args(this);
  // Listeners for EventAreaChanged are told after the new area is stored.
  fireEvent(CEGUI::RenderTarget::EventAreaChanged, args);
}

// ---------------------------------------------------------------------------------------------

namespace {

CEGUI::Sizef ViewportSize() {
  plat::IDevice* device = CD3D9RenderSystem::Instance().GetDevice();
  plat::Viewport viewport;
  if (device && device->GetViewport(viewport) == plat::DEV_OK && viewport.width && viewport.height)
    return CEGUI::Sizef(static_cast<float>(viewport.width), static_cast<float>(viewport.height));
  // 800 x 600 when there is no device, the query fails or a side is zero.
  return CEGUI::Sizef(800.0f, 600.0f);
}

}  // namespace

// m_DefaultTarget is initialised from m_DisplaySize, so m_DisplaySize must stay declared before
// it.
CCEGUIRenderer::CCEGUIRenderer()
    : m_DisplaySize(ViewportSize()),
      m_DefaultTarget(CEGUI::Rectf(CEGUI::Vector2f(0.0f, 0.0f), m_DisplaySize)) {}

CCEGUIRenderer::~CCEGUIRenderer() {
  // Nodes, texts and buffers go before the textures, since batches point at textures and materials
  // hold their instances.
  m_FrameNodes.clear();
  m_Texts.clear();
  m_Buffers.clear();
  m_Textures.clear();
}

CEGUI::GeometryBuffer& CCEGUIRenderer::createGeometryBuffer() {
  // The renderer owns the buffer; the reference lives until destroyGeometryBuffer or
  // destroyAllGeometryBuffers.
  m_Buffers.push_back(std::make_unique<CCEGUIGeometryBuffer>(*this));
  return *m_Buffers.back();
}

void CCEGUIRenderer::destroyGeometryBuffer(const CEGUI::GeometryBuffer& buffer) {
  auto found = std::find_if(m_Buffers.begin(), m_Buffers.end(),
                            [&](const std::unique_ptr<CCEGUIGeometryBuffer>& b) { return b.get() == &buffer; });
  // A buffer this renderer does not hold is ignored.
  if (found != m_Buffers.end()) m_Buffers.erase(found);
}

void CCEGUIRenderer::destroyAllGeometryBuffers() { m_Buffers.clear(); }

CEGUI::Texture& CCEGUIRenderer::createTexture(const CEGUI::String& name) {
  // A duplicate name throws before anything is created.
  if (m_Textures.count(name))
    CEGUI_THROW(CEGUI::AlreadyExistsException("A texture named '" + name + "' already exists."));
  auto texture = std::make_unique<CCEGUITexture>(*this, name);
  CCEGUITexture& result = *texture;
  m_Textures[name] = std::move(texture);
  return result;
}

CEGUI::Texture& CCEGUIRenderer::createTexture(const CEGUI::String& name, const CEGUI::String& filename,
                                              const CEGUI::String& resourceGroup) {
  CEGUI::Texture& texture = createTexture(name);
  try {
    texture.loadFromFile(filename, resourceGroup);
  } catch (...) {
    // On a failed load the entry is removed, so the name can be used again, and the exception goes
    // on to the caller.
    m_Textures.erase(name);
    throw;
  }
  return texture;
}

CEGUI::Texture& CCEGUIRenderer::createTexture(const CEGUI::String& name, const CEGUI::Sizef& size) {
  CEGUI::Texture& texture = createTexture(name);
  try {
    static_cast<CCEGUITexture&>(texture).CreateEmpty(size);
  } catch (...) {
    m_Textures.erase(name);
    throw;
  }
  return texture;
}

void CCEGUIRenderer::destroyTexture(CEGUI::Texture& texture) { destroyTexture(texture.getName()); }

// Destroying a name that is not defined does nothing.
void CCEGUIRenderer::destroyTexture(const CEGUI::String& name) { m_Textures.erase(name); }

void CCEGUIRenderer::destroyAllTextures() { m_Textures.clear(); }

CEGUI::Texture& CCEGUIRenderer::getTexture(const CEGUI::String& name) const {
  auto found = m_Textures.find(name);
  // An unknown name throws rather than returning a reference.
  if (found == m_Textures.end())
    CEGUI_THROW(CEGUI::UnknownObjectException("No texture named '" + name + "' is available."));
  return *found->second;
}

bool CCEGUIRenderer::isTextureDefined(const CEGUI::String& name) const { return m_Textures.count(name) > 0; }

// Drops last frame's nodes; buffers drawn after this add the new frame's nodes.
void CCEGUIRenderer::beginRendering() { m_FrameNodes.clear(); }

void CCEGUIRenderer::setDisplaySize(const CEGUI::Sizef& size) {
  // An unchanged size fires no event; otherwise the default target's area follows it.
  if (size == m_DisplaySize) return;
  m_DisplaySize = size;
  m_DefaultTarget.setArea(CEGUI::Rectf(CEGUI::Vector2f(0.0f, 0.0f), size));
}

void CCEGUIRenderer::RenderQuads() {
  // The count is taken before the texts draw, so the second loop queues only the nodes the texts
  // add, after every window node.
  const size_t windows = m_FrameNodes.size();
  for (size_t i = 0; i < windows; ++i) m_FrameNodes[i]->QueueForRendering();
  // The texts join the frame list, which keeps them alive until the queue has drawn them.
  for (const std::unique_ptr<CCEGUIGeometryBuffer>& text : m_Texts) text->draw();
  for (size_t i = windows; i < m_FrameNodes.size(); ++i) m_FrameNodes[i]->QueueForRendering();
}

void CCEGUIRenderer::QueueText(CEGUI::Font* font, const std::string& text, const CEGUI::Rectf& rect,
                               ETextFormat format, bool centreVertically, uint32_t colour, float scale) {
  // A null font falls back to the default GUI context's font. With still no font, empty text, or a
  // scale that is not positive (NaN included), nothing is queued.
  if (!font) font = CEGUI::System::getSingleton().getDefaultGUIContext().getDefaultFont();
  if (!font || text.empty() || !(scale > 0.0f)) return;
  // colour is taken as an ARGB word for every corner.
  const CEGUI::ColourRect colours{CEGUI::Colour(static_cast<CEGUI::argb_t>(colour))};
  CEGUI::DefaultRenderedStringParser parser;
  CEGUI::RenderedString rendered = parser.parse(ToGuiString(text), font, &colours);
  std::unique_ptr<CEGUI::FormattedRenderedString> formatted;
  // Any format not named here is laid out left-aligned without wrapping.
  switch (format) {
    case TEXT_CENTRED:
      formatted = std::make_unique<CEGUI::CentredRenderedString>(rendered);
      break;
    case TEXT_WORDWRAP_LEFT:
      formatted = std::make_unique<CEGUI::RenderedStringWordWrapper<CEGUI::LeftAlignedRenderedString>>(rendered);
      break;
    case TEXT_WORDWRAP_CENTRED:
      formatted = std::make_unique<CEGUI::RenderedStringWordWrapper<CEGUI::CentredRenderedString>>(rendered);
      break;
    default:
      formatted = std::make_unique<CEGUI::LeftAlignedRenderedString>(rendered);
      break;
  }
  // Laid out at the unscaled size; the buffer scales the result about the rectangle's corner.
  const CEGUI::Sizef area(rect.getWidth() / scale, rect.getHeight() / scale);
  // With a 200 x 40 rectangle at scale 2, the text is laid out in 100 x 20 and scaled back up when
  // the buffer is rebuilt.
  formatted->format(nullptr, area);
  float top = 0.0f;
  // Centred text starts on a whole pixel: an area 20 high with text 12 high starts at 4, and
  // taller text gives a negative top.
  if (centreVertically) top = std::floor((area.d_height - formatted->getVerticalExtent(nullptr)) / 2.0f);
  auto buffer = std::make_unique<CCEGUIGeometryBuffer>(*this);
  formatted->draw(nullptr, *buffer, CEGUI::Vector2f(0.0f, top), nullptr, nullptr);
  buffer->SetScale(scale);
  buffer->setTranslation(CEGUI::Vector3f(rect.left(), rect.top(), 0.0f));
  // The clip rectangle is the screen rectangle, matched in Rebuild after scale and translation.
  buffer->setClippingRegion(rect);
  buffer->setClippingActive(true);
  // The renderer owns the buffer; RenderQuads draws every buffer held in m_Texts.
  m_Texts.push_back(std::move(buffer));
}

// ---------------------------------------------------------------------------------------------

namespace {

// CEGUI owns what it is given: its own copy, with a terminating zero for text readers.
void CopyOut(const void* bytes, size_t size, CEGUI::RawDataContainer& output) {
  // size + 1 bytes with the zero after the data; the container's size leaves the zero out, and
  // unloadRawDataContainer frees the array with delete[].
  CEGUI::uint8* copy = new CEGUI::uint8[size + 1];
  if (size) std::memcpy(copy, bytes, size);
  copy[size] = 0;
  output.setData(copy);
  output.setSize(size);
}

// The files read while a CSharedReads lives, by name.
struct SharedReads {
  // scopes counts the live CSharedReads; files is used only while it is above zero.
  int scopes = 0;
  std::map<std::string, std::vector<unsigned char>> files;
};
SharedReads g_sharedReads;

}  // namespace

CCEGUIResourceProvider::CSharedReads::CSharedReads() { ++g_sharedReads.scopes; }

CCEGUIResourceProvider::CSharedReads::~CSharedReads() {
  // Scopes nest: only the last one to end drops the cached files.
  if (--g_sharedReads.scopes == 0) g_sharedReads.files.clear();
}

namespace {

// The element each kind of skin file must open with. The library's readers take the elements of
// a file as they come: an "Image" before any "Imageset" reaches an imageset that is not there.
const char* RootElementFor(const std::string& name) {
  static const char* const kinds[][2] = {{".imageset", "Imageset"}, {".looknfeel", "Falagard"},
                                         {".scheme", "GUIScheme"},   {".font", "Font"},
                                         {".layout", "GUILayout"}};
  // Matched on a lower-cased copy, so "Main.IMAGESET" gives "Imageset"; a name without a listed
  // suffix gives null and gets none of the skin checks.
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& kind : kinds) {
    const size_t length = std::strlen(kind[0]);
    if (lower.size() >= length && lower.compare(lower.size() - length, length, kind[0]) == 0) return kind[1];
  }
  return nullptr;
}

// The name of the first element of an XML text (declaration, comments and the like skipped);
// empty when there is none.
std::string FirstElement(const char* text, size_t size) {
  const std::string_view view(text, size);
  size_t at = 0;
  while ((at = view.find('<', at)) != std::string_view::npos) {
    // An unterminated comment leaves no element and gives an empty name.
    if (view.substr(at, 4) == "<!--") {
      at = view.find("-->", at + 4);
      if (at == std::string_view::npos) return std::string();
      continue;
    }
    // Declarations and other constructs opening with a question or exclamation mark are stepped
    // past to the next '<'.
    if (at + 1 < size && (view[at + 1] == '?' || view[at + 1] == '!')) {
      ++at;
      continue;
    }
    // The name ends at whitespace, '/' or '>', so a declaration and a comment followed by an
    // Imageset element give Imageset.
    const size_t end = view.find_first_of(" \t\r\n/>", at + 1);
    return std::string(view.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1));
  }
  return std::string();
}

}  // namespace

namespace {
// The last file the library asked for and the last skin file among them, kept to name files in
// error messages.
std::string g_lastFileAskedFor;
std::string g_lastSkinFileAskedFor;
void ReadGuiFile(const std::string& name, CEGUI::RawDataContainer& output);
}  // namespace

std::string CCEGUIResourceProvider::LastFileAskedFor() {
  if (g_lastFileAskedFor.empty()) return std::string();
  const std::string file = "[" + g_lastFileAskedFor + "]";
  // Gives [a.png] named in [b.imageset] when the last file came from a different skin file,
  // [a.png] alone otherwise, and an empty string before any request.
  if (g_lastSkinFileAskedFor.empty() || g_lastSkinFileAskedFor == g_lastFileAskedFor) return file;
  return file + " named in [" + g_lastSkinFileAskedFor + "]";
}

void CCEGUIResourceProvider::loadRawDataContainer(const CEGUI::String& filename, CEGUI::RawDataContainer& output,
                                                  const CEGUI::String&) {
  const std::string name = FromGuiString(filename);
  // Both names are recorded before any check, so an error thrown below can already name the file.
  g_lastFileAskedFor = name;
  if (RootElementFor(name)) g_lastSkinFileAskedFor = name;
  // A skin file that names no file (a font without "filename", say) is refused like a missing one.
  if (name.empty())
    QUENLOR_EXCEPT(ERR_FILE_NOT_FOUND, "A GUI file asks for a file without a name",
                   "CCEGUIResourceProvider::loadRawDataContainer");
  // Every font gets a copy of its own, even of a file another font reads: a font that fails to
  // open frees the bytes it was given as its own.
  ReadGuiFile(name, output);
}

namespace {

// A GUI file's bytes in a copy of its own (CopyOut).
void ReadGuiFile(const std::string& name, CEGUI::RawDataContainer& output) {
  // An open read scope answers from its cache without reading or checking the file again.
  if (g_sharedReads.scopes > 0) {
    auto found = g_sharedReads.files.find(name);
    if (found != g_sharedReads.files.end()) {
      CopyOut(found->second.data(), found->second.size(), output);
      return;
    }
  }
  CResource resource(name);
  resource.Load();
  // Skin files must pass the nesting check and open with their kind's element before the library
  // sees them.
  if (const char* root = RootElementFor(name)) {
    // The library's own parser takes any depth, but not the skin's number check, nor the
    // windows such a file would build inside each other.
    std::string problem;
    // The bytes are copied into a string so the check gets a zero-terminated text of exactly the
    // resource's size.
    if (!XmlNestingAllowed(std::string(static_cast<const char*>(resource.GetData()), resource.GetSize()).c_str(), problem))
      QUENLOR_EXCEPT(ERR_GENERAL, "The GUI file [" + name + "] " + problem, "CCEGUIResourceProvider::loadRawDataContainer");
    const std::string first = FirstElement(static_cast<const char*>(resource.GetData()), resource.GetSize());
    // Any other first element, or none, throws, naming the element expected.
    if (first != root)
      QUENLOR_EXCEPT(ERR_GENERAL, "The GUI file [" + name + "] does not begin with the element " + root,
                     "CCEGUIResourceProvider::loadRawDataContainer");
  }
  // A looknfeel's and a font file's numbers are checked before the library reads them.
  const char* kind = RootElementFor(name);
  if (kind && (std::strcmp(kind, "Falagard") == 0 || std::strcmp(kind, "Font") == 0)) {
    // The checked text is what the library receives; these files are never cached, so every read
    // checks them again.
    const std::string text = CheckSkinNumbers(
        name, std::string(static_cast<const char*>(resource.GetData()), resource.GetSize()));
    resource.Unload();
    CopyOut(text.data(), text.size(), output);
    return;
  }
  CopyOut(resource.GetData(), resource.GetSize(), output);
  // Only the other files join the cache, and only while a scope is open.
  if (g_sharedReads.scopes > 0) {
    const unsigned char* bytes = static_cast<const unsigned char*>(resource.GetData());
    g_sharedReads.files[name].assign(bytes, bytes + resource.GetSize());
  }
  resource.Unload();
}

}  // namespace

void CCEGUIResourceProvider::unloadRawDataContainer(CEGUI::RawDataContainer& data) {
  // delete[] matches the new[] of CopyOut, which made every container this provider filled.
  delete[] data.getDataPtr();
  data.setData(nullptr);
  data.setSize(0);
}

namespace {

// Case-insensitive for ASCII letters; '?' matches one character and '*' any run, tried from the
// empty run up, so "*.imageset" matches "Gui.Imageset".
bool Matches(const char* pattern, const char* name) {
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    for (const char* rest = name;; ++rest) {
      if (Matches(pattern + 1, rest)) return true;
      if (*rest == '\0') return false;
    }
  }
  if (*name == '\0') return false;
  if (*pattern != '?' && fold(*pattern) != fold(*name)) return false;
  return Matches(pattern + 1, name + 1);
}

}  // namespace

size_t CCEGUIResourceProvider::getResourceGroupFileNames(std::vector<CEGUI::String>& out,
                                                         const CEGUI::String& pattern, const CEGUI::String&) {
  const std::string wanted = FromGuiString(pattern);
  const CVFS& vfs = CResourceManager::Instance().GetVFS();
  std::vector<std::string> names;
  for (const CVFSLooseFile& file : vfs.GetLooseFiles())
    if (Matches(wanted.c_str(), file.name.c_str())) names.push_back(file.name);
  for (const CVFSEntry& entry : vfs.GetEntries()) {
    // An entry's name fills a fixed array that need not end with a zero, so its length is capped
    // at the array's size.
    std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
    if (Matches(wanted.c_str(), name.c_str())) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& name : names) out.push_back(ToGuiString(name));
  // The names are appended to out, which is not cleared, and the count returned is the number
  // appended; the resource group is not used.
  return names.size();
}

}  // namespace Quenlor
