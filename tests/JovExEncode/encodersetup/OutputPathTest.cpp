/*
 * Checks that GetOutputPath yields a path only when the destination folder exists or can be made,
 * takes a test file and has enough free space. Jobs come from MakeTestJob and folders are real
 * ones on disk, while the free space of the first test is set through a replaced statvfs. Failures
 * are told apart by result code and by the logged error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

#include "JovExEncode/encodersetup/OutputPath.h"
#include "TeskEncodeResult.h"
#include "TestJob.h"
#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingTeskLogger::Level;

// A global, because FakeStatVfs is passed as a plain function pointer and cannot carry state of
// its own.
std::uint64_t gFreeBytes = 0;

int FakeStatVfs(const char*, struct statvfs* result) {
  *result = {};
  // With fragments of one byte, the number of available blocks is the number of free bytes.
  result->f_frsize = 1;
  result->f_bavail = gFreeBytes;
  return 0;
}

struct FreeSpaceCase {
  std::uint64_t free;
  HRESULT result;
};

// The limit is 100 * 1024 * 1024 = 104857600 bytes and is itself enough; one byte less is a full
// disk.
TEST(OutputPath, NeedsOneHundredMebibytesFree) {
  TemporaryFolder folder;
  // The folder does not exist yet, and the path has a space and letters outside ASCII, which must
  // come back unchanged.
  const std::wstring output = platform::WideFromPath(folder.File("sub dir/Müller 山田.mp4"));
  const VolumeProbe volume(&::statfs, &FakeStatVfs);
  for (const FreeSpaceCase c : {FreeSpaceCase{104857599, TESK_E_DISK_FULL}, FreeSpaceCase{104857600, S_OK},
                                FreeSpaceCase{0, TESK_E_DISK_FULL}}) {
    gFreeBytes = c.free;
    auto logger = RecordingTeskLogger::Create();
    std::wstring path;
    INT overwrite = -1;
    EXPECT_EQ(c.result, GetOutputPath(MakeTestJob(output).Get(), logger.Get(), volume, &path, &overwrite)) << c.free;
    // Both sides are truth values: the path is filled in on success and must differ from the
    // destination on failure.
    EXPECT_EQ(c.result == S_OK, path == output);
    EXPECT_EQ(c.result != S_OK, logger->Contains(Level::Error, L"No free disk space available. : " +
                                                                   platform::WideFromPath(folder.File("sub dir"))));
  }
  // The folder was made on the way and the write test left nothing behind.
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("sub dir")));
  EXPECT_TRUE(std::filesystem::is_empty(folder.File("sub dir")));
}

TEST(OutputPath, AFolderThatTakesNoFileFailsWithCreateFile) {
  TemporaryFolder folder;
  // The write test's own name is taken by a folder: no file can be created there.
  std::filesystem::create_directory(folder.File("out.mp4.xxxxxxxxtmp"));
  auto logger = RecordingTeskLogger::Create();
  std::wstring path;
  INT overwrite = 0;
  EXPECT_EQ(TESK_E_CREATE_FILE, GetOutputPath(MakeTestJob(platform::WideFromPath(folder.File("out.mp4"))).Get(),
                                              logger.Get(), VolumeProbe(), &path, &overwrite));
  EXPECT_TRUE(logger->Contains(Level::Error, L"cannot create dummy test file"));
  EXPECT_TRUE(path.empty());
}

TEST(OutputPath, AFolderThatCannotBeMadeFailsWithCreateFile) {
  TemporaryFolder folder;
  // The stream is a temporary, so the file is written and closed by the end of this statement. A
  // file where a folder is needed makes the creation fail.
  std::ofstream(folder.File("plain file")) << "x";
  auto logger = RecordingTeskLogger::Create();
  std::wstring path;
  INT overwrite = 0;
  EXPECT_EQ(TESK_E_CREATE_FILE,
            GetOutputPath(MakeTestJob(platform::WideFromPath(folder.File("plain file/below/out.mp4"))).Get(),
                          logger.Get(), VolumeProbe(), &path, &overwrite));
  EXPECT_TRUE(logger->Contains(Level::Error, L"cannot create dest folder : "));
  EXPECT_TRUE(logger->Contains(Level::Error, L"SHCreateDirectoryEx() err "));
}

TEST(OutputPath, AJobWithoutDestinationIsRefused) {
  auto logger = RecordingTeskLogger::Create();
  std::wstring path;
  INT overwrite = 0;
  // MakeTestJob skips SetDestination for an empty string, so the job has no destination at all.
  EXPECT_TRUE(FAILED(GetOutputPath(MakeTestJob(L"").Get(), logger.Get(), VolumeProbe(), &path, &overwrite)));
  // Comparing the whole list proves that no further error is logged.
  EXPECT_EQ(std::vector<std::wstring>{L"dest folder not set"}, logger->Texts(Level::Error));
}

}  // namespace
