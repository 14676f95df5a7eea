// Scans 1,000 content packages (version 1, five generated media files each,
// 5,000 in all) with the content importer plug-in, as the browser does: the
// first check finds every package, the second confirms the known ones; both
// read every content file and the head of every movie file it names, for
// the package's checksum. The peer, in the same process and run, walks the
// same tree and does that with the plain library calls: each content file's
// size and last write, its XML read by libxml2 and the first 4 KiB of each
// movie file it names hashed with SHA-256; it runs on one thread of the
// lowest priority, as the importer's check thread does.
// Ours and the peer take turns for five rounds, the side that starts
// changing each round, each round of ours with a new importer; each side's
// figure is the median of its rounds with the fastest and slowest in
// brackets, the ratio the median of the rounds' ratios. Both rows hold the
// peer's same rounds.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "ContentPackagePeer.h"
#include "ImporterBench.h"
#include "PaxContentParser.h"
#include "YolImporter.h"
#include "common/content/ContentParserClient.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"
#include "platform/win/Thread.h"

namespace {

constexpr int kPackages = 1000;
constexpr int kMediaPerPackage = 5;
constexpr std::size_t kMediaBytes = 16 * 1024;
constexpr int kRounds = 5;

using platform::ComPtr;

void WriteMedia(const std::filesystem::path& path, unsigned seed) {
  std::string bytes(kMediaBytes, '\0');
  unsigned value = seed * 2654435761u + 7;
  for (char& c : bytes) c = static_cast<char>((value = value * 1103515245u + 12345u) >> 16);
  std::ofstream(path, std::ios::binary) << bytes;
}

bool WritePackages(const std::filesystem::path& root) {
  CContentParserClient client;
  if (FAILED(client.Load())) return false;
  for (int p = 0; p < kPackages; ++p) {
    const auto folder = root / ("day" + std::to_string(p / 50)) / ("rec" + std::to_string(p));
    std::filesystem::create_directories(folder);
    ComPtr<IPaxContentParser> document;
    ComPtr<IHdpChannel> channel;
    ComPtr<IHdpMovie> movie;
    if (FAILED(client.CreateDocument(document.ReleaseAndGetAddressOf())) ||
        FAILED(document->CreateChannel(channel.ReleaseAndGetAddressOf())) ||
        FAILED(channel->CreateMovie(movie.ReleaseAndGetAddressOf())))
      return false;
    ComPtr<IPaxContentParser2> versioned;
    if (SUCCEEDED(document->QueryInterface(IID_IPaxContentParser2, versioned.ReleaseAndGetVoidAddress())))
      versioned->SetVersion(1);
    for (int m = 0; m < kMediaPerPackage; ++m) {
      const std::wstring name = L"part" + std::to_wstring(m) + L".mp4";
      WriteMedia(folder / name, static_cast<unsigned>(p * kMediaPerPackage + m));
      ComPtr<IHdpMovieItem> item;
      if (FAILED(movie->CreateMovieItem(item.ReleaseAndGetAddressOf()))) return false;
      if (FAILED(item->SetMovieFile(name.c_str())) || FAILED(movie->AddMovieItem(item.Get()))) return false;
    }
    if (FAILED(channel->AddMovie(movie.Get())) || FAILED(document->AddChannel(channel.Get()))) return false;
    if (FAILED(document->Save(platform::WideFromPath(folder / "rec.hdx").c_str()))) return false;
  }
  return true;
}

// The first scan of a new importer over the tree in milliseconds, the
// second's added to second; negative when the importer could not be made or
// the first scan listed fewer clips than packages.
double ScanWithNewImporter(CreateYolImporterFunction create, const std::filesystem::path& tree,
                           std::vector<double>& second) {
  ComPtr<IYolImporter> importer;
  if (FAILED(create(importer.ReleaseAndGetAddressOf(), nullptr, nullptr))) return -1;
  auto folder = ComPtr<bench::BenchFolder>(new bench::BenchFolder(platform::WideFromPath(tree)));
  if (FAILED(importer->AddFolder(folder.Get()))) return -1;
  const double first = bench::RunCheck(importer.Get()) * 1000;
  const bool listed = importer->GetClipCount() == static_cast<ULONG>(kPackages);
  second.push_back(bench::RunCheck(importer.Get()) * 1000);
  return listed ? first : -1;
}

// Seconds for the peer to check every package under the tree; a negative
// value when one could not be read. files receives the number of files read.
double CheckEveryPackage(const std::filesystem::path& tree, std::size_t& files) {
  files = 0;
  const auto start = bench::Clock::now();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".hdx") continue;
    const int movies = bench::CheckPackage(entry.path());
    if (movies < 0) return -1;
    files += 1 + static_cast<std::size_t>(movies);
  }
  return std::chrono::duration<double>(bench::Clock::now() - start).count();
}

// The peer once, on a new thread of the lowest priority, in milliseconds;
// negative when it could not read a file.
double RunPeer(const std::filesystem::path& tree, std::size_t& files) {
  double seconds = -1;
  std::thread thread([&] {
    platform::SetCurrentThreadLowestPriority();
    seconds = CheckEveryPackage(tree, files);
  });
  thread.join();
  return seconds > 0 ? seconds * 1000 : -1;
}

}  // namespace

int main() {
  char pattern[] = "/tmp/content-importer-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::filesystem::path root(pattern);
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  const auto tree = root / "tree";
  if (!WritePackages(tree)) {
    std::fprintf(stderr, "the packages could not be written\n");
    return 1;
  }

  platform::Module plugin;
  const CreateYolImporterFunction create = bench::LoadImporterPlugin(plugin, L"YolImHaldenContent.yoli");
  if (!create) return 1;
  std::vector<double> second;
  std::size_t files = 0;
  const bench::Rounds first = bench::Alternate(
      kRounds, [&] { return ScanWithNewImporter(create, tree, second); }, [&] { return RunPeer(tree, files); });
  if (first.Failed()) {
    std::fprintf(stderr, "a scan listed fewer clips than packages, or the peer could not read a file\n");
    return 1;
  }
  std::printf("%d packages, %d media files, %zu files read by the peer\n", kPackages, kPackages * kMediaPerPackage,
              files);
  const bench::RoundsTable table("ms", kRounds, 22);
  const char* const peerName = "walk + libxml2 read of each content file + SHA-256 of its movies' heads";
  table.Row("first scan", first, peerName);
  table.Row("second scan", bench::Rounds{second, first.peer}, peerName);
  std::filesystem::remove_all(root);
  return 0;
}
