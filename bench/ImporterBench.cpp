#include "ImporterBench.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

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
  importer->StartCheck(&OnNotify, &waiter);
  std::unique_lock<std::mutex> held(waiter.lock);
  waiter.done.wait(held, [&] { return waiter.finished; });
  held.unlock();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  importer->StopCheck();
  return seconds;
}

double RunShell(const std::string& script, const std::filesystem::path& tree) {
  const std::string command = "sh -c '" + script + "' sh \"" + tree.string() + "\" > /dev/null 2>&1";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the peer command failed\n");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double RunHeadsPeer(const std::filesystem::path& tree) {
  return RunShell("find \"$1\" -type f -exec sh -c \"for f; do head -c 4096 \\\"\\$f\\\" | sha256sum; done\" sh {} +",
                  tree);
}

}  // namespace bench
