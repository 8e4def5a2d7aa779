/*
 * Builds sprites as textured quads in a mesh node and queues them for rendering. A sprite's quad
 * comes from buildQuad, either at construction or when the scene loader calls buildDeferred.
 * buildGeometry turns the stored rectangles, less any holes, into vertex and index data. A mostly
 * transparent picture is split into runs of visible tiles, and QueueForRendering rebuilds the
 * geometry whenever the holes or the draw-skips setting differ from the last build. Animation time
 * lives in the material's texture instance, so a time set before a quad exists is held pending.
 */
#include "sprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/fx_format.h"
#include "platform/draw_skips.h"
#include "platform/vertex_format.h"
#include "quenlor_baseeffect.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_renderqueue.h"
#include "quenlor_texturemanager.h"
#include "quenlor_timer.h"
#include "sceneloader.h"

namespace {

// Laid out to match SPRITE_FVF: a position, two colours and one pair of texture coordinates.
// Specular is always written as white.
struct SPRITE_VERTEX {
  float x, y, z;
  uint32_t diffuse;
  uint32_t specular;
  float u, v;
};
static_assert(sizeof(SPRITE_VERTEX) == 28, "sprite vertices are 28 bytes");

using SpriteRect = CSprite::QuadRect;

const uint32_t SPRITE_FVF = plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_SPECULAR | plat::FVF_TEX1;  // 0x1C2
const float SPRITE_Z = CSprite::QUAD_Z;
// In QuadRect order u0, u1, vBottom, vTop: u runs from 0 to 1 left to right, and v is 1 at the
// bottom and 0 at the top.
const float WHOLE_TEXTURE[4] = {0.0f, 1.0f, 1.0f, 0.0f};

// The top level only: no effect samples the levels below it (every mip filter is None).
Quenlor::CTextureInstance loadTexture(const std::string& name) {
  return Quenlor::CTextureManager::Instance().LoadTexture(name, static_cast<unsigned>(-1), static_cast<unsigned>(-1),
                                                          1, plat::FMT_UNKNOWN);
}

// Below this share of visible area a picture is drawn as the quads of its visible parts.
const double TRIM_BELOW = 0.6;

// The runs of visible tiles of each row of tiles, as quads in the sprite's space (y up, the
// picture's top row at the top edge) with their texture coordinates.
std::vector<SpriteRect> visibleRects(const plat::AlphaCoverage& coverage) {
  std::vector<SpriteRect> rects;
  const uint32_t T = plat::AlphaCoverage::TILE;
  const float w = static_cast<float>(coverage.width), h = static_cast<float>(coverage.height);
  for (uint32_t row = 0; row < coverage.rows; ++row) {
    // The last row of tiles is cut short at the picture's height when the height is not a whole
    // number of tiles.
    const uint32_t top = row * T, bottom = std::min(top + T, coverage.height);
    for (uint32_t column = 0; column < coverage.columns;) {
      if (!coverage.IsVisible(column, row)) {
        ++column;
        continue;
      }
      const uint32_t first = column;
      while (column < coverage.columns && coverage.IsVisible(column, row)) ++column;
      const uint32_t left = first * T, right = std::min(column * T, coverage.width);
      const float x0 = static_cast<float>(left), x1 = static_cast<float>(right);
      // Image rows count down from the top, so y is flipped: the tile row starting at image row
      // top ends at y = h - top. v keeps the image's top-down direction, with bottom / h at the
      // lower edge.
      const float y0 = h - static_cast<float>(bottom), y1 = h - static_cast<float>(top);
      rects.push_back({x0, y0, x1, y1, x0 / w, x1 / w, static_cast<float>(bottom) / h, static_cast<float>(top) / h});
    }
  }
  return rects;
}

// `r` less the part `hole` covers, as up to four rectangles mapping the texture as `r` does.
void subtract(const SpriteRect& r, const CSprite::Rect& hole, std::vector<SpriteRect>& out) {
  const float left = std::max(r.x0, hole.left), right = std::min(r.x1, hole.right);
  const float bottom = std::max(r.y0, hole.bottom), top = std::min(r.y1, hole.top);
  // With no overlap, the rectangle passes through whole.
  if (!(left < right && bottom < top)) {
    out.push_back(r);
    return;
  }
  // Texture coordinates at a cut keep the edges' own values where the cut is an edge.
  auto u = [&](float x) { return x == r.x0 ? r.u0 : x == r.x1 ? r.u1 : r.u0 + (x - r.x0) / (r.x1 - r.x0) * (r.u1 - r.u0); };
  auto v = [&](float y) {
    return y == r.y0 ? r.vBottom : y == r.y1 ? r.vTop : r.vBottom + (y - r.y0) / (r.y1 - r.y0) * (r.vTop - r.vBottom);
  };
  auto piece = [&](float x0, float y0, float x1, float y1) { out.push_back({x0, y0, x1, y1, u(x0), u(x1), v(y0), v(y1)}); };
  // The full-width strip above the hole comes first, then the one below, then the left and right
  // parts limited to the hole's height, so the pieces never overlap. Example: r spans 0..10 both
  // ways and the hole spans 4..6, giving y 6..10, y 0..4, then x 0..4 and x 6..10, each at y 4..6.
  if (top < r.y1) piece(r.x0, top, r.x1, r.y1);
  if (r.y0 < bottom) piece(r.x0, r.y0, r.x1, bottom);
  if (r.x0 < left) piece(r.x0, bottom, left, top);
  if (right < r.x1) piece(right, bottom, r.x1, top);
}

// Whole seconds of a time as a pass count; huge or NaN values must not reach an int.
double passes(float time, float length) { return std::trunc(static_cast<double>(time) / length); }

}  // namespace

CSprite::CSprite(const std::string& name, float width, float height)
    : m_textureName(name), m_width(width), m_height(height) {
  const int size[2] = {static_cast<int>(width), static_cast<int>(height)};
  // The size comes from the caller, but with createMaterial set the material still loads the
  // texture by name.
  buildQuad(m_colour, WHOLE_TEXTURE, size, true);
}

CSprite::CSprite(const std::string& name, uint32_t colour, bool filtered, bool loadNow)
    : m_textureName(name), m_filtered(filtered), m_colour(colour) {
  if (loadNow) {
    Quenlor::CTextureInstance texture = loadTexture(name);
    // A texture that fails to load leaves width and height as they were.
    if (texture.GetTexture()) {
      m_width = static_cast<float>(texture.GetTexture()->GetWidth());
      m_height = static_cast<float>(texture.GetTexture()->GetHeight());
    }
    buildWholeTexture(true);
  } else {
    m_waiting = true;
    // The loader builds the sprite later. m_waiting makes the destructor take it off the queue if
    // the sprite is deleted first.
    CSceneLoader::getSingleton().addSprite(this);
  }
}

CSprite::~CSprite() {
  if (m_waiting) CSceneLoader::getSingleton().removeSprite(this);
}

void CSprite::buildWholeTexture(bool createMaterial) {
  const int size[2] = {static_cast<int>(m_width), static_cast<int>(m_height)};
  buildQuad(m_colour, WHOLE_TEXTURE, size, createMaterial);
}

void CSprite::buildDeferred() {
  // Cleared first, because the loader has already taken the sprite off its list.
  m_waiting = false;
  Quenlor::CTextureInstance texture = loadTexture(m_textureName);
  if (texture.GetTexture()) {
    m_width = static_cast<float>(texture.GetTexture()->GetWidth());
    m_height = static_cast<float>(texture.GetTexture()->GetHeight());
  }
  buildWholeTexture(true);
}

void CSprite::buildQuad(uint32_t colour, const float textureRect[4], const int size[2], bool createMaterial) {
  const float w = static_cast<float>(size[0]), h = static_cast<float>(size[1]);
  m_quadWidth = w;
  m_quadHeight = h;
  // Every rebuild resets the rotation.
  m_angle = 0.0f;

  Quenlor::CGeometryPtr geometry;
  if (createMaterial) {
    Quenlor::CMaterial material;
    // Without a current render queue the material gets no effect, and QueueForRendering then
    // queues nothing for it.
    if (const std::shared_ptr<Quenlor::CRenderQueue>& queue = Quenlor::getCurrentRenderQueue())
      material.effect = queue->GetEffect(m_filtered ? "TranspNoLight_filtered.fx" : "TranspNoLight.fx", true);
    material.textures[0] = loadTexture(m_textureName);
    AddMaterial(material);
    geometry = std::make_shared<Quenlor::CGeometry>();
  } else {
    // A rebuild that makes no new material keeps the existing geometry.
    geometry = GetGeometry();
    // A sprite rebuilt before it ever had a quad still gets geometry of its own.
    if (!geometry) geometry = std::make_shared<Quenlor::CGeometry>();
  }

  // The quad (0, 0) .. (w, h) over the texture rectangle; a large picture shown whole, texel for
  // texel, that is mostly transparent gets only the quads that hold its visible parts.
  m_quadBuilt = true;  // for the texture instance
  // textureInstance answers null until m_quadBuilt is set, which is why the flag goes up first.
  const Quenlor::CTextureInstance* texture = textureInstance();
  const plat::AlphaCoverage* coverage = texture && texture->GetTexture() ? texture->GetTexture()->GetCoverage() : nullptr;
  const bool whole = std::equal(textureRect, textureRect + 4, WHOLE_TEXTURE);
  m_wholeQuad = {0.0f, 0.0f, w, h, textureRect[0], textureRect[1], textureRect[2], textureRect[3]};
  // Trims only when the full texture is mapped at its own pixel size and less than 60% of it is
  // visible; otherwise one quad covers the rectangle.
  if (coverage && whole && coverage->width == static_cast<uint32_t>(size[0]) &&
      coverage->height == static_cast<uint32_t>(size[1]) && coverage->VisibleShare() < TRIM_BELOW)
    m_quadRects = visibleRects(*coverage);
  else
    m_quadRects.assign(1, m_wholeQuad);
  m_quadColour = colour;
  SetGeometry(geometry);
  // Built with no holes; QueueForRendering rebuilds once holes arrive.
  buildGeometry({});
  // A time set before the quad existed is applied now that a texture instance can take it.
  if (m_timePending) {
    m_timePending = false;
    if (Quenlor::CTextureInstance* texture = textureInstance()) texture->SetTime(m_pendingTime);
  }
}

void CSprite::buildGeometry(const std::vector<Rect>& localHoles) {
  // Records the setting used for this build, so QueueForRendering can tell when it changes.
  m_builtTrimmed = plat::DrawSkipsOn();
  // With draw skips off, a trimmed picture still gets its single whole quad.
  std::vector<SpriteRect> rects = m_builtTrimmed ? m_quadRects : std::vector<SpriteRect>{m_wholeQuad}, cut;
  for (const Rect& hole : localHoles) {
    cut.clear();
    // Every hole cuts every piece made so far, so each hole can turn one piece into as many as
    // four.
    for (const SpriteRect& r : rects) subtract(r, hole, cut);
    rects.swap(cut);
  }
  m_builtHoles = localHoles;
  std::vector<SPRITE_VERTEX> vertices;
  std::vector<uint16_t> indices;
  for (const SpriteRect& r : rects) {
    // Corners go bottom-left, top-left, bottom-right, top-right; the index pattern 0 1 2, 1 3 2
    // gives the quad's two triangles.
    const uint16_t first = static_cast<uint16_t>(vertices.size());
    vertices.push_back({r.x0, r.y0, SPRITE_Z, m_quadColour, 0xFFFFFFFFu, r.u0, r.vBottom});
    vertices.push_back({r.x0, r.y1, SPRITE_Z, m_quadColour, 0xFFFFFFFFu, r.u0, r.vTop});
    vertices.push_back({r.x1, r.y0, SPRITE_Z, m_quadColour, 0xFFFFFFFFu, r.u1, r.vBottom});
    vertices.push_back({r.x1, r.y1, SPRITE_Z, m_quadColour, 0xFFFFFFFFu, r.u1, r.vTop});
    for (uint16_t i : {0, 1, 2, 1, 3, 2}) indices.push_back(static_cast<uint16_t>(first + i));
  }
  const Quenlor::CGeometryPtr& geometry = GetGeometry();
  geometry->SetData(vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(SPRITE_VERTEX)), indices.data(),
                    static_cast<uint32_t>(indices.size() * sizeof(uint16_t)), SPRITE_FVF);
  // One subset, holding two triangles per rectangle.
  geometry->SetSubsets({Quenlor::CGeometry::CSubset{0, static_cast<uint32_t>(2 * rects.size())}});
}

void CSprite::setAlpha(float alpha) {
  // The negated test also sends NaN to 0.
  if (!(alpha > 0.0f))
    m_alpha = 0.0f;
  else if (alpha > 1.0f)
    m_alpha = 1.0f;
  else
    m_alpha = alpha;
}

void CSprite::drawAt(const Quenlor::CVector3& position) {
  m_position = position;
  QueueForRendering();
}

void CSprite::updateAndDraw() {
  Update();
  QueueForRendering();
}

void CSprite::updateAndDrawAt(const Quenlor::CVector3& position) {
  Update();
  m_position = position;
  QueueForRendering();
}

Quenlor::CTextureInstance* CSprite::textureInstance() {
  // Null before the first quad is built, and when the first material has no texture in slot 0.
  if (!m_quadBuilt || m_Materials.empty()) return nullptr;
  auto found = m_Materials[0].textures.find(0);
  return found == m_Materials[0].textures.end() ? nullptr : &found->second;
}

const Quenlor::CTextureInstance* CSprite::textureInstance() const {
  return const_cast<CSprite*>(this)->textureInstance();
}

bool CSprite::updateAnimation() {
  const float t0 = getAnimationTime();
  const double ms = Quenlor::CTimer::Instance().GetElapsed();
  float dt = static_cast<float>(ms / 1000.0);
  // Reverse play runs time backwards in every texture of every material.
  if (m_reverse) dt = -dt;
  for (Quenlor::CMaterial& material : m_Materials)
    for (auto& texture : material.textures) texture.second.AdvanceTime(dt);
  const float t1 = getAnimationTime();
  const float length = getAnimationLength();
  // The angle grows by the rotation speed times the same elapsed seconds.
  m_angle += static_cast<float>(ms * m_rotationSpeed / 1000.0);
  // Without a length (no quad yet, or a list without frames) a pass is always over.
  if (!(length > 0.0f)) return false;
  // True while t0 and t1 fall in the same pass. Example: length 2 with time going from 1.9 to 2.1
  // gives passes 0 and 1, so false marks a pass that has just ended.
  return passes(t0, length) == passes(t1, length);
}

float CSprite::getAnimationTime() const {
  const Quenlor::CTextureInstance* texture = textureInstance();
  return texture ? texture->GetTime() : 0.0f;
}

void CSprite::setAnimationTime(float time) {
  if (Quenlor::CTextureInstance* texture = textureInstance()) {
    texture->SetTime(time);
  } else if (!m_quadBuilt) {
    m_timePending = true;
    m_pendingTime = time;
  }
}

float CSprite::getAnimationLength() const {
  const Quenlor::CTextureInstance* texture = textureInstance();
  if (!texture || !texture->GetTexture() || !(texture->GetFPS() > 0.0f)) return 0.0f;
  // Frames over frames per second: 24 frames at 12 fps last 2 seconds.
  return static_cast<float>(texture->GetTexture()->GetFrameCount()) / texture->GetFPS();
}

void CSprite::setAnimationDuration(float seconds) {
  const float length = getAnimationLength();
  if (!(length > 0.0f) || !(seconds > 0.0f)) return;
  Quenlor::CTextureInstance* texture = textureInstance();
  // Scales the fps so that one pass lasts `seconds`. Example: length 2 at 12 fps with seconds 1
  // gives 24 fps.
  texture->SetFPS(length / seconds * texture->GetFPS());
}

int CSprite::getCurrentFrame() const {
  const Quenlor::CTextureInstance* texture = textureInstance();
  if (!texture) return 0;
  // Time times fps, truncated; NaN or a value outside the int range gives frame 0.
  const double frame = std::trunc(static_cast<double>(texture->GetTime()) * texture->GetFPS());
  if (!(frame > -2147483648.0 && frame < 2147483647.0)) return 0;
  return static_cast<int>(frame);
}

plat::DeviceResult CSprite::Render(uint32_t dwMaterial) {
  plat::IDevice* device = Quenlor::CD3D9RenderSystem::Instance().GetDevice();
  // With no device nothing is drawn, and the call still reports success.
  if (!device) return plat::DEV_OK;
  uint32_t saved = 0;
  device->GetRenderState(plat::fx::RS_TEXTUREFACTOR, saved);
  // Alpha goes into the top byte of the texture factor while the node draws; 0.5 gives 127. The
  // earlier value is restored afterwards.
  device->SetRenderState(plat::fx::RS_TEXTUREFACTOR, static_cast<uint32_t>(static_cast<int>(255.0f * m_alpha)) << 24);
  CMeshNode::Render(dwMaterial);
  device->SetRenderState(plat::fx::RS_TEXTUREFACTOR, saved);
  return plat::DEV_OK;
}

void CSprite::computeWorldMatrix() { m_mWorld = worldMatrix(); }

bool CSprite::drawsOpaque() const {
  const Quenlor::CTextureInstance* texture = textureInstance();
  const Quenlor::CTexture* picture = texture ? texture->GetTexture() : nullptr;
  const plat::AlphaCoverage* coverage = picture ? picture->GetCoverage() : nullptr;
  const Quenlor::CBaseEffect* effect = m_Materials.empty() ? nullptr : m_Materials[0].effect;
  // Opaque only for an opaque single-frame picture under one of the TranspNoLight effects, at full
  // alpha and with a full alpha byte in the colour.
  if (!coverage || !coverage->opaque || picture->GetFrameCount() != 1 || !effect ||
      effect->GetName().rfind("TranspNoLight", 0) != 0)
    return false;
  return static_cast<int>(255.0f * m_alpha) == 255 && (m_colour >> 24) == 0xFF;
}

bool CSprite::hidesWhatIsBehind(const Quenlor::CMatrix& viewProjection) const {
  // A turned sprite is never taken to cover the view.
  if (!drawsOpaque() || m_angle != 0.0f) return false;
  // The quad's corners on the screen: they must reach past every edge, in front of the camera
  // and within its depth range.
  const Quenlor::CMatrix toClip = worldMatrix() * viewProjection;
  Quenlor::CScreenRect screen = Quenlor::CScreenRect::Empty();
  for (float x : {0.0f, m_quadWidth})
    for (float y : {0.0f, m_quadHeight}) {
      const Quenlor::CVector3 corner(x, y, SPRITE_Z);
      const float w = toClip.TransformW(corner);
      // A corner at or behind the camera plane rules the sprite out.
      if (!(w > 0.0f)) return false;
      const Quenlor::CVector3 clip = toClip.TransformPoint(corner);
      const float nz = clip.z / w;
      if (!(nz >= 0.0f && nz <= 1.0f)) return false;
      screen.Include(clip.x / w, clip.y / w);
    }
  // The sprite covers the view only when the projected corners span the whole -1..1 range on both
  // axes.
  return screen.left <= -1.0f && screen.right >= 1.0f && screen.bottom <= -1.0f && screen.top >= 1.0f;
}

void CSprite::anchorOffset(float& tx, float& ty) const {
  const float qw = m_quadWidth, qh = m_quadHeight;
  tx = 0.0f;
  ty = 0.0f;
  // Anchors 0 to 8 shift the quad so the position lands at a corner, an edge middle or the centre.
  // Example: anchor 4 with a 64 by 32 quad gives -32, -16, which centres it. Any other value
  // leaves the bottom-left corner at the position.
  switch (m_anchor) {
    case 0: ty = -qh; break;
    case 1: tx = -qw; ty = -qh; break;
    case 2: break;
    case 3: tx = -qw; break;
    case 4: tx = -qw / 2.0f; ty = -qh / 2.0f; break;
    case 5: tx = -qw / 2.0f; break;
    case 6: tx = -qw / 2.0f; ty = -qh; break;
    case 7: tx = -qw; ty = -qh / 2.0f; break;
    case 8: ty = -qh / 2.0f; break;
    default: break;
  }
}

CSprite::Rect CSprite::quadRectAt(const Quenlor::CVector3& position) const {
  float tx = 0.0f, ty = 0.0f;
  anchorOffset(tx, ty);
  const float left = tx + position.x, bottom = ty + position.y;
  // The rectangle the quad covers when it is neither turned nor mirrored.
  return {left, bottom, left + m_quadWidth, bottom + m_quadHeight};
}

Quenlor::CMatrix CSprite::worldMatrix() const {
  Quenlor::CMatrix world(true);
  float tx = 0.0f, ty = 0.0f;
  anchorOffset(tx, ty);
  world.m[3][0] = tx;
  world.m[3][1] = ty;
  // Negating the first column of every row, the anchor's x shift included, flips the shifted quad
  // about x = 0 before it is turned and moved.
  if (m_mirror)
    for (int row = 0; row < 4; ++row) world.m[row][0] = -world.m[row][0];
  // The rotation about z through the origin comes before the position is added, so the quad turns
  // about its position.
  world.Rotate(Quenlor::CVector3(0.0f, 0.0f, 0.0f), Quenlor::CVector3(0.0f, 0.0f, 1.0f), m_angle);
  world.m[3][0] += m_position.x;
  world.m[3][1] += m_position.y;
  world.m[3][2] += m_position.z;
  return world;
}

int CSprite::QueueForRendering() {
  computeWorldMatrix();
  // The holes in the sprite's space: an unturned, unmirrored quad is only moved.
  std::vector<Rect> localHoles;
  if (m_quadBuilt && m_angle == 0.0f && !m_mirror) {
    // Holes arrive in world space; subtracting the translation brings them into the quad's own
    // space.
    const float dx = m_mWorld.m[3][0], dy = m_mWorld.m[3][1];
    for (const Rect& hole : m_holes) localHoles.push_back({hole.left - dx, hole.bottom - dy, hole.right - dx, hole.top - dy});
  }
  // Holes last only for the frame in which they were added.
  m_holes.clear();
  // Rebuilds only when the holes or the draw-skips setting changed, and only once geometry exists.
  if ((localHoles != m_builtHoles || m_builtTrimmed != plat::DrawSkipsOn()) && GetGeometry()) buildGeometry(localHoles);
  const std::shared_ptr<Quenlor::CRenderQueue>& queue = Quenlor::getCurrentRenderQueue();
  if (!queue) return 1;
  for (uint32_t i = 0; i < m_Materials.size(); ++i)
    if (m_Materials[i].effect) queue->Add(Quenlor::CRenderItem(this, i));
  return 1;
}

// ---------------------------------------------------------------------------------------------

CSpriteWrap::CSpriteWrap(const std::string& name) : m_sprite(new CSprite(name, 0xFFFFFFFFu, false, false)) {
  // The deferred sprite has no quad yet, so this time is held pending until the sprite is built.
  m_sprite->setAnimationTime(0.0f);
}

CSpriteWrap::CSpriteWrap(const std::string& name, float width, float height)
    : m_sprite(new CSprite(name, width, height)) {
  m_sprite->setAnimationTime(0.0f);
}

CSpriteWrap::~CSpriteWrap() { delete m_sprite; }

void CSpriteWrap::update() {
  // Finishes at the first pass boundary that updateAnimation reports, and stays finished.
  if (!m_finished) m_finished = !m_sprite->updateAnimation();
}

void CSpriteWrap::render(const Quenlor::CVector3& position) {
  if (!m_finished) m_sprite->drawAt(position);
}

void CSpriteWrap::draw() {
  if (!m_finished) m_sprite->draw();
}
