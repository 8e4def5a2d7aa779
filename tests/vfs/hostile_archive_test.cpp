// Broken and hostile archives: each gives a logged error and a clear outcome (no archive, the
// entry dropped, or the entry not found), never a crash, a huge allocation or garbage bytes.
#include <gtest/gtest.h>

#include <functional>

#include "vfs_fixture.h"

using namespace Quenlor;
using vaskpack::ArchiveBuilder;
using vaskpack::ArchiveImage;
using vaskpack::Packing;
using vfstest::Compressible;

namespace {

std::string LE32(uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// What the broken archive must come to.
enum class Outcome {
  NoArchive,        // the whole archive is ignored; loose files still work
  EntryDropped,     // "bad" is left out of the table; the other entries work
  EntryNotFound,    // "bad" stays in the table but its lookup fails
};

const char kBad[] = "bad.bin";
const std::string kGoodContent = "good stored bytes";
const std::string kPackedContent = Compressible(4000);

// A sound archive of two entries; `bad` (when given) adds a third entry.
ArchiveBuilder SoundArchive() {
  ArchiveBuilder builder;
  builder.Add("good.txt", kGoodContent, Packing::Store);
  builder.Add("packed.txt", kPackedContent, Packing::Deflate);
  return builder;
}

// Appends an entry named kBad with the given stored bytes and filter.
vaskpack::TableEntry& AddRaw(ArchiveImage& image, const std::string& stored, uint8_t filter) {
  vaskpack::TableEntry entry;
  entry.name = kBad;
  entry.offset = static_cast<uint32_t>(12 + image.data.size());
  entry.storedSize = static_cast<uint32_t>(stored.size());
  entry.filter = filter;
  image.data += stored;
  image.entries.push_back(entry);
  return image.entries.back();
}

struct HostileCase {
  const char* label;
  Outcome outcome;
  const char* logFragment;  // in the error line
  std::function<std::string()> bytes;
};

std::string WithImage(const std::function<void(ArchiveImage&)>& change) {
  ArchiveBuilder builder = SoundArchive();
  change(builder.Image());
  return builder.Image().Bytes();
}

const HostileCase kCases[] = {
    // The archive as a whole.
    {"ShorterThanHeader", Outcome::NoArchive, "shorter than its header",
     [] { return std::string("VaskVFS\0\x0c\0\0", 11); }},
    {"EmptyFile", Outcome::NoArchive, "shorter than its header", [] { return std::string(); }},
    {"TableOffsetBeyondEnd", Outcome::NoArchive, "does not fit the archive",
     [] { return WithImage([](ArchiveImage& i) { i.tableOffset = 0xFFFFFFF0u; }); }},
    {"TableOffsetLeavesNoRoomForLength", Outcome::NoArchive, "does not fit the archive",
     [] {
       std::string sound = SoundArchive().Image().Bytes();
       return WithImage([&](ArchiveImage& i) { i.tableOffset = uint32_t(sound.size() - 3); });
     }},
    {"TableOffsetInsideHeader", Outcome::NoArchive, "does not fit the archive",
     [] { return WithImage([](ArchiveImage& i) { i.tableOffset = 4; }); }},
    {"TableLengthOverLimit", Outcome::NoArchive, "length 67108865 is out of range",
     [] { return WithImage([](ArchiveImage& i) { i.tableLength = (64u << 20) + 1; }); }},
    {"TableLengthHuge", Outcome::NoArchive, "out of range",
     [] { return WithImage([](ArchiveImage& i) { i.tableLength = 0xFFFFFFFFu; }); }},
    {"TableLengthZero", Outcome::NoArchive, "out of range",
     [] { return WithImage([](ArchiveImage& i) { i.tableLength = 0; }); }},
    {"TableLengthShort", Outcome::NoArchive, "file table is damaged",
     [] {
       return WithImage([](ArchiveImage& i) { i.tableLength = uint32_t(i.UnpackedTable().size() - 1); });
     }},
    {"TableLengthLong", Outcome::NoArchive, "file table is damaged",
     [] {
       return WithImage([](ArchiveImage& i) { i.tableLength = uint32_t(i.UnpackedTable().size() + 64); });
     }},
    {"TableStreamGarbage", Outcome::NoArchive, "file table is damaged",
     [] { return WithImage([](ArchiveImage& i) { i.packedTable = std::string(40, '\xff'); }); }},
    {"TableStreamTruncated", Outcome::NoArchive, "file table is damaged",
     [] {
       return WithImage([](ArchiveImage& i) {
         std::string packed = vaskpack::Deflate(i.UnpackedTable());
         i.packedTable = packed.substr(0, packed.size() / 2);
       });
     }},
    {"TableStreamMissing", Outcome::NoArchive, "file table is damaged",
     [] { return WithImage([](ArchiveImage& i) { i.packedTable = std::string(); }); }},
    // 0x04000001 entries of 64 bytes wrap to 64 in 32 bits.
    {"CountOverflows32Bits", Outcome::NoArchive, "cannot hold 67108865 entries",
     [] { return WithImage([](ArchiveImage& i) { i.count = 0x04000001u; }); }},
    {"CountBeyondTable", Outcome::NoArchive, "cannot hold 3 entries",
     [] { return WithImage([](ArchiveImage& i) { i.count = 3; }); }},

    // One entry of the table.
    {"NameWithoutNul", Outcome::EntryDropped, "entry 2 dropped: its name has no end",
     [] {
       return WithImage([](ArchiveImage& i) { AddRaw(i, "x", 0).name = std::string(52, 'n'); });
     }},
    {"DataBeyondEnd", Outcome::EntryDropped, "entry 2 dropped: its data lies beyond the end",
     [] { return WithImage([](ArchiveImage& i) { AddRaw(i, "x", 0).storedSize = 1u << 20; }); }},
    {"OffsetPlusSizeWrapsIn32Bits", Outcome::EntryDropped, "its data lies beyond the end",
     [] {
       return WithImage([](ArchiveImage& i) {
         vaskpack::TableEntry& e = AddRaw(i, "x", 0);
         e.offset = 0xFFFFFF00u;
         e.storedSize = 0x200;
       });
     }},
    {"DeflatedDataBeyondEnd", Outcome::EntryDropped, "its data lies beyond the end",
     [] {
       return WithImage([](ArchiveImage& i) { AddRaw(i, vaskpack::DeflatedEntry("x"), 1).offset += 100000; });
     }},
    {"FilterTwo", Outcome::EntryDropped, "entry 2 dropped: its filter id is unknown",
     [] { return WithImage([](ArchiveImage& i) { AddRaw(i, "abcd", 2); }); }},
    {"Filter255", Outcome::EntryDropped, "its filter id is unknown",
     [] { return WithImage([](ArchiveImage& i) { AddRaw(i, "abcd", 255); }); }},
    {"DeflatedShorterThanPrefix", Outcome::EntryDropped, "shorter than its size prefix",
     [] { return WithImage([](ArchiveImage& i) { AddRaw(i, "abc", 1); }); }},
    {"DeflatedEmpty", Outcome::EntryDropped, "shorter than its size prefix",
     [] { return WithImage([](ArchiveImage& i) { AddRaw(i, "", 1); }); }},

    // One entry's data.
    {"UnpackedSizeOverLimit", Outcome::EntryNotFound, "claims 268435457 unpacked bytes",
     [] {
       return WithImage([](ArchiveImage& i) {
         AddRaw(i, LE32((256u << 20) + 1) + vaskpack::Deflate("tiny"), 1);
       });
     }},
    {"UnpackedSizeLargerThanStream", Outcome::EntryNotFound, "does not unpack to 5 bytes",
     [] { return WithImage([](ArchiveImage& i) { AddRaw(i, LE32(5) + vaskpack::Deflate("tiny"), 1); }); }},
    {"UnpackedSizeSmallerThanStream", Outcome::EntryNotFound, "does not unpack to 3 bytes",
     [] { return WithImage([](ArchiveImage& i) { AddRaw(i, LE32(3) + vaskpack::Deflate("tiny"), 1); }); }},
    {"UnpackedSizeZero", Outcome::EntryNotFound, "Failed to create file mapping",
     [] { return WithImage([](ArchiveImage& i) { AddRaw(i, LE32(0) + vaskpack::Deflate(""), 1); }); }},
    {"EntryStreamGarbage", Outcome::EntryNotFound, "is damaged",
     [] { return WithImage([](ArchiveImage& i) { AddRaw(i, LE32(100) + std::string(30, '\xfe'), 1); }); }},
    {"EntryStreamTruncated", Outcome::EntryNotFound, "is damaged",
     [] {
       return WithImage([](ArchiveImage& i) {
         std::string stored = vaskpack::DeflatedEntry(Compressible(3000));
         AddRaw(i, stored.substr(0, stored.size() / 2), 1);
       });
     }},
    {"EmptyStoredEntry", Outcome::EntryNotFound, "Failed to create file mapping",
     [] { return WithImage([](ArchiveImage& i) { AddRaw(i, "", 0); }); }},
};

// Test names carry the label; gtest would print the raw bytes of the case.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.label; }

class HostileArchive : public vfstest::VfsFixture,
                       public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileArchive, GivesALoggedClearOutcome) {
  const HostileCase& c = GetParam();
  loose("loose.txt", "loose bytes");
  archiveBytes(c.bytes());

  CVFS vfs;
  int total = vfs.Open(root(), true, true);
  EXPECT_EQ(lookup(vfs, "loose.txt"), "loose bytes");
  EXPECT_EQ(lookup(vfs, kBad), std::nullopt);

  switch (c.outcome) {
    case Outcome::NoArchive:
      EXPECT_EQ(total, 1);
      EXPECT_EQ(lookup(vfs, "good.txt"), std::nullopt);
      EXPECT_TRUE(logged(LOG_ERROR, {archivePath(), c.logFragment})) << logText();
      // A lookup that misses says what is wrong with the archive, as the log does.
      EXPECT_NE(vfs.WhyMissing("good.txt").find("archive [" + archivePath() + "]"), std::string::npos)
          << vfs.WhyMissing("good.txt");
      EXPECT_NE(vfs.WhyMissing("good.txt").find(c.logFragment), std::string::npos) << vfs.WhyMissing("good.txt");
      EXPECT_EQ(vfs.WhyMissing("loose.txt"), "");
      break;
    case Outcome::EntryDropped:
      EXPECT_EQ(total, 3);
      EXPECT_EQ(lookup(vfs, "good.txt"), kGoodContent);
      EXPECT_EQ(lookup(vfs, "packed.txt"), kPackedContent);
      EXPECT_TRUE(logged(LOG_ERROR, {archivePath(), c.logFragment})) << logText();
      // A dropped entry's name is known only when it ends.
      if (std::string(c.label) != "NameWithoutNul") {
        EXPECT_NE(vfs.WhyMissing(kBad).find("archive [" + archivePath() + "]: its entry was dropped: "),
                  std::string::npos)
            << vfs.WhyMissing(kBad);
      }
      EXPECT_EQ(vfs.WhyMissing("absent.txt"), "");
      break;
    case Outcome::EntryNotFound:
      EXPECT_EQ(total, 4);
      EXPECT_EQ(lookup(vfs, "good.txt"), kGoodContent);
      EXPECT_EQ(lookup(vfs, "packed.txt"), kPackedContent);
      EXPECT_TRUE(logged(LOG_ERROR, {c.logFragment}) || logged(LOG_INFO, {c.logFragment}))
          << logText();
      // A damaged entry (not an empty one, which is an empty file) is named with its archive, in
      // the log and in what the lookup says.
      if (!logged(LOG_INFO, {c.logFragment})) {
        const std::string named = "archive [" + archivePath() + "]: entry [" + kBad + "] ";
        EXPECT_TRUE(logged(LOG_ERROR, {"VFS: " + named, c.logFragment})) << logText();
        CVFSFile file;
        int index = 0;
        std::string why;
        EXPECT_EQ(vfs.GetFile(index, kBad, &file, &why), -1);
        EXPECT_EQ(why.rfind(named, 0), 0u) << why;
        EXPECT_NE(why.find(c.logFragment), std::string::npos) << why;
      }
      break;
  }
  EXPECT_TRUE(vasFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileArchive, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(HostileArchiveTable, ParserReadsOnlyTheBytesItIsGiven) {
  // A table that claims entries past a view that is cut short: the parser must stay inside it.
  ArchiveBuilder builder = SoundArchive();
  std::string bytes = builder.Image().Bytes();
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    std::vector<unsigned char> copy(bytes.begin(), bytes.begin() + cut);
    std::vector<CVFSEntry> entries;
    bool usable = CVFS::ReadArchiveTable(copy.data(), copy.size(), "cut.dat", entries);
    for (const CVFSEntry& e : entries) EXPECT_LE(uint64_t(e.offset) + e.storedSize, cut);
    // Cutting into the table damages its stream; cutting before it leaves no length.
    EXPECT_FALSE(usable) << cut;
  }
}

}  // namespace
