// Scans 1,000 content packages (version 1, five generated media files each,
// 5,000 in all) with the content importer plug-in, as the browser does: the
// first check finds every package, the second confirms the known ones. The
// peer, in the same run, is `find` over the same tree with `head -c 4096 |
// sha256sum` of every file: the same files opened and their heads read,
// which is the floor of what a confirming scan must do. Each side's fastest
// of three runs counts.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "PaxContentParser.h"
#include "YolImporter.h"
#include "common/ContentParserClient.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

namespace {

constexpr int kPackages = 1000;
constexpr int kMediaPerPackage = 5;
constexpr std::size_t kMediaBytes = 16 * 1024;

using Clock = std::chrono::steady_clock;
using platform::ComPtr;

class BenchFolder final : public platform::ComObject<IYolWatchFolderSetting> {
 public:
  explicit BenchFolder(std::wstring path) : path_(std::move(path)) {}
  HRESULT SetCatalogName(LPCWSTR) override { return S_OK; }
  LPCWSTR GetCatalogName() override { return L"Bench"; }
  HRESULT SetCatalogGuid(const GUID*) override { return S_OK; }
  const GUID* GetCatalogGuid() override { return &id_; }
  HRESULT SetCatalogInfoManager(IYolCatalogInfoManager*) override { return S_OK; }
  IYolCatalogInfoManager* GetCatalogInfoManager() override { return nullptr; }
  HRESULT SetImporterName(LPCWSTR) override { return S_OK; }
  LPCWSTR GetImporterName() override { return L"Halden Content"; }
  HRESULT SetImporterGuid(const GUID*) override { return S_OK; }
  const GUID* GetImporterGuid() override { return &id_; }
  HRESULT SetFolderPath(LPCWSTR) override { return S_OK; }
  LPCWSTR GetFolderPath() override { return path_.c_str(); }
  HRESULT SetUserNamePassword(LPCWSTR, LPCWSTR) override { return S_OK; }
  HRESULT GetUserNamePassword(LPCWSTR* user, LPCWSTR* password) override {
    *user = *password = L"";
    return S_OK;
  }
  HRESULT SetSearchSubFolder(INT) override { return S_OK; }
  INT GetSearchSubFolder() override { return 1; }
  HRESULT SetUserEncryptionPassword(LPCWSTR) override { return S_OK; }
  LPCWSTR GetUserEncryptionPassword() override { return L""; }
  HRESULT SetAnalysisPluginName(LPCWSTR) override { return S_OK; }
  LPCWSTR GetAnalysisPluginName() override { return L""; }

 private:
  std::wstring path_;
  GUID id_ = platform::MakeGuid("6C1B0E7A-3F52-4D19-9E84-2A7D5B0C9F13");
};

struct CheckWaiter {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
};

HRESULT OnNotify(IYolImporter* importer, ULONG kind, const wchar_t*, void* context) {
  if (kind == CheckClipInfoNotify_Update) importer->CommitCheck();
  if (kind != CheckClipInfoNotify_CheckDone) return S_OK;
  auto* waiter = static_cast<CheckWaiter*>(context);
  std::lock_guard<std::mutex> held(waiter->lock);
  waiter->finished = true;
  waiter->done.notify_all();
  return S_OK;
}

double RunCheck(IYolImporter* importer) {
  CheckWaiter waiter;
  const auto start = Clock::now();
  importer->StartCheck(&OnNotify, &waiter);
  std::unique_lock<std::mutex> held(waiter.lock);
  waiter.done.wait(held, [&] { return waiter.finished; });
  held.unlock();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  importer->StopCheck();
  return seconds;
}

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
    if (FAILED(document->Save((folder / "rec.hdx").wstring().c_str()))) return false;
  }
  return true;
}

double RunPeer(const std::filesystem::path& root) {
  const std::string command = "find '" + root.string() +
                              "' -type f -exec sh -c 'for f; do head -c 4096 \"$f\" | sha256sum; done' sh {} + "
                              "> /dev/null";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the peer command failed\n");
  return std::chrono::duration<double>(Clock::now() - start).count();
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
  CreateYolImporterFunction create = nullptr;
  if (FAILED(plugin.Load(L"YolImHaldenContent.yoli")) ||
      !(create = plugin.Export<CreateYolImporterFunction>(kCreateYolImporterExport))) {
    std::fprintf(stderr, "the plug-in could not be loaded\n");
    return 1;
  }
  double first = 1e9;
  double second = 1e9;
  double peer = 1e9;
  ULONG clips = 0;
  for (int run = 0; run < 3; ++run) {
    ComPtr<IYolImporter> importer;
    if (FAILED(create(importer.ReleaseAndGetAddressOf(), nullptr, nullptr))) return 1;
    auto folder = ComPtr<BenchFolder>(new BenchFolder(tree.wstring()));
    importer->AddFolder(folder.Get());
    first = std::min(first, RunCheck(importer.Get()));
    clips = importer->GetClipCount();
    second = std::min(second, RunCheck(importer.Get()));
    peer = std::min(peer, RunPeer(tree));
  }
  std::printf("%d packages, %d media files; %lu clips listed\n", kPackages, kPackages * kMediaPerPackage,
              static_cast<unsigned long>(clips));
  std::printf("first scan: ours %.3f s, find + head | sha256sum %.3f s, ratio %.2f\n", first, peer, first / peer);
  std::printf("second scan: ours %.3f s, find + head | sha256sum %.3f s, ratio %.2f\n", second, peer, second / peer);
  std::filesystem::remove_all(root);
  return clips == static_cast<ULONG>(kPackages) ? 0 : 1;
}
