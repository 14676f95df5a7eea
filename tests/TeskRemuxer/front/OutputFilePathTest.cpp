// The output names and folders in the remux engine's codes.

#include <gtest/gtest.h>

#include <fstream>

#include "TeskRemuxer.h"
#include "common/engines/OutputFileNaming.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingTeskLogger::Level;

// GoogleTest builds a new fixture for each test, so both tests start with an empty folder and an
// empty log.
class OutputFilePathTest : public ::testing::Test {
 protected:
  std::wstring Wide(const std::string& name) const { return platform::WideFromPath(folder_.File(name)); }
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next line runs.
  void Touch(const std::string& name) const { std::ofstream(folder_.File(name)) << "x"; }

  TemporaryFolder folder_;
  platform::ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
};

TEST_F(OutputFilePathTest, NumbersFreeNamesUpTo9999) {
  Touch("clip.mp4");
  Touch("clip-0001.mp4");
  Touch("full-9998.mp4");
  Touch("full-9999.mp4");
  const struct {
    const char* what;
    std::string base;
    INT overwrite;
    // A number above 0 is tried first, without the bare base: seq.mp4 is free, yet 3 gives
    // seq-0003.mp4. With 0 the base comes first, then the numbers, so clip.mp4 passes its two
    // taken names and lands on clip-0002.mp4.
    INT sequence;
    HRESULT expected;
    std::string name;
  } cases[] = {
      {"plain", "new.mp4", 0, 0, S_OK, "new.mp4"},
      {"taken names skipped", "clip.mp4", 0, 0, S_OK, "clip-0002.mp4"},
      {"the sequence starts the numbers", "seq.mp4", 0, 3, S_OK, "seq-0003.mp4"},
      {"the last number", "last.mp4", 0, 9999, S_OK, "last-9999.mp4"},
      {"overwrite keeps the base", "clip.mp4", 1, 0, S_OK, "clip.mp4"},
      {"overwrite numbers a taken name", "clip.mp4", 1, 1, S_OK, "clip-0001.mp4"},
      {"every name taken", "full.mp4", 0, 9998, TESK_REMUX_E_NAME_SEQUENCE_FULL, ""},
      {"beyond the last number", "any.mp4", 0, 10000, TESK_REMUX_E_NAME_SEQUENCE_FULL, ""},
      {"a name the file system cannot take", std::string(300, 'n'), 0, 0, TESK_REMUX_E_CREATE_OUTPUT, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    logger_->Clear();
    // No case expects this value, so the comparison below also shows that a failing call leaves
    // the caller's string alone.
    std::wstring name = L"unchanged";
    EXPECT_EQ(
        MakeOutputFilePath(logger_.Get(), Wide(c.base).c_str(), c.overwrite, c.sequence, kRemuxOutputFileCodes, name),
        c.expected);
    EXPECT_EQ(name, c.expected == S_OK ? Wide(c.name) : L"unchanged");
    // Comparing the whole list demands exactly one error, which needs the log cleared for each
    // case. The text ends in the bare file name, not in the full path passed in.
    if (c.expected == TESK_REMUX_E_NAME_SEQUENCE_FULL) {
      EXPECT_EQ(logger_->Texts(Level::Error),
                std::vector<std::wstring>{L"file naming sequence overflow. " + platform::Utf8ToWide(c.base)});
    }
  }
}

TEST_F(OutputFilePathTest, EnsureOutputFolderMakesOrRefusesTheFolder) {
  Touch("file");
  const struct {
    const char* what;
    std::string path;
    HRESULT expected;
  } cases[] = {
      {"an existing folder", "a.mp4", S_OK},
      {"missing parents", "x/y/z/a.mp4", S_OK},
      {"a file as folder", "file/a.mp4", TESK_REMUX_E_NOT_A_FOLDER},
      {"a file further up", "file/deeper/a.mp4", TESK_REMUX_E_NOT_A_FOLDER},
      {"a folder name too long", std::string(300, 'd') + "/a.mp4", TESK_REMUX_E_CREATE_FOLDER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EnsureOutputFolder(logger_.Get(), Wide(c.path).c_str(), kRemuxOutputFileCodes), c.expected);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder_.File("x/y/z")));
  // The case with missing parents left y inside x, and a folder that still has content cannot be
  // removed by a plain delete, so this check depends on the loop above.
  EXPECT_EQ(DeleteOutputFile(logger_.Get(), Wide("x").c_str(), kRemuxOutputFileCodes), TESK_REMUX_E_DELETE_OUTPUT);
}

}  // namespace
