#include "JovFilePlayer/services/fileutil/FolderCleanup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

void WriteFile(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

void SetAge(const fs::path& path, std::chrono::hours age) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

// A tree with a link to a folder outside it and a link to a file outside it.
struct TreeWithLinks {
  TemporaryFolder folder;
  fs::path tree = folder.File("tree");
  fs::path outside = folder.File("outside");

  TreeWithLinks() {
    WriteFile(tree / "a" / "b" / "deep.xml");
    WriteFile(tree / "top.xml");
    WriteFile(outside / "keep.xml");
    fs::create_directory_symlink(outside, tree / "a" / "linkToFolder");
    fs::create_symlink(outside / "keep.xml", tree / "linkToFile");
  }
};

}  // namespace

TEST(DeleteFolderTree, RemovesTheTreeAndItsLinksButNotWhatTheyPointTo) {
  TreeWithLinks fixture;
  EXPECT_TRUE(DeleteFolderTree(Wide(fixture.tree)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(fixture.tree)));
  EXPECT_TRUE(fs::exists(fixture.outside / "keep.xml"));
}

TEST(DeleteFolderTree, AFolderThatIsALinkOrMissingIsRefused) {
  TreeWithLinks fixture;
  const fs::path link = fixture.folder.File("linkToOutside");
  fs::create_directory_symlink(fixture.outside, link);
  EXPECT_FALSE(DeleteFolderTree(Wide(link)));
  EXPECT_TRUE(fs::exists(fixture.outside / "keep.xml"));
  EXPECT_FALSE(DeleteFolderTree(Wide(fixture.folder.File("missing"))));
}

TEST(RemoveEmptyFolders, KeepsTheChainToADeepFileAndRemovesTheRest) {
  TemporaryFolder folder;
  const fs::path tree = folder.File("Plon6_InOut");
  WriteFile(tree / "20240101" / "x" / "y" / "deep.xml");
  fs::create_directories(tree / "20240101" / "empty" / "emptier");
  fs::create_directories(tree / "20240102");
  EXPECT_FALSE(RemoveEmptyFolders(Wide(tree)));
  EXPECT_TRUE(fs::exists(tree / "20240101" / "x" / "y" / "deep.xml"));
  EXPECT_FALSE(fs::exists(tree / "20240101" / "empty"));
  EXPECT_FALSE(fs::exists(tree / "20240102"));

  fs::remove(tree / "20240101" / "x" / "y" / "deep.xml");
  EXPECT_TRUE(RemoveEmptyFolders(Wide(tree)));
  EXPECT_FALSE(fs::exists(tree));
}

TEST(FolderCleanup, PathsFarPastTheOld260CharactersAreCleanedAsAnyOther) {
  TemporaryFolder folder;
  const std::string part(120, 'd');
  const fs::path deep = folder.File("cache") / part / part / part / part;
  WriteFile(deep / "old.bin");
  WriteFile(deep / "new.bin");
  ASSERT_GT(platform::Utf8ToWide((deep / "old.bin").string()).size(), 500u);
  SetAge(deep / "old.bin", std::chrono::hours(24 * 9));
  EXPECT_FALSE(DeleteOldFiles(nullptr, Wide(folder.File("cache")), 7, 60000));
  EXPECT_FALSE(fs::exists(deep / "old.bin"));
  EXPECT_FALSE(RemoveEmptyFolders(Wide(folder.File("cache"))));
  EXPECT_TRUE(fs::exists(deep / "new.bin"));
  fs::create_directories(folder.File("cache") / part / "empty" / part);
  EXPECT_FALSE(RemoveEmptyFolders(Wide(folder.File("cache"))));
  EXPECT_FALSE(fs::exists(folder.File("cache") / part / "empty"));
  EXPECT_TRUE(DeleteFolderTree(Wide(folder.File("cache"))));
  EXPECT_FALSE(fs::exists(folder.File("cache")));
}

TEST(DeleteOldFiles, ANoughtBudgetDeletesNothingAndReportsTheBudgetUsedUp) {
  TemporaryFolder folder;
  WriteFile(folder.File("cache") / "old.bin");
  SetAge(folder.File("cache") / "old.bin", std::chrono::hours(24 * 30));
  EXPECT_TRUE(DeleteOldFiles(nullptr, Wide(folder.File("cache")), 0, 0));
  EXPECT_TRUE(fs::exists(folder.File("cache") / "old.bin"));
}

TEST(DeleteOldFiles, DeletesOldFilesOldestFirstAndLeavesFoldersLinksAndNewerFiles) {
  TreeWithLinks fixture;
  const fs::path cache = fixture.tree;
  WriteFile(cache / "a" / "older.bin");
  WriteFile(cache / "oldest.bin");
  WriteFile(cache / "recent.bin");
  SetAge(cache / "a" / "older.bin", std::chrono::hours(24 * 4));
  SetAge(cache / "oldest.bin", std::chrono::hours(24 * 5));
  SetAge(cache / "recent.bin", std::chrono::hours(24 * 2));
  SetAge(cache / "top.xml", std::chrono::hours(-24));
  SetAge(cache / "a" / "b" / "deep.xml", std::chrono::hours(1));
  SetAge(fixture.outside / "keep.xml", std::chrono::hours(24 * 30));
  const auto log = RecordingLogWriter::Create();

  EXPECT_FALSE(DeleteOldFiles(log.Get(), Wide(cache), 3, 60000));

  EXPECT_FALSE(fs::exists(cache / "oldest.bin"));
  EXPECT_FALSE(fs::exists(cache / "a" / "older.bin"));
  EXPECT_TRUE(fs::exists(cache / "recent.bin"));
  EXPECT_TRUE(fs::exists(fixture.outside / "keep.xml"));
  EXPECT_TRUE(fs::is_symlink(cache / "linkToFile"));
  std::vector<std::wstring> deleted;
  for (const auto& line : log->Lines())
    if (line.text.starts_with(L"delete succeeded : ")) deleted.push_back(line.text.substr(19));
  EXPECT_EQ(deleted, (std::vector<std::wstring>{Wide(cache / "oldest.bin"), Wide(cache / "a" / "older.bin")}));
}

TEST(DeleteOldFiles, NoughtDaysDeletesAllButFilesDatedInTheFuture) {
  TemporaryFolder folder;
  const fs::path cache = folder.File("山田");
  WriteFile(cache / "now.bin");
  WriteFile(cache / "sub" / "old.bin");
  WriteFile(cache / "future.bin");
  SetAge(cache / "now.bin", std::chrono::hours(0));
  SetAge(cache / "sub" / "old.bin", std::chrono::hours(1));
  SetAge(cache / "future.bin", std::chrono::hours(-2));
  EXPECT_FALSE(DeleteOldFiles(nullptr, Wide(cache), 0, 60000));
  EXPECT_FALSE(fs::exists(cache / "now.bin"));
  EXPECT_FALSE(fs::exists(cache / "sub" / "old.bin"));
  EXPECT_TRUE(fs::exists(cache / "future.bin"));
  EXPECT_TRUE(fs::exists(cache / "sub"));
}
