// Scans 1,000 content packages (version 1, five generated media files each,
// 5,000 in all) with the content importer plug-in, as the browser does: the
// first check finds every package, the second confirms the known ones. The
// peer, in the same process and run, walks the same tree, opens every file
// and hashes its first 4 KiB with SHA-256: the same files opened and their
// heads read, which is the floor of what a confirming scan must do. Each
// side's fastest of three runs counts.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchTable.h"
#include "ImporterBench.h"
#include "PaxContentParser.h"
#include "YolImporter.h"
#include "common/ContentParserClient.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"

namespace {

constexpr int kPackages = 1000;
constexpr int kMediaPerPackage = 5;
constexpr std::size_t kMediaBytes = 16 * 1024;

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
    document->QueryInterface(IID_IPaxContentParser2, versioned.ReleaseAndGetVoidAddress());
    if (versioned) versioned->SetVersion(1);
    for (int m = 0; m < kMediaPerPackage; ++m) {
      const std::wstring name = L"part" + std::to_wstring(m) + L".mp4";
      WriteMedia(folder / name, static_cast<unsigned>(p * kMediaPerPackage + m));
      ComPtr<IHdpMovieItem> item;
      if (FAILED(movie->CreateMovieItem(item.ReleaseAndGetAddressOf()))) return false;
      item->SetMovieFile(name.c_str());
      movie->AddMovieItem(item.Get());
    }
    channel->AddMovie(movie.Get());
    document->AddChannel(channel.Get());
    if (FAILED(document->Save(platform::WideFromPath(folder / "rec.hdx").c_str()))) return false;
  }
  return true;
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
  double first = 1e9;
  double second = 1e9;
  double peer = 1e9;
  ULONG clips = 0;
  std::size_t files = 0;
  for (int run = 0; run < 3; ++run) {
    ComPtr<IYolImporter> importer;
    if (FAILED(create(importer.ReleaseAndGetAddressOf(), nullptr, nullptr))) return 1;
    auto folder = ComPtr<bench::BenchFolder>(new bench::BenchFolder(platform::WideFromPath(tree)));
    importer->AddFolder(folder.Get());
    first = std::min(first, bench::RunCheck(importer.Get()));
    clips = importer->GetClipCount();
    second = std::min(second, bench::RunCheck(importer.Get()));
    peer = std::min(peer, bench::ReadHeads(tree, files));
  }
  std::printf("%d packages, %d media files, %zu files read by the peer; %lu clips listed; fastest of 3 runs\n",
              kPackages, kPackages * kMediaPerPackage, files, static_cast<unsigned long>(clips));
  const bench::Table table("ms", 12);
  const char* const peerName = "walk + open + SHA-256 of each file's first 4 KiB";
  table.Row("first scan", first * 1000, peer * 1000, peerName);
  table.Row("second scan", second * 1000, peer * 1000, peerName);
  std::filesystem::remove_all(root);
  return clips == static_cast<ULONG>(kPackages) && peer > 0 ? 0 : 1;
}
