// GL textures on a real context (SDL's offscreen driver): formats, rows, mip chains, locks,
// sampling through the stages' filters and addressing, and the engine's textures on GL.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dds_writer.h"
#include "gl_fixture.h"
#include "platform/fake/fake_graphics.h"
#include "platform/gl/gl_texture.h"
#include "platform/image.h"
#include "platform/texture_loader.h"
#include "quenlor_d3d9rendersystem.h"
#include "quenlor_resourcemanager.h"
#include "quenlor_root.h"
#include "quenlor_texturemanager.h"
#include "temp_dir.h"

using namespace plat;
namespace fx = plat::fx;
using testsupport::GlInteger;

namespace {

// Packed as ARGB, with alpha in the top byte, so kRed is opaque with the red channel at 0xFF.
// These are the values GlTexture::ReadLevel and Pixel are compared against.
const uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

// Reads one level back from GL as ARGB texels. A texture that is not a GlTexture, or a failed
// read, is recorded as a test failure and yields an empty or partial vector, so the caller's
// comparison fails instead of crashing.
std::vector<uint32_t> ReadBack(const std::shared_ptr<ITexture>& texture, uint32_t level = 0) {
  std::vector<uint32_t> argb;
  auto glTexture = dynamic_cast<const gl::GlTexture*>(texture.get());
  EXPECT_NE(glTexture, nullptr);
  if (glTexture) {
    EXPECT_EQ(glTexture->ReadLevel(level, argb), DEV_OK);
  }
  return argb;
}

// Encodes ARGB texels as an in-memory PNG. stb takes bytes in R, G, B, A order, so 0x80FFFFFF
// becomes FF FF FF 80.
std::vector<uint8_t> Png(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
  std::vector<uint8_t> rgba(argb.size() * 4), file;
  for (size_t i = 0; i < argb.size(); ++i) {
    rgba[i * 4 + 0] = static_cast<uint8_t>(argb[i] >> 16);
    rgba[i * 4 + 1] = static_cast<uint8_t>(argb[i] >> 8);
    rgba[i * 4 + 2] = static_cast<uint8_t>(argb[i]);
    rgba[i * 4 + 3] = static_cast<uint8_t>(argb[i] >> 24);
  }
  // stb may hand the encoded stream over in several chunks, so the callback appends each chunk to
  // the vector passed as context. The row stride is width * 4 bytes, with no padding.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto out = static_cast<std::vector<uint8_t>*>(context);
        out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      },
      &file, static_cast<int>(width), static_cast<int>(height), 4, rgba.data(), static_cast<int>(width * 4));
  return file;
}

// 8 x 8 in four solid 4 x 4 blocks, so every format, DXT included, holds it exactly:
// red top left, green top right, blue bottom left, white bottom right.
std::vector<uint32_t> Quadrants() {
  std::vector<uint32_t> argb(64);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) argb[y * 8 + x] = y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kWhite);
  return argb;
}

class GlTextureTest : public testsupport::GlDeviceFixture {
 protected:
  // Loads a texture through the platform loader, as the engine does. mipLevels 0 asks for a whole
  // chain, and FMT_UNKNOWN keeps the file's own format. The loader's error text is streamed into
  // the failure message.
  std::shared_ptr<ITexture> FromFile(const std::vector<uint8_t>& bytes, int mipLevels = 1,
                                     PixelFormat format = FMT_UNKNOWN) {
    std::shared_ptr<ITexture> texture;
    std::string error;
    EXPECT_EQ(CreateTextureFromFileInMemory(*device, bytes.data(), bytes.size(), mipLevels, USAGE_NONE, format,
                                            POOL_MANAGED, texture, error),
              DEV_OK)
        << error;
    return texture;
  }
  // Makes a one-level A8R8G8B8 texture. The upload passes the level's full byte count, 4 per
  // texel, because UploadLevel refuses any other size (a 2 x 2 level refuses 12 bytes).
  std::shared_ptr<ITexture> Make(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb) {
    std::shared_ptr<ITexture> texture;
    EXPECT_EQ(device->CreateTexture(width, height, 1, USAGE_NONE, FMT_A8R8G8B8, POOL_MANAGED, texture), DEV_OK);
    if (texture) {
      EXPECT_EQ(texture->UploadLevel(0, argb.data(), argb.size() * 4), DEV_OK);
    }
    return texture;
  }
  // Stage 0 shows the texture alone.
  void ShowTexture(const std::shared_ptr<ITexture>& texture) {
    PlainDrawing();
    ASSERT_EQ(device->SetTexture(0, texture), DEV_OK);
    // With SELECTARG1 and TEXTURE as argument 1, the stage outputs the texel alone, so the vertex
    // colour given to DrawQuad does not tint what Pixel reads.
    device->SetTextureStageState(0, fx::TSS_COLOROP, fx::TOP_SELECTARG1);
    device->SetTextureStageState(0, fx::TSS_COLORARG1, fx::TA_TEXTURE);
  }
};

}  // namespace

TEST_F(GlTextureTest, EveryFormatGoesUpWithItsTexelsTopRowFirst) {
  struct Case {
    PixelFormat format;
    bool compressed;
  } cases[] = {
      {FMT_A8R8G8B8, false}, {FMT_X8R8G8B8, false}, {FMT_R5G6B5, false}, {FMT_X1R5G5B5, false},
      {FMT_A1R5G5B5, false}, {FMT_A4R4G4B4, false}, {FMT_DXT1, true},     {FMT_DXT3, true},
      {FMT_DXT5, true},
  };
  const std::vector<uint32_t> argb = Quadrants();
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatName(c.format));
    // Exact equality holds because Quadrants uses only 0 and 255 channels, in solid 4 x 4 blocks,
    // which every format here stores without loss.
    std::shared_ptr<ITexture> texture = FromFile(ddswriter::MakeDds(argb, 8, 8, c.format));
    ASSERT_TRUE(texture);
    SurfaceDesc desc;
    ASSERT_EQ(texture->GetLevelDesc(0, desc), DEV_OK);
    EXPECT_EQ(desc.format, c.format);
    // The compressed flag checks that DXT data goes to GL as blocks rather than being decoded to
    // texels first.
    EXPECT_EQ(dynamic_cast<const gl::GlTexture*>(texture.get())->IsStoredCompressed(), c.compressed);
    EXPECT_EQ(ReadBack(texture), argb);
  }
}

TEST_F(GlTextureTest, SixteenBitTexelsKeepTheirChannels) {
  // Values between 0 and 255: the 16-bit formats must widen them, not just copy bits.
  const std::vector<uint32_t> argb = {0xFF801040u, 0x00F0E0D0u, 0x80302010u, 0xFF000000u};
  for (PixelFormat format : {FMT_R5G6B5, FMT_X1R5G5B5, FMT_A1R5G5B5, FMT_A4R4G4B4}) {
    SCOPED_TRACE(FormatName(format));
    // The expected texels come from the CPU decoder reading the same file. GL must therefore widen
    // 5-, 6- and 4-bit channels exactly as ConvertToArgb does.
    std::vector<uint8_t> file = ddswriter::MakeDds(argb, 2, 2, format);
    Image image;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, error)) << error;
    std::vector<uint32_t> expected;
    ASSERT_TRUE(ConvertToArgb(image.levels[0], format, expected));
    EXPECT_EQ(ReadBack(FromFile(file)), expected);
  }
}

TEST_F(GlTextureTest, PngKeepsItsSizeAndRows) {
  // The last texel is fully transparent yet keeps its colour channels. The read-back shows that
  // alpha 0 does not zero the colour.
  const std::vector<uint32_t> argb = {kRed, kGreen, kBlue, 0x80FFFFFFu, 0xFF000000u, 0x00123456u};
  std::vector<uint8_t> file = Png(3, 2, argb);
  ImageInfo info;
  std::string error;
  ASSERT_TRUE(ReadImageInfo(file.data(), file.size(), info, error)) << error;
  EXPECT_EQ(info.width, 3u);
  EXPECT_EQ(info.height, 2u);
  std::shared_ptr<ITexture> texture = FromFile(file);
  ASSERT_TRUE(texture);
  SurfaceDesc desc;
  ASSERT_EQ(texture->GetLevelDesc(0, desc), DEV_OK);
  EXPECT_EQ(desc.width, 3u);  // GL keeps sizes that are not powers of two
  EXPECT_EQ(desc.height, 2u);
  EXPECT_EQ(ReadBack(texture), argb);
}

TEST_F(GlTextureTest, MipChainsAreMadeOrTakenFromTheFile) {
  // An 8 x 4 PNG with mipLevels 0 gets a generated chain of 8 x 4, 4 x 2, 2 x 1 and 1 x 1, which
  // is four levels. One solid colour makes the smallest level equal that colour.
  std::shared_ptr<ITexture> made = FromFile(Png(8, 4, std::vector<uint32_t>(32, 0xFF336699u)), 0);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->GetLevelCount(), 4u);
  SurfaceDesc last;
  ASSERT_EQ(made->GetLevelDesc(3, last), DEV_OK);
  EXPECT_EQ(last.width, 1u);
  EXPECT_EQ(last.height, 1u);
  EXPECT_EQ(ReadBack(made, 3), std::vector<uint32_t>{0xFF336699u});

  // Stored levels of another colour each: the file's own are used.
  std::vector<std::vector<uint8_t>> levels = {
      ddswriter::EncodeLevel(std::vector<uint32_t>(16, kRed), 4, 4, FMT_A8R8G8B8),
      ddswriter::EncodeLevel(std::vector<uint32_t>(4, kGreen), 2, 2, FMT_A8R8G8B8),
      ddswriter::EncodeLevel(std::vector<uint32_t>(1, kBlue), 1, 1, FMT_A8R8G8B8)};
  // Each stored level has its own colour. Levels generated from the red top level would read red,
  // so green and blue prove the file's levels were used.
  std::shared_ptr<ITexture> stored = FromFile(ddswriter::WriteDds(4, 4, FMT_A8R8G8B8, levels), 0);
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->GetLevelCount(), 3u);
  EXPECT_EQ(ReadBack(stored, 1), std::vector<uint32_t>(4, kGreen));
  EXPECT_EQ(ReadBack(stored, 2), std::vector<uint32_t>{kBlue});

  // The sampler walks the chain: at 4 texels a pixel the 1 x 1 level shows.
  ShowTexture(stored);
  // DrawQuad's last four arguments are texture coordinates. Here u runs 0 to 800 across 800 pixels
  // of a 4-texel texture, which is 4 texels a pixel. log2 4 = 2 picks level 2, the 1 x 1 blue
  // level.
  device->SetTextureStageState(0, fx::TSS_MIPFILTER, fx::TEXF_POINT);
  DrawQuad(kWhite, 0.0f, 0.0f, 800.0f, 600.0f);
  EXPECT_EQ(Pixel(400, 300), kBlue);
}

TEST_F(GlTextureTest, LocksAndUploadsReachGl) {
  std::shared_ptr<ITexture> texture;
  ASSERT_EQ(device->CreateTexture(2, 2, 1, USAGE_NONE, FMT_A8R8G8B8, POOL_MANAGED, texture), DEV_OK);
  LockedRect rect;
  ASSERT_EQ(texture->LockRect(0, rect), DEV_OK);
  // Pitch is 2 texels * 4 bytes.
  EXPECT_EQ(rect.pitch, 8);
  EXPECT_EQ(texture->LockRect(0, rect), DEVERR_INVALIDCALL);  // one lock at a time
  static_cast<uint32_t*>(rect.bits)[1] = 0x11223344u;
  // The second row starts one pitch past bits, so this writes texel (0, 1). The unwritten texels
  // stay zero because the level was never filled.
  static_cast<uint32_t*>(static_cast<void*>(static_cast<uint8_t*>(rect.bits) + rect.pitch))[0] = 0x55667788u;
  EXPECT_EQ(texture->UploadLevel(0, rect.bits, 16), DEVERR_INVALIDCALL);  // not while locked
  // Only level 0 is locked, so unlocking level 1 is refused and the lock stays held until the next
  // line.
  EXPECT_EQ(texture->UnlockRect(1), DEVERR_INVALIDCALL);
  ASSERT_EQ(texture->UnlockRect(0), DEV_OK);
  // Unlocking sends the locked bytes to GL.
  EXPECT_EQ(ReadBack(texture), (std::vector<uint32_t>{0, 0x11223344u, 0x55667788u, 0}));

  const uint32_t whole[4] = {1, 2, 3, 4};
  // 12 bytes is short of the 16 a 2 x 2 A8R8G8B8 level needs. Level 1 does not exist in a
  // one-level texture.
  EXPECT_EQ(texture->UploadLevel(0, whole, 12), DEVERR_INVALIDCALL);
  EXPECT_EQ(texture->UploadLevel(1, whole, 16), DEVERR_INVALIDCALL);
  ASSERT_EQ(texture->UploadLevel(0, whole, 16), DEV_OK);
  EXPECT_EQ(ReadBack(texture), (std::vector<uint32_t>{1, 2, 3, 4}));

  // A DXT level locks as rows of 4 x 4 blocks.
  std::shared_ptr<ITexture> blocks;
  ASSERT_EQ(device->CreateTexture(8, 4, 1, USAGE_NONE, FMT_DXT5, POOL_MANAGED, blocks), DEV_OK);
  ASSERT_EQ(blocks->LockRect(0, rect), DEV_OK);
  // 8 x 4 is one row of two 4 x 4 blocks, and DXT5 takes 16 bytes a block, so the pitch is 32.
  EXPECT_EQ(rect.pitch, 32);
  ASSERT_EQ(blocks->UnlockRect(0), DEV_OK);

  // Render targets are drawn into, not locked.
  std::shared_ptr<ITexture> target;
  ASSERT_EQ(device->CreateTexture(16, 16, 1, USAGE_RENDERTARGET, FMT_X8R8G8B8, POOL_DEFAULT, target), DEV_OK);
  EXPECT_EQ(target->LockRect(0, rect), DEVERR_INVALIDCALL);
}

// A picture GL holds as it was sent lies in memory once: no copy between locks, a lock reads the
// level back exactly, a second lock sees what the first sent. Formats GL holds otherwise keep
// their copy. A level never sent reads zeros, locked or drawn.
TEST_F(GlTextureTest, PicturesGlHoldsAsSentKeepNoCopyAndLockAsTheyWereSent) {
  struct Case {
    PixelFormat format;
    bool keepsCopy;
  } cases[] = {{FMT_A8R8G8B8, false}, {FMT_DXT1, false}, {FMT_DXT5, false}, {FMT_R5G6B5, true}, {FMT_X8R8G8B8, true}};
  const std::vector<uint32_t> argb = Quadrants();
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatName(c.format));
    const std::vector<uint8_t> file = ddswriter::MakeDds(argb, 8, 8, c.format);
    Image image;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, error)) << error;
    std::shared_ptr<ITexture> texture = FromFile(file);
    ASSERT_TRUE(texture);
    auto* gl = dynamic_cast<gl::GlTexture*>(texture.get());
    // Without compressed storage the DXT data was decoded, and such a texture keeps a copy, so the
    // no-copy claim does not apply and the case is skipped.
    if (!gl->IsStoredCompressed() && (c.format == FMT_DXT1 || c.format == FMT_DXT5)) continue;  // decoded: kept
    EXPECT_EQ(gl->KeepsCopies(), c.keepsCopy);
    LockedRect rect;
    ASSERT_EQ(texture->LockRect(0, rect), DEV_OK);
    // The decoder's level bytes are what the loader sent to GL. The lock must return exactly these
    // for as many bytes as were sent.
    const std::vector<uint8_t>& sent = image.levels[0].bytes;
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(rect.bits), static_cast<uint8_t*>(rect.bits) + sent.size()), sent);
    // For DXT formats byte 0 lies in the first colour of block 0. For 32-bit formats it is a
    // channel byte of texel (0, 0).
    static_cast<uint8_t*>(rect.bits)[0] ^= 0xFF;  // a changed texel (a changed colour of block 0)
    ASSERT_EQ(texture->UnlockRect(0), DEV_OK);
    // A second lock must show the flipped byte. Without a copy, this proves the lock reads back
    // what the previous unlock sent.
    ASSERT_EQ(texture->LockRect(0, rect), DEV_OK);
    EXPECT_EQ(static_cast<uint8_t*>(rect.bits)[0], static_cast<uint8_t>(sent[0] ^ 0xFF)) << "what the last lock sent";
    ASSERT_EQ(texture->UnlockRect(0), DEV_OK);
  }

  std::shared_ptr<ITexture> fresh;
  // Four by four with two levels. Level 1 is 2 x 2 texels, 16 bytes, and neither level was ever
  // uploaded.
  ASSERT_EQ(device->CreateTexture(4, 4, 2, USAGE_NONE, FMT_A8R8G8B8, POOL_MANAGED, fresh), DEV_OK);
  EXPECT_EQ(ReadBack(fresh), std::vector<uint32_t>(16, 0u));
  LockedRect rect;
  ASSERT_EQ(fresh->LockRect(1, rect), DEV_OK);
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(rect.bits), static_cast<uint8_t*>(rect.bits) + 16),
            std::vector<uint8_t>(16, 0));
  ASSERT_EQ(fresh->UnlockRect(1), DEV_OK);
  // Drawn before anything was sent: transparent black, as zeros are.
  ShowTexture(fresh);
  // Clearing to white first means the black pixel can come only from the zero texels drawn through
  // stage 0.
  device->Clear(0, nullptr, CLEAR_TARGET, kWhite, 1.0f, 0);
  DrawQuad(kWhite);
  EXPECT_EQ(Pixel(400, 300), 0xFF000000u);
  device->SetTexture(0, nullptr);
}

TEST_F(GlTextureTest, CreationRefusesWhatGlCannotHold) {
  struct Case {
    const char* what;
    uint32_t width, height, levels, usage;
    PixelFormat format;
  } cases[] = {
      {"no width", 0, 4, 1, USAGE_NONE, FMT_A8R8G8B8},
      {"too wide", 16385, 4, 1, USAGE_NONE, FMT_A8R8G8B8},
      {"more levels than the chain", 8, 4, 5, USAGE_NONE, FMT_A8R8G8B8},
      {"a depth format", 8, 8, 1, USAGE_NONE, FMT_D16},
      {"no format", 8, 8, 1, USAGE_NONE, FMT_UNKNOWN},
      {"a depth usage", 8, 8, 1, USAGE_DEPTHSTENCIL, FMT_A8R8G8B8},
      {"a compressed render target", 8, 8, 1, USAGE_RENDERTARGET, FMT_DXT1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::shared_ptr<ITexture> texture;
    EXPECT_EQ(device->CreateTexture(c.width, c.height, c.levels, c.usage, c.format, POOL_MANAGED, texture),
              DEVERR_INVALIDCALL);
    // A refused creation must leave the out pointer empty.
    EXPECT_EQ(texture, nullptr);
  }
  std::shared_ptr<ITexture> rgb;
  // R8G8B8 is stored as X8R8G8B8. With levels 0 the chain halves each side down to at least 1: 5 x
  // 3, 2 x 1, 1 x 1, which is three levels.
  ASSERT_EQ(device->CreateTexture(5, 3, 0, USAGE_NONE, FMT_R8G8B8, POOL_MANAGED, rgb), DEV_OK);
  SurfaceDesc desc;
  ASSERT_EQ(rgb->GetLevelDesc(0, desc), DEV_OK);
  EXPECT_EQ(desc.format, FMT_X8R8G8B8);
  EXPECT_EQ(rgb->GetLevelCount(), 3u);

  // A texture of another device is not bound.
  fake::FakeGraphicsSystem fakeSystem;
  std::unique_ptr<IWindow> fakeWindow = fakeSystem.CreateWindow(WindowDesc());
  std::shared_ptr<IDevice> fakeDevice;
  PresentParameters params;
  params.backBufferWidth = 8;
  params.backBufferHeight = 8;
  ASSERT_EQ(fakeSystem.CreateDevice(0, DEVTYPE_HAL, *fakeWindow, 0, params, fakeDevice), DEV_OK);
  std::shared_ptr<ITexture> foreign;
  ASSERT_EQ(fakeDevice->CreateTexture(4, 4, 1, USAGE_NONE, FMT_A8R8G8B8, POOL_MANAGED, foreign), DEV_OK);
  EXPECT_EQ(device->SetTexture(0, foreign), DEVERR_INVALIDCALL);
  // Stage 8 is refused, while a later test sets stage 3.
  EXPECT_EQ(device->SetTexture(8, rgb), DEVERR_INVALIDCALL);
}

TEST_F(GlTextureTest, DrawnTextureShowsItsTopRowAtTheTop) {
  ShowTexture(FromFile(ddswriter::MakeDds(Quadrants(), 8, 8, FMT_A8R8G8B8)));
  DrawQuad(kWhite);
  // Red at the top left shows rows were uploaded top first, despite GL's bottom-up texture origin.
  EXPECT_EQ(Pixel(100, 100), kRed);
  EXPECT_EQ(Pixel(700, 100), kGreen);
  EXPECT_EQ(Pixel(100, 500), kBlue);
  EXPECT_EQ(Pixel(700, 500), kWhite);
}

TEST_F(GlTextureTest, AddressModesDecideWhatLiesOutside) {
  // Two texels, red then green; u runs from 0 to 2 across the back buffer.
  ShowTexture(Make(2, 1, {kRed, kGreen}));
  // Border colour blue only shows under TADDRESS_BORDER, where u beyond 1 samples it.
  device->SetTextureStageState(0, fx::TSS_BORDERCOLOR, 0xFF0000FFu);
  struct Case {
    uint32_t mode;
    // u = 2 * x / 800, so pixels x = 100, 300, 500, 700 give u = 0.25, 0.75, 1.25, 1.75.
    uint32_t at[4];  // colours at u = 0.25, 0.75, 1.25, 1.75
  } cases[] = {
      {fx::TADDRESS_WRAP, {kRed, kGreen, kRed, kGreen}},
      {fx::TADDRESS_CLAMP, {kRed, kGreen, kGreen, kGreen}},
      {fx::TADDRESS_MIRROR, {kRed, kGreen, kGreen, kRed}},
      {fx::TADDRESS_BORDER, {kRed, kGreen, kBlue, kBlue}},
      {fx::TADDRESS_MIRRORONCE, {kRed, kGreen, kGreen, kGreen}},  // mirrored about 0 only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    device->SetTextureStageState(0, fx::TSS_ADDRESSU, c.mode);
    // Clearing before each draw keeps one mode's pixels from standing in for another's.
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    DrawQuad(kWhite, 0.0f, 0.0f, 2.0f, 1.0f);
    std::vector<uint32_t> pixels = BackBuffer();
    // Pixels are read row-major on row 300, at x = 100 + 200 * i.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixels.at(300 * 800 + 100 + 200 * i), c.at[i]) << i;
  }
}

TEST_F(GlTextureTest, FiltersChooseNearestOrBlended) {
  // Two texels across 800 pixels magnify, so only MAGFILTER matters. Texel centres lie at u 0.25
  // (black) and 0.75 (white).
  ShowTexture(Make(2, 1, {0xFF000000u, kWhite}));
  // x = 300 lies at u = 0.375: a quarter of the way from the black texel's centre to the white one's.
  device->SetTextureStageState(0, fx::TSS_MAGFILTER, fx::TEXF_POINT);
  DrawQuad(kWhite);
  EXPECT_EQ(Pixel(300, 300), 0xFF000000u);
  device->SetTextureStageState(0, fx::TSS_MAGFILTER, fx::TEXF_LINEAR);
  DrawQuad(kWhite);
  const int grey = static_cast<int>(Pixel(300, 300) & 0xFF);
  // A quarter of the way from black to white, linear filtering gives 255 * 0.25 ≈ 0x40. The
  // tolerance allows for rounding and the pixel-centre offset.
  EXPECT_NEAR(grey, 0x40, 3);
}

TEST_F(GlTextureTest, StageFiltersAndAddressingLandInTheUnitsSampler) {
  struct Case {
    uint32_t state, value;
    GLenum parameter;
    GLint expected;
  } cases[] = {
      {fx::TSS_MINFILTER, fx::TEXF_POINT, GL_TEXTURE_MIN_FILTER, GL_NEAREST},
      {fx::TSS_MINFILTER, fx::TEXF_LINEAR, GL_TEXTURE_MIN_FILTER, GL_LINEAR},
      {fx::TSS_MIPFILTER, fx::TEXF_POINT, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST},
      {fx::TSS_MIPFILTER, fx::TEXF_LINEAR, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
      {fx::TSS_MINFILTER, fx::TEXF_POINT, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR},
      {fx::TSS_MIPFILTER, fx::TEXF_NONE, GL_TEXTURE_MIN_FILTER, GL_NEAREST},
      {fx::TSS_MAGFILTER, fx::TEXF_LINEAR, GL_TEXTURE_MAG_FILTER, GL_LINEAR},
      {fx::TSS_MAGFILTER, fx::TEXF_POINT, GL_TEXTURE_MAG_FILTER, GL_NEAREST},
      {fx::TSS_ADDRESSU, fx::TADDRESS_CLAMP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
      {fx::TSS_ADDRESSV, fx::TADDRESS_MIRROR, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT},
      {fx::TSS_ADDRESSW, fx::TADDRESS_BORDER, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_BORDER},
  };
  // The cases run in order and stage states accumulate. MIPFILTER POINT after MINFILTER LINEAR
  // gives LINEAR_MIPMAP_NEAREST, and MINFILTER POINT while MIPFILTER is LINEAR gives
  // NEAREST_MIPMAP_LINEAR. Reordering them changes the expected values.
  const uint32_t stage = 3;  // every unit has its own sampler
  glActiveTexture(GL_TEXTURE0 + stage);
  // GL_SAMPLER_BINDING reports the sampler bound to the active unit, so unit 3 is made active just
  // for this query.
  const GLuint sampler = static_cast<GLuint>(GlInteger(GL_SAMPLER_BINDING));
  glActiveTexture(GL_TEXTURE0);
  // A zero sampler would mean no sampler is bound to unit 3.
  ASSERT_NE(sampler, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.value));
    ASSERT_EQ(device->SetTextureStageState(stage, c.state, c.value), DEV_OK);
    GLint value = 0;
    glGetSamplerParameteriv(sampler, c.parameter, &value);
    EXPECT_EQ(value, c.expected);
  }
  glActiveTexture(GL_TEXTURE0);
  GLint unitZero = 0;
  glGetSamplerParameteriv(static_cast<GLuint>(GlInteger(GL_SAMPLER_BINDING)), GL_TEXTURE_MIN_FILTER, &unitZero);
  // Unit 0's sampler still reads NEAREST, so the changes at stage 3 stayed in its own sampler.
  EXPECT_EQ(unitZero, GL_NEAREST);
}

TEST_F(GlTextureTest, TexturesOutliveTheirDeviceAndSystem) {
  std::shared_ptr<ITexture> bound = Make(1, 1, {kRed});
  std::shared_ptr<ITexture> loose = Make(1, 1, {kGreen});
  ASSERT_EQ(device->SetTexture(0, bound), DEV_OK);
  // Device, window and system are dropped while both textures still live, and one of them is still
  // bound to stage 0. Reading and releasing them afterwards must still work.
  device.reset();
  glDevice = nullptr;
  window.reset();
  system.reset();
  EXPECT_EQ(ReadBack(loose), std::vector<uint32_t>{kGreen});
  loose.reset();
  bound.reset();
}

#ifndef NDEBUG
// GL is the thread's that made the context: a texture let go on another thread stops a debug
// build there, before it takes the context from the thread that holds it.
TEST_F(GlTextureTest, ATextureLetGoOnAnotherThreadStopsADebugBuild) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  std::shared_ptr<ITexture> texture = Make(1, 1, {kRed});
  // The other thread holds the only remaining reference, so its reset releases the texture there.
  EXPECT_DEATH(std::thread([&texture] { texture.reset(); }).join(), "GL used off the thread that made its context");
}
#endif

// ---------------------------------------------------------------------------------------------
// The engine's textures on GL

namespace {

class GlEngineTextures : public ::testing::Test {
 protected:
  // Builds the engine on GL: a CRoot and a CD3D9RenderSystem over the GL graphics system, each
  // installed as the global instance, then an 800 x 600 x 32 render window.
  void SetUp() override {
    std::shared_ptr<IGraphicsSystem> graphics = gl::CreateGlGraphicsSystem();
    ASSERT_NE(graphics, nullptr);
    root = std::make_unique<Quenlor::CRoot>();
    Quenlor::CRoot::ReplaceInstance(root.get());
    renderSystem = std::make_unique<Quenlor::CD3D9RenderSystem>(graphics);
    Quenlor::CD3D9RenderSystem::ReplaceInstance(renderSystem.get());
    int mode = -1;
    ASSERT_TRUE(renderSystem->FindVideoMode(mode, 800, 600, 32));
    ASSERT_NE(root->CreateRenderWindow(static_cast<unsigned>(mode), GetModuleInstance(), "", false), nullptr);
    // Writing a file creates the game folder, which Rescan points the resource manager at.
    dir.write("game/.keep", "");
  }
  void TearDown() override {
    // The texture manager goes first, while the render system is still installed. The instances
    // are then cleared before the fixture destroys the render system and root.
    manager.reset();
    Quenlor::CD3D9RenderSystem::ReplaceInstance(nullptr);
    Quenlor::CRoot::ReplaceInstance(nullptr);
  }
  // Init rescans the folder, so it must run after the test writes its files for them to be found.
  void Rescan() { Quenlor::CResourceManager::Instance().Init(dir.file("game").c_str(), true); }

  testsupport::TempDir dir;
  std::unique_ptr<Quenlor::CRoot> root;
  std::unique_ptr<Quenlor::CD3D9RenderSystem> renderSystem;
  std::unique_ptr<Quenlor::CTextureManager> manager;
};

}  // namespace

TEST_F(GlEngineTextures, FilesAndRawBuffersBecomeGlTextures) {
  std::vector<uint8_t> png = Png(3, 2, {kRed, kGreen, kBlue, kWhite, 0xFF000000u, 0x80808080u});
  dir.write("game/a.png", std::string(png.begin(), png.end()));
  Rescan();
  manager = std::make_unique<Quenlor::CTextureManager>();
  Quenlor::CTextureInstance file = manager->LoadTexture("a.png", 0, 0, 1, FMT_UNKNOWN);
  ASSERT_NE(file.GetCurrentFrame(), nullptr);
  // The surface keeps the PNG's 3 x 2 size rather than being padded.
  EXPECT_EQ(file.GetTexture()->GetSurfaceWidth(), 3u);
  EXPECT_EQ(file.GetTexture()->GetSurfaceHeight(), 2u);
  EXPECT_EQ(ReadBack(file.GetCurrentFrame()),
            (std::vector<uint32_t>{kRed, kGreen, kBlue, kWhite, 0xFF000000u, 0x80808080u}));

  // Through a lock: R, G, B, A bytes become ARGB texels; the rest of the square is zero.
  std::vector<uint8_t> rgba;
  // Eight texels of bytes 11 22 33 44 fill a 4 x 2 buffer.
  for (int i = 0; i < 4 * 2; ++i) rgba.insert(rgba.end(), {0x11, 0x22, 0x33, 0x44});
  Quenlor::CTextureInstance raw = manager->LoadTextureFromRawBuffer("glyphs", rgba.data(),
                                                                    static_cast<unsigned>(rgba.size()), 4, 2,
                                                                    FMT_A8R8G8B8);
  std::vector<uint32_t> texels = ReadBack(raw.GetCurrentFrame());
  ASSERT_EQ(texels.size(), 16u);
  // R, G, B, A bytes 11 22 33 44 become ARGB 0x44112233. The texture holds 16 texels, so the first
  // 8 are the buffer's two rows and the last 8 are zero.
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(texels[i], i < 8 ? 0x44112233u : 0u) << i;
}
