#pragma once
// A real small volume for the tests of a full disk: a tmpfs of a given size
// mounted over a folder in a private mount namespace of a child process, so
// nothing outside the child sees it.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

// Runs check in the child on a tmpfs mounted over mountPoint with options
// (e.g. "size=4m"); check returns the child's exit code, 0 when everything
// held, else the number of the check that failed. Skips the test where the
// mount is not allowed.
template <typename Check>
void ExpectOnSmallVolume(const std::filesystem::path& mountPoint, const char* options, Check&& check) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, options) != 0)
      _exit(77);
    _exit(check());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "mounting a tmpfs in a private mount namespace needs root";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
