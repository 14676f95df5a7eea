// The watches of a folder tree on a file system whose listings give no entry
// types: an ext2 volume made without its "filetype" feature, mounted from a
// loop device in a private mount namespace of a child process.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "YolFileBrowser/watcher/InotifyTree.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNotMounted = 77;

// The child's checks: 0 when all held, the number of the one that failed, or
// 10 + the count of watched folders when that is not the four made.
int WatchTreeOnVolume(const fs::path& volume) {
  const fs::path root = volume / "records";
  std::error_code error;
  fs::create_directories(root / "day1" / "case1", error);
  fs::create_directories(root / "day2", error);
  std::ofstream(root / "day1" / "clip.mp4") << "x";
  if (error) return 1;
  const int fd = inotify_init1(IN_CLOEXEC);
  if (fd < 0) return 2;
  InotifyTree tree(fd);
  if (!tree.Watch(root.string(), true)) return 3;
  // The root, day1, day1/case1 and day2; the file is no folder.
  const int result = tree.Count() == 4 ? 0 : 10 + static_cast<int>(tree.Count());
  ::close(fd);
  return result;
}

TEST(InotifyTreeTest, FoldersOfAFileSystemWithoutEntryTypesAreWatchedToo) {
  TemporaryFolder folder;
  const fs::path image = folder.File("untyped.img");
  const fs::path volume = folder.File("volume");
  fs::create_directories(volume);
  const ProgramResult made = RunProgram({"mke2fs", "-q", "-t", "ext2", "-O", "^filetype", "-F", image.string(), "2M"});
  if (made.exitCode != 0) GTEST_SKIP() << "mke2fs is not available: " << made.errors;

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        RunProgram({"mount", "-o", "loop", image.string(), volume.string()}).exitCode != 0)
      _exit(kNotMounted);
    _exit(WatchTreeOnVolume(volume));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNotMounted) GTEST_SKIP() << "mounting a loop device needs root and a free loop device";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
