// Scans 5,000 short H.264 movies with the movie importer plug-in, as the
// browser does: the first check, by a new importer each round, opens every
// file with the reader engine; the second confirms the known ones by a 4 KiB
// read each, paced 1 ms apart on a local drive. The peers, in the same
// process and run over the same tree, each on one thread of the lowest
// priority as the importer's check thread is: for the first scan,
// libavformat called directly opens every file and reads its stream
// information (what ffprobe -show_format does for one file); for the
// second, a walk that opens every file and hashes its first 4 KiB with
// SHA-256, whose time plus the pacing budget (files x 1 ms) is the second
// scan's bound. Ours and the peers take turns, the side that starts
// changing each round; each row gives the medians and the spread.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include "BenchTable.h"
#include "ImporterBench.h"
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

// Seconds for libavformat to open every file under the tree and read its
// stream information; a negative value when a file could not be read.
// probed receives the number of files.
double ProbeEveryFile(const std::filesystem::path& tree, std::size_t& probed) {
  probed = 0;
  const auto start = bench::Clock::now();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
    if (!entry.is_regular_file()) continue;
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, entry.path().c_str(), nullptr, nullptr) < 0) return -1;
    const bool read = avformat_find_stream_info(context, nullptr) >= 0 && context->duration > 0;
    avformat_close_input(&context);
    if (!read) return -1;
    ++probed;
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
  importer->AddFolder(folder.Get());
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
bool RunPeers(const std::filesystem::path& tree, Series& probe, Series& heads) {
  std::size_t probed = 0, headsRead = 0;
  probe.push_back(OnLowestPriorityThread([&] { return ProbeEveryFile(tree, probed); }));
  heads.push_back(OnLowestPriorityThread([&] { return bench::ReadHeads(tree, headsRead); }));
  return probed == static_cast<std::size_t>(kFiles) && headsRead == static_cast<std::size_t>(kFiles);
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
  Series firstScan, probe, secondScan, heads;
  bool complete = true;
  for (int round = 0; round < kRounds && complete; ++round) {
    const auto ours = [&] { complete = ScanWithNewImporter(create, tree, firstScan, secondScan) && complete; };
    const auto peers = [&] { complete = RunPeers(tree, probe, heads) && complete; };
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
  table.Row("first scan", MedianMs(firstScan), MedianMs(probe), "avformat_open_input + find_stream_info per file",
            "ours " + SpreadMs(firstScan) + ", peer " + SpreadMs(probe));
  table.Row("second scan", MedianMs(secondScan), MedianMs(headsAndBudget),
            "walk + SHA-256 of each 4 KiB head (" + std::to_string(static_cast<int>(MedianMs(heads))) +
                " ms) + pacing budget",
            "ours " + SpreadMs(secondScan) + ", peer " + SpreadMs(headsAndBudget));
  plugin.Leak();
  std::filesystem::remove_all(root);
  return 0;
}
