/*
 * Checks small path helpers: which names Windows would refuse, how a byte count is shown as text,
 * how empty folder trees are removed and how access to a file or folder is cut down to its owner.
 * The first two are pure functions tested with tables of cases; the others work on real files in a
 * temporary folder made anew for each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/files/ByteSizeText.h"
#include "common/files/FolderTree.h"
#include "common/files/PathNameRules.h"
#include "platform/text/Path.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;

// Every part of the path counts, folders too, in any letter case and up to its first dot:
// "lpt9.log.old" is refused because of "lpt9", while "a.con" passes. A digit belongs to the
// reserved name only from 1 to 9, so LPT0 and com10 pass.
TEST(PathNameRules, RefusesWindowsReservedNamesAndCharacters) {
  const struct {
    const wchar_t* path;
    BOOL invalid;
  } cases[] = {
      {L"/data/con.txt", TRUE},
      {L"/x/LPT1", TRUE},
      {L"/x/lpt9.log.old", TRUE},
      {L"/x/Aux", TRUE},
      {L"/x/clock$.txt", TRUE},
      {L"/x/nul/file", TRUE},
      {L"/x/LPT0", FALSE},
      {L"/x/console", FALSE},
      {L"/x/com10", FALSE},
      {L"/x/comA", FALSE},
      {L"/x/a.con", FALSE},
      {L"/x/what?.mp4", TRUE},
      {L"/x/a:b", TRUE},
      {L"/x/a|b", TRUE},
      {L"/x/a<b>", TRUE},
      {L"/x/\"quoted\"", TRUE},
      {L"/x/star*", TRUE},
      {L"/x/plain name.mp4", FALSE},
      // A backslash is an ordinary character in a local path...
      {L"/x/con\\y", FALSE},
      // ...and a separator in the UNC form, whose server and share are not checked.
      {L"\\\\server\\share\\con\\y", TRUE},
      {L"\\\\server\\share\\dir\\y.mp4", FALSE},
      {L"//server/share/prn", TRUE},
      {L"//con/share/file", FALSE},
      {L"relative/LPT3.txt", TRUE},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInvalidPathName(c.path), c.invalid) << c.path;
}

// Kilobytes are rounded up, so 1025 bytes give 2 KB; larger units have one decimal, as 1572864 /
// 1048576 = 1.5. The unit is chosen from the exact size before rounding, which is why one byte
// below a gigabyte reads "1024.0 MB".
TEST(ByteSizeText, UsesKilobytesMegabytesOrGigabytes) {
  const struct {
    // The last case, 5 * 1073741824 + 536870912, does not fit in 32 bits.
    std::int64_t bytes;
    const wchar_t* text;
  } cases[] = {
      {0, L"0 KB"},
      {1, L"1 KB"},
      {1023, L"1 KB"},
      {1025, L"2 KB"},
      {1048575, L"1024 KB"},
      {1048576, L"1.0 MB"},
      {1572864, L"1.5 MB"},
      {1073741823, L"1024.0 MB"},
      {1073741824, L"1.0 GB"},
      {5LL * 1073741824 + 536870912, L"5.5 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}

namespace {

// The stream creates no folders, so the parent has to exist. It closes at the end of the
// statement, and the file is complete on return.
void WriteFile(const fs::path& path) { std::ofstream(path) << "x"; }

}  // namespace

TEST(FolderTree, RemovesEmptyBranchesAndKeepsFilesWithTheFoldersAboveThem) {
  TemporaryFolder temporary;
  const fs::path root = temporary.File("TempHDX");
  fs::create_directories(root / "empty" / "deeper" / "deepest");
  fs::create_directories(root / "kept" / "empty");
  WriteFile(root / "kept" / "clip.hdx");

  // FALSE tells that the root is still there, not that nothing was done: the empty branches are
  // gone all the same.
  EXPECT_EQ(RemoveEmptyFolderTree(platform::WideFromPath(root)), FALSE);
  EXPECT_FALSE(fs::exists(root / "empty"));
  EXPECT_FALSE(fs::exists(root / "kept" / "empty"));
  EXPECT_TRUE(fs::exists(root / "kept" / "clip.hdx"));

  fs::remove(root / "kept" / "clip.hdx");
  // With the clip gone, "kept" is empty too, so the same call now takes the whole tree and the
  // root.
  EXPECT_EQ(RemoveEmptyFolderTree(platform::WideFromPath(root)), TRUE);
  EXPECT_FALSE(fs::exists(root));
  EXPECT_EQ(RemoveEmptyFolderTree(platform::WideFromPath(root)), FALSE) << "a missing folder is not removed";
}

TEST(FolderTree, NeverFollowsALinkOutOfTheTree) {
  TemporaryFolder temporary;
  const fs::path outside = temporary.File("outside");
  // An empty folder is just what the removal looks for, so it would vanish if the link were
  // followed.
  fs::create_directories(outside / "empty");
  const fs::path root = temporary.File("tree");
  fs::create_directories(root);
  fs::create_directory_symlink(outside, root / "link");

  // The link itself counts as content, so it stays and keeps the root in place.
  EXPECT_EQ(RemoveEmptyFolderTree(platform::WideFromPath(root)), FALSE);
  EXPECT_TRUE(fs::exists(outside / "empty"));
  EXPECT_TRUE(fs::is_symlink(root / "link"));
  EXPECT_EQ(RemoveEmptyFolderTree(platform::WideFromPath(root / "link")), FALSE)
      << "the folder itself may not be a link";
  EXPECT_TRUE(fs::exists(outside / "empty"));
}

TEST(FolderTree, LeavesFilesAndFoldersToTheirOwnerAlone) {
  TemporaryFolder temporary;
  const fs::path file = temporary.File("ClipCache.db");
  WriteFile(file);
  // The file starts as 0646 and the folder below as 0777. The modes are set outright because those
  // of new files depend on the umask.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read | fs::perms::others_write);
  const fs::path folder = temporary.File("Thumbnails");
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::all);
  const fs::path target = temporary.File("target");
  WriteFile(target);
  fs::permissions(target, fs::perms::all);
  fs::create_symlink(target, temporary.File("link"));

  // The call takes away what group and others may do and leaves the owner's rights: 0646 becomes
  // 0600 and 0777 becomes 0700. A link and a missing path are passed in too, and neither may
  // disturb the test.
  SetEveryoneFullAccess(platform::WideFromPath(file));
  SetEveryoneFullAccess(platform::WideFromPath(folder));
  SetEveryoneFullAccess(platform::WideFromPath(temporary.File("link")));
  SetEveryoneFullAccess(platform::WideFromPath(temporary.File("missing")));

  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::all) << "a link's target is not touched";
}
