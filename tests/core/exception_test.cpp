/*
 * Checks the engine's exception type: the text layout GetFullText builds and what() returns, that
 * constructing one adds a single info record to the log singleton while assignment adds none, that
 * QUENLOR_EXCEPT records its throw site, and how RethrowNamingFile puts the data file name into
 * the details.
 */
#include <gtest/gtest.h>

#include "quenlor_exception.h"
#include "quenlor_log.h"

using namespace Quenlor;

namespace {
// Counts the records the singleton log holds while it is not open.
size_t PendingCount() { return CLog::Instance().GetPending().size(); }
}  // namespace

TEST(Exception, FullTextWithAndWithoutLine) {
  Exception shortForm(4, "D", "F");
  // "Details: D. " keeps its trailing space; the File and Line lines appear only when a file and
  // line are given.
  EXPECT_EQ(shortForm.GetFullText(), "Exception!\n\nCode: 4\nFunc: F\nDetails: D. ");
  Exception longForm(4, "D", "F", "f.cpp", 7);
  EXPECT_EQ(longForm.GetFullText(),
            "Exception!\n\nCode: 4\nFunc: F\nDetails: D. \nFile: f.cpp\nLine: 7");
  EXPECT_STREQ(longForm.what(), longForm.GetFullText().c_str());
}

TEST(Exception, ConstructingLogsOneInfoRecordAndCopyingNone) {
  // The singleton log is not opened in this process, so its records are held.
  ASSERT_FALSE(CLog::Instance().IsOpen());
  size_t before = PendingCount();
  Exception original(10, "details", "CThing::Do", "thing.cpp", 12);
  ASSERT_EQ(PendingCount(), before + 1);
  const CLogRecord& record = CLog::Instance().GetPending().back();
  EXPECT_EQ(record.level, LOG_INFO);
  EXPECT_EQ(record.text, original.GetFullText());

  Exception copy(original);
  Exception assigned(0, "x", "y");
  size_t afterConstruction = PendingCount();
  assigned = original;
  EXPECT_EQ(PendingCount(), afterConstruction);
  // Both copies must carry every field of the original, so their full text matches it too.
  for (const Exception* e : {&copy, &assigned}) {
    EXPECT_EQ(e->GetCode(), 10u);
    EXPECT_EQ(e->GetDetails(), "details");
    EXPECT_EQ(e->GetFunction(), "CThing::Do");
    EXPECT_EQ(e->GetFile(), "thing.cpp");
    EXPECT_EQ(e->GetLine(), 12);
    EXPECT_EQ(e->GetFullText(), original.GetFullText());
  }
}

TEST(Exception, MacroCarriesThrowSite) {
  try {
    QUENLOR_EXCEPT(4, "missing", "CTest::Run");
    FAIL();
  } catch (const std::exception& e) {
    // A reference dynamic_cast throws std::bad_cast if the caught object is not an Exception, and
    // the test then fails on the uncaught exception.
    const auto& q = dynamic_cast<const Exception&>(e);
    EXPECT_EQ(q.GetCode(), 4u);
    EXPECT_NE(q.GetFile().find("exception_test.cpp"), std::string::npos);
    EXPECT_GT(q.GetLine(), 0);
    EXPECT_STREQ(e.what(), q.GetFullText().c_str());
  }
}

// The player's message names the data file: added in front unless the details hold it already;
// the code and the throw site stay.
TEST(Exception, RethrowNamingFileNamesTheFileOnce) {
  const Exception plain(7, "Incorrect level file", "CGameField::Load()", "field.cpp", 40);
  const Exception named(4, "Failed to get file [level01.xml] from VFS", "CResourceManager::Init");
  // The first case has no file name in its details, so "level01.xml: " goes in front. The second
  // already names the file and is kept word for word.
  const struct {
    const Exception* error;
    const char* details;
  } cases[] = {{&plain, "level01.xml: Incorrect level file"}, {&named, "Failed to get file [level01.xml] from VFS"}};
  for (const auto& c : cases) {
    try {
      RethrowNamingFile("level01.xml", *c.error);
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetDetails(), c.details);
      // Code, function and line are carried over from the original error in both cases.
      EXPECT_EQ(e.GetCode(), c.error->GetCode());
      EXPECT_EQ(e.GetFunction(), c.error->GetFunction());
      EXPECT_EQ(e.GetLine(), c.error->GetLine());
    }
  }
}
