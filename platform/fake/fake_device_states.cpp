/*
 * Textures, texture-stage states, the vertex program and effects for the recording fake device,
 * each call adding a line to the record through a callback. FakeTexture keeps every mip level as a
 * zeroed byte array sized from its format, allows one lock at a time and counts itself in the
 * shared options object while in the default pool. FakeDeviceStates validates texture creation,
 * optionally rounds sizes up to powers of two and hands out ids from the options; its getters
 * return defaults for anything never set. RecordingEffect wraps EffectRuntime so that each
 * parameter set, Begin, Pass and End also appears in the record.
 */
#include "platform/fake/fake_device_states.h"
#include "platform/pixel_format.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "platform/device_state.h"
#include "platform/image.h"

namespace plat::fake {

namespace {

// Largest width or height CreateTexture accepts, checked before any rounding.
constexpr uint32_t kMaxSide = 16384;

// Returns 1 for both 0 and 1; 100 rounds up to 128, and an exact power of two is returned
// unchanged.
uint32_t RoundUpToPowerOfTwo(uint32_t value) {
  uint32_t p = 1;
  while (p < value) p <<= 1;
  return p;
}


const char* PoolName(Pool pool) {
  switch (pool) {
    case POOL_DEFAULT: return "default";
    case POOL_MANAGED: return "managed";
    case POOL_SYSTEMMEM: return "systemmem";
  }
  return "?";
}

// R8G8B8 is excluded, but CreateTexture maps it to X8R8G8B8 before this check runs.
bool TextureFormat(PixelFormat format) {
  return IsCompressed(format) || (BytesPerPixel(format) != 0 && format != FMT_R8G8B8);
}

// Bytes of one row: of texels, or of 4x4 blocks for compressed formats.
uint32_t Pitch(PixelFormat format, uint32_t width) {
  // A DXT1 row of width 10 holds (10 + 3) / 4 = 3 blocks of 8 bytes, giving 24; other compressed
  // formats use 16 bytes per block.
  if (IsCompressed(format)) return ((width + 3) / 4) * (format == FMT_DXT1 ? 8 : 16);
  return width * BytesPerPixel(format);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

FakeTexture::FakeTexture(std::shared_ptr<FakeTextureOptions> options, uint32_t id, uint32_t width,
                         uint32_t height, uint32_t levels, uint32_t usage, PixelFormat format, Pool pool)
    : m_pOptions(std::move(options)), m_nId(id), m_nUsage(usage), m_Format(format), m_Pool(pool) {
  // Each level halves both sides, never going below 1: 8x2 with four levels gives 8x2, 4x1, 2x1
  // and 1x1.
  for (uint32_t i = 0; i < levels; ++i) {
    m_Levels.push_back({width, height, std::vector<uint8_t>(LevelSize(format, width, height), 0)});
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
  }
  if (m_Pool == POOL_DEFAULT) ++m_pOptions->liveDefaultPoolTextures;
  m_pOptions->Touched();
}

FakeTexture::~FakeTexture() {
  m_pOptions->Touched();
  if (m_Pool == POOL_DEFAULT) --m_pOptions->liveDefaultPoolTextures;
}

DeviceResult FakeTexture::GetLevelDesc(uint32_t level, SurfaceDesc& desc) const {
  if (level >= m_Levels.size()) return DEVERR_INVALIDCALL;
  desc.format = m_Format;
  desc.width = m_Levels[level].width;
  desc.height = m_Levels[level].height;
  return DEV_OK;
}

DeviceResult FakeTexture::LockRect(uint32_t level, LockedRect& rect) {
  m_pOptions->Touched();
  // Only one level can be locked at a time, so a second lock fails even on another level; Touched
  // runs even when the lock is refused.
  if (level >= m_Levels.size() || m_nLocked >= 0) return DEVERR_INVALIDCALL;
  m_nLocked = static_cast<int>(level);
  rect.pitch = static_cast<int>(Pitch(m_Format, m_Levels[level].width));
  rect.bits = m_Levels[level].bytes.data();
  return DEV_OK;
}

DeviceResult FakeTexture::UnlockRect(uint32_t level) {
  // Succeeds only for the level that is currently locked.
  if (m_nLocked < 0 || static_cast<uint32_t>(m_nLocked) != level) return DEVERR_INVALIDCALL;
  m_nLocked = -1;
  return DEV_OK;
}

DeviceResult FakeTexture::UploadLevel(uint32_t level, const void* bytes, size_t size) {
  m_pOptions->Touched();
  // Refused while any level is locked; the size must equal the level's byte count exactly.
  if (level >= m_Levels.size() || m_nLocked >= 0 || !bytes || size != m_Levels[level].bytes.size())
    return DEVERR_INVALIDCALL;
  std::memcpy(m_Levels[level].bytes.data(), bytes, size);
  return DEV_OK;
}

void FakeTexture::Fill(uint32_t level, const Rect& rect, uint32_t argb) {
  if (level >= m_Levels.size()) return;
  Level& target = m_Levels[level];
  // The rectangle is clipped to the level, so parts outside it are dropped.
  const int32_t x1 = std::max<int32_t>(rect.x1, 0), y1 = std::max<int32_t>(rect.y1, 0);
  const int32_t x2 = static_cast<int32_t>(std::min<int64_t>(rect.x2, target.width));
  const int32_t y2 = static_cast<int32_t>(std::min<int64_t>(rect.y2, target.height));
  const uint32_t bytes = BytesPerPixel(m_Format);
  // Only 4-byte formats and R5G6B5 get written; any other format, compressed ones included, is
  // left as it is.
  if (bytes != 4 && m_Format != FMT_R5G6B5) return;
  // Keeps the top 5 bits of red, 6 of green and 5 of blue: 0xFFFF0000 becomes 0xF800.
  const uint16_t rgb565 = static_cast<uint16_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x1F));
  for (int32_t y = y1; y < y2; ++y)
    for (int32_t x = x1; x < x2; ++x) {
      uint8_t* texel = target.bytes.data() + (static_cast<size_t>(y) * target.width + x) * bytes;
      // The colour is copied in host byte order.
      if (bytes == 4)
        std::memcpy(texel, &argb, 4);
      else
        std::memcpy(texel, &rgb565, 2);
    }
}

DeviceResult FakeTexture::ReadLevel(uint32_t level, std::vector<uint32_t>& argb) const {
  if (level >= m_Levels.size()) return DEVERR_INVALIDCALL;
  ImageLevel image;
  image.width = m_Levels[level].width;
  image.height = m_Levels[level].height;
  // Converts a copy of the level's bytes, so the texture itself is not changed; a format
  // ConvertToArgb cannot handle yields DEVERR_INVALIDCALL.
  image.bytes = m_Levels[level].bytes;
  return ConvertToArgb(image, m_Format, argb) ? DEV_OK : DEVERR_INVALIDCALL;
}

std::string TextureName(const ITexture* texture) {
  if (!texture) return "null";
  auto fake = dynamic_cast<const FakeTexture*>(texture);
  // A texture from elsewhere shows as "#?", and no texture shows as "null".
  return fake ? "#" + std::to_string(fake->GetId()) : "#?";
}

// ---------------------------------------------------------------------------------------------

FakeDeviceStates::FakeDeviceStates(std::shared_ptr<FakeTextureOptions> options, RecordFn record)
    : m_pOptions(std::move(options)), m_Record(std::move(record)) {
  // Records the thread that built the device's states.
  m_pOptions->deviceThread = std::this_thread::get_id();
}

DeviceResult FakeDeviceStates::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                             PixelFormat format, Pool pool, std::shared_ptr<ITexture>& texture) {
  texture.reset();
  // Mapped before validation, so the new texture reports X8R8G8B8.
  if (format == FMT_R8G8B8) format = FMT_X8R8G8B8;
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide || !TextureFormat(format) ||
      pool > POOL_SYSTEMMEM)
    return DEVERR_INVALIDCALL;
  // Rounding comes after the size check, so 10000 passes and becomes 16384.
  if (m_pOptions->roundToPowerOfTwo) {
    width = RoundUpToPowerOfTwo(width);
    height = RoundUpToPowerOfTwo(height);
  }
  // The chain is measured on the rounded size; 0 levels asks for the full chain, and asking for
  // more than the chain fails.
  const uint32_t chain = MipChainLength(width, height);
  if (levels == 0) levels = chain;
  if (levels > chain) return DEVERR_INVALIDCALL;
  // An id is taken only after every check has passed, so refused calls use no id.
  uint32_t id = ++m_pOptions->lastTextureId;
  texture = std::make_shared<FakeTexture>(m_pOptions, id, width, height, levels, usage, format, pool);
  m_Record("CreateTexture #" + std::to_string(id) + " " + std::to_string(width) + "x" + std::to_string(height) +
           " levels " + std::to_string(levels) + " " + FormatName(format) + " " + PoolName(pool));
  return DEV_OK;
}

DeviceResult FakeDeviceStates::SetTexture(uint32_t stage, const std::shared_ptr<ITexture>& texture) {
  if (stage >= MAX_TEXTURE_STAGES) return DEVERR_INVALIDCALL;
  // A null texture is accepted and unbinds the stage.
  m_Textures[stage] = texture;
  m_Record("SetTexture " + std::to_string(stage) + " " + TextureName(texture.get()));
  return DEV_OK;
}

DeviceResult FakeDeviceStates::GetTexture(uint32_t stage, std::shared_ptr<ITexture>& texture) {
  if (stage >= MAX_TEXTURE_STAGES) return DEVERR_INVALIDCALL;
  texture = m_Textures[stage];
  return DEV_OK;
}

DeviceResult FakeDeviceStates::SetTextureStageState(uint32_t stage, uint32_t state, uint32_t value) {
  if (stage >= MAX_TEXTURE_STAGES) return DEVERR_INVALIDCALL;
  m_StageStates[{stage, state}] = value;
  m_Record("SetTextureStageState " + std::to_string(stage) + " " + std::to_string(state) + " " +
           std::to_string(value));
  return DEV_OK;
}

DeviceResult FakeDeviceStates::GetTextureStageState(uint32_t stage, uint32_t state, uint32_t& value) {
  if (stage >= MAX_TEXTURE_STAGES) return DEVERR_INVALIDCALL;
  auto it = m_StageStates.find({stage, state});
  // A pair that was never set reads back as the stage's default value.
  value = it == m_StageStates.end() ? DefaultTextureStageState(stage, state) : it->second;
  return DEV_OK;
}

DeviceResult FakeDeviceStates::SetVertexProgram(uint32_t program) {
  m_nVertexProgram = program;
  m_Record("SetVertexProgram " + std::to_string(program));
  return DEV_OK;
}

DeviceResult FakeDeviceStates::GetVertexProgram(uint32_t& program) {
  program = m_nVertexProgram;
  return DEV_OK;
}

// Clears bindings and states only; texture ids and the options stay as they are.
void FakeDeviceStates::Reset() {
  m_StageStates.clear();
  for (std::shared_ptr<ITexture>& texture : m_Textures) texture.reset();
  m_nVertexProgram = fx::VERTEX_PROGRAM_NONE;
}

bool FakeDeviceStates::ValidateState(const fx::StateAssignment& state) const {
  // Like every backend of ours, the fake runs no pixel programs.
  if (state.kind == fx::StateKind::PixelShader && state.value.dword != 0) return false;
  // Any other state is refused only when its kind and number are in the options' refused set.
  return m_pOptions->refused.count({state.kind, state.number}) == 0;
}

DeviceResult FakeDeviceStates::CreateEffect(IDevice& device, const fx::EffectDesc& desc,
                                            std::unique_ptr<IEffect>& effect) {
  // Always succeeds; the effect records through the same callback as the device.
  effect = std::make_unique<RecordingEffect>(device, desc, m_Record);
  return DEV_OK;
}

// ---------------------------------------------------------------------------------------------

RecordingEffect::RecordingEffect(IDevice& device, const fx::EffectDesc& desc, RecordFn record)
    : EffectRuntime(device, desc), m_Record(std::move(record)) {}

std::string RecordingEffect::Name(uint32_t index) const {
  const EffectParameterDesc* desc = GetParameterDesc(index);
  // A parameter index with no description records as "?" plus the index, such as "?7".
  return desc ? desc->name : "?" + std::to_string(index);
}

DeviceResult RecordingEffect::SetMatrix(uint32_t index, const float matrix[16]) {
  m_Record("Effect SetMatrix " + Name(index));
  return EffectRuntime::SetMatrix(index, matrix);
}

DeviceResult RecordingEffect::SetFloat(uint32_t index, float value) {
  std::ostringstream text;
  text << "Effect SetFloat " << Name(index) << " " << value;
  m_Record(text.str());
  return EffectRuntime::SetFloat(index, value);
}

DeviceResult RecordingEffect::SetTexture(uint32_t index, const std::shared_ptr<ITexture>& texture) {
  m_Record("Effect SetTexture " + Name(index) + " " + TextureName(texture.get()));
  return EffectRuntime::SetTexture(index, texture);
}

DeviceResult RecordingEffect::Begin(unsigned& passes) {
  DeviceResult result = EffectRuntime::Begin(passes);
  // Recorded after the base call so that the line shows the pass count Begin gave, even when Begin
  // failed.
  m_Record("Effect Begin " + std::to_string(passes));
  return result;
}

DeviceResult RecordingEffect::Pass(unsigned pass) {
  // Recorded before applying, so the line comes ahead of the state lines the pass produces.
  m_Record("Effect Pass " + std::to_string(pass));
  return EffectRuntime::Pass(pass);
}

DeviceResult RecordingEffect::End() {
  // Recorded before the restore, so the lines of restored states follow it.
  m_Record("Effect End");
  return EffectRuntime::End();
}

void RecordingEffect::OnLostDevice() {
  // The base does nothing here, so the record line is the only effect of the call.
  m_Record("Effect OnLostDevice");
  EffectRuntime::OnLostDevice();
}

void RecordingEffect::OnResetDevice() {
  m_Record("Effect OnResetDevice");
  EffectRuntime::OnResetDevice();
}

}  // namespace plat::fake
