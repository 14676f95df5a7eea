// Copies two 2 GiB stills through the copy exporter's Export (folder picker
// and message boxes answered by a script) and, in the same process and run,
// with std::filesystem::copy_file (the kernel's in-kernel copy, as cp does
// it), each starting with the sources out of the page cache and timed until
// its copies are on disk. The two copy in rounds, the side that goes first
// alternating; each side's figure is the median of its rounds with the
// fastest and slowest in brackets, the ratio the median of the rounds'
// ratios. Prints both and whether the exporter's median ratio is within
// 10 % of copy_file; fails only when a measurement could not be made. Needs
// about 8 GiB free beside the program (or in VYRA_BENCH_FOLDER).

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "JovExCopy/exporter/CJovExCopy.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedPickers.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;

constexpr std::uint64_t kFileBytes = std::uint64_t{2} << 30;
constexpr int kRounds = 5;

bool WriteNoise(const fs::path& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::vector<std::uint64_t> block((8u << 20) / sizeof(std::uint64_t));
  std::mt19937_64 random(size ^ std::hash<std::string>()(path.string()));
  const std::uint64_t blockBytes = block.size() * sizeof(std::uint64_t);
  bool ok = true;
  for (std::uint64_t written = 0; ok && written < size; written += blockBytes) {
    for (auto& word : block) word = random();
    const auto length = static_cast<std::size_t>(std::min(blockBytes, size - written));
    ok = ::write(fd, block.data(), length) == static_cast<ssize_t>(length);
  }
  ok = ::fsync(fd) == 0 && ok;
  ::close(fd);
  return ok;
}

// Written back and out of the page cache, so both sides read from the disk.
void Evict(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// Times copying every source into folder until on disk; -1 on failure.
template <typename Copy>
double TimeCopies(const std::vector<fs::path>& sources, const fs::path& folder, Copy copy) {
  fs::create_directories(folder);
  for (const fs::path& source : sources) Evict(source);
  ::sync();
  const Clock::time_point start = Clock::now();
  if (!copy(folder)) return -1;
  ::sync();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  fs::remove_all(folder);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  const char* configured = std::getenv("VYRA_BENCH_FOLDER");
  const fs::path folder = fs::path(configured ? configured : fs::read_symlink("/proc/self/exe").parent_path()) /
                          ("CopyExporterBench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "data");
  const std::vector<fs::path> sources{folder / "first.jpg", folder / "second.jpg"};
  for (const fs::path& source : sources) {
    if (!WriteNoise(source, kFileBytes)) {
      std::fprintf(stderr, "cannot write %s\n", source.c_str());
      fs::remove_all(folder);
      return 1;
    }
  }

  ScriptedMessageBoxes boxes;
  ScriptedPickers pickers;
  ScopedServices services;
  services->messageBoxes = &boxes;
  services->files = &pickers;
  const platform::ComPtr<FakeProduct> product = FakeProduct::Create(platform::WideFromPath(folder / "data"));
  platform::ComPtr<IJovExporter> exporter;
  platform::ComPtr<IJovStillExporter> still;
  if (platform::CreateComObject<CJovExCopy, IJovExporter>(
          exporter.ReleaseAndGetAddressOf(), [](CJovExCopy& object) { return object.Init(); }, product.Get(),
          nullptr) != S_OK ||
      exporter.As(still) != S_OK) {
    std::fprintf(stderr, "no copy exporter\n");
    fs::remove_all(folder);
    return 1;
  }
  std::vector<_JOV_UI_STATE_MARKER_INFO> markers(sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    const std::wstring path = platform::WideFromPath(sources[i]);
    path.copy(markers[i].filePath, path.size());
  }

  const bench::Rounds rounds = bench::Alternate(
      kRounds,
      [&] {
        return TimeCopies(sources, folder / "ours", [&](const fs::path& target) {
          pickers.AnswerPath(platform::WideFromPath(target));
          return still->Export(nullptr, nullptr, nullptr, static_cast<int>(markers.size()), markers.data()) == S_OK;
        });
      },
      [&] {
        return TimeCopies(sources, folder / "copy_file", [&](const fs::path& target) {
          for (const fs::path& source : sources) {
            std::error_code error;
            if (!fs::copy_file(source, target / source.filename(), error) || error) return false;
          }
          return true;
        });
      });
  still = nullptr;
  exporter = nullptr;
  fs::remove_all(folder);
  if (rounds.Failed()) {
    std::fprintf(stderr, "a measurement failed\n");
    return 1;
  }
  const double gib = 2.0 * static_cast<double>(kFileBytes) / (1u << 30);
  std::printf("two 2 GiB files, until on disk; ours %.0f MiB/s\n", gib * 1024 / rounds.OurMedian());
  const bench::RoundsTable table("s", kRounds, 24);
  table.Row("copy export of both", rounds, "std::filesystem::copy_file",
            std::string("target within 10 %: ") + (rounds.Ratio().median <= 1.10 ? "met" : "MISSED"));
  return 0;
}
