/*
 * Reads ".map" sprite sheets, batches every quad drawn from a sheet in a frame into one indexed
 * draw, and plays frame animations. parseSpriteSheet turns the file's text into SPRITE_SHEET_DATA,
 * and CSpriteVB::load uses it to fill the sheet's frames and texture, then measures which texels
 * of each frame are visible. CSpriteVBArray owns the sheets by name; each frame it resets their
 * counts, CBaseSprite::render adds quads through addQuad, and queueAll hands every sheet to the
 * render queue. A CBaseSprite for any file other than ".map" plays its own CSprite instead of a
 * sheet.
 */
#include "spritevb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "Services/singleton.h"
#include "platform/draw_skips.h"
#include "platform/image.h"
#include "platform/pixel_format.h"
#include "platform/vertex_format.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_datarange.h"
#include "quenlor_exception.h"
#include "quenlor_log.h"
#include "quenlor_renderqueue.h"
#include "quenlor_resource.h"
#include "quenlor_texturemanager.h"
#include "quenlor_timer.h"
#include "sprite.h"

// The header reads as a separator character, the count, a separator, the texture name (one
// whitespace-free word), a separator, the frame rate, a separator, then width and height; `>>`
// skips whitespace before each separator.
bool parseSpriteSheet(const char* data, size_t size, SPRITE_SHEET_DATA& out, std::string& error,
                      const std::string& name) {
  // Cleared first so a failed parse leaves `out` at its defaults, whatever it held before.
  out = SPRITE_SHEET_DATA();
  std::istringstream in(std::string(data, size));
  char separator = 0;
  long long count = 0;
  double fps = 0.0;
  SPRITE_SHEET_DATA sheet;
  if (!(in >> separator >> count >> separator >> sheet.texture >> separator >> fps >> separator >>
        sheet.frameWidth >> sheet.frameHeight)) {
    error = "incomplete header";
    return false;
  }
  if (count < 1) {
    error = "frame count below 1";
    return false;
  }
  // Written as `!(fps >= 1.0)` so that a NaN rate also takes the default.
  if (!(fps >= 1.0) || fps > SPRITE_SHEET_MAX_FPS) {
    Quenlor::WarnOutOfRange(name, "frame rate", Quenlor::NumberText(fps), 1, SPRITE_SHEET_MAX_FPS,
                            std::to_string(SPRITE_SHEET_DEFAULT_FPS));
    fps = SPRITE_SHEET_DEFAULT_FPS;
  }
  // Truncated, not rounded: 12.9 becomes 12; the range check above keeps it at 1 or more, so
  // getDuration never divides by zero.
  sheet.fps = static_cast<int>(fps);
  // An out-of-range side is not an error: it becomes SPRITE_SIZE_FROM_PICTURE, which load replaces
  // with a size measured on the texture.
  for (int* side : {&sheet.frameWidth, &sheet.frameHeight})
    if (*side < 1 || *side > SPRITE_SHEET_MAX_SIDE) {
      Quenlor::WarnOutOfRange(name, side == &sheet.frameWidth ? "frame width" : "frame height", std::to_string(*side),
                              1, SPRITE_SHEET_MAX_SIDE, "the first frame's size on its picture");
      *side = SPRITE_SIZE_FROM_PICTURE;
    }
  // Rectangles are read as they come; the stated count reserves nothing.
  long long outside = 0;
  for (long long i = 0; i < count; ++i) {
    double left, top, right, bottom;
    // The file gives each rectangle as left, top, right, bottom; extra text after the last counted
    // rectangle is ignored.
    if (!(in >> left >> top >> right >> bottom)) {
      error = "fewer rectangles than frames";
      return false;
    }
    // A coordinate off the picture takes the picture's edge on its side.
    double* sides[4] = {&left, &top, &right, &bottom};
    for (int k = 0; k < 4; ++k) {
      if (*sides[k] >= 0.0 && *sides[k] <= 1.0) continue;
      // Only the first coordinate off the picture gets its own warning; `outside` counts
      // coordinates, not frames, for the summary below. A NaN also fails the range test and is
      // replaced.
      if (outside++ == 0)
        Quenlor::WarnOutOfRange(name, "texture coordinate of frame " + std::to_string(i + 1),
                                Quenlor::NumberText(*sides[k]), 0, 1, k < 2 ? "0" : "1");
      *sides[k] = k < 2 ? 0.0 : 1.0;
    }
    // Stored in SPRITE_FRAME's order (left, right, top, bottom), not the file's: e.g. a file
    // rectangle 0.5 0 0.75 0.25 gives uLeft 0.5, uRight 0.75, vTop 0, vBottom 0.25.
    sheet.frames.push_back(SPRITE_FRAME{static_cast<float>(left), static_cast<float>(right), static_cast<float>(top),
                                        static_cast<float>(bottom)});
  }
  // With two or more coordinates replaced, this line gives the total, since only the first got its
  // own warning.
  if (outside > 1)
    Quenlor::LogWrite(Quenlor::LOG_WARN, name + ": " + std::to_string(outside) +
                                             " texture coordinates in all outside 0 to 1, each the picture's edge");
  out = std::move(sheet);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Sheets

namespace {

const uint32_t SHEET_FVF = plat::FVF_XYZ | plat::FVF_DIFFUSE | plat::FVF_SPECULAR | plat::FVF_TEX1;  // 0x1C2
// Vertex indices are 16-bit, so 65535 vertices is the most one sheet can address.
const uint32_t SHEET_CAPACITY = 65535;
static_assert(sizeof(SPRITE_VB_VERTEX) == 28, "sheet vertices are 28 bytes");

bool endsWith(const std::string& text, const char* ending) {
  const size_t length = std::strlen(ending);
  return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

}  // namespace

// With no current render queue the material keeps no effect; the sheet still loads.
CSpriteVB::CSpriteVB(const char* effectName, const std::string& name, uint32_t capacity)
    : m_strName(name), m_nCapacity(capacity) {
  if (const std::shared_ptr<Quenlor::CRenderQueue>& queue = Quenlor::getCurrentRenderQueue())
    m_Material.effect = queue->GetEffect(effectName, true);
  load(name);
}

void CSpriteVB::load(const std::string& name) {
  Quenlor::CResource file(name);
  file.Acquire();
  SPRITE_SHEET_DATA sheet;
  std::string error;
  std::string text;
  // GetData and GetSize come from the acquired resource; an error logs the parser's reason, then
  // throws.
  if (!parseSpriteSheet(static_cast<const char*>(file.GetData()), file.GetSize(), sheet, error, name)) {
    Quenlor::LogWrite(Quenlor::LOG_ERROR, Quenlor::FormatString(text, "Sprite sheet [%s]: %s", name.c_str(), error.c_str()));
    QUENLOR_EXCEPT(Quenlor::ERR_GENERAL, Quenlor::FormatString(text, "Incorrect sprite sheet [%s]", name.c_str()),
                   "CSpriteVB::load");
  }
  // The top level only: the sprite effects sample no other.
  m_Material.textures[0] = Quenlor::CTextureManager::Instance().LoadTexture(
      sheet.texture, static_cast<unsigned>(-1), static_cast<unsigned>(-1), 1, plat::FMT_UNKNOWN);
  m_nFrameWidth = sheet.frameWidth;
  m_nFrameHeight = sheet.frameHeight;
  // The parser guarantees at least one frame, so front() below always exists.
  if (m_nFrameWidth == SPRITE_SIZE_FROM_PICTURE || m_nFrameHeight == SPRITE_SIZE_FROM_PICTURE) {
    // The first frame's rectangle on the picture (one unit per texel); 64 without a picture.
    const Quenlor::CTexture* texture = m_Material.textures[0].GetTexture();
    const SPRITE_FRAME& f = sheet.frames.front();
    // Example: a first frame with uRight - uLeft = 0.25 on a 256-texel-wide picture gives 64; a
    // result outside 1 to 2048, or no texture, also gives 64.
    auto side = [](float span, uint32_t texels) {
      const long value = texels ? std::lround(std::fabs(span) * static_cast<float>(texels)) : 0;
      return value >= 1 && value <= SPRITE_SHEET_MAX_SIDE ? static_cast<int>(value) : 64;
    };
    if (m_nFrameWidth == SPRITE_SIZE_FROM_PICTURE)
      m_nFrameWidth = side(f.uRight - f.uLeft, texture ? texture->GetWidth() : 0);
    if (m_nFrameHeight == SPRITE_SIZE_FROM_PICTURE)
      m_nFrameHeight = side(f.vBottom - f.vTop, texture ? texture->GetHeight() : 0);
  }
  m_nFps = sheet.fps;
  m_Frames = std::move(sheet.frames);
  measureFrames();
}

// Runs after m_Frames and the frame size are set; it reads the texture back once, at load time.
void CSpriteVB::measureFrames() {
  m_Visible.clear();
  const Quenlor::CTexture* texture = m_Material.textures[0].GetTexture();
  std::shared_ptr<plat::ITexture> picture = texture && texture->GetFrameCount() == 1 ? texture->GetFrame(0) : nullptr;
  const int fw = m_nFrameWidth, fh = m_nFrameHeight;
  // Only a single-frame texture and even frame sizes are measured: with even sides, addQuad's half
  // sizes are exact, so texel edges land on whole units.
  if (!picture || fw <= 0 || fh <= 0 || fw % 2 || fh % 2) return;
  plat::SurfaceDesc desc;
  if (picture->GetLevelDesc(0, desc) != plat::DEV_OK || !desc.width || !desc.height) return;
  // The top level's texels, read back as stored and decoded here: the device's surface read has
  // the driver decode compressed pictures, which holds megabytes more at the peak.
  plat::ImageLevel level;
  level.width = desc.width;
  level.height = desc.height;
  const uint64_t size = plat::LevelSize(desc.format, desc.width, desc.height);
  // A block-compressed format stores rows of 4-texel blocks, so a 100-texel-high level has 25
  // stored rows.
  const uint32_t rows = plat::IsCompressed(desc.format) ? (desc.height + 3) / 4 : desc.height;
  plat::LockedRect locked;
  if (!size || picture->LockRect(0, locked) != plat::DEV_OK) return;
  // Each stored row is copied without the pitch padding; a pitch shorter than a row leaves `bytes`
  // empty and the function returns after unlocking.
  const size_t rowBytes = static_cast<size_t>(size / rows);
  if (locked.bits && locked.pitch >= static_cast<int>(rowBytes)) {
    level.bytes.resize(static_cast<size_t>(size));
    for (uint32_t row = 0; row < rows; ++row)
      std::memcpy(&level.bytes[row * rowBytes], static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(row) * locked.pitch, rowBytes);
  }
  picture->UnlockRect(0);
  std::vector<uint32_t> argb;
  if (level.bytes.empty() || !plat::ConvertToArgb(level, desc.format, argb)) return;

  const int W = static_cast<int>(desc.width), H = static_cast<int>(desc.height);
  // Rounds `value` into `out` and answers whether it was within 1e-3 of that whole number.
  auto whole = [](float value, int& out) {
    out = static_cast<int>(std::lround(value));
    return std::fabs(value - static_cast<float>(out)) < 1e-3f;
  };
  std::vector<TexelRect> visible;
  bool trims = false;
  for (const SPRITE_FRAME& f : m_Frames) {
    TexelRect r{0, 0, fw, fh};
    // `r` starts as the whole frame and stays so when the frame is not a whole-texel rectangle
    // inside the picture or has no visible texel.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Only a frame that maps one texel on one unit, inside the picture, is measured.
    if (whole(f.uLeft * W, x0) && whole(f.vTop * H, y0) && whole(f.uRight * W, x1) && whole(f.vBottom * H, y1) &&
        x1 - x0 == fw && y1 - y0 == fh && x0 >= 0 && y0 >= 0 && x1 <= W && y1 <= H) {
      int left = fw, top = fh, right = 0, bottom = 0;
      for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
          if (argb[static_cast<size_t>(y0 + y) * W + (x0 + x)] >> 24) {
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
          }
      // One texel of margin, clamped to the frame, keeps filtered edges intact: visible columns 5
      // to 19 of a 32-wide frame give left 4, right 21.
      if (right > left) r = {std::max(left - 1, 0), std::max(top - 1, 0), std::min(right + 1, fw), std::min(bottom + 1, fh)};
      // `trims` turns true once any frame is smaller than its whole rectangle.
      trims = trims || r.left > 0 || r.top > 0 || r.right < fw || r.bottom < fh;
    }
    visible.push_back(r);
  }
  // When no frame can be trimmed, m_Visible stays empty and addQuad draws every frame whole.
  if (trims) m_Visible = std::move(visible);
}

// m_bDropLogged limits this to one error line until reset clears it for the next frame.
void CSpriteVB::dropQuad(const char* why) {
  if (m_bDropLogged) return;
  m_bDropLogged = true;
  std::string text;
  Quenlor::LogWrite(Quenlor::LOG_ERROR,
                    Quenlor::FormatString(text, "Sprite sheet [%s]: %s, quads dropped this frame", m_strName.c_str(), why));
}

void CSpriteVB::addQuad(unsigned frame, const Quenlor::CVector3& position, float angle, uint32_t colour) {
  if (frame >= m_Frames.size()) return dropQuad("no such frame");
  // For 65535 vertices this is 98302 indices; the vertex test binds first, since 16383 quads use
  // 65532 vertices and 98298 indices.
  const uint32_t indexCapacity = m_nCapacity * 3 / 2;
  if (m_nVertexCount + 4 > m_nCapacity || m_nIndexCount + 6 > indexCapacity) return dropQuad("full");
  // Grown by doubling up to the capacity: a few allocations in the first frames, none after, and
  // no sheet holds room for 16383 quads it never draws.
  if (m_nVertexCount + 4 > m_Vertices.size()) {
    // Sizes run 256, 512, 1024 and so on, up to 65535; indices follow at 1.5 per vertex, so 256
    // vertices hold 64 quads.
    const size_t vertices = std::min<size_t>(m_nCapacity, std::max<size_t>(256, m_Vertices.size() * 2));
    m_Vertices.resize(vertices);
    m_Indices.resize(std::min<size_t>(indexCapacity, vertices * 3 / 2));
  }

  // The capacity check above keeps b + 3 within 16 bits.
  const uint16_t b = static_cast<uint16_t>(m_nVertexCount);
  uint16_t* index = &m_Indices[m_nIndexCount];
  // Corners are 0 bottom-left, 1 top-left, 2 bottom-right, 3 top-right; the two triangles are (0,
  // 1, 2) and (1, 3, 2).
  index[0] = b;
  index[1] = static_cast<uint16_t>(b + 1);
  index[2] = static_cast<uint16_t>(b + 2);
  index[3] = static_cast<uint16_t>(b + 1);
  index[4] = static_cast<uint16_t>(b + 3);
  index[5] = static_cast<uint16_t>(b + 2);

  const SPRITE_FRAME& f = m_Frames[frame];
  // Halved as unsigned integers (7 gives 3); the corners themselves are signed.
  const float hw = static_cast<float>(static_cast<uint32_t>(m_nFrameWidth) / 2u);
  const float hh = static_cast<float>(static_cast<uint32_t>(m_nFrameHeight) / 2u);
  SPRITE_VB_VERTEX* v = &m_Vertices[m_nVertexCount];
  if (angle == 0.0f && frame < m_Visible.size() && plat::DrawSkipsOn()) {
    // The part with the visible texels: everything left out is transparent, so drawing it would
    // change no pixel.
    const TexelRect& r = m_Visible[frame];
    const float fw = static_cast<float>(m_nFrameWidth), fh = static_cast<float>(m_nFrameHeight);
    auto u = [&](int x) { return x == 0 ? f.uLeft : x == m_nFrameWidth ? f.uRight : f.uLeft + static_cast<float>(x) / fw * (f.uRight - f.uLeft); };
    auto t = [&](int y) { return y == 0 ? f.vTop : y == m_nFrameHeight ? f.vBottom : f.vTop + static_cast<float>(y) / fh * (f.vBottom - f.vTop); };
    // Texel columns count from the frame's left at -hw; rows count down from the top at +hh. For a
    // 32-wide frame with r.left 4 and r.right 21, x runs from -12 to 5.
    const float left = -hw + static_cast<float>(r.left), right = -hw + static_cast<float>(r.right);
    const float bottom = hh - static_cast<float>(r.bottom), top = hh - static_cast<float>(r.top);
    v[0] = {left, bottom, 0.0f, colour, 0xFFFFFFFFu, u(r.left), t(r.bottom)};
    v[1] = {left, top, 0.0f, colour, 0xFFFFFFFFu, u(r.left), t(r.top)};
    v[2] = {right, bottom, 0.0f, colour, 0xFFFFFFFFu, u(r.right), t(r.bottom)};
    v[3] = {right, top, 0.0f, colour, 0xFFFFFFFFu, u(r.right), t(r.top)};
  } else {
    v[0] = {-hw, -hh, 0.0f, colour, 0xFFFFFFFFu, f.uLeft, f.vBottom};
    v[1] = {-hw, hh, 0.0f, colour, 0xFFFFFFFFu, f.uLeft, f.vTop};
    v[2] = {hw, -hh, 0.0f, colour, 0xFFFFFFFFu, f.uRight, f.vBottom};
    v[3] = {hw, hh, 0.0f, colour, 0xFFFFFFFFu, f.uRight, f.vTop};
  }
  // Unturned quads only need the translation; turned ones rotate about z through the frame's
  // centre, then move.
  if (angle == 0.0f) {
    for (int i = 0; i < 4; ++i) {
      v[i].x += position.x;
      v[i].y += position.y;
      v[i].z += position.z;
    }
  } else {
    Quenlor::CMatrix turn(true);
    turn.Rotate(Quenlor::CVector3(0.0f, 0.0f, 0.0f), Quenlor::CVector3(0.0f, 0.0f, 1.0f), angle);
    // The translation is added to row 3, so TransformPoint turns each corner first and then moves
    // it to `position`.
    turn.m[3][0] += position.x;
    turn.m[3][1] += position.y;
    turn.m[3][2] += position.z;
    for (int i = 0; i < 4; ++i) {
      const Quenlor::CVector3 p = turn.TransformPoint(Quenlor::CVector3(v[i].x, v[i].y, v[i].z));
      v[i].x = p.x;
      v[i].y = p.y;
      v[i].z = p.z;
    }
  }
  // The counts grow only after the four vertices and six indices are written.
  m_nIndexCount += 6;
  m_nVertexCount += 4;
}

// Called at the start of each frame, before any addQuad, so a sheet draws only that frame's quads
// and can log one drop again.
void CSpriteVB::reset() {
  m_nVertexCount = 0;
  m_nIndexCount = 0;
  m_bDropLogged = false;
}

plat::DeviceResult CSpriteVB::Render(uint32_t /*dwMaterial*/) {
  if (m_nVertexCount == 0) return plat::DEV_OK;
  plat::IDevice* device = Quenlor::CD3D9RenderSystem::Instance().GetDevice();
  if (!device) return plat::DEVERR_INVALIDCALL;
  device->SetVertexFormat(SHEET_FVF);
  // A triangle list of m_nIndexCount / 3 triangles drawn straight from the CPU arrays, with no
  // vertex buffer.
  return device->DrawIndexedPrimitiveFromMemory(plat::PT_TRIANGLELIST, 0, m_nVertexCount, m_nIndexCount / 3,
                                                m_Indices.data(), plat::FMT_INDEX16, m_Vertices.data(),
                                                sizeof(SPRITE_VB_VERTEX));
}

// ---------------------------------------------------------------------------------------------
// Registry

extern const CSingletonCreator g_spriteVBArrayCreator;

// Created on the first call and destroyed at program exit, when the destructor deletes every
// sheet.
CSpriteVBArray& CSpriteVBArray::getSingleton() {
  static CSpriteVBArray registry;
  g_spriteVBArrayCreator.touch();
  return registry;
}

CSpriteVBArray::~CSpriteVBArray() { clear(); }

void CSpriteVBArray::add(const std::string& name) {
  if (m_Map.count(name)) return;
  // A sheet that fails to load throws before anything is registered.
  CSpriteVB* sheet = new CSpriteVB("TranspNoLight.fx", name, SHEET_CAPACITY);
  m_Map[name] = sheet;
  m_List.push_back(sheet);
}

CSpriteVB* CSpriteVBArray::get(const std::string& name) const {
  auto found = m_Map.find(name);
  return found == m_Map.end() ? nullptr : found->second;
}

void CSpriteVBArray::resetAll() {
  for (CSpriteVB* sheet : m_List) sheet->reset();
}

void CSpriteVBArray::queueAll() {
  const std::shared_ptr<Quenlor::CRenderQueue>& queue = Quenlor::getCurrentRenderQueue();
  if (!queue) return;
  // Every sheet is queued, even one without quads; its Render then returns at once.
  for (CSpriteVB* sheet : m_List) queue->Add(Quenlor::CRenderItem(sheet, 0));
}

void CSpriteVBArray::clear() {
  for (CSpriteVB* sheet : m_List) delete sheet;
  m_List.clear();
  m_Map.clear();
}

// ---------------------------------------------------------------------------------------------
// Frame animations

CBaseSprite::CBaseSprite(const std::string& fileName) : m_strFileName(fileName) {
  // The comparison is case-sensitive, so a name ending in ".MAP" gets a CSprite instead.
  if (endsWith(fileName, ".map")) {
    CSpriteVBArray& registry = CSpriteVBArray::getSingleton();
    registry.add(fileName);
    // add either registered the name, found it already registered, or threw, so get cannot return
    // null here.
    m_fDuration = registry.get(fileName)->getDuration();
  } else {
    // Deferred, so its animation length, and with it m_fDuration, is 0 until CSceneLoader builds
    // the sprite.
    m_pSprite = new CSprite(fileName, 0xFFFFFFFFu, false, false);
    m_fDuration = m_pSprite->getAnimationLength();
  }
}

CBaseSprite::~CBaseSprite() { delete m_pSprite; }

float CBaseSprite::getDuration() const { return m_pSprite ? m_pSprite->getAnimationLength() : m_fDuration; }

bool CBaseSprite::isPlaying() const {
  // The timer's elapsed time is in milliseconds. Example: length 2 s, time 1.95 s, a 0.1 s step
  // gives 2.05 / 2, which is not below 1, so the answer is false.
  const float dt = static_cast<float>(Quenlor::CTimer::Instance().GetElapsed() / 1000.0);
  if (m_pSprite) {
    const float length = m_pSprite->getAnimationLength();
    if (!(length > 0.0f)) return false;
    return (m_pSprite->getAnimationTime() + dt) / length < 1.0f;
  }
  if (!(m_fDuration > 0.0f)) return false;
  // render has already added this frame's step to m_fElapsed before asking, so for a sheet the
  // test looks one step past the current time.
  return (m_fElapsed + dt) / m_fDuration < 1.0f;
}

void CBaseSprite::render(const Quenlor::CVector3& position) {
  // Time advances only when render is called, including calls after the animation has ended.
  m_fElapsed += static_cast<float>(Quenlor::CTimer::Instance().GetElapsed() / 1000.0);
  CSpriteVB* sheet = m_pSprite ? nullptr : CSpriteVBArray::getSingleton().get(m_strFileName);
  if (!m_pSprite && !sheet) return;
  if (isPlaying()) {
    if (m_pSprite) {
      m_pSprite->updateAndDrawAt(position);
    } else {
      const unsigned n = sheet->getFrameCount();
      // Example: 10 frames over 1 s at 0.5 s elapsed gives 9 × 0.5 = 4.5, frame 4; while playing
      // the ratio stays below 1, so frames run 0 to n - 2, and n - 1 shows once the animation
      // ends.
      const unsigned frame = static_cast<unsigned>(static_cast<float>(n - 1) * m_fElapsed / m_fDuration) % n;
      sheet->addQuad(frame, position, m_fAngle, m_dwColour);
    }
  } else if (m_pSprite) {
    // Held at its end time and drawn without an update, so the image list keeps showing its last
    // image.
    m_pSprite->setAnimationTime(m_pSprite->getAnimationLength());
    m_pSprite->drawAt(position);
  } else {
    sheet->addQuad(sheet->getFrameCount() - 1, position, m_fAngle, m_dwColour);
  }
}

// Resets only the sprite's time or the elapsed time; m_fDuration is left as it was.
void CBaseSprite::restart() {
  if (m_pSprite)
    m_pSprite->setAnimationTime(0.0f);
  else
    m_fElapsed = 0.0f;
}

// Kept for sheet quads, which take the angle in addQuad; a CSprite keeps its own copy.
void CBaseSprite::setAngle(float angle) {
  m_fAngle = angle;
  if (m_pSprite) m_pSprite->setAngle(angle);
}
