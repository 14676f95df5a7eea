/*
 * Times an importer's check and a plain read of a file tree, so that benchmarks can set one beside
 * the other. LoadImporterPlugin gives the factory for the importer that RunCheck drives; the check
 * reports to OnNotify, which commits updates and, at the end, wakes the waiting caller through a
 * CheckWaiter. ReadHeads needs no importer and gives the peer's time.
 */
#include "ImporterBench.h"

#include <fcntl.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "BenchRequire.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

// Lives on RunCheck's stack and reaches OnNotify as the bare context pointer, so it has to outlast
// the notifications.
struct CheckWaiter {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
};

HRESULT OnNotify(IYolImporter* importer, ULONG kind, const wchar_t*, void* context) {
  if (kind == CheckClipInfoNotify_Update) bench::Require(importer->CommitCheck(), "CommitCheck");
  if (kind != CheckClipInfoNotify_CheckDone) return S_OK;
  auto* waiter = static_cast<CheckWaiter*>(context);
  std::lock_guard<std::mutex> held(waiter->lock);
  waiter->finished = true;
  waiter->done.notify_all();
  return S_OK;
}

}  // namespace

CreateYolImporterFunction LoadImporterPlugin(platform::Module& plugin, std::wstring_view fileName) {
  CreateYolImporterFunction create = nullptr;
  if (FAILED(plugin.Load(fileName)) || !(create = plugin.Export<CreateYolImporterFunction>(kCreateYolImporterExport)))
    std::fprintf(stderr, "the plug-in could not be loaded\n");
  return create;
}

double RunCheck(IYolImporter* importer) {
  CheckWaiter waiter;
  const auto start = Clock::now();
  bench::Require(importer->StartCheck(&OnNotify, &waiter), "StartCheck");
  std::unique_lock<std::mutex> held(waiter.lock);
  // The predicate covers a check that ends before the wait begins: finished is then already true
  // and the wait returns at once.
  waiter.done.wait(held, [&] { return waiter.finished; });
  held.unlock();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  importer->StopCheck();
  return seconds;
}

double ReadHeads(const std::filesystem::path& tree, std::size_t& files) {
  files = 0;
  std::array<unsigned char, 4096> head{};
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  const auto start = Clock::now();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
    if (!entry.is_regular_file()) continue;
    const int descriptor = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    const ssize_t got = ::read(descriptor, head.data(), head.size());
    ::close(descriptor);
    if (got < 0) return -1;
    // Only the bytes read are hashed: a 100-byte file gives 100, an empty one none, yet both are
    // counted.
    SHA256(head.data(), static_cast<std::size_t>(got), digest.data());
    ++files;
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace bench
