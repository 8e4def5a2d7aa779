// The zlib filter of archive entries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "quenlor_filter.h"
#include "vfs_fixture.h"

using namespace Quenlor;

namespace {

std::string Encode(const std::string& in) {
  CFilterZLib zlib;
  // 1024 bytes more than the input leaves room even for the incompressible inputs used here.
  std::string out(in.size() + 1024, '\0');
  unsigned length = static_cast<unsigned>(out.size());
  // length goes in as the room available and comes back as the bytes written, which is the size
  // the result is cut to.
  EXPECT_TRUE(zlib.Encode(&out[0], length, in.data(), static_cast<unsigned>(in.size())));
  out.resize(length);
  return out;
}

TEST(FilterZLib, RoundTripsAndMatchesThePackersStream) {
  for (const std::string& in :
       {std::string(), std::string("a"), vfstest::Compressible(70000), vfstest::Incompressible(5000)}) {
    std::string packed = Encode(in);
    // The filter's stream must equal the packer's byte for byte, not merely decode to the same
    // data.
    EXPECT_EQ(packed, vaskpack::Deflate(in));
    std::string out(in.size(), '\0');
    CFilterZLib zlib;
    // An empty output passes null with size 0 instead of taking the address of an empty buffer.
    EXPECT_TRUE(zlib.Decode(out.empty() ? nullptr : &out[0], static_cast<unsigned>(out.size()),
                            packed.data(), static_cast<unsigned>(packed.size())));
    EXPECT_EQ(out, in);
  }
}

TEST(FilterZLib, DecodeReportsEveryIncompleteStream) {
  const std::string in = vfstest::Compressible(10000);
  const std::string packed = Encode(in);
  CFilterZLib zlib;
  std::string out(in.size(), '\0');
  struct Case {
    const char* label;
    std::string stream;
    size_t room;
  } cases[] = {
      {"truncated", packed.substr(0, packed.size() - 1), in.size()},
      {"half", packed.substr(0, packed.size() / 2), in.size()},
      {"empty", std::string(), in.size()},
      {"garbage", std::string(64, '\xff'), in.size()},
      {"room too small", packed, in.size() - 1},
      {"room too large", packed, in.size() + 1},
  };
  for (const Case& c : cases) {
    std::string room(c.room, '\0');
    EXPECT_FALSE(zlib.Decode(&room[0], static_cast<unsigned>(room.size()), c.stream.data(),
                             static_cast<unsigned>(c.stream.size())))
        << c.label;
  }
}

TEST(FilterZLib, EncodeReportsTooLittleRoom) {
  const std::string in = vfstest::Incompressible(4000);
  CFilterZLib zlib;
  std::string out(100, '\0');
  unsigned length = static_cast<unsigned>(out.size());
  EXPECT_FALSE(zlib.Encode(&out[0], length, in.data(), static_cast<unsigned>(in.size())));
  // On failure, length is not raised above the 100 bytes given.
  EXPECT_LE(length, 100u);
}

TEST(FilterZLib, CreateFilterById) {
  std::unique_ptr<IFilter> zlib(CreateFilterById(1));
  ASSERT_NE(zlib, nullptr);
  EXPECT_EQ(zlib->GetId(), 1);
  EXPECT_NE(dynamic_cast<CFilterZLib*>(zlib.get()), nullptr);
  // Only id 1 makes a filter; each other id here gives null.
  for (int id : {0, 2, -1, 255}) EXPECT_EQ(CreateFilterById(id), nullptr) << id;
}

}  // namespace
