// The single-instance rule without a runtime folder: the lock lives in the
// user's private folder that the named locks use, never in a folder under
// /tmp that another account could make first.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "VyraBrowser/SingleInstance.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

TEST(SingleInstance, WithoutARuntimeFolderTheLockIsInTheUsersCacheFolder) {
  TemporaryFolder home;
  ScopedEnvironment environment;
  environment.Set("XDG_RUNTIME_DIR", std::nullopt);
  environment.Set("XDG_CACHE_HOME", std::nullopt);
  environment.Set("HOME", home.Path().string());
  SingleInstance first;
  ASSERT_EQ(first.Acquire(), SingleInstance::Result::First);
  const std::filesystem::path lock = home.Path() / ".cache" / "Zarvo" / (std::string(kSingleInstanceName) + ".lock");
  struct stat status {};
  ASSERT_EQ(lstat(lock.c_str(), &status), 0) << lock;
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(lstat(lock.parent_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  SingleInstance second;
  EXPECT_EQ(second.Acquire(), SingleInstance::Result::AlreadyRunning);
}

}  // namespace
