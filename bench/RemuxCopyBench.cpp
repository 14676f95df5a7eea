// Copies a 2 GiB file with the remux server's generic copier, loaded by
// file name as its callers load it, and in the same run with `dd bs=64K`
// (the same block size, read and write calls) and `cp`, the source warm in
// the page cache each time. Each copy is timed until its program or engine
// is done (not until the data is on disk); the disk is synced between
// copies, outside the timing. Ours and each peer take turns, the side that
// goes first changing from round to round; each side's median round counts,
// with the spread of its rounds. Prints the rates in MiB/s and whether ours
// is at least 0.9 of dd's; fails only when a copy could not be made. Needs
// about 5 GiB free beside the program (or in VYRA_BENCH_FOLDER). The two
// peers pay a process start, which is nothing beside 2 GiB.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "TeskRemuxer.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerClient.h"
#include "platform/text/Utf.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFileBytes = std::uint64_t{2} << 30;
constexpr int kRounds = 3;

bool WriteSource(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::vector<std::uint64_t> block((8u << 20) / sizeof(std::uint64_t));
  bool ok = true;
  std::uint64_t value = 0x9E3779B97F4A7C15ull;
  for (std::uint64_t written = 0; ok && written < kFileBytes; written += block.size() * sizeof(std::uint64_t)) {
    for (auto& word : block) word = value = value * 6364136223846793005ull + 1442695040888963407ull;
    ok = ::write(fd, block.data(), block.size() * sizeof(std::uint64_t)) ==
         static_cast<ssize_t>(block.size() * sizeof(std::uint64_t));
  }
  return ::close(fd) == 0 && ok;
}

// Reads the file once, so that every copy finds it in the page cache.
void Warm(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> block(8u << 20);
  while (fd >= 0 && ::read(fd, block.data(), block.size()) > 0) {
  }
  if (fd >= 0) ::close(fd);
}

bool RunPeer(const std::vector<std::string>& arguments) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDERR_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool CopyWithEngine(platform::ServerClient& server, const fs::path& from, const fs::path& to) {
  platform::ComPtr<ITeskGenericFileCopier> copier;
  platform::ComPtr<ITeskFileRemuxerEngine> engine;
  if (FAILED(server.CreateInstance(copier.ReleaseAndGetAddressOf())) ||
      FAILED(copier->SetSourceFile(platform::Utf8ToWide(from.string()).c_str(), -1, -1)) ||
      FAILED(copier->SetOutputParam(platform::Utf8ToWide(to.string()).c_str(), 1, nullptr)) ||
      FAILED(copier->PrepareFileCopy(engine.ReleaseAndGetAddressOf())) || FAILED(engine->Start()))
    return false;
  // The encode exporter polls every 100 ms; a millisecond keeps the poll out of the figure.
  while (static_cast<UINT>(engine->GetState()) <= 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return engine->GetState() == TeskRemuxerEngineState_Done;
}

// Milliseconds of one copy into target, removed afterwards; negative on
// failure.
template <typename Copy>
double CopyMs(const fs::path& source, const fs::path& target, Copy copy) {
  Warm(source);
  ::sync();
  bool ok = false;
  const double ms = bench::TimedMs([&] { ok = copy(source, target); });
  const bool whole = ok && fs::file_size(target) == kFileBytes;
  fs::remove(target);
  ::sync();
  return whole ? ms : -1;
}

}  // namespace

int main() {
  const char* configured = std::getenv("VYRA_BENCH_FOLDER");
  const fs::path folder = fs::path(configured ? configured : fs::read_symlink("/proc/self/exe").parent_path()) /
                          ("RemuxCopyBench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path source = folder / "source.mts";
  platform::ServerClient server(L"TeskRemuxer.dll", CLSID_TeskRemuxer);
  if (!WriteSource(source) || FAILED(server.Load())) {
    std::fprintf(stderr, "cannot write the source or load the server\n");
    fs::remove_all(folder);
    return 1;
  }
  const fs::path target = folder / "copy.mts";
  const auto ours = [&] {
    return CopyMs(source, target,
                  [&](const fs::path& from, const fs::path& to) { return CopyWithEngine(server, from, to); });
  };
  const bench::Rounds dd = bench::Alternate(kRounds, ours, [&] {
    return CopyMs(source, target, [](const fs::path& from, const fs::path& to) {
      return RunPeer({"dd", "if=" + from.string(), "of=" + to.string(), "bs=64K"});
    });
  });
  const bench::Rounds cp = dd.Failed() ? bench::Rounds{} : bench::Alternate(kRounds, ours, [&] {
    return CopyMs(source, target, [](const fs::path& from, const fs::path& to) {
      return RunPeer({"cp", from.string(), to.string()});
    });
  });
  fs::remove_all(folder);
  if (dd.Failed() || cp.Failed()) {
    std::fprintf(stderr, "a copy failed\n");
    return 1;
  }
  constexpr double kMebibytes = static_cast<double>(kFileBytes) / (1 << 20);
  std::printf("a 2 GiB file, warm cache, MiB/s (higher is better; ratio above 1 means ours is faster)\n");
  const bench::RoundsTable table("MiB/s", kRounds, 24);
  const bench::Rounds ddRates = dd.PerSecond(kMebibytes);
  table.Row("generic copy engine", ddRates, "dd bs=64K",
            std::string("target at least 0.9 of dd: ") + (ddRates.Ratio().median >= 0.9 ? "met" : "missed"));
  table.Row("generic copy engine", cp.PerSecond(kMebibytes), "cp");
  return 0;
}
