/*
 * Tests CFileCacheWriter, which holds small writes in memory and sends large ones to the file
 * directly. The tests compare the position it reports with the size on disk, and check that cached
 * bytes reach the file in order before a large write, a seek or Close. Disk errors can therefore
 * show up later than the put that caused them, which the full-disk functions look for. The stress
 * test asks for positions on one thread while another writes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SmallFileSystem.h"
#include "ZemMuxer/writers/CFileCacheWriter.h"
#include "platform/text/Utf.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using UMC::CFileCacheWriter;

// 64 bits wide, as PutData takes its size by reference to a std::int64_t.
constexpr std::int64_t kMiB = 1 << 20;

UMC::FileWriterParams ParamsFor(const std::filesystem::path& path) {
  UMC::FileWriterParams params;
  params.fileName = platform::Utf8ToWide(path.string());
  return params;
}

// Adding i / 4096 shifts the pattern by one in each 4 KiB block, so a misplaced block shows: with
// seed 1, byte 0 is 1 and byte 4096 is 2. The pattern repeats after 1 MiB, so different seeds are
// needed to tell buffers apart.
std::vector<std::uint8_t> Bytes(std::int64_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i / 4096 + i);
  return bytes;
}

std::uint64_t Position(CFileCacheWriter& writer) {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  EXPECT_EQ(writer.GetPosition(&low, &high), UMC::UMC_OK);
  // The cast must come before the shift, since shifting a 32-bit value by 32 is undefined.
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

std::uint64_t SizeOnDisk(const std::filesystem::path& path) { return std::filesystem::file_size(path); }

TEST(CFileCacheWriter, CachesSmallWritesAndPassesLargeOnesStraightThrough) {
  const TemporaryFolder folder;
  const std::filesystem::path path = folder.File("Müller 山田.mp4");
  UMC::FileWriterParams params = ParamsFor(path);
  CFileCacheWriter writer;
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);

  const std::vector<std::uint8_t> first = Bytes(kMiB, 1);
  std::int64_t size = kMiB;
  ASSERT_EQ(writer.PutData(first.data(), size), UMC::UMC_OK);
  EXPECT_EQ(size, kMiB);
  EXPECT_EQ(Position(writer), static_cast<std::uint64_t>(kMiB));  // counted before it reached the disk
  EXPECT_EQ(SizeOnDisk(path), 0u);

  const std::vector<std::uint8_t> large = Bytes(3 * kMiB, 2);
  size = 3 * kMiB;
  ASSERT_EQ(writer.PutData(large.data(), size), UMC::UMC_OK);
  EXPECT_EQ(size, 3 * kMiB);
  EXPECT_EQ(SizeOnDisk(path), static_cast<std::uint64_t>(4 * kMiB));  // the cached MiB first, then the 3 MiB
  EXPECT_EQ(Position(writer), static_cast<std::uint64_t>(4 * kMiB));

  // A rewrite of the first four bytes, as a finished box header is.
  ASSERT_EQ(writer.SetPosition(0, nullptr, UMC::SeekOrigin::Begin), UMC::UMC_OK);
  size = 4;
  ASSERT_EQ(writer.PutData("moov", size), UMC::UMC_OK);
  EXPECT_EQ(Position(writer), 4u);
  // moov may still be in the cache here. It has to be written at offset 0 before the file position
  // moves, or it would land at the end.
  ASSERT_EQ(writer.SetPosition(0, nullptr, UMC::SeekOrigin::End), UMC::UMC_OK);
  size = 3;
  ASSERT_EQ(writer.PutData("end", size), UMC::UMC_OK);
  ASSERT_EQ(writer.Close(), UMC::UMC_OK);

  std::string expected(first.begin(), first.end());
  expected.append(large.begin(), large.end());
  expected.replace(0, 4, "moov");
  expected += "end";
  // Compares inside EXPECT_TRUE, so a mismatch does not print two strings of 4 MiB.
  EXPECT_TRUE(ReadWholeFile(path.string()) == expected);
}

TEST(CFileCacheWriter, AnswersWithAStatusWithoutAFile) {
  CFileCacheWriter writer;
  std::int64_t size = 4;
  EXPECT_EQ(writer.PutData("data", size), UMC::UMC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(size, 0);
  std::uint32_t low = 0;
  EXPECT_EQ(writer.GetPosition(&low, nullptr), UMC::UMC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(writer.SetPosition(0, nullptr, UMC::SeekOrigin::Begin), UMC::UMC_ERR_NOT_INITIALIZED);
  UMC::DataWriterParams notAFile;
  EXPECT_EQ(writer.Init(&notAFile), UMC::UMC_ERR_NULL_PTR);
  const TemporaryFolder folder;
  UMC::FileWriterParams missing = ParamsFor(folder.File("missing/out.mp4"));
  EXPECT_EQ(writer.Init(&missing), UMC::UMC_ERR_FAILED);
  EXPECT_EQ(writer.LastWriteError(), ENOENT);
  // Close after a failed Init has nothing to write and succeeds.
  EXPECT_EQ(writer.Close(), UMC::UMC_OK);
}

// 1.5 MiB in small pieces fit the cache; writing them out to a 1 MiB file
// system fails, and Close says so.
int CloseOnFullFileSystem(const std::filesystem::path& folder) {
  UMC::FileWriterParams params = ParamsFor(folder / "full.mp4");
  CFileCacheWriter writer;
  if (writer.Init(&params) != UMC::UMC_OK) return 2;
  const std::vector<std::uint8_t> piece = Bytes(64 * 1024, 3);
  // 24 pieces of 64 KiB make 1.5 MiB. Each put succeeds because the full disk has not been touched
  // yet.
  for (int i = 0; i < 24; ++i) {
    std::int64_t size = static_cast<std::int64_t>(piece.size());
    if (writer.PutData(piece.data(), size) != UMC::UMC_OK) return 3;
  }
  if (writer.Close() != UMC::UMC_ERR_FAILED) return 4;
  // The error code must still be readable after Close.
  return writer.LastWriteError() == ENOSPC ? 0 : 5;
}

// A piece that makes the cache overflow onto a full disk is refused whole.
int PutOnFullFileSystem(const std::filesystem::path& folder) {
  UMC::FileWriterParams params = ParamsFor(folder / "full.mp4");
  CFileCacheWriter writer;
  if (writer.Init(&params) != UMC::UMC_OK) return 2;
  // The first 1.5 MiB stay in the cache. The second piece forces them out, and they do not fit on
  // the 1 MiB disk.
  const std::vector<std::uint8_t> piece = Bytes(1536 * 1024, 4);
  std::int64_t size = static_cast<std::int64_t>(piece.size());
  if (writer.PutData(piece.data(), size) != UMC::UMC_OK) return 3;
  size = static_cast<std::int64_t>(piece.size());
  if (writer.PutData(piece.data(), size) != UMC::UMC_ERR_FAILED || size != 0) return 4;
  return 0;
}

TEST(CFileCacheWriter, AFullDiskFailsTheWriteThatMeetsIt) {
  for (const auto& body : {CloseOnFullFileSystem, PutOnFullFileSystem}) {
    // Each body gets a folder of its own, so the second does not start on what the first left
    // behind.
    const TemporaryFolder folder;
    const int result = RunOnSmallFileSystem(folder.Path(), [&] { return body(folder.Path()); });
    // Skipping returns from the whole test, so the second body is not tried either.
    if (result == kNoPrivateMountNamespace) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(result, 0);
  }
}

// One thread writes pieces of every size (some larger than the cache) and
// moves to the end now and then, which writes the cache out; another asks
// for the position all the while. Each answer lies between the bytes
// written before the question and those written after it.
TEST(CFileCacheWriterStress, PositionsCountEveryByteWhileAnotherThreadWrites) {
  const TemporaryFolder folder;
  UMC::FileWriterParams params = ParamsFor(folder.File("stress.mp4"));
  CFileCacheWriter writer;
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);

  std::atomic<std::uint64_t> accepted{0};  // bytes of finished calls
  std::atomic<std::uint64_t> offered{0};   // bytes of finished calls and the current one
  std::atomic<bool> done{false};
  std::atomic<bool> writerFailed{false};
  std::thread producer([&] {
    std::mt19937 random(7);
    // Holds the longest piece, which is one byte short of 3 MiB.
    const std::vector<std::uint8_t> bytes = Bytes(3 * kMiB, 5);
    std::uint64_t total = 0;
    for (int call = 0; call < 3000; ++call) {
      // About one call in 50 writes 2 MiB or more; the others write 0 to 19999 bytes.
      const std::int64_t length = random() % 50 == 0 ? 2 * kMiB + static_cast<std::int64_t>(random() % kMiB)
                                                     : static_cast<std::int64_t>(random() % 20000);
      // Raised before the put, while accepted is raised after it. A position read during the put
      // then lies between the two, however much of the piece has been counted.
      offered = total + static_cast<std::uint64_t>(length);
      std::int64_t size = length;
      if (writer.PutData(bytes.data(), size) != UMC::UMC_OK || size != length) writerFailed = true;
      total += static_cast<std::uint64_t>(length);
      accepted = total;
      // Writing always happens at the end, so this seek empties the cache without changing the
      // position.
      if (random() % 100 == 0 && writer.SetPosition(0, nullptr, UMC::SeekOrigin::End) != UMC::UMC_OK) {
        writerFailed = true;
      }
    }
    done = true;
  });
  int outOfRange = 0;
  int questions = 0;
  while (!done) {
    // The order of these three reads matters: reading accepted after the question, or offered
    // before it, could report a correct position as out of range.
    const std::uint64_t before = accepted;
    const std::uint64_t position = Position(writer);
    const std::uint64_t after = offered;
    if (position < before || position > after) ++outOfRange;
    ++questions;
  }
  // After the join no put is under way, so the position must match accepted exactly.
  producer.join();
  EXPECT_FALSE(writerFailed);
  EXPECT_EQ(outOfRange, 0);
  EXPECT_GT(questions, 0);
  EXPECT_EQ(Position(writer), accepted.load());
  ASSERT_EQ(writer.Close(), UMC::UMC_OK);
  EXPECT_EQ(std::filesystem::file_size(folder.File("stress.mp4")), accepted.load());
}

}  // namespace
