// Scans 5,000 short H.264 movies with the movie importer plug-in, as the
// browser does: the first check opens every file with the reader engine, the
// second confirms the known ones by a 4 KiB read each, paced 1 ms apart on a
// local drive. The peers, in the same process and run over the same tree:
// for the first scan, libavformat called directly opens every file and
// reads its stream information (what ffprobe -show_format does for one
// file); for the second, a walk that opens every file and hashes its first
// 4 KiB with SHA-256, whose time plus the pacing budget (files x 1 ms) is
// the second scan's bound.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 50;
constexpr int kFiles = kFolders * kFilesPerFolder;
constexpr double kPaceSeconds = 0.001;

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
  ComPtr<IYolImporter> importer;
  if (FAILED(create(importer.ReleaseAndGetAddressOf(), nullptr, nullptr))) return 1;
  auto folder = ComPtr<bench::BenchFolder>(new bench::BenchFolder(platform::WideFromPath(tree)));
  importer->AddFolder(folder.Get());
  const double first = bench::RunCheck(importer.Get());
  const ULONG clips = importer->GetClipCount();
  const double second = bench::RunCheck(importer.Get());
  std::size_t probed = 0, headsRead = 0;
  const double probe = ProbeEveryFile(tree, probed);
  const double heads = bench::ReadHeads(tree, headsRead);
  const double budget = kFiles * kPaceSeconds;

  std::printf("%d movie files; %lu clips listed; one run each\n", kFiles, static_cast<unsigned long>(clips));
  const bench::Table table("ms", 12);
  table.Row("first scan", first * 1000, probe * 1000, "avformat_open_input + find_stream_info per file");
  table.Row(
      "second scan", second * 1000, (heads + budget) * 1000,
      "walk + SHA-256 of each 4 KiB head (" + std::to_string(static_cast<int>(heads * 1000)) + " ms) + pacing budget");
  importer.Reset();
  plugin.Leak();
  std::filesystem::remove_all(root);
  return clips == static_cast<ULONG>(kFiles) && probed == static_cast<std::size_t>(kFiles) &&
                 headsRead == static_cast<std::size_t>(kFiles)
             ? 0
             : 1;
}
