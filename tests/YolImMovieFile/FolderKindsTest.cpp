// Which folders the walk paces as network folders and which it leaves out as
// trash.

#include <gtest/gtest.h>

#include "YolImMovieFile/FolderKinds.h"
#include "common/importers/TrashFolders.h"
#include "platform/text/Path.h"
#include "support/TemporaryFolder.h"

namespace {

// Both slash forms of a UNC path count. A path that does not exist must come out as local, not as
// a network folder.
TEST(FolderKindsTest, UncPathsAreNetworkFoldersAndALocalFolderIsNot) {
  TemporaryFolder local;
  EXPECT_TRUE(IsNetworkFolder(L"//server/share/rec"));
  EXPECT_TRUE(IsNetworkFolder(L"\\\\server\\share"));
  EXPECT_FALSE(IsNetworkFolder(platform::WideFromPath(local.Path())));
  EXPECT_FALSE(IsNetworkFolder(L"/no/such/folder/anywhere"));
}

TEST(FolderKindsTest, VolumeTrashAndTheUsersTrashAreTrashFolders) {
  TemporaryFolder data;
  // Points the user's trash at the temporary folder, so the real one plays no part.
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  std::filesystem::create_directories(data.Path() / "Trash");
  struct Case {
    std::filesystem::path folder;
    bool trash;
  };
  // The name Trash counts under the data folder but not on a volume, and .Trashy shows that a
  // .Trash prefix is not enough.
  const Case cases[] = {
      {"/media/disk/.Trash", true}, {"/media/disk/.Trash-1000", true}, {data.Path() / "Trash", true},
      {"/media/disk/Trash", false}, {"/media/disk/.Trashy", false},    {"/media/disk/rec", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTrashFolder(c.folder), c.trash) << c.folder;
  // Later tests in this process must not inherit the folder.
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
