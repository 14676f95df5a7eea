// Scans 5,000 short H.264 movies with the movie importer plug-in, as the
// browser does: the first check opens every file with the reader engine, the
// second confirms the known ones by a 4 KiB read each, paced 1 ms apart on a
// local drive. The peers, in the same run over the same tree: `find` with
// one `ffprobe` per file for the first scan, and `find` with `head -c 4096 |
// sha256sum` per file for the second, whose time plus the pacing budget
// (files × 1 ms) is the second scan's bound.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ImporterBench.h"
#include "YolImporter.h"
#include "platform/com/ComPtr.h"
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

  platform::Module plugin;
  CreateYolImporterFunction create = nullptr;
  if (FAILED(plugin.Load(L"YolImMovieFile.yoli")) ||
      !(create = plugin.Export<CreateYolImporterFunction>(kCreateYolImporterExport))) {
    std::fprintf(stderr, "the plug-in could not be loaded\n");
    return 1;
  }
  ComPtr<IYolImporter> importer;
  if (FAILED(create(importer.ReleaseAndGetAddressOf(), nullptr, nullptr))) return 1;
  auto folder = ComPtr<bench::BenchFolder>(new bench::BenchFolder(tree.wstring()));
  importer->AddFolder(folder.Get());
  const double first = bench::RunCheck(importer.Get());
  const ULONG clips = importer->GetClipCount();
  const double second = bench::RunCheck(importer.Get());
  const double probe =
      bench::RunShell("find \"$1\" -type f -print0 | xargs -0 -n 1 ffprobe -v error -show_format", tree);
  const double heads = bench::RunHeadsPeer(tree);
  const double budget = kFiles * kPaceSeconds;

  std::printf("%d movie files; %lu clips listed\n", kFiles, static_cast<unsigned long>(clips));
  std::printf("first scan: ours %.3f s, find + ffprobe per file %.3f s, ratio %.2f\n", first, probe, first / probe);
  std::printf("second scan: ours %.3f s, find + head | sha256sum %.3f s + pacing budget %.3f s, ratio %.2f\n", second,
              heads, budget, second / (heads + budget));
  importer.Reset();
  plugin.Leak();
  std::filesystem::remove_all(root);
  return clips == static_cast<ULONG>(kFiles) ? 0 : 1;
}
