/*
 * Checks how an output file is prepared, written and settled, working on real files in a temporary
 * folder. PrepareOutputFile chooses the final path and fills a PreparedOutputFile; the tests write
 * to its WritePath themselves and then settle it with Keep or Discard. They finish by comparing
 * the folder's names and the files' bytes, so a leftover part file fails a test just as a damaged
 * recording does. The two numbers after the path are the overwrite switch and the split number.
 */
#include "TeskEncEngine/output/PreparedOutputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "TeskEncodeResult.h"
#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingTeskLogger::Level;

// The stream is a temporary, so the file is flushed and closed before the function returns and can
// be read at once.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // The iterator also lists names that start with a dot, so a forgotten part file shows up here.
  // Its order is unspecified, hence the sort.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class PreparedOutputFileTest : public ::testing::Test {
 protected:
  std::wstring WidePath(const std::string& name) const { return platform::WideFromPath(folder_.File(name)); }

  TemporaryFolder folder_;
  platform::ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  // The length is given because the text holds a NUL, at which a plain C string would end. In
  // UTF-8 the 32 bytes include the literal's closing NUL.
  const std::string old_ = std::string("recording of Müller, 山田\0\x01\xff", 32);
};

TEST_F(PreparedOutputFileTest, TheNameShowsOnlyAFinishedFileAndAnOldOneStaysUntilThen) {
  for (const bool good : {false, true}) {
    WriteFile(folder_.File("clip.mp4"), old_);
    PreparedOutputFile prepared;
    ASSERT_EQ(PrepareOutputFile(logger_.Get(), WidePath("clip.mp4").c_str(), 1, 0, prepared), S_OK);
    EXPECT_EQ(prepared.Path(), WidePath("clip.mp4"));
    const std::filesystem::path writing = platform::PathFromWide(prepared.WritePath());
    EXPECT_EQ(writing.parent_path(), folder_.Path());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(writing.filename().string().rfind(".clip.mp4.part-", 0), 0u) << writing;
    WriteFile(writing, "half a new recording");
    EXPECT_EQ(ReadFile(folder_.File("clip.mp4")), old_);

    if (good) {
      EXPECT_EQ(prepared.Keep(logger_.Get()), S_OK);
      EXPECT_EQ(ReadFile(folder_.File("clip.mp4")), "half a new recording");
    } else {
      prepared.Discard(logger_.Get());
      EXPECT_EQ(ReadFile(folder_.File("clip.mp4")), old_);
    }
    EXPECT_EQ(Names(folder_.Path()), std::vector<std::string>{"clip.mp4"}) << good;
    EXPECT_TRUE(prepared.WritePath().empty());
  }
  EXPECT_TRUE(logger_->Texts(Level::Error).empty());
}

TEST_F(PreparedOutputFileTest, AFileNotKeptLeavesNothingUnderAFreeName) {
  // Discarded, and dropped or given another file without being settled.
  for (const int way : {0, 1, 2}) {
    {
      // The inner block ends the object's life before the folder is listed, so way 2 tests what
      // the destructor removes.
      PreparedOutputFile prepared;
      // Nothing here creates "new", so preparing has to; otherwise the write below would fail and
      // listing the folder would throw.
      ASSERT_EQ(PrepareOutputFile(logger_.Get(), WidePath("new/clip.mp4").c_str(), 0, 0, prepared), S_OK);
      EXPECT_EQ(prepared.Path(), WidePath("new/clip.mp4"));
      WriteFile(platform::PathFromWide(prepared.WritePath()), "half");
      if (way == 0) prepared.Discard(nullptr);
      if (way == 1) {
        // Reusing the object must remove the first part file now and the one for other.mp4 at the
        // end of the block.
        ASSERT_EQ(PrepareOutputFile(nullptr, WidePath("new/other.mp4").c_str(), 0, 0, prepared), S_OK);
      }
    }
    EXPECT_TRUE(Names(folder_.File("new")).empty()) << way;
  }
  // The logged text holds the bare name, without the folder "new".
  EXPECT_EQ(logger_->Texts(Level::Info)[1], L"output path : clip.mp4");
}

TEST_F(PreparedOutputFileTest, ASplitFileTakesTheNextNumberAndReplacesOnlyWhenOverwriting) {
  WriteFile(folder_.File("clip-0001.mp4"), old_);
  PreparedOutputFile keeping;
  // Without overwriting, split number 1 is where the search starts: clip-0001 is taken, so the
  // result is clip-0002.
  ASSERT_EQ(PrepareOutputFile(nullptr, WidePath("clip.mp4").c_str(), 0, 1, keeping), S_OK);
  EXPECT_EQ(keeping.Path(), WidePath("clip-0002.mp4"));
  WriteFile(platform::PathFromWide(keeping.WritePath()), "second");
  EXPECT_EQ(keeping.Keep(nullptr), S_OK);
  EXPECT_EQ(ReadFile(folder_.File("clip-0001.mp4")), old_);

  PreparedOutputFile replacing;
  // With overwriting, the same split number keeps clip-0001 although the file exists, and Keep
  // replaces it.
  ASSERT_EQ(PrepareOutputFile(nullptr, WidePath("clip.mp4").c_str(), 1, 1, replacing), S_OK);
  EXPECT_EQ(replacing.Path(), WidePath("clip-0001.mp4"));
  WriteFile(platform::PathFromWide(replacing.WritePath()), "first");
  EXPECT_EQ(replacing.Keep(nullptr), S_OK);
  EXPECT_EQ(ReadFile(folder_.File("clip-0001.mp4")), "first");
  EXPECT_EQ(ReadFile(folder_.File("clip-0002.mp4")), "second");
  EXPECT_EQ(Names(folder_.Path()), (std::vector<std::string>{"clip-0001.mp4", "clip-0002.mp4"}));
}

TEST_F(PreparedOutputFileTest, OnlyARegularFileIsReplaced) {
  WriteFile(folder_.File("target.mp4"), old_);
  std::filesystem::create_directory(folder_.File("folder.mp4"));
  std::filesystem::create_symlink(folder_.File("target.mp4"), folder_.File("link.mp4"));
  // A link to nothing needs its own case: a check that follows links would report the name as
  // free.
  std::filesystem::create_symlink(folder_.File("nowhere.mp4"), folder_.File("dangling.mp4"));
  for (const char* name : {"folder.mp4", "link.mp4", "dangling.mp4"}) {
    // Cleared for each name, so that the count below means one error per refusal.
    logger_->Clear();
    PreparedOutputFile prepared;
    EXPECT_EQ(PrepareOutputFile(logger_.Get(), WidePath(name).c_str(), 1, 0, prepared), TESK_E_INVALID_PATH) << name;
    EXPECT_TRUE(prepared.Path().empty()) << name;
    EXPECT_EQ(logger_->Texts(Level::Error).size(), 1u) << name;
  }
  EXPECT_EQ(Names(folder_.Path()), (std::vector<std::string>{"dangling.mp4", "folder.mp4", "link.mp4", "target.mp4"}));
  EXPECT_EQ(ReadFile(folder_.File("target.mp4")), old_);
}

TEST_F(PreparedOutputFileTest, BadInputCreatesNothing) {
  WriteFile(folder_.File("file.txt"), "x");
  const struct {
    const char* what;
    const wchar_t* path;
    INT number;
    HRESULT expected;
  } cases[] = {{"null path", nullptr, 0, TESK_E_INVALID_PARAMETER},
               {"negative number", L"/tmp/never/clip.mp4", -1, TESK_E_INVALID_PARAMETER},
               {"folder part is a file", nullptr, 0, TESK_E_INVALID_PATH}};
  // Built outside the table and kept alive through the loop, because the loop passes only a
  // pointer into it. The expected code picks the row that uses it.
  const std::wstring underFile = WidePath("file.txt/sub/clip.mp4");
  for (const auto& c : cases) {
    logger_->Clear();
    PreparedOutputFile prepared;
    const wchar_t* path = c.expected == TESK_E_INVALID_PATH ? underFile.c_str() : c.path;
    EXPECT_EQ(PrepareOutputFile(logger_.Get(), path, 0, c.number, prepared), c.expected) << c.what;
    EXPECT_EQ(logger_->Lines().size(), 1u) << c.what;
  }
  EXPECT_EQ(Names(folder_.Path()), std::vector<std::string>{"file.txt"});
  // A negative number has to be refused before any folder is made.
  EXPECT_FALSE(std::filesystem::exists("/tmp/never"));
}

}  // namespace
