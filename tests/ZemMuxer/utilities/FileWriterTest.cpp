#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ZemMuxer/utilities/FileWriter.h"
#include "platform/text/Utf.h"
#include "support/MediaFixture.h"
#include "support/TemporaryFolder.h"

namespace {

using UMC::FileWriter;
using UMC::FileWriterParams;

FileWriterParams ParamsFor(const std::filesystem::path& path) {
  FileWriterParams params;
  params.fileName = platform::Utf8ToWide(path.string());
  return params;
}

TEST(FileWriter, WritesAndPositionsAFileItMakesNew) {
  const TemporaryFolder folder;
  const std::filesystem::path path = folder.File("out.bin");
  FileWriterParams params = ParamsFor(path);
  FileWriter writer;
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  std::int64_t size = 6;
  ASSERT_EQ(writer.PutData("abcdef", size), UMC::UMC_OK);
  EXPECT_EQ(size, 6);

  std::uint32_t low = 0;
  std::uint32_t high = 7;
  ASSERT_EQ(writer.GetPosition(&low, &high), UMC::UMC_OK);
  EXPECT_EQ(low, 6u);
  EXPECT_EQ(high, 0u);
  ASSERT_EQ(writer.SetPosition(static_cast<std::uint32_t>(-4), nullptr, UMC::SeekOrigin::Current), UMC::UMC_OK);
  size = 2;
  ASSERT_EQ(writer.PutData("XY", size), UMC::UMC_OK);

  // Beyond 4 GiB through the high part (sparse: nothing is written there).
  const std::uint32_t one = 1;
  ASSERT_EQ(writer.SetPosition(16, &one, UMC::SeekOrigin::Begin), UMC::UMC_OK);
  ASSERT_EQ(writer.GetPosition(&low, &high), UMC::UMC_OK);
  EXPECT_EQ(low, 16u);
  EXPECT_EQ(high, 1u);
  ASSERT_EQ(writer.SetPosition(0, nullptr, UMC::SeekOrigin::End), UMC::UMC_OK);
  EXPECT_EQ(writer.SetPosition(static_cast<std::uint32_t>(-100), nullptr, UMC::SeekOrigin::Begin), UMC::UMC_ERR_FAILED);

  size = 0;
  EXPECT_EQ(writer.PutData("ignored", size), UMC::UMC_OK);
  size = 3;
  EXPECT_EQ(writer.PutData(nullptr, size), UMC::UMC_ERR_NULL_PTR);
  EXPECT_EQ(size, 0);
  ASSERT_EQ(writer.Close(), UMC::UMC_OK);
  EXPECT_EQ(ReadWholeFile(path.string()), "abXYef");
}

TEST(FileWriter, AnswersWithAStatusWhenNotOpen) {
  FileWriter writer;
  std::int64_t size = 4;
  EXPECT_EQ(writer.PutData("data", size), UMC::UMC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(size, 0);
  std::uint32_t low = 0;
  EXPECT_EQ(writer.GetPosition(&low, nullptr), UMC::UMC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(writer.SetPosition(0, nullptr, UMC::SeekOrigin::Begin), UMC::UMC_ERR_NOT_INITIALIZED);

  UMC::DataWriterParams notAFile;
  EXPECT_EQ(writer.Init(&notAFile), UMC::UMC_ERR_NULL_PTR);
  EXPECT_EQ(writer.Init(nullptr), UMC::UMC_ERR_NULL_PTR);
  const TemporaryFolder folder;
  FileWriterParams missingFolder = ParamsFor(folder.File("missing/out.bin"));
  EXPECT_EQ(writer.Init(&missingFolder), UMC::UMC_ERR_FAILED);

  FileWriterParams params = ParamsFor(folder.File("out.bin"));
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  EXPECT_EQ(writer.GetPosition(nullptr, nullptr), UMC::UMC_ERR_NULL_PTR);
}

TEST(FileWriter, TakesPathsLongerThan1024Characters) {
  const TemporaryFolder folder;
  std::filesystem::path deep = folder.Path();
  const std::string level = std::string(60, 'x') + " Müller 山田";
  while (deep.string().size() < 1400) deep /= level;
  std::filesystem::create_directories(deep);
  const std::filesystem::path path = deep / "out.bin";
  FileWriterParams params = ParamsFor(path);
  FileWriter writer;
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  std::int64_t size = 4;
  ASSERT_EQ(writer.PutData("deep", size), UMC::UMC_OK);
  writer.Close();
  EXPECT_EQ(ReadWholeFile(path.string()), "deep");
}

// What a child in a private mount namespace saw writing 2 MiB to a 1 MiB
// file system: 0 when PutData reported the short write, 77 when the
// namespace could not be made.
int WriteToFullFileSystem(const std::filesystem::path& mountPoint) {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 77;
  const auto writeFile = [](const char* path, const std::string& text) {
    const int descriptor = open(path, O_WRONLY | O_CLOEXEC);
    const bool written = descriptor >= 0 && write(descriptor, text.data(), text.size()) == ssize_t(text.size());
    if (descriptor >= 0) close(descriptor);
    return written;
  };
  if (!writeFile("/proc/self/setgroups", "deny") ||
      !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
      mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
    return 77;
  }
  FileWriterParams params = ParamsFor(mountPoint / "full.bin");
  FileWriter writer;
  if (writer.Init(&params) != UMC::UMC_OK) return 2;
  const std::vector<std::uint8_t> bytes(2 << 20, 0x42);
  std::int64_t size = static_cast<std::int64_t>(bytes.size());
  const UMC::Status status = writer.PutData(bytes.data(), size);
  if (status != UMC::UMC_ERR_FAILED) return 3;
  if (size <= 0 || size >= static_cast<std::int64_t>(bytes.size())) return 4;
  if (writer.LastWriteError() != ENOSPC) return 5;
  // What was written is kept and says so.
  std::uint32_t low = 0;
  if (writer.GetPosition(&low, nullptr) != UMC::UMC_OK || low != static_cast<std::uint32_t>(size)) return 6;
  std::int64_t more = 4096;
  if (writer.PutData(bytes.data(), more) != UMC::UMC_ERR_FAILED || more != 0) return 7;
  return 0;
}

TEST(FileWriter, AFullDiskIsAFailureNotATruncatedSuccess) {
  const TemporaryFolder folder;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(WriteToFullFileSystem(folder.Path()));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
