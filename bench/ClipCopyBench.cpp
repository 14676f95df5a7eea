// Holds the bandwidth limiter to 8 and to 100 Mbit/s for about ten seconds
// each, once; then copies two 4 GiB files with the clip copy's chunked
// copier, and in the same process and run with std::filesystem::copy_file
// (the kernel's in-kernel copy, as cp does it) and with a plain read/write
// loop of 8 MiB blocks (what dd bs=8M does), each starting with the sources
// out of the page cache and timed until its copies are on disk. The three
// copy in rounds, the one that goes first turning from round to round; each
// side's figure is the median of its rounds with the fastest and slowest in
// brackets, the ratio the median of the rounds' ratios. Prints each figure
// and whether the copier's median ratio to copy_file is within 10 % and the
// limiter within 5 % of its limit; fails only when a measurement could not
// be made. Needs about 17 GiB free beside the program (or in
// VYRA_BENCH_FOLDER).

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "YolFileBrowser/copy/CopyBandwidthLimiter.h"
#include "common/files/ChunkedFileCopy.h"
#include "platform/win/Thread.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;

constexpr std::uint64_t kFileBytes = std::uint64_t{4} << 30;
constexpr int kRounds = 5;

double Seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

bool WriteNoise(const fs::path& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::vector<std::uint64_t> block((8u << 20) / sizeof(std::uint64_t));
  std::mt19937_64 random(static_cast<std::uint64_t>(size) ^ std::hash<std::string>()(path.string()));
  bool ok = true;
  const std::uint64_t blockBytes = block.size() * sizeof(std::uint64_t);
  for (std::uint64_t written = 0; ok && written < size; written += blockBytes) {
    for (auto& word : block) word = random();
    // Exactly size bytes: the rates are worked out from it.
    const auto length = static_cast<std::size_t>(std::min(blockBytes, size - written));
    ok = ::write(fd, block.data(), length) == static_cast<ssize_t>(length);
  }
  ok = ::fsync(fd) == 0 && ok;
  ::close(fd);
  return ok;
}

// Written back and out of the page cache, so every peer reads from the disk.
void Evict(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// Copies with read and write calls of 8 MiB blocks; true when every byte
// was written.
bool CopyInBlocks(const fs::path& from, const fs::path& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::vector<char> block(8u << 20);
  bool ok = source >= 0 && target >= 0;
  for (ssize_t got = 1; ok && got > 0;) {
    got = ::read(source, block.data(), block.size());
    ok = got >= 0 && (got == 0 || ::write(target, block.data(), static_cast<std::size_t>(got)) == got);
  }
  if (source >= 0) ::close(source);
  if (target >= 0) ok = ::close(target) == 0 && ok;
  return ok;
}

// Times one way of copying both sources into folder, syncing the copies
// before the clock stops, and removes the copies.
template <typename Copy>
double TimeCopies(const std::vector<fs::path>& sources, const fs::path& folder, Copy copy) {
  fs::create_directories(folder);
  for (const fs::path& source : sources) Evict(source);
  ::sync();
  const Clock::time_point start = Clock::now();
  for (const fs::path& source : sources)
    if (!copy(source, folder / source.filename())) return -1;
  ::sync();
  const double seconds = Seconds(Clock::now() - start);
  fs::remove_all(folder);
  return seconds;
}

double LimitedRate(const fs::path& folder, INT megabitsPerSecond) {
  const std::uint64_t bytes = CopyBandwidthLimiter::BudgetBytes(megabitsPerSecond) * 20;  // ten seconds
  const fs::path source = folder / "limited.src";
  if (!WriteNoise(source, bytes)) return -1;
  CopyBandwidthLimiter limiter(
      megabitsPerSecond, [] { return platform::GetTickCount(); },
      [](DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  ChunkedCopyOptions options;
  options.chunkBytes = CopyBandwidthLimiter::ChunkBytes(megabitsPerSecond);
  const Clock::time_point start = Clock::now();
  const int result =
      CopyFileInChunks(source, folder / "limited.dst", options, [&](std::uint64_t done, std::uint64_t size) {
        limiter.OnProgress(done, size);
        return true;
      });
  const double seconds = Seconds(Clock::now() - start);
  fs::remove(source);
  fs::remove(folder / "limited.dst");
  if (result != 0) return -1;
  return static_cast<double>(bytes) * 8 / seconds / 1e6;
}

}  // namespace

int main() {
  const char* configured = std::getenv("VYRA_BENCH_FOLDER");
  const fs::path folder = fs::path(configured ? configured : fs::read_symlink("/proc/self/exe").parent_path()) /
                          ("ClipCopyBench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The limiter first, before the large copies leave the disk busy writing back.
  const double rate8 = LimitedRate(folder, 8);
  const double rate100 = LimitedRate(folder, 100);
  const std::vector<fs::path> sources{folder / "first.mp4", folder / "second.mp4"};
  for (const fs::path& source : sources) {
    if (!WriteNoise(source, kFileBytes)) {
      std::fprintf(stderr, "cannot write %s\n", source.c_str());
      fs::remove_all(folder);
      return 1;
    }
  }

  const auto [copyFile, blocks] = bench::Alternate(
      kRounds,
      [&] {
        return TimeCopies(sources, folder / "ours", [](const fs::path& from, const fs::path& to) {
          return CopyFileInChunks(from, to, ChunkedCopyOptions{}, [](std::uint64_t, std::uint64_t) { return true; }) ==
                 0;
        });
      },
      [&] {
        return TimeCopies(sources, folder / "copy_file", [](const fs::path& from, const fs::path& to) {
          std::error_code error;
          return fs::copy_file(from, to, error) && !error;
        });
      },
      [&] { return TimeCopies(sources, folder / "blocks", &CopyInBlocks); });
  fs::remove_all(folder);
  if (copyFile.Failed() || blocks.Failed() || rate8 < 0 || rate100 < 0) {
    std::fprintf(stderr, "a measurement failed\n");
    return 1;
  }
  const double gib = 2.0 * static_cast<double>(kFileBytes) / (1u << 30);
  std::printf("two 4 GiB files, until on disk; ours %.0f MiB/s\n", gib * 1024 / copyFile.OurMedian());
  const bench::RoundsTable table("s", kRounds, 24);
  table.Row("copy of both files", copyFile, "std::filesystem::copy_file",
            std::string("target within 10 %: ") + (copyFile.Ratio().median <= 1.10 ? "met" : "MISSED"));
  table.Row("copy of both files", blocks, "read/write loop of 8 MiB blocks");
  std::printf("limiter: 8 Mbit/s gave %.2f Mbit/s (%s), 100 Mbit/s gave %.2f Mbit/s (%s), target within 5 %%\n", rate8,
              std::abs(rate8 / 8 - 1) <= 0.05 ? "met" : "missed", rate100,
              std::abs(rate100 / 100 - 1) <= 0.05 ? "met" : "missed");
  return 0;
}
