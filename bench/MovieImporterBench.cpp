// Scans 5,000 short H.264 movies with the movie importer plug-in, as the
// browser does: the first check opens every file with the reader engine, the
// second confirms the known ones by a 4 KiB read each, paced 1 ms apart on a
// local drive. The peers, in the same run over the same tree: `find` with
// one `ffprobe` per file for the first scan, and `find` with `head -c 4096 |
// sha256sum` per file for the second, whose time plus the pacing budget
// (files × 1 ms) is the second scan's bound.

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "YolImporter.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 50;
constexpr int kFiles = kFolders * kFilesPerFolder;
constexpr double kPaceSeconds = 0.001;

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
  LPCWSTR GetImporterName() override { return L"Movie File"; }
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
  GUID id_ = platform::MakeGuid("3D0C8E51-7A2B-4C96-8F10-5B4E2A9D7C63");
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

// The tree's path goes to the shell as a positional argument, never spliced
// into the command text.
double RunShell(const std::string& script, const std::filesystem::path& root) {
  const std::string command = "sh -c '" + script + "' sh \"" + root.string() + "\" > /dev/null 2>&1";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the peer command failed\n");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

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
  auto folder = ComPtr<BenchFolder>(new BenchFolder(tree.wstring()));
  importer->AddFolder(folder.Get());
  const double first = RunCheck(importer.Get());
  const ULONG clips = importer->GetClipCount();
  const double second = RunCheck(importer.Get());
  const double probe = RunShell("find \"$1\" -type f -print0 | xargs -0 -n 1 ffprobe -v error -show_format", tree);
  const double heads = RunShell(
      "find \"$1\" -type f -exec sh -c \"for f; do head -c 4096 \\\"\\$f\\\" | sha256sum; done\" sh {} +", tree);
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
