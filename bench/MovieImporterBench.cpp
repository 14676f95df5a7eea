// Scans 5,000 short H.264 movies with the movie importer plug-in, as the
// browser does: the first check, by a new importer each round, opens every
// file with the reader engine; the second confirms the known ones by a 4 KiB
// read each, paced 1 ms apart on a local drive. The peers, in the same
// process and run over the same tree, each on one thread of the lowest
// priority as the importer's check thread is: for the first scan, the
// plain library calls learn of every file what the importer must (the hash
// of its head, its streams, its picture count and a decoded picture, as the
// reader's open proves that a file decodes); for the second, a walk that
// opens every file and hashes its first 4 KiB with SHA-256, whose time plus
// the pacing budget (files x 1 ms) is the second scan's bound. Ours and the
// peers take turns, the side that starts changing each round; each row
// gives each side's median with the spread of its rounds and the median of
// the per-round ratios.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "ImporterBench.h"
#include "MovieParsePeer.h"
#include "YolImporter.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"
#include "platform/win/Thread.h"

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 50;
constexpr int kFiles = kFolders * kFilesPerFolder;
constexpr double kPaceSeconds = 0.001;
// Odd, so that the median is one round's figure.
constexpr int kRounds = 5;

using Series = std::vector<double>;

using platform::ComPtr;

bool WriteTree(const std::filesystem::path& root) {
  const std::filesystem::path movie = root / "source.mp4";
  const std::string make =
      "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=duration=1:size=160x120:rate=25 "
      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p \"" +
      movie.string() + "\"";
  if (std::system(make.c_str()) != 0) return false;
  for (int f = 0; f < kFolders; ++f) {
    const auto folder = root / "tree" / ("day" + std::to_string(f));
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kFilesPerFolder; ++i)
      std::filesystem::copy_file(movie, folder / ("rec" + std::to_string(i) + ".mp4"));
  }
  return true;
}

// Seconds for the plain library calls to learn of every file under the
// tree what the importer must; a negative value when a file could not be
// read. parsed receives the number of files.
double ParseEveryFile(const std::filesystem::path& tree, std::size_t& parsed) {
  parsed = 0;
  const auto start = bench::Clock::now();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
    if (!entry.is_regular_file()) continue;
    if (!bench::ParseMovie(entry.path().string())) return -1;
    ++parsed;
  }
  return std::chrono::duration<double>(bench::Clock::now() - start).count();
}

// The milliseconds of a new importer's first scan over the tree, its second
// scan's added to second; -1 when the importer could not be made or the
// first scan listed fewer clips than files.
double ScanWithNewImporter(CreateYolImporterFunction create, const std::filesystem::path& tree, Series& second) {
  ComPtr<IYolImporter> importer;
  if (FAILED(create(importer.ReleaseAndGetAddressOf(), nullptr, nullptr))) return -1;
  auto folder = ComPtr<bench::BenchFolder>(new bench::BenchFolder(platform::WideFromPath(tree)));
  if (FAILED(importer->AddFolder(folder.Get()))) return -1;
  const double first = bench::RunCheck(importer.Get()) * 1000;
  const bool listed = importer->GetClipCount() == static_cast<ULONG>(kFiles);
  second.push_back(bench::RunCheck(importer.Get()) * 1000);
  return listed ? first : -1;
}

// What work returns, worked out on a new thread of the lowest priority.
template <typename Work>
double OnLowestPriorityThread(Work&& work) {
  double result = -1;
  std::thread thread([&] {
    platform::SetCurrentThreadLowestPriority();
    result = work();
  });
  thread.join();
  return result;
}

// Both peers once over the tree: the milliseconds of the first scan's
// peer, the second's added to heads; -1 when one could not read every file.
double RunPeers(const std::filesystem::path& tree, Series& heads) {
  std::size_t parsed = 0, headsRead = 0;
  const double parse = OnLowestPriorityThread([&] { return ParseEveryFile(tree, parsed); }) * 1000;
  heads.push_back(OnLowestPriorityThread([&] { return bench::ReadHeads(tree, headsRead); }) * 1000);
  return parsed == static_cast<std::size_t>(kFiles) && headsRead == static_cast<std::size_t>(kFiles) ? parse : -1;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/movie-importer-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::filesystem::path root(pattern);
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  if (!WriteTree(root)) {
    std::fprintf(stderr, "the movies could not be made\n");
    return 1;
  }
  const auto tree = root / "tree";

  av_log_set_level(AV_LOG_ERROR);
  platform::Module plugin;
  const CreateYolImporterFunction create = bench::LoadImporterPlugin(plugin, L"YolImMovieFile.yoli");
  if (!create) return 1;
  Series secondScan, heads;
  const bench::Rounds firstScan = bench::Alternate(
      kRounds, [&] { return ScanWithNewImporter(create, tree, secondScan); }, [&] { return RunPeers(tree, heads); });
  if (firstScan.Failed()) {
    std::fprintf(stderr, "a scan listed fewer clips than files, or a peer could not read a file\n");
    return 1;
  }
  const double budgetMs = kFiles * kPaceSeconds * 1000;
  Series headsAndBudget;
  for (const double ms : heads) headsAndBudget.push_back(ms + budgetMs);

  std::printf("%d movie files; ours and the peers in turn\n", kFiles);
  const bench::RoundsTable table("ms", kRounds, 22);
  table.Row("first scan", firstScan, "head hash, open, probe, packet count, 2nd picture");
  table.Row("second scan", {secondScan, headsAndBudget},
            "walk + SHA-256 of each 4 KiB head (" + std::to_string(static_cast<int>(bench::SpreadOf(heads).median)) +
                " ms) + pacing budget");
  plugin.Leak();
  std::filesystem::remove_all(root);
  return 0;
}
