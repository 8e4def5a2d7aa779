// Resources read through the resource manager.
#include <gtest/gtest.h>

#include "quenlor_exception.h"
#include "quenlor_resource.h"
#include "quenlor_resourcemanager.h"
#include "vfs_fixture.h"

using namespace Quenlor;
using vaskpack::ArchiveBuilder;
using vaskpack::Packing;

namespace {

// init() points the singleton resource manager at the fixture's data root, and bytes() copies
// GetSize() bytes from GetData().
class Resource : public vfstest::VfsFixture {
 protected:
  void init() { CResourceManager::Instance().Init(root().c_str(), true); }
  static std::string bytes(const CResource& r) {
    return std::string(static_cast<const char*>(r.GetData()), r.GetSize());
  }
};

// "Init.LUA" finds "scripts/init.lua", so the lookup ignores case and ignores the folder the file
// sits in. Release() must clear both the data pointer and the size.
TEST_F(Resource, InitLogsTheRootAndNamesIgnoreCase) {
  loose("scripts/init.lua", "print(1)");
  init();
  EXPECT_TRUE(logged(LOG_INFO, {"VFS Init: [" + root() + "]"})) << logText();
  CResource script("Init.LUA");
  script.Acquire();
  EXPECT_EQ(bytes(script), "print(1)");
  script.Release();
  EXPECT_EQ(script.GetData(), nullptr);
  EXPECT_EQ(script.GetSize(), 0u);
}

TEST_F(Resource, UnloadedResourceIsEmpty) {
  CResource never("whatever.xml");
  EXPECT_EQ(never.GetSize(), 0u);
  EXPECT_EQ(never.GetData(), nullptr);
}

// A deflated entry is unpacked into a "vas" temporary file under the fixture's TMPDIR. Once the
// resource leaves scope none may remain, including the file from the first Acquire that the second
// one replaces.
TEST_F(Resource, DeflatedArchiveEntryLeavesNoTemporaryFileOnceDestroyed) {
  const std::string content = vfstest::Compressible(50000);
  ArchiveBuilder packed;
  packed.Add("levels.xml", content, Packing::Deflate);
  archive(packed.Image());
  init();
  {
    CResource levels("levels.xml");
    levels.Acquire();
    EXPECT_EQ(bytes(levels), content);
    // Loading again replaces the view.
    levels.Acquire();
    EXPECT_EQ(bytes(levels), content);
  }
  EXPECT_TRUE(vasFiles().empty());
}

// setup() writes into the private folder before init(). When `because` is null, the message must
// be exactly "Failed to get file [name] from VFS" with nothing after it.
struct MissingCase {
  const char* label;
  std::function<void(const testsupport::TempDir&)> setup;
  const char* name;
  const char* because = nullptr;  // what the message says of the archive after the name
};

// Test names carry the label; gtest would print the raw bytes of the case.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.label; }

class ResourceMissing : public Resource, public ::testing::WithParamInterface<MissingCase> {};

// Besides code 4 and the details, the test requires the function field to read
// "CResourceManager::Init" and the full exception text to appear in an INFO log record.
TEST_P(ResourceMissing, ThrowsCode4WithTheNameAndLogsIt) {
  GetParam().setup(dir);
  init();
  CResource resource(GetParam().name);
  try {
    resource.Acquire();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.GetCode(), 4u);
    const std::string missing = std::string("Failed to get file [") + GetParam().name + "] from VFS";
    // A damaged archive is named with what is wrong with it, as the log says.
    if (GetParam().because) {
      EXPECT_EQ(e.GetDetails().rfind(missing + ": archive [" + archivePath() + "]" + GetParam().because, 0), 0u)
          << e.GetDetails();
    } else {
      EXPECT_EQ(e.GetDetails(), missing);
    }
    EXPECT_EQ(e.GetFunction(), "CResourceManager::Init");
    EXPECT_TRUE(logged(LOG_INFO, {e.GetFullText()})) << logText();
  }
  EXPECT_EQ(resource.GetSize(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceMissing,
    ::testing::Values(
        MissingCase{"Absent", [](const testsupport::TempDir&) {}, "absent.png"},
        MissingCase{"EmptyLooseFileBesideArchiveEntry",
                    [](const testsupport::TempDir& d) {
                      // An empty loose file shares its name with an archive entry holding
                      // "packed". The test expects the plain missing message, so the archive entry
                      // does not stand in for the empty file.
                      d.write("game/e.txt", "");
                      ArchiveBuilder packed;
                      packed.Add("e.txt", "packed", Packing::Store);
                      d.write("game.dat", packed.Image().Bytes());
                    },
                    "e.txt"},
        MissingCase{"DamagedDeflatedEntry",
                    [](const testsupport::TempDir& d) {
                      ArchiveBuilder packed;
                      vaskpack::TableEntry& e = packed.Add("d.bin", vfstest::Compressible(900), Packing::Deflate);
                      // Stored offsets count from the start of the file, which has a 12-byte
                      // header, so offset - 12 indexes the entry's stored bytes. Adding 6 flips a
                      // byte past the 4-byte size prefix, inside the deflate stream.
                      packed.Image().data[e.offset - 12 + 6] ^= 0x55;
                      d.write("game.dat", packed.Image().Bytes());
                    },
                    "d.bin", ": entry [d.bin] is damaged: it does not unpack to 900 bytes"},
        MissingCase{"ArchiveEmpty", [](const testsupport::TempDir& d) { d.write("game.dat", ""); }, "font.ttf",
                    " is shorter than its header (0 bytes)"},
        MissingCase{"ArchiveCut",
                    [](const testsupport::TempDir& d) {
                      ArchiveBuilder packed;
                      packed.Add("font.ttf", vfstest::Compressible(900), Packing::Store);
                      const std::string bytes = packed.Image().Bytes();
                      // Keeping half of the image cuts the archive before its table can be read,
                      // so the message speaks of the file table offset.
                      d.write("game.dat", bytes.substr(0, bytes.size() / 2));
                    },
                    "font.ttf", ": file table offset "},
        MissingCase{"EntryDropped",
                    [](const testsupport::TempDir& d) {
                      ArchiveBuilder packed;
                      // A stored size of 1 MiB runs past the end of a tiny archive, so the table
                      // drops the entry.
                      packed.Add("font.ttf", "x", Packing::Store).storedSize = 1u << 20;
                      d.write("game.dat", packed.Image().Bytes());
                    },
                    "font.ttf", ": its entry was dropped: its data lies beyond the end of the archive"}),
    [](const auto& info) { return std::string(info.param.label); });

// An archive cut while the game runs: the entry beyond the new end is not found, and both the
// log line and the message name the archive and the entry.
TEST_F(Resource, EntryOfAnArchiveCutAfterItWasOpenedIsMissingNamingTheArchive) {
  for (Packing packing : {Packing::Store, Packing::Deflate}) {
    SCOPED_TRACE(packing == Packing::Store ? "stored" : "deflated");
    ArchiveBuilder packed;
    packed.Add("first.txt", "first", Packing::Store);
    // The entry starts at `offset`, and its data is far longer than ten bytes under either
    // packing.
    const uint32_t offset = packed.Add("trunk.ifl", vfstest::Incompressible(8004), packing).offset;
    const std::string image = packed.Image().Bytes();
    archiveBytes(image);
    // init() opens the archive at full size. The file is then rewritten to end ten bytes into
    // "trunk.ifl", so the table still lists the entry but its data no longer fits. The message
    // must give the entry's offset and the new size of offset + 10 bytes.
    init();
    archiveBytes(image.substr(0, offset + 10));
    CResource cut("trunk.ifl");
    try {
      cut.Acquire();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      const std::string why = "archive [" + archivePath() + "]: entry [trunk.ifl] at " + std::to_string(offset) + " of ";
      EXPECT_EQ(e.GetDetails().rfind("Failed to get file [trunk.ifl] from VFS: " + why, 0), 0u) << e.GetDetails();
      EXPECT_NE(e.GetDetails().find("does not fit the file of " + std::to_string(offset + 10) + " bytes"),
                std::string::npos)
          << e.GetDetails();
      EXPECT_TRUE(logged(LOG_ERROR, {"VFS: " + why})) << logText();
    }
    // "first.txt" lies wholly before the cut, so it still loads from the same open archive.
    CResource first("first.txt");
    first.Acquire();
    EXPECT_EQ(bytes(first), "first");
  }
}

// A second Init on another root (given with a trailing slash) replaces the tables, so "first.txt"
// under the old root is no longer found.
TEST_F(Resource, InitAgainRebuildsTheTables) {
  loose("first.txt", "1");
  init();
  dir.write("other/second.txt", "2");
  CResourceManager::Instance().Init((dir.file("other") + "/").c_str(), true);
  CResource second("second.txt");
  second.Acquire();
  EXPECT_EQ(bytes(second), "2");
  CResource first("first.txt");
  EXPECT_THROW(first.Acquire(), Exception);
}

// GetFile with index 0 fills the resource without calling Acquire.
TEST_F(Resource, GetFileFillsAResourceDirectly) {
  loose("locale.xml", "<locale/>");
  init();
  CResource locale("locale.xml");
  CResourceManager::Instance().GetFile(locale, 0);
  EXPECT_EQ(bytes(locale), "<locale/>");
}

// The threadsafe death-test style runs the test in a freshly started child process. The expected
// assertion text is a regex, so its parentheses and dots are escaped.
TEST(ResourceDeathTest, EmptyNameStopsOnTheAssertion) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  CResource nameless("");
  EXPECT_DEATH(nameless.Acquire(),
               "Assertion failed: \\(m_strName\\.length\\(\\)\\) && \\(\"m_strName == 0\"\\), "
               "file .*quenlor_resource\\.cpp, line [0-9]+");
}

}  // namespace
