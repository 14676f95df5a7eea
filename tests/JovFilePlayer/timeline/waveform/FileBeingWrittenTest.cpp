/*
 * Checks that a file counts as being written for as long as a descriptor is open on it for
 * writing, and no longer. The same path is asked about before, during and after such an open, with
 * its modification time set back so that a recent change cannot be the answer.
 */
#include "platform/win/FileBeingWritten.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "WaveformTestMedia.h"
#include "support/TemporaryFolder.h"

namespace {

TEST(FileBeingWrittenTest, AWriterElsewhereMakesTheFileBeingWritten) {
  TemporaryFolder folder;
  const auto path = folder.File("Müller recording.mp4");
  WriteBytes(path, {1, 2, 3});
  // Written long ago: only the open writer can tell.
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_FALSE(platform::IsFileBeingWritten(platform::WideFromPath(path)));
  const int writer = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  EXPECT_TRUE(platform::IsFileBeingWritten(platform::WideFromPath(path)));
  close(writer);
  EXPECT_FALSE(platform::IsFileBeingWritten(platform::WideFromPath(path)));
  // A path that does not exist gives a plain false.
  EXPECT_FALSE(platform::IsFileBeingWritten(platform::WideFromPath(folder.File("missing.mp4"))));
}

}  // namespace
