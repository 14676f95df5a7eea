/*
 * Checks how an output path is chosen, claimed, prepared and deleted, using real files in
 * temporary folders. MakeOutputFilePath turns the caller's path and a file number into a name and
 * leaves a file there, which is what keeps a later caller from getting the same name. Without
 * overwrite it counts up past taken names until 9999; with overwrite it keeps the first name.
 * EnsureOutputFolder makes the folders above a path, and DeleteOutputFile removes a regular file
 * and refuses other kinds. The tests compare the returned code, the out string, the log and what
 * the folder holds afterwards.
 */
#include "TeskEncEngine/output/OutputFileNaming.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "TeskEncodeResult.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

// How the log names a path: its file name, without the folders.
std::wstring Name(const std::wstring& path) { return platform::WideFromPath(platform::PathFromWide(path).filename()); }

using Level = RecordingTeskLogger::Level;

// The parent folder must exist already: the stream does not create it, and a failed open goes
// unreported.
void MakeFile(const std::filesystem::path& path, const std::string& text = "old") {
  std::ofstream(path, std::ios::binary) << text;
}

// Lists direct entries only, without descending. They are sorted because directory iteration has
// no fixed order.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class OutputFileNamingTest : public ::testing::Test {
 protected:
  std::wstring WidePath(const std::string& name) const { return platform::WideFromPath(folder_.File(name)); }

  TemporaryFolder folder_;
  platform::ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
};

// Number 0 stands for the caller's own name; any other number goes in as a dash and four digits
// before the extension. With clip.mp4 and clip-0001.mp4 taken, a start at 0 passes 0 and 1 and
// ends at clip-0002.mp4.
TEST_F(OutputFileNamingTest, NamesFollowTheCallersPathAndTheFileNumber) {
  const struct {
    const char* what;
    std::vector<std::string> present;  // a trailing "/" makes a folder
    std::string given;
    INT overwrite;
    INT number;
    std::string expected;
  } cases[] = {
      {"free name", {}, "clip.mp4", 0, 0, "clip.mp4"},
      {"taken names are skipped", {"clip.mp4", "clip-0001.mp4"}, "clip.mp4", 0, 0, "clip-0002.mp4"},
      {"a split starts at its number", {"clip.mp4"}, "clip.mp4", 0, 1, "clip-0001.mp4"},
      {"a folder takes a name as well", {"clip.mp4", "clip-0001.mp4/"}, "clip.mp4", 0, 1, "clip-0002.mp4"},
      {"overwrite keeps the first name", {"clip.mp4"}, "clip.mp4", 1, 0, "clip.mp4"},
      {"overwrite numbers taken names", {"clip-0001.mp4"}, "clip.mp4", 1, 1, "clip-0001.mp4"},
      {"no extension", {"clip"}, "clip", 0, 0, "clip-0001"},
      {"only the last dot", {}, "clip.v2.mp4", 0, 3, "clip.v2-0003.mp4"},
      {"a dot in the folder is no extension", {"a.b/"}, "a.b/clip", 0, 1, "a.b/clip-0001"},
      {"names beyond ASCII", {"Müller 山田.mp4"}, "Müller 山田.mp4", 0, 0, "Müller 山田-0001.mp4"},
  };
  for (const auto& c : cases) {
    // Each row gets a fresh folder, so names claimed by one row cannot count as taken in the next.
    TemporaryFolder folder;
    for (const std::string& name : c.present) {
      // create_directories also makes the folder that the row with a dot in its folder name needs.
      if (name.back() == '/')
        std::filesystem::create_directories(folder.File(name));
      else
        MakeFile(folder.File(name));
    }
    logger_->Clear();
    std::wstring out;
    const std::wstring given = platform::WideFromPath(folder.File(c.given));
    ASSERT_EQ(MakeOutputFilePath(logger_.Get(), given.c_str(), c.overwrite, c.number, out), S_OK) << c.what;
    const std::wstring expected = platform::WideFromPath(folder.File(c.expected));
    EXPECT_EQ(out, expected) << c.what;
    EXPECT_EQ(logger_->Texts(Level::Info), std::vector<std::wstring>{L"new output file path : " + Name(expected)})
        << c.what;
    // The file must exist on return, not just the name: its presence is the claim.
    EXPECT_TRUE(std::filesystem::exists(folder.File(c.expected))) << c.what;
  }
}

TEST_F(OutputFileNamingTest, ATakenNameIsHeldSoTheNextCallerGetsTheNextNumber) {
  // Two jobs asking for the same path one after the other, before either
  // has opened its writer, get two names.
  std::wstring first;
  std::wstring second;
  const std::wstring given = WidePath("clip.mp4");
  ASSERT_EQ(MakeOutputFilePath(nullptr, given.c_str(), 0, 0, first), S_OK);
  ASSERT_EQ(MakeOutputFilePath(nullptr, given.c_str(), 0, 0, second), S_OK);
  EXPECT_EQ(first, given);
  EXPECT_EQ(second, WidePath("clip-0001.mp4"));
  // The claim is an empty file, which the second call found and passed over.
  EXPECT_EQ(std::filesystem::file_size(folder_.File("clip.mp4")), 0u);
}

// Looking for a free name and then creating it in two separate steps would let two threads pick
// the same one. Eight threads asking for 40 names each must end with 320 different files.
TEST_F(OutputFileNamingTest, ManyThreadsTakingNamesInOneFolderNeverShareOne) {
  constexpr int kThreads = 8;
  constexpr int kNamesEach = 40;
  const std::wstring given = WidePath("clip.mp4");
  // Sized before the threads start, and each thread appends only to its own element, so no lock is
  // needed.
  std::vector<std::vector<std::wstring>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kNamesEach; ++i) {
        std::wstring name;
        // A failed call adds nothing here and shows up later as a total below 320.
        if (MakeOutputFilePath(nullptr, given.c_str(), 0, 0, name) == S_OK) taken[t].push_back(name);
      }
    });
  for (std::thread& thread : threads) thread.join();
  std::set<std::wstring> unique;
  for (const auto& names : taken)
    for (const std::wstring& name : names) EXPECT_TRUE(unique.insert(name).second) << "taken twice";
  EXPECT_EQ(unique.size(), static_cast<std::size_t>(kThreads * kNamesEach));
  // The folder holds exactly one entry per name, so no extra files were left behind by lost races.
  EXPECT_EQ(Names(folder_.Path()).size(), unique.size());
}

// The number has four digits, so 10000 is refused at once, and the out string keeps its old value
// on failure.
TEST_F(OutputFileNamingTest, TheSequenceEndsAt9999WithoutCreatingAnything) {
  std::wstring out = L"unchanged";
  const std::wstring given = WidePath("clip.mp4");
  EXPECT_EQ(MakeOutputFilePath(logger_.Get(), given.c_str(), 0, 10000, out), TESK_E_NAME_SEQUENCE_FULL);
  EXPECT_EQ(out, L"unchanged");
  EXPECT_EQ(logger_->Texts(Level::Error), std::vector<std::wstring>{L"file naming sequence overflow. " + Name(given)});
  EXPECT_TRUE(Names(folder_.Path()).empty());

  // With 9999 taken there is no next number, so the search fails. Overwrite accepts the taken name
  // and succeeds with the same arguments.
  MakeFile(folder_.File("clip-9999.mp4"));
  EXPECT_EQ(MakeOutputFilePath(nullptr, given.c_str(), 0, 9999, out), TESK_E_NAME_SEQUENCE_FULL);
  EXPECT_EQ(MakeOutputFilePath(nullptr, given.c_str(), 1, 9999, out), S_OK);
  EXPECT_EQ(out, WidePath("clip-9999.mp4"));
}

TEST_F(OutputFileNamingTest, PathsAreNeverCutShort) {
  // Folders of 200 characters each, well past 260 and 1024 characters in all.
  std::filesystem::path deep = folder_.Path();
  // Six parts of 200 characters give 1200 before separators, while each part stays under the usual
  // limit of 255 bytes for one name.
  for (int level = 0; level < 6; ++level) deep /= std::string(200, static_cast<char>('a' + level));
  const std::wstring given = platform::WideFromPath(deep / "clip.mp4");
  ASSERT_GT(given.size(), 1200u);
  // The folders have to exist before a name can be claimed in them.
  EXPECT_EQ(EnsureOutputFolder(nullptr, given.c_str()), S_OK);
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  std::wstring out;
  ASSERT_EQ(MakeOutputFilePath(nullptr, given.c_str(), 0, 1, out), S_OK);
  EXPECT_EQ(out, platform::WideFromPath(deep / "clip-0001.mp4"));
  EXPECT_TRUE(std::filesystem::exists(deep / "clip-0001.mp4"));
}

// Two failures are kept apart: a part of the path that exists but is not a folder gives
// TESK_E_INVALID_PATH, and a folder the system will not create gives TESK_E_CREATE_FOLDER.
// /proc/self serves for the second because procfs does not allow new folders.
TEST_F(OutputFileNamingTest, TheFolderIsMadeWithItsParentsOrRefusedWhenAPartIsNotAFolder) {
  MakeFile(folder_.File("file.txt"));
  const struct {
    const char* what;
    std::wstring path;
    HRESULT expected;
    const wchar_t* errorStart;  // null: no error line
  } cases[] = {
      {"existing folder", WidePath("clip.mp4"), S_OK, nullptr},
      {"missing parents", WidePath("new/deeper/clip.mp4"), S_OK, nullptr},
      {"the folder is a file", WidePath("file.txt/clip.mp4"), TESK_E_INVALID_PATH, L"GetFileAttributes() returns "},
      {"a parent is a file", WidePath("file.txt/sub/clip.mp4"), TESK_E_INVALID_PATH, L"GetFileAttributes() returns "},
      {"a folder the system refuses", L"/proc/self/encode-output/clip.mp4", TESK_E_CREATE_FOLDER,
       L"SHCreateDirectoryEx error - "},
      {"a name without a folder", L"clip.mp4", S_OK, nullptr},
  };
  for (const auto& c : cases) {
    logger_->Clear();
    EXPECT_EQ(EnsureOutputFolder(logger_.Get(), c.path.c_str()), c.expected) << c.what;
    const auto errors = logger_->Texts(Level::Error);
    if (!c.errorStart) {
      EXPECT_TRUE(errors.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(errors.size(), 1u) << c.what;
    // rfind with position 0 tests only the start of the line, so the text after the prefix is free
    // to vary.
    EXPECT_EQ(errors[0].rfind(c.errorStart, 0), 0u) << c.what << ": " << platform::WideToUtf8(errors[0]);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder_.File("new/deeper")));
  // The file in the way must survive; it is not replaced by a folder.
  EXPECT_TRUE(std::filesystem::is_regular_file(folder_.File("file.txt")));
}

// The rows run in order in one folder, and that order matters. The link is tried while its target
// still exists, and the later S_OK for clip.mp4 shows that the target was not deleted through it.
TEST_F(OutputFileNamingTest, DeletingRemovesOnlyARegularFile) {
  MakeFile(folder_.File("clip.mp4"));
  std::filesystem::create_directory(folder_.File("folder.mp4"));
  std::filesystem::create_symlink(folder_.File("clip.mp4"), folder_.File("link.mp4"));
  ASSERT_EQ(mkfifo(folder_.File("fifo.mp4").c_str(), 0600), 0);
  const struct {
    const char* name;
    HRESULT expected;
  } cases[] = {{"link.mp4", TESK_E_INVALID_PATH},
               {"folder.mp4", TESK_E_INVALID_PATH},
               {"fifo.mp4", TESK_E_INVALID_PATH},
               {"clip.mp4", S_OK},
               {"clip.mp4", S_FALSE},  // gone now
               {"never.mp4", S_FALSE}};
  for (const auto& c : cases) {
    logger_->Clear();
    EXPECT_EQ(DeleteOutputFile(logger_.Get(), WidePath(c.name).c_str()), c.expected) << c.name;
    // A file that is already gone gives S_FALSE and no error line; only a refusal is logged as an
    // error.
    EXPECT_EQ(logger_->Texts(Level::Error).size(), c.expected == TESK_E_INVALID_PATH ? 1u : 0u) << c.name;
  }
  // All three refused entries are still there, including the link, which now points to nothing.
  EXPECT_EQ(Names(folder_.Path()), (std::vector<std::string>{"fifo.mp4", "folder.mp4", "link.mp4"}));
}

// The negative-number row names a folder that does not exist, so the final check also shows that
// the arguments are refused before any folder is made.
TEST_F(OutputFileNamingTest, BadArgumentsAreRefusedWithOneLineAndNothingMade) {
  const std::wstring given = WidePath("new/clip.mp4");
  const struct {
    const char* what;
    const wchar_t* path;
    INT number;
  } cases[] = {{"null path", nullptr, 0}, {"empty path", L"", 0}, {"negative number", given.c_str(), -1}};
  for (const auto& c : cases) {
    logger_->Clear();
    std::wstring out = L"unchanged";
    EXPECT_EQ(MakeOutputFilePath(logger_.Get(), c.path, 0, c.number, out), TESK_E_INVALID_PARAMETER) << c.what;
    EXPECT_EQ(out, L"unchanged") << c.what;
    EXPECT_EQ(logger_->Lines().size(), 1u) << c.what;
    // The other two functions take no number, and this row's path is valid: EnsureOutputFolder
    // would create "new" and break the empty-folder check at the end.
    if (c.number < 0) continue;
    EXPECT_EQ(DeleteOutputFile(nullptr, c.path), TESK_E_INVALID_PARAMETER) << c.what;
    EXPECT_EQ(EnsureOutputFolder(nullptr, c.path), TESK_E_INVALID_PARAMETER) << c.what;
  }
  EXPECT_TRUE(Names(folder_.Path()).empty());
}

}  // namespace
