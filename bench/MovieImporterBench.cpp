// Scans 5,000 short H.264 movies with the movie importer plug-in, as the
// browser does: the first check, by a new importer each round, opens every
// file with the reader engine; the second confirms the known ones by a 4 KiB
// read each, paced 1 ms apart on a local drive. The peers, in the same
// process and run over the same tree, each on one thread of the lowest
// priority as the importer's check thread is: for the first scan, the
// plain library calls learn of every file what the importer must (the hash
// of its head, its streams, its picture count and a decoded picture, as the
// reader's open proves that a file decodes); for the second, a walk that opens every file and hashes its first 4 KiB
// with SHA-256, whose time plus the pacing budget (files x 1 ms) is the second scan's bound. Ours and the peers take
// turns, the side that starts changing each round; each row gives the medians and the spread.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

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

// The first and the second scan of a new importer over the tree, in seconds;
// false when the importer could not be made or the first scan listed fewer
// clips than files.
bool ScanWithNewImporter(CreateYolImporterFunction create, const std::filesystem::path& tree, Series& first,
                         Series& second) {
  ComPtr<IYolImporter> importer;
  if (FAILED(create(importer.ReleaseAndGetAddressOf(), nullptr, nullptr))) return false;
  auto folder = ComPtr<bench::BenchFolder>(new bench::BenchFolder(platform::WideFromPath(tree)));
  if (FAILED(importer->AddFolder(folder.Get()))) return false;
  first.push_back(bench::RunCheck(importer.Get()));
  const bool listed = importer->GetClipCount() == static_cast<ULONG>(kFiles);
  second.push_back(bench::RunCheck(importer.Get()));
  return listed;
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

// Both peers once over the tree; false when one could not read every file.
bool RunPeers(const std::filesystem::path& tree, Series& parse, Series& heads) {
  std::size_t parsed = 0, headsRead = 0;
  parse.push_back(OnLowestPriorityThread([&] { return ParseEveryFile(tree, parsed); }));
  heads.push_back(OnLowestPriorityThread([&] { return bench::ReadHeads(tree, headsRead); }));
  return parsed == static_cast<std::size_t>(kFiles) && headsRead == static_cast<std::size_t>(kFiles);
}

double MedianMs(const Series& seconds) { return bench::Percentile(seconds, 0.5) * 1000; }

std::string SpreadMs(const Series& seconds) {
  const auto [least, most] = std::minmax_element(seconds.begin(), seconds.end());
  return std::to_string(static_cast<long>(*least * 1000)) + "-" + std::to_string(static_cast<long>(*most * 1000));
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
  Series firstScan, parse, secondScan, heads;
  bool complete = true;
  for (int round = 0; round < kRounds && complete; ++round) {
    const auto ours = [&] { complete = ScanWithNewImporter(create, tree, firstScan, secondScan) && complete; };
    const auto peers = [&] { complete = RunPeers(tree, parse, heads) && complete; };
    if (round % 2 == 0) {
      ours();
      peers();
    } else {
      peers();
      ours();
    }
  }
  if (!complete) {
    std::fprintf(stderr, "a scan listed fewer clips than files, or a peer could not read a file\n");
    return 1;
  }
  const double budget = kFiles * kPaceSeconds;
  std::vector<double> headsAndBudget;
  for (const double seconds : heads) headsAndBudget.push_back(seconds + budget);

  std::printf("%d movie files; %d rounds, ours and the peers in turn; medians, spread min-max in ms\n", kFiles,
              kRounds);
  const bench::Table table("ms", 12);
  table.Row("first scan", MedianMs(firstScan), MedianMs(parse), "head hash, open, probe, packet count, 2nd picture",
            "ours " + SpreadMs(firstScan) + ", peer " + SpreadMs(parse));
  table.Row("second scan", MedianMs(secondScan), MedianMs(headsAndBudget),
            "walk + SHA-256 of each 4 KiB head (" + std::to_string(static_cast<int>(MedianMs(heads))) +
                " ms) + pacing budget",
            "ours " + SpreadMs(secondScan) + ", peer " + SpreadMs(headsAndBudget));
  plugin.Leak();
  std::filesystem::remove_all(root);
  return 0;
}
