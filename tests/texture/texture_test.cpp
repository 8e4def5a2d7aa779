// Textures, image lists, instances and the texture manager over the recording fake device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "dds_writer.h"
#include "device_fixture.h"
#include "log_capture.h"
#include "platform/fake/fake_device_states.h"
#include "platform/image.h"
#include "quenlor_exception.h"
#include "quenlor_random.h"
#include "quenlor_texturemanager.h"
#include "worker_latch.h"

using namespace Quenlor;

namespace {

// The texels of a fake texture's level as A8R8G8B8 words.
std::vector<uint32_t> Texels(const plat::ITexture* texture, uint32_t level = 0) {
  // The cast yields null for a texture that the fake device did not make; the failure is recorded
  // and an empty vector is returned, so any comparison with expected texels then fails too.
  auto fake = dynamic_cast<const plat::fake::FakeTexture*>(texture);
  EXPECT_NE(fake, nullptr);
  if (!fake) return {};
  plat::SurfaceDesc desc;
  fake->GetLevelDesc(level, desc);
  plat::ImageLevel bytes;
  bytes.width = desc.width;
  bytes.height = desc.height;
  bytes.bytes = fake->GetLevelBytes(level);
  std::vector<uint32_t> out;
  // Converting every level to A8R8G8B8 words lets tests compare texels the same way whatever
  // format the device holds, whether R5G6B5, DXT or plain ARGB.
  EXPECT_TRUE(plat::ConvertToArgb(bytes, desc.format, out));
  return out;
}

// Fails the test when the device does not answer DEV_OK for that level, so a missing level shows
// up as a failure and not as a default-built description.
plat::SurfaceDesc Desc(const plat::ITexture* texture, uint32_t level = 0) {
  plat::SurfaceDesc desc;
  EXPECT_EQ(texture->GetLevelDesc(level, desc), plat::DEV_OK);
  return desc;
}

class TextureTest : public testsupport::DeviceFixture {
 protected:
  // The bytes go through a std::string because WriteData takes text. Binary data such as DDS
  // headers is copied byte for byte.
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    WriteData(name, std::string(bytes.begin(), bytes.end()));
  }
  // Every load here passes 0 and 0 for the two middle arguments. Without other arguments it asks
  // for one mip level and FMT_UNKNOWN.
  CTextureInstance Load(const std::string& name, int mipLevels = 1, plat::PixelFormat format = plat::FMT_UNKNOWN) {
    return manager.LoadTexture(name, 0, 0, mipLevels, format);
  }
  int Count(const std::string& prefix) const {
    int count = 0;
    // rfind(prefix, 0) == 0 is a starts-with test, and the bool adds 0 or 1. This counts device
    // calls of one kind in the fake device's record, for example each CreateTexture line.
    for (const std::string& line : record()) count += line.rfind(prefix, 0) == 0;
    return count;
  }

  // Each test gets a fresh manager, so names that earlier tests loaded are not registered here.
  CTextureManager manager;
};

// The first row is red, green and blue. The second row is half-transparent white, black, and a
// colour with zero alpha. A loader that drops alpha, swaps channels or flips rows fails the
// comparison.
const std::vector<uint32_t> kPixels3x2 = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                          0x80FFFFFFu, 0xFF000000u, 0x00123456u};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Image lists

TEST(ImageList, RateAndFrameNames) {
  // The text after a first-byte "#", up to whitespace, is the rate. A rate outside 0.01 to 1000 is
  // refused and 10 is used. A null refused means no log line at all; an empty string means the
  // WARN names an empty rate, as "# 12" does before "12" becomes a frame.
  struct Case {
    const char* text;
    float fps;
    std::vector<std::string> frames;
    const char* refused;  // the rate a WARN line names, or null
  } cases[] = {
      {"#12 a.png b.png c.png", 12.0f, {"a.png", "b.png", "c.png"}, nullptr},
      {"#12\r\na.png\r\nb.png\r\nc.png\r\n", 12.0f, {"a.png", "b.png", "c.png"}, nullptr},
      {"#12\ta.png \t b.png\n\n  c.png", 12.0f, {"a.png", "b.png", "c.png"}, nullptr},
      {"#7.5 a.png", 7.5f, {"a.png"}, nullptr},
      {"#0.01 a.png", 0.01f, {"a.png"}, nullptr},
      {"#1000 a.png", 1000.0f, {"a.png"}, nullptr},
      {"a.png b.png", 10.0f, {"a.png", "b.png"}, nullptr},
      {"#0 a.png", 10.0f, {"a.png"}, "0"},
      {"#-5 a.png", 10.0f, {"a.png"}, "-5"},
      {"#x a.png", 10.0f, {"a.png"}, "x"},
      {"#12x a.png", 10.0f, {"a.png"}, "12x"},
      {"#nan a.png", 10.0f, {"a.png"}, "nan"},
      {"#inf a.png", 10.0f, {"a.png"}, "inf"},
      // Faster than any screen: the list would freeze on one frame.
      {"#2147483647 a.png b.png", 10.0f, {"a.png", "b.png"}, "2147483647"},
      {"#1000.5 a.png", 10.0f, {"a.png"}, "1000.5"},
      {"#0.001 a.png", 10.0f, {"a.png"}, "0.001"},
      {"#1e300 a.png", 10.0f, {"a.png"}, "1e300"},
      {"# 12 a.png", 10.0f, {"12", "a.png"}, ""},
      {" #12 a.png", 10.0f, {"#12", "a.png"}, nullptr},  // only a first byte "#" starts a rate
      {"#12", 12.0f, {}, nullptr},
      {"", 10.0f, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testsupport::LogCapture log;
    // The third argument only prefixes the warning. The length is passed explicitly, so the text
    // need not end at a terminator.
    CImageList list = ParseImageList(c.text, std::strlen(c.text), "cursor.ifl");
    EXPECT_FLOAT_EQ(list.fps, c.fps);
    EXPECT_EQ(list.frames, c.frames);
    if (c.refused) {
      // The message must appear exactly once and match in full, including the refused text as
      // written: "12x" is refused whole, not read as 12.
      EXPECT_EQ(log.Count(LOG_WARN, std::string("cursor.ifl: frame rate [") + c.refused + "] outside 0.01 to 1000, 10 taken"),
                1)
          << log.Text();
    } else {
      // An accepted rate, or no rate at all, leaves the log with no record of any level.
      EXPECT_EQ(log.Records().size(), 0u) << log.Text();
    }
  }
}

TEST_F(TextureTest, ImageListLoadsEveryFrameAtItsRate) {
  WritePng("a.png", 2, 2, {1, 2, 3, 4});
  WritePng("b.png", 3, 2, kPixels3x2);
  WritePng("c.png", 4, 1, {5, 6, 7, 8});
  // Frames are separated by CRLF, tab and double space, and all of them split names alike.
  WriteData("fish.ifl", "#12\r\na.png\r\n\tb.png  c.png\r\n");
  Rescan();
  // The list is loaded as one texture with a frame for each name, in list order.
  CTextureInstance instance = Load("fish.ifl");
  CTexture* texture = instance.GetTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetFrameCount(), 3u);
  EXPECT_FLOAT_EQ(texture->GetFPS(), 12.0f);
  EXPECT_FLOAT_EQ(instance.GetFPS(), 12.0f);
  EXPECT_TRUE(instance.IsAnimated());
  // The size is that of the last frame.
  EXPECT_EQ(texture->GetWidth(), 4u);
  EXPECT_EQ(texture->GetHeight(), 1u);
  // Frame 1 is b.png, so the middle name of the list decoded to its own pixels.
  EXPECT_EQ(Texels(texture->GetFrame(1).get()), kPixels3x2);
  // With three frames, index 3 is past the end and gives null rather than throwing.
  EXPECT_EQ(texture->GetFrame(3), nullptr);
}

TEST_F(TextureTest, ImageListWithABadFrameThrows) {
  WritePng("a.png", 2, 2, {1, 2, 3, 4});
  WriteData("broken.png", "not an image at all");
  WriteData("missing.ifl", "#12 a.png nowhere.png");
  WriteData("undecodable.ifl", "#12 a.png broken.png");
  Rescan();
  try {
    Load("missing.ifl");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    // A missing frame and an undecodable frame throw with different codes, 4 here and 10 below, so
    // a caller can tell them apart.
    EXPECT_EQ(e.GetCode(), 4u);
    // Either the list or the picture may be the damaged file: the message names both.
    EXPECT_EQ(e.GetDetails().rfind("missing.ifl: ", 0), 0u) << e.GetDetails();
    EXPECT_NE(e.GetDetails().find("nowhere.png"), std::string::npos);
  }
  try {
    Load("undecodable.ifl");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetCode(), 10u);
    // The message starts with the list's name and then names the picture that did not decode.
    EXPECT_EQ(e.GetDetails().rfind("undecodable.ifl: Failed to load texture [broken.png] from memory: ", 0), 0u)
        << e.GetDetails();
    // The function name reported is CTexture::Load, not the manager's, for the undecodable case.
    EXPECT_EQ(e.GetFunction(), "CTexture::Load");
  }
  // Neither was registered: the list is read again on the next request.
  EXPECT_THROW(Load("missing.ifl"), Exception);
}

TEST_F(TextureTest, AnImageListWithoutFramesSaysSo) {
  // A list that names nothing shows nothing wherever it is used: the log says why.
  for (const char* text : {"#12", "#2147483647\r\n", " \n\t"}) {
    SCOPED_TRACE(text);
    WriteData("empty.ifl", text);
    // The file's contents change each pass, so Rescan runs again before loading.
    Rescan();
    testsupport::LogCapture log;
    CTextureInstance instance = Load("empty.ifl");
    ASSERT_NE(instance.GetTexture(), nullptr);
    EXPECT_EQ(instance.GetTexture()->GetFrameCount(), 0u);
    EXPECT_EQ(log.Count(LOG_WARN, "empty.ifl: the image list names no picture, nothing is shown"), 1) << log.Text();
    // Deleting the name makes the next pass read the new contents instead of finding the
    // registered texture.
    manager.DeleteTexture("empty.ifl");
  }
}

// ---------------------------------------------------------------------------------------------
// Instances

TEST_F(TextureTest, InstanceStartsAtARandomPhaseAndPicksFramesByTime) {
  WritePng("a.png", 1, 1, {1});
  WritePng("b.png", 1, 1, {2});
  WritePng("c.png", 1, 1, {3});
  WriteData("list.ifl", "#12 a.png b.png c.png");
  Rescan();
  // The start time is the random value over 10000, times the cycle length of frames over fps: 41 /
  // 10000 * (3 / 12) = 0.001025 s, inside the first frame.
  SeedRandom(1);  // first value 41
  CTextureInstance instance = Load("list.ifl");
  EXPECT_FLOAT_EQ(instance.GetTime(), 41.0f / 10000.0f * (3.0f / 12.0f));
  CTexture* texture = instance.GetTexture();

  // The frame is floor(time * fps), wrapped into 0..frames-1, also for negative times. For
  // example, 0.17 * 12 = 2.04 gives 2, and -0.1 * 12 = -1.2 floors to -2, which wraps to 1. NaN,
  // infinities and 1e30 all give frame 0.
  struct Case {
    float time;
    unsigned frame;
  } cases[] = {
      {0.0f, 0}, {0.09f, 1}, {0.17f, 2}, {1.25f, 0},  // 15 mod 3
      {-0.05f, 2},                                    // floor(-0.6) = -1
      {-0.1f, 1},  {-0.25f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 0},
      {-std::numeric_limits<float>::infinity(), 0},
      {1.0e30f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    instance.SetTime(c.time);
    EXPECT_EQ(instance.GetCurrentFrame(), texture->GetFrame(c.frame));
  }
  instance.SetTime(0.0f);
  // AdvanceTime adds to the current time: 0 + 0.1 gives 1.2 frames, which is frame 1.
  instance.AdvanceTime(0.1f);
  EXPECT_EQ(instance.GetCurrentFrame(), texture->GetFrame(1));

  // A single frame starts at time 0 and is not animated.
  CTextureInstance still = Load("a.png");
  EXPECT_EQ(still.GetTime(), 0.0f);
  EXPECT_FALSE(still.IsAnimated());
}

TEST_F(TextureTest, InstanceWithoutTextureOrFramesShowsNothing) {
  // A default instance has no texture: it returns a null frame and is not animated, with nothing
  // to dereference.
  EXPECT_EQ(CTextureInstance().GetCurrentFrame(), nullptr);
  EXPECT_FALSE(CTextureInstance().IsAnimated());
  // CreateTexture registers a texture with no frames, so the instance has a texture but no current
  // frame.
  CTextureInstance empty = manager.CreateTexture("target");
  EXPECT_NE(empty.GetTexture(), nullptr);
  EXPECT_EQ(empty.GetCurrentFrame(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Manager

TEST_F(TextureTest, NameLoadedTwiceIsReadAndLoggedOnce) {
  WritePng("a.png", 3, 2, kPixels3x2);
  Rescan();
  CTextureInstance first = Load("a.png");
  CTextureInstance second = Load("a.png");
  // The second load finds the registered texture. Both instances share it, and the file is not
  // decoded again.
  EXPECT_EQ(first.GetTexture(), second.GetTexture());
  EXPECT_EQ(Count("CreateTexture"), 1);
  // The name and the "loaded" line are each logged at level 1 once, on the first load only.
  EXPECT_EQ(log.CountContaining(1, "TexName[a.png]"), 1);
  EXPECT_EQ(log.CountContaining(1, "texture a.png loaded ("), 1);
}

TEST_F(TextureTest, MissingFileIsLoggedAndShowsNothing) {
  CTextureInstance instance;
  // A missing picture does not throw, unlike a missing frame inside an image list. It leaves a
  // texture with no frames.
  EXPECT_NO_THROW(instance = Load("absent.png"));
  ASSERT_NE(instance.GetTexture(), nullptr);
  EXPECT_EQ(instance.GetCurrentFrame(), nullptr);
  EXPECT_TRUE(log.Has(1, "Failed to get file [absent.png]")) << log.Text();
}

// Damaged data naming no picture (an imageset's empty file name) is a missing picture, not a
// stop on the resource's assertion.
TEST_F(TextureTest, NoNameIsLoggedAndShowsNothing) {
  CTextureInstance instance;
  // An empty name goes the same way as a missing file: a texture without frames and a WARN line.
  EXPECT_NO_THROW(instance = Load(""));
  ASSERT_NE(instance.GetTexture(), nullptr);
  EXPECT_EQ(instance.GetCurrentFrame(), nullptr);
  EXPECT_TRUE(log.Has(Quenlor::LOG_WARN, "A picture with no file name")) << log.Text();
}

TEST_F(TextureTest, DeletedTextureLivesOnInItsInstances) {
  WritePng("a.png", 3, 2, kPixels3x2);
  Rescan();
  CTextureInstance shown = Load("a.png");
  // The first delete unregisters the name and returns true. The second finds nothing and returns
  // false.
  EXPECT_TRUE(manager.DeleteTexture("a.png"));
  EXPECT_FALSE(manager.DeleteTexture("a.png"));
  // Still valid: the sanitizer would report a freed texture here.
  EXPECT_EQ(shown.GetTexture()->GetWidth(), 3u);
  // The instance keeps the texture and its frames, so they still hold the pixels after the manager
  // has let the name go.
  EXPECT_EQ(Texels(shown.GetCurrentFrame().get()), kPixels3x2);
  // The name loads anew.
  CTextureInstance again = Load("a.png");
  // Loading after the delete makes a new texture and calls CreateTexture again, so the count is 2.
  EXPECT_NE(again.GetTexture(), shown.GetTexture());
  EXPECT_EQ(Count("CreateTexture"), 2);
}

TEST_F(TextureTest, ReleaseDropsOnlyFlaggedTextures) {
  WritePng("a.png", 1, 1, {1});
  WritePng("b.png", 1, 1, {2});
  Rescan();
  CTextureInstance kept = Load("a.png");
  CTextureInstance dropped = Load("b.png");
  // Only textures flagged this way lose their frames on OnRelease. OnRestore does not reload them,
  // so the flagged one stays empty while the unflagged one keeps its frame.
  dropped.GetTexture()->SetReleaseOnLoss(true);
  manager.OnRelease();
  manager.OnRestore();
  EXPECT_EQ(kept.GetTexture()->GetFrameCount(), 1u);
  EXPECT_EQ(dropped.GetTexture()->GetFrameCount(), 0u);
}

TEST_F(TextureTest, ManagerHearsTheRenderSystemsResets) {
  WritePng("a.png", 1, 1, {1});
  Rescan();
  CTextureInstance dropped = Load("a.png");
  dropped.GetTexture()->SetReleaseOnLoss(true);
  auto& listeners = engine.renderSystem().GetLostDeviceListeners();
  // The manager registers itself with the render system exactly once, so device loss reaches it
  // through OnDeviceLost and RestoreLostDevice.
  ASSERT_EQ(std::count(listeners.begin(), listeners.end(), &manager), 1);
  engine.renderSystem().OnDeviceLost();
  engine.renderSystem().RestoreLostDevice();
  // Through the render system, the flagged texture ends empty, just as with the direct OnRelease
  // and OnRestore calls.
  EXPECT_EQ(dropped.GetTexture()->GetFrameCount(), 0u);
  {
    CTextureManager gone;
    // Each live manager is in the listener list while it exists. Its destructor takes it out,
    // which leaves only the fixture's manager, hence size 1.
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), &gone), 1);
  }
  EXPECT_EQ(listeners.size(), 1u);
}

TEST(TextureManagerLifetime, ManagerMayOutliveItsRenderSystem) {
  auto engine = std::make_unique<testsupport::FakeEngine>();
  CTextureManager manager;
  // The engine, and with it the render system, ends before the manager, whose destructor then runs
  // at the end of scope.
  engine.reset();
  // Only the sanitizers can tell: the manager's end must not reach the render system.
}

// ---------------------------------------------------------------------------------------------
// Raw buffers

TEST_F(TextureTest, RawBuffersBecomeSquareTextures) {
  const uint8_t rgba[] = {0x11, 0x22, 0x33, 0x44};
  CTextureInstance a = manager.LoadTextureFromRawBuffer("rgba", rgba, 4, 1, 1, plat::FMT_A8R8G8B8);
  // The four bytes are read as R, G, B, A: 0x11 0x22 0x33 0x44 becomes the word 0x44112233.
  EXPECT_EQ(Texels(a.GetCurrentFrame().get()), std::vector<uint32_t>{0x44112233u});

  const uint8_t rgb[] = {0x11, 0x22, 0x33};
  CTextureInstance b = manager.LoadTextureFromRawBuffer("rgb", rgb, 3, 1, 1, plat::FMT_R8G8B8);
  // R8G8B8 data is stored as X8R8G8B8, with an alpha of 0xFF added to each texel.
  EXPECT_EQ(Desc(b.GetCurrentFrame().get()).format, plat::FMT_X8R8G8B8);
  EXPECT_EQ(Texels(b.GetCurrentFrame().get()), std::vector<uint32_t>{0xFF112233u});

  std::vector<uint8_t> wide(100 * 50 * 4, 0xAB);
  CTextureInstance c = manager.LoadTextureFromRawBuffer(
      "wide", wide.data(), static_cast<unsigned>(wide.size()), 100, 50, plat::FMT_A8R8G8B8);
  plat::SurfaceDesc desc = Desc(c.GetCurrentFrame().get());
  EXPECT_EQ(desc.width, 100u);
  // A 100 x 50 buffer becomes a 100 x 100 surface: the image fills the first 50 rows and the rest
  // is zero.
  EXPECT_EQ(desc.height, 100u);
  std::vector<uint32_t> texels = Texels(c.GetCurrentFrame().get());
  ASSERT_EQ(texels.size(), 10000u);
  // Index 49 * 100 + 99 is the last texel of the last image row. It must still hold the data, with
  // no row lost or shifted.
  EXPECT_EQ(texels[49 * 100 + 99], 0xABABABABu);
  // ASSERT stops at the first nonzero texel of the padding rows and reports its index.
  for (size_t i = 50 * 100; i < texels.size(); ++i) ASSERT_EQ(texels[i], 0u) << i;

  // Again under the same name: the same texture, new contents.
  const uint8_t other[] = {1, 2, 3, 4};
  CTextureInstance d = manager.LoadTextureFromRawBuffer("rgba", other, 4, 1, 1, plat::FMT_A8R8G8B8);
  EXPECT_EQ(d.GetTexture(), a.GetTexture());
  // The first instance sees the new bytes too, because the name maps to the same texture and only
  // its contents were replaced.
  EXPECT_EQ(Texels(a.GetCurrentFrame().get()), std::vector<uint32_t>{0x04010203u});
}

TEST_F(TextureTest, ShortRawBufferThrowsAndKeepsTheOldFrame) {
  const uint8_t rgba[] = {1, 2, 3, 4};
  // The name is loaded once with good data, and each failing case below must leave this frame as
  // it is.
  CTextureInstance kept = manager.LoadTextureFromRawBuffer("glyphs", rgba, 4, 1, 1, plat::FMT_A8R8G8B8);
  struct Case {
    unsigned size, width, height;
    plat::PixelFormat format;
  } cases[] = {
      {4 * 4 - 1, 2, 2, plat::FMT_A8R8G8B8},
      {3 * 4 - 1, 2, 2, plat::FMT_R8G8B8},
      {0, 1, 1, plat::FMT_R8G8B8},
  };
  std::vector<uint8_t> buffer(64, 7);
  for (const Case& c : cases) {
    try {
      manager.LoadTextureFromRawBuffer("glyphs", buffer.data(), c.size, c.width, c.height, c.format);
      ADD_FAILURE() << "no exception for " << c.size;
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetCode(), 10u);
      EXPECT_EQ(e.GetDetails().rfind("Failed to create texture [glyphs] from raw buffer memory: ", 0), 0u);
      // The failure is reported from CTextureImplD3D9::LoadFromRawBuffer with code 10 and a
      // message naming the texture.
      EXPECT_EQ(e.GetFunction(), "CTextureImplD3D9::LoadFromRawBuffer");
    }
  }
  // 0x04010203 is the 1, 2, 3, 4 buffer read as R, G, B, A, so the failed loads left the old
  // contents in place.
  EXPECT_EQ(Texels(kept.GetCurrentFrame().get()), std::vector<uint32_t>{0x04010203u});
}

// ---------------------------------------------------------------------------------------------
// Image files

TEST_F(TextureTest, PngKeepsItsSizeAndRowsInFileOrder) {
  WritePng("a.png", 3, 2, kPixels3x2);
  Rescan();
  CTextureInstance instance = Load("a.png");
  CTexture* texture = instance.GetTexture();
  EXPECT_EQ(texture->GetWidth(), 3u);
  EXPECT_EQ(texture->GetHeight(), 2u);
  // Without power-of-two rounding, the surface is exactly the image size, 3 x 2.
  EXPECT_EQ(texture->GetSurfaceWidth(), 3u);
  EXPECT_EQ(texture->GetSurfaceHeight(), 2u);
  EXPECT_EQ(Desc(texture->GetFrame(0).get()).format, plat::FMT_A8R8G8B8);
  // The texels match in file order, so the first row of the file is the first row of the surface.
  EXPECT_EQ(Texels(texture->GetFrame(0).get()), kPixels3x2);
}

TEST_F(TextureTest, RoundingDeviceGetsAResampledImage) {
  // With rounding on, the 3 x 2 image goes on a 4 x 2 surface while GetWidth still reports 3.
  engine.graphics().SetRoundTexturesToPowerOfTwo(true);
  WritePng("a.png", 3, 2, {0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u});
  Rescan();
  CTexture* texture = Load("a.png", 0).GetTexture();
  EXPECT_EQ(texture->GetWidth(), 3u);
  EXPECT_EQ(texture->GetSurfaceWidth(), 4u);
  EXPECT_EQ(texture->GetSurfaceHeight(), 2u);
  // Mip level 0 asks for a full chain: 4 x 2, 2 x 1, 1 x 1, which is three levels.
  EXPECT_EQ(texture->GetFrame(0)->GetLevelCount(), 3u);
  for (uint32_t level = 0; level < 3; ++level)
    for (uint32_t texel : Texels(texture->GetFrame(0).get(), level)) ASSERT_EQ(texel, 0xFF102030u);
}

TEST_F(TextureTest, MipLevelsAskedForAreMade) {
  std::vector<uint32_t> argb(8 * 4, 0xFF336699u);
  WriteBytes("two.dds", ddswriter::MakeDds(argb, 8, 4, plat::FMT_A8R8G8B8, 2));
  WritePng("a.png", 8, 4, argb);
  Rescan();
  struct Case {
    const char* name;
    int mipLevels;
    uint32_t levels;
  } cases[] = {
      {"a.png", 0, 4}, {"a.png", -1, 4}, {"a.png", 1, 1}, {"a.png", 2, 2}, {"a.png", 9, 4},
      {"two.dds", 0, 4}, {"two.dds", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.mipLevels));
    // Each case uses its own manager, so the name is loaded anew with its own level count instead
    // of being found registered.
    CTextureManager own;
    CTexture* texture = own.LoadTexture(c.name, 0, 0, c.mipLevels, plat::FMT_UNKNOWN).GetTexture();
    const plat::ITexture* frame = texture->GetFrame(0).get();
    ASSERT_EQ(frame->GetLevelCount(), c.levels);
    plat::SurfaceDesc last = Desc(frame, c.levels - 1);
    // The last level's width halves once per level down to at least 1. With four levels, 8 >> 3 =
    // 1; with two, 8 >> 1 = 4.
    EXPECT_EQ(last.width, std::max(8u >> (c.levels - 1), 1u));
    for (uint32_t level = 0; level < c.levels; ++level)
      for (uint32_t texel : Texels(frame, level)) ASSERT_EQ(texel, 0xFF336699u) << level;
  }
}

TEST_F(TextureTest, EveryDdsFormatLoadsItsTexels) {
  // Channels of 0 or 255 survive every format; DXT blocks are solid.
  const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x00FFFFFFu};
  struct Case {
    plat::PixelFormat format;
    plat::PixelFormat made;
    bool alpha;
  } cases[] = {
      {plat::FMT_A8R8G8B8, plat::FMT_A8R8G8B8, true}, {plat::FMT_X8R8G8B8, plat::FMT_X8R8G8B8, false},
      {plat::FMT_R8G8B8, plat::FMT_X8R8G8B8, false},  {plat::FMT_R5G6B5, plat::FMT_R5G6B5, false},
      {plat::FMT_X1R5G5B5, plat::FMT_X1R5G5B5, false}, {plat::FMT_A1R5G5B5, plat::FMT_A1R5G5B5, true},
      {plat::FMT_A4R4G4B4, plat::FMT_A4R4G4B4, true}, {plat::FMT_DXT1, plat::FMT_DXT1, false},
      {plat::FMT_DXT3, plat::FMT_DXT3, true},         {plat::FMT_DXT5, plat::FMT_DXT5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::FormatName(c.format));
    std::vector<uint32_t> argb(8 * 8);
    for (uint32_t i = 0; i < argb.size(); ++i) {
      // The index picks a 4 x 4 quadrant of the 8 x 8 image, one solid block per colour. For
      // example, i = 12 is x 4, y 1, which is colour 1. Formats without alpha get 0xFF ORed in, so
      // the expected texels match what they can hold.
      uint32_t colour = colours[((i % 8) / 4) + 2 * ((i / 8) / 4)];
      argb[i] = c.alpha ? colour : colour | 0xFF000000u;
    }
    // The format name makes each case its own file. Rescan follows each write so that name can be
    // found.
    const std::string name = std::string("t_") + plat::FormatName(c.format) + ".dds";
    WriteBytes(name, ddswriter::MakeDds(argb, 8, 8, c.format, 2));
    Rescan();
    CTexture* texture = Load(name, 2).GetTexture();
    const plat::ITexture* frame = texture->GetFrame(0).get();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Desc(frame).format, c.made);
    EXPECT_EQ(frame->GetLevelCount(), 2u);
    // After conversion back to ARGB, each format must give the exact source texels, since 0 and
    // 255 channels and solid blocks lose nothing.
    EXPECT_EQ(Texels(frame), argb);
  }
}

TEST_F(TextureTest, RequestedFormatConvertsTheImage) {
  WritePng("a.png", 3, 2, kPixels3x2);
  Rescan();
  struct Case {
    plat::PixelFormat asked, made;
  } cases[] = {
      {plat::FMT_X8R8G8B8, plat::FMT_X8R8G8B8}, {plat::FMT_R8G8B8, plat::FMT_X8R8G8B8},
      {plat::FMT_R5G6B5, plat::FMT_R5G6B5},     {plat::FMT_DXT5, plat::FMT_DXT5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plat::FormatName(c.asked));
    CTextureManager own;
    // A requested format converts the decoded PNG. As with raw buffers, R8G8B8 becomes X8R8G8B8.
    const plat::ITexture* frame = own.LoadTexture("a.png", 0, 0, 1, c.asked).GetTexture()->GetFrame(0).get();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Desc(frame).format, c.made);
    std::vector<uint32_t> texels = Texels(frame);
    ASSERT_EQ(texels.size(), 6u);
    if (c.made == plat::FMT_X8R8G8B8) {
      // kPixels3x2[5] had alpha 0, and X8R8G8B8 has no alpha, so the word reads back with alpha
      // 0xFF and the same colour.
      EXPECT_EQ(texels[5], 0xFF123456u);  // alpha 255, colour kept
    }
  }
}

// A DDS file that does not decode is left out as a missing picture is: a WARN line naming it
// and why, and a texture without frames.
TEST_F(TextureTest, HostileDdsFilesLeaveAnEmptyTextureWithAWarning) {
  std::vector<uint8_t> good = ddswriter::MakeDds(std::vector<uint32_t>(16 * 16, 0xFF00FF00u), 16, 16,
                                                 plat::FMT_A8R8G8B8, 3);
  // Each patch overwrites one 32-bit little-endian field of a good file. By the DDS layout, offset
  // 4 is the header size, 12 the height, 16 the width, 28 the mip count and 76 the pixel-format
  // size.
  auto patched = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> v = good;
    for (int i = 0; i < 4; ++i) v[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return v;
  };
  std::vector<uint8_t> wrongMagic = good;
  wrongMagic[0] = 'X';
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"short.dds", std::vector<uint8_t>(good.begin(), good.begin() + 127)},
      {"magic.dds", wrongMagic},
      {"header123.dds", patched(4, 123)},
      {"pixelformat.dds", patched(76, 31)},
      {"truncated.dds", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"width0.dds", patched(16, 0)},
      {"height0.dds", patched(12, 0)},
      {"wide.dds", patched(16, 1u << 20)},
      {"mips.dds", patched(28, 6)},
      {"cube.dds", ddswriter::WriteDds(4, 4, plat::FMT_A8R8G8B8, {std::vector<uint8_t>(64)}, 0x200)},
      {"volume.dds", ddswriter::WriteDds(4, 4, plat::FMT_A8R8G8B8, {std::vector<uint8_t>(64)}, 0x200000)},
  };
  for (const Case& c : cases) WriteBytes(c.name, c.bytes);
  Rescan();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Mark();
    CTextureInstance texture;
    // No case throws: each ends as a texture with no frames, the same as a missing file.
    ASSERT_NO_THROW(texture = Load(c.name));
    ASSERT_NE(texture.GetTexture(), nullptr);
    EXPECT_EQ(texture.GetTexture()->GetFrameCount(), 0u);
    // The WARN line names the file twice, once in brackets and once in the failure text.
    const std::string prefix = std::string("[") + c.name + "]: Failed to load texture [" + c.name + "] from memory: ";
    EXPECT_TRUE(log.Has(Quenlor::LOG_WARN, prefix)) << log.Text();
    EXPECT_TRUE(log.Has(Quenlor::LOG_WARN, "; the texture stays empty")) << log.Text();
  }
}

// ---------------------------------------------------------------------------------------------
// Pictures made ready on a worker thread

TEST_F(TextureTest, PrefetchedPicturesMatchPicturesLoadedAtOnce) {
  engine.graphics().SetRoundTexturesToPowerOfTwo(true);
  std::vector<uint32_t> half(256 * 256, 0x00000000u);
  // The first half is opaque with colours spread by the index, and the second half is fully
  // transparent, so the coverage data has something to record.
  for (size_t i = 0; i < half.size() / 2; ++i) half[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  WritePng("half.png", 256, 256, half);
  std::vector<uint32_t> odd(5 * 3);
  // A 5 x 3 image with half alpha must be resampled for the rounding device on both paths.
  for (size_t i = 0; i < odd.size(); ++i) odd[i] = 0x80000000u | static_cast<uint32_t>(i * 0x010203u);
  WritePng("odd.png", 5, 3, odd);
  WriteBytes("two.dds", ddswriter::MakeDds(std::vector<uint32_t>(8 * 4, 0xFF336699u), 8, 4, plat::FMT_A8R8G8B8, 2));
  Rescan();
  struct Case {
    const char* name;
    int mipLevels;
    plat::PixelFormat format;
  } cases[] = {{"half.png", -1, plat::FMT_UNKNOWN}, {"odd.png", 0, plat::FMT_UNKNOWN},
               {"odd.png", 1, plat::FMT_R5G6B5}, {"two.dds", 0, plat::FMT_UNKNOWN}, {"two.dds", 1, plat::FMT_X8R8G8B8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.mipLevels));
    // One manager loads at once and the other only after a prefetch. Their results must match
    // level by level, down to coverage.
    CTextureManager direct, ahead;
    ahead.Prefetch(c.name, c.mipLevels, c.format);
    CTexture* expected = direct.LoadTexture(c.name, 0, 0, c.mipLevels, c.format).GetTexture();
    CTexture* got = ahead.LoadTexture(c.name, 0, 0, c.mipLevels, c.format).GetTexture();
    ASSERT_EQ(got->GetFrameCount(), 1u);
    EXPECT_EQ(got->GetWidth(), expected->GetWidth());
    EXPECT_EQ(got->GetHeight(), expected->GetHeight());
    const plat::ITexture* a = expected->GetFrame(0).get();
    const plat::ITexture* b = got->GetFrame(0).get();
    ASSERT_EQ(b->GetLevelCount(), a->GetLevelCount());
    for (uint32_t level = 0; level < a->GetLevelCount(); ++level) {
      EXPECT_EQ(Desc(b, level).width, Desc(a, level).width) << level;
      EXPECT_EQ(Desc(b, level).format, Desc(a, level).format) << level;
      EXPECT_EQ(Texels(b, level), Texels(a, level)) << level;
    }
    ASSERT_EQ(got->GetCoverage() != nullptr, expected->GetCoverage() != nullptr);
    if (expected->GetCoverage()) {
      EXPECT_EQ(got->GetCoverage()->visible, expected->GetCoverage()->visible);
      EXPECT_EQ(got->GetCoverage()->opaque, expected->GetCoverage()->opaque);
    }
  }
  // The name is loaded once: a second load finds the registered texture.
  CTextureManager own;
  own.Prefetch("odd.png", 1, plat::FMT_UNKNOWN);
  // A second prefetch of the same name and a second load still give one registered texture.
  own.Prefetch("odd.png", 1, plat::FMT_UNKNOWN);
  CTexture* first = own.LoadTexture("odd.png", 0, 0, 1, plat::FMT_UNKNOWN).GetTexture();
  EXPECT_EQ(own.LoadTexture("odd.png", 0, 0, 1, plat::FMT_UNKNOWN).GetTexture(), first);
}

TEST_F(TextureTest, PrefetchesThatCannotServeLeaveTheLoadAsItWas) {
  WritePng("a.png", 3, 2, kPixels3x2);
  WriteData("junk.png", "not a picture");
  // A header that reads, 16 x 16, and no pixels after it.
  WriteBytes("cut.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 16,
                         0, 0, 0, 16, 8, 6, 0, 0, 0});
  Rescan();
  CTextureManager own;
  // Asked for with other levels: made anew as asked.
  own.Prefetch("a.png", 1, plat::FMT_UNKNOWN);
  // The prefetch made one level; asking for two makes the texture again with two levels, not the
  // prefetched one.
  EXPECT_EQ(own.LoadTexture("a.png", 0, 0, 2, plat::FMT_UNKNOWN).GetTexture()->GetFrame(0)->GetLevelCount(), 2u);
  // Bad files and missing ones end as they would have without the prefetch: empty, with a WARN.
  for (const char* name : {"junk.png", "cut.png", "absent.png"}) {
    SCOPED_TRACE(name);
    log.Mark();
    own.Prefetch(name, 1, plat::FMT_UNKNOWN);
    EXPECT_EQ(own.LoadTexture(name, 0, 0, 1, plat::FMT_UNKNOWN).GetTexture()->GetFrameCount(), 0u);
    // Each failure matches a load without prefetch: an empty texture and a WARN line beginning
    // with the bracketed name.
    EXPECT_TRUE(log.Has(Quenlor::LOG_WARN, std::string("[") + name + "]: ")) << log.Text();
  }
  // Image lists are not prefetched; pictures never asked for are dropped with the manager.
  own.Prefetch("list.ifl", 1, plat::FMT_UNKNOWN);
  CTextureManager unclaimed;
  // This manager is destroyed still holding an unclaimed prefetch, and it must not wait for or
  // crash the worker.
  unclaimed.Prefetch("a.png", 1, plat::FMT_UNKNOWN);
}

// A prefetched texture is made, filled, handed over and deleted on the main thread only, and
// letting it go never waits for the worker: with the worker held in another job, each way ends
// at once here (the picture asked for as prefetched is filled here); with the fill run first on
// the worker, the same ways leave nothing of the texture to the worker.
TEST_F(TextureTest, PrefetchedTexturesLiveOnTheMainThreadAndNeverWaitForTheWorker) {
  WritePng("a.png", 3, 2, kPixels3x2);
  WriteBytes("cut.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 16,
                         0, 0, 0, 16, 8, 6, 0, 0, 0});
  Rescan();
  struct Way {
    const char* what;
    const char* name;
    int mipLevels;  // asked for; -1: dropped unasked
    bool fails;
  } ways[] = {{"asked for otherwise", "a.png", 2, false},
              {"a fill that fails", "cut.png", 1, true},
              {"dropped unasked", "a.png", -1, false},
              {"asked for as prefetched", "a.png", 1, false}};
  // Held keeps the worker busy in another job, so the fill has not run. Done drains the worker
  // first, so the fill has already run when the main thread acts.
  for (bool held : {true, false}) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(way.what) + (held ? ", worker held" : ", worker done"));
      std::optional<testsupport::WorkerLatch> latch;
      if (held) latch.emplace();
      CTextureManager own;
      const int made = Count("CreateTexture");
      own.Prefetch(way.name, 1, plat::FMT_UNKNOWN);
      // Prefetch makes the device texture at once on the main thread, which counts one
      // CreateTexture.
      EXPECT_EQ(Count("CreateTexture"), made + 1);
      if (!held) testsupport::WorkerLatch::Drain();
      if (way.mipLevels < 0) {
        own.DropPrefetched();
      } else {
        CTexture* texture = own.LoadTexture(way.name, 0, 0, way.mipLevels, plat::FMT_UNKNOWN).GetTexture();
        // A fill that fails leaves the texture empty, and a good fill has the level count that the
        // load asked for.
        ASSERT_EQ(texture->GetFrameCount(), way.fails ? 0u : 1u);  // a picture that fails stays empty
        if (!way.fails) {
          EXPECT_EQ(Texels(texture->GetFrame(0).get(), 0), kPixels3x2);
          EXPECT_EQ(texture->GetFrame(0)->GetLevelCount(), static_cast<uint32_t>(way.mipLevels));
        }
      }
      if (latch) {
        // Release returning true would mean the main thread had blocked on the latched worker.
        EXPECT_FALSE(latch->Release()) << "waited for the worker";
      }
      testsupport::WorkerLatch::Drain();
      // After draining, no texture call may have come from the worker thread in any way or order.
      EXPECT_EQ(engine.graphics().GetTextureCallsOffThread(), 0);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Sleeping pictures

namespace {

// Every level of every frame of a texture: size, format and texels.
struct Level {
  plat::SurfaceDesc desc;
  std::vector<uint32_t> texels;
  // Only width, height, format and texels are compared, not the other fields of SurfaceDesc.
  bool operator==(const Level& o) const {
    return desc.width == o.desc.width && desc.height == o.desc.height && desc.format == o.desc.format &&
           texels == o.texels;
  }
};
std::vector<std::vector<Level>> Frames(const CTexture& texture) {
  std::vector<std::vector<Level>> frames;
  for (unsigned i = 0; i < texture.GetFrameCount(); ++i) {
    std::shared_ptr<plat::ITexture> frame = texture.GetFrame(i);
    frames.emplace_back();
    // A null frame still adds an empty level list, so the number of frames is compared too.
    if (!frame) continue;
    for (uint32_t level = 0; level < frame->GetLevelCount(); ++level)
      frames.back().push_back({Desc(frame.get(), level), Texels(frame.get(), level)});
  }
  return frames;
}

}  // namespace

// A picture that slept is woken as it was first loaded, loaded at once or prefetched: the same
// frames, mip chains, formats, sizes and texels in every level.
TEST_F(TextureTest, AWokenPictureHasTheChainAndFormatOfItsFirstLoad) {
  std::vector<uint32_t> argb(16 * 8);
  for (size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0A1B2Cu);
  WritePng("a.png", 16, 8, argb);
  WriteBytes("three.dds", ddswriter::MakeDds(std::vector<uint32_t>(8 * 8, 0xFF336699u), 8, 8, plat::FMT_DXT1, 3));
  WriteData("pair.ifl", "#4 a.png three.dds");
  Rescan();
  struct Case {
    const char* name;
    int mipLevels;
    plat::PixelFormat format;
    bool prefetched;
  } cases[] = {
      {"a.png", 1, plat::FMT_UNKNOWN, false},  {"a.png", 0, plat::FMT_UNKNOWN, false},
      {"a.png", 3, plat::FMT_R5G6B5, false},   {"a.png", -1, plat::FMT_DXT5, true},
      {"a.png", 2, plat::FMT_X8R8G8B8, true},  {"three.dds", 0, plat::FMT_UNKNOWN, false},
      {"three.dds", 2, plat::FMT_UNKNOWN, true}, {"pair.ifl", 0, plat::FMT_UNKNOWN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.mipLevels) + " " + plat::FormatName(c.format) +
                 (c.prefetched ? " prefetched" : ""));
    CTextureManager own;
    // Prefetched cases load through the worker path first, so waking must restore what that path
    // made.
    if (c.prefetched) own.Prefetch(c.name, c.mipLevels, c.format);
    CTextureInstance instance = own.LoadTexture(c.name, 0, 0, c.mipLevels, c.format);
    CTexture& texture = *instance.GetTexture();
    const std::vector<std::vector<Level>> first = Frames(texture);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(first[0].empty());

    own.BeginUseWindow();
    // BeginUseWindow starts a window, and SleepUnused(0) puts the texture to sleep; a positive
    // count shows something slept.
    ASSERT_GT(own.SleepUnused(0), 0u);
    ASSERT_TRUE(texture.IsAsleep());
    // Frames calls GetFrame, which wakes the texture. The woken frames must then equal the first
    // load in every level.
    EXPECT_TRUE(Frames(texture) == first);
    // Reading the frames woke the texture, so it is no longer asleep.
    EXPECT_FALSE(texture.IsAsleep());
  }
}
