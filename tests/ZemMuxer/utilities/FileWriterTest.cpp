/*
 * Runs FileWriter against real files: small writes with seeks, calls without an open file, a path
 * beyond 1024 characters and a disk that fills up. PutData's size is both input and output, so the
 * tests set it before each put and read the accepted count from it afterwards. The full-disk steps
 * are a plain function run through RunOnSmallFileSystem, and the test judges them by the integer
 * that comes back.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "SmallFileSystem.h"
#include "ZemMuxer/utilities/FileWriter.h"
#include "platform/text/Utf.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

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
  // Starts at a wrong value, so a GetPosition that left the high part alone would be noticed.
  std::uint32_t high = 7;
  ASSERT_EQ(writer.GetPosition(&low, &high), UMC::UMC_OK);
  EXPECT_EQ(low, 6u);
  EXPECT_EQ(high, 0u);
  // Without a high part the low one counts as a signed offset: 6 - 4 = 2, so XY replaces cd and
  // the file ends as abXYef.
  ASSERT_EQ(writer.SetPosition(static_cast<std::uint32_t>(-4), nullptr, UMC::SeekOrigin::Current), UMC::UMC_OK);
  size = 2;
  ASSERT_EQ(writer.PutData("XY", size), UMC::UMC_OK);

  // Beyond 4 GiB through the high part (sparse: nothing is written there).
  const std::uint32_t one = 1;
  // The target is 1 * 2^32 + 16 = 4294967312.
  ASSERT_EQ(writer.SetPosition(16, &one, UMC::SeekOrigin::Begin), UMC::UMC_OK);
  ASSERT_EQ(writer.GetPosition(&low, &high), UMC::UMC_OK);
  EXPECT_EQ(low, 16u);
  EXPECT_EQ(high, 1u);
  ASSERT_EQ(writer.SetPosition(0, nullptr, UMC::SeekOrigin::End), UMC::UMC_OK);
  EXPECT_EQ(writer.SetPosition(static_cast<std::uint32_t>(-100), nullptr, UMC::SeekOrigin::Begin), UMC::UMC_ERR_FAILED);

  size = 0;
  EXPECT_EQ(writer.PutData("ignored", size), UMC::UMC_OK);
  size = 3;
  // A refused put must set size to 0 rather than leave the 3 standing.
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

  // Parameters that are not FileWriterParams get the same answer as a null pointer.
  UMC::DataWriterParams notAFile;
  EXPECT_EQ(writer.Init(&notAFile), UMC::UMC_ERR_NULL_PTR);
  EXPECT_EQ(writer.Init(nullptr), UMC::UMC_ERR_NULL_PTR);
  const TemporaryFolder folder;
  FileWriterParams missingFolder = ParamsFor(folder.File("missing/out.bin"));
  EXPECT_EQ(writer.Init(&missingFolder), UMC::UMC_ERR_FAILED);

  // The same writer must still open after the three failed Init calls.
  FileWriterParams params = ParamsFor(folder.File("out.bin"));
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  EXPECT_EQ(writer.GetPosition(nullptr, nullptr), UMC::UMC_ERR_NULL_PTR);
}

TEST(FileWriter, TakesPathsLongerThan1024Characters) {
  const TemporaryFolder folder;
  std::filesystem::path deep = folder.Path();
  // The loop counts UTF-8 bytes, not characters: with its separator a level adds 76 bytes but 71
  // characters, so 1400 bytes still means well over 1024 characters.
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

// Writes 2 MiB to a 1 MiB file system; 0 when PutData reported the short
// write.
int WriteToFullFileSystem(const std::filesystem::path& folder) {
  // Each check returns its own nonzero number, which tells the test which step went wrong.
  FileWriterParams params = ParamsFor(folder / "full.bin");
  FileWriter writer;
  if (writer.Init(&params) != UMC::UMC_OK) return 2;
  const std::vector<std::uint8_t> bytes(2 << 20, 0x42);
  std::int64_t size = static_cast<std::int64_t>(bytes.size());
  const UMC::Status status = writer.PutData(bytes.data(), size);
  if (status != UMC::UMC_ERR_FAILED) return 3;
  // The put must fail part way: some bytes fitted, but not all 2 MiB.
  if (size <= 0 || size >= static_cast<std::int64_t>(bytes.size())) return 4;
  if (writer.LastWriteError() != ENOSPC) return 5;
  // What was written is kept and says so.
  std::uint32_t low = 0;
  if (writer.GetPosition(&low, nullptr) != UMC::UMC_OK || low != static_cast<std::uint32_t>(size)) return 6;
  // The disk is still full, so a further put must take nothing.
  std::int64_t more = 4096;
  if (writer.PutData(bytes.data(), more) != UMC::UMC_ERR_FAILED || more != 0) return 7;
  return 0;
}

TEST(FileWriter, AFullDiskIsAFailureNotATruncatedSuccess) {
  const TemporaryFolder folder;
  const int result = RunOnSmallFileSystem(folder.Path(), [&] { return WriteToFullFileSystem(folder.Path()); });
  if (result == kNoPrivateMountNamespace) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(result, 0);
}

}  // namespace
