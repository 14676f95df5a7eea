/*
 * Checks the handling of work folders on a real file system: deleting a tree below a temp folder,
 * making private folders and finding a free file name. A sibling folder with a file in it stands
 * for everything that must survive, and symbolic links are laid from the temp folder into it.
 * Deletion takes both the temp folder and the target, and refuses a target that is not truly below
 * the former.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "JovExEncode/workfolder/WorkFolder.h"
#include "platform/text/Path.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const fs::path& path) { return platform::WideFromPath(path); }

// The stream is a temporary, so the file is written and closed when the statement ends.
void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

class WorkFolder : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp_);
    fs::create_directories(outside_);
    Touch(outside_ / "keep.txt");
  }

  // Must be declared before the two paths below, which are built from it during construction.
  TemporaryFolder folder_;
  const fs::path temp_ = folder_.Path() / "Temp";
  const fs::path outside_ = folder_.Path() / "Outside";
};

TEST_F(WorkFolder, ATreeGoesWithItsFilesAndLinksButWhatALinkNamesStays) {
  const fs::path tree = temp_ / "Plon6_ContentInstaller" / "20240101";
  fs::create_directories(tree / "deep" / "deeper");
  Touch(tree / "a.hdx");
  Touch(tree / "deep" / "deeper" / "b.hdx");
  fs::create_directory_symlink(outside_, tree / "deep" / "link-to-folder");
  fs::create_symlink(outside_ / "keep.txt", tree / "link-to-file");

  EXPECT_TRUE(DeleteFolderTree(Wide(temp_), Wide(tree)));
  // symlink_status does not follow links, so even a dangling link left at this path would count as
  // still there.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_TRUE(fs::exists(temp_ / "Plon6_ContentInstaller"));
  EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
}

// Each path is refused for where it really leads, not for how it is spelled: Temp/../Outside
// begins with the temp folder's path yet ends beside it.
TEST_F(WorkFolder, NothingOutsideTheTempFolderOrBehindALinkOnTheWayIsTouched) {
  fs::create_directories(temp_ / "work");
  fs::create_directory_symlink(outside_, temp_ / "linked");
  const struct {
    const char* what;
    fs::path folder;
  } refused[] = {
      {"the temp folder itself", temp_},
      {"a sibling of it", outside_},
      {"a way out through ..", temp_ / ".." / "Outside"},
      {"a link below it", temp_ / "linked"},
      {"a folder behind a link below it", temp_ / "linked" / "sub"},
  };
  // Makes the folder behind the link exist, so that its refusal cannot be put down to a missing
  // target.
  fs::create_directories(outside_ / "sub");
  for (const auto& c : refused) {
    EXPECT_FALSE(DeleteFolderTree(Wide(temp_), Wide(c.folder))) << c.what;
    EXPECT_TRUE(fs::exists(outside_ / "keep.txt")) << c.what;
    EXPECT_TRUE(fs::exists(outside_ / "sub")) << c.what;
  }
  EXPECT_TRUE(fs::exists(temp_ / "work"));
  EXPECT_FALSE(DeleteFolderTree(Wide(temp_), Wide(temp_ / "missing")));
}

TEST_F(WorkFolder, WorkFoldersArePrivateAndAFileInTheWayIsNoFolder) {
  const fs::path made = temp_ / "a" / "b";
  EXPECT_EQ(MakeWorkFolder(Wide(made)), 0);
  EXPECT_TRUE(IsFolder(Wide(made)));
  // The mask drops the set-id and sticky bits, leaving only the rwx bits to compare: everything
  // for the owner, nothing for group and others.
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(MakeWorkFolder(Wide(made)), 0) << "a folder that is there already";

  Touch(temp_ / "file");
  EXPECT_NE(MakeWorkFolder(Wide(temp_ / "file")), 0);
  EXPECT_FALSE(IsFolder(Wide(temp_ / "file")));
  // A plain file cannot be the parent of a folder, so making one below it has to fail too.
  EXPECT_NE(MakeWorkFolder(Wide(temp_ / "file" / "below")), 0);
}

TEST_F(WorkFolder, ATakenNameIsNumberedUntilTheNumbersRunOut) {
  EXPECT_EQ(UniqueWorkFilePath(Wide(temp_), L"20240102-030405", L".hdx"), Wide(temp_ / "20240102-030405.hdx"));
  Touch(temp_ / "20240102-030405.hdx");
  EXPECT_EQ(UniqueWorkFilePath(Wide(temp_), L"20240102-030405", L".hdx"), Wide(temp_ / "20240102-030405-0001.hdx"));
  Touch(temp_ / "20240102-030405-0001.hdx");
  // A dangling link takes its name as well.
  fs::create_symlink(temp_ / "nowhere", temp_ / "20240102-030405-0002.hdx");
  EXPECT_EQ(UniqueWorkFilePath(Wide(temp_), L"20240102-030405", L".hdx"), Wide(temp_ / "20240102-030405-0003.hdx"));

  Touch(temp_ / "full.xml");
  // Together with full.xml this takes every candidate from full-0001 to full-9999, the last number
  // that four digits can hold.
  for (int i = 1; i <= 9999; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "full-%04d.xml", i);
    Touch(temp_ / name);
  }
  EXPECT_EQ(UniqueWorkFilePath(Wide(temp_), L"full", L".xml"), L"");
}

}  // namespace
