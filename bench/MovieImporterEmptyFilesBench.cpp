// Scans one folder of 100,000 empty .mp4 files with the movie importer
// plug-in, as the browser does, with a log writer that formats and counts
// each line by level. The peer, in the same process and run over the same
// folder: a walk that opens every file and reads and hashes its head. Ours,
// with a new importer each round, and the walk take turns over five rounds,
// the side that starts changing each round. Prints each side's median time
// with the spread of its rounds and the median of the per-round ratios, the
// most the process's peak memory grew during a scan and the log lines one
// scan wrote per level.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "ImporterBench.h"
#include "JovLogWriter.h"
#include "YolImporter.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"

namespace {

int kFiles = 100000;
constexpr int kRounds = 5;

using platform::ComPtr;

// Formats every line as a writer does, keeps only the count of each level.
class CountingLogWriter final : public platform::ComObject<IJovLogWriter> {
 public:
  enum Level { Info, Debug, Warn, Error, kLevels };

  LONG InfoLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    Count(Info, format, args);
    va_end(args);
    return 0;
  }
  LONG DebugLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    Count(Debug, format, args);
    va_end(args);
    return 0;
  }
  LONG WarnLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    Count(Warn, format, args);
    va_end(args);
    return 0;
  }
  LONG ErrorLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    Count(Error, format, args);
    va_end(args);
    return 0;
  }

  long Lines(Level level) const { return lines_[level]; }

 private:
  void Count(Level level, const wchar_t* format, va_list args) {
    wchar_t text[1024];
    std::vswprintf(text, sizeof text / sizeof text[0], format, args);
    ++lines_[level];
  }

  std::atomic<long> lines_[kLevels] = {};
};

// The process's peak resident memory in KiB, from /proc/self/status.
long PeakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Lets the peak start again from the memory in use now.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

bool WriteEmptyFiles(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (int i = 0; i < kFiles; ++i)
    if (!std::ofstream(folder / ("rec" + std::to_string(i) + ".mp4"))) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A smaller count may be given, e.g. to profile the scan.
  if (argc > 1) kFiles = std::atoi(argv[1]);
  char pattern[] = "/tmp/movie-importer-empty-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::filesystem::path root(pattern);
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  const auto folderPath = root / "empty";
  if (!WriteEmptyFiles(folderPath)) {
    std::fprintf(stderr, "the files could not be made\n");
    return 1;
  }

  platform::Module plugin;
  const CreateYolImporterFunction create = bench::LoadImporterPlugin(plugin, L"YolImMovieFile.yoli");
  if (!create) return 1;
  // The lines of the last scan, counted before its importer is released.
  long lines[CountingLogWriter::kLevels] = {};
  ULONG clips = 0;
  long grown = -1;
  std::size_t opened = 0;
  const bench::Rounds rounds = bench::Alternate(
      kRounds,
      [&] {
        const auto log = ComPtr<CountingLogWriter>(new CountingLogWriter());
        ComPtr<IYolImporter> importer;
        if (FAILED(create(importer.ReleaseAndGetAddressOf(), nullptr, log.Get()))) return -1.0;
        auto folder = ComPtr<bench::BenchFolder>(new bench::BenchFolder(platform::WideFromPath(folderPath)));
        bench::Require(importer->AddFolder(folder.Get()), "AddFolder");
        ResetPeak();
        const long before = PeakKib();
        const double scan = bench::RunCheck(importer.Get());
        grown = std::max(grown, PeakKib() - before);
        clips = std::max(clips, importer->GetClipCount());
        for (int level = 0; level < CountingLogWriter::kLevels; ++level)
          lines[level] = log->Lines(static_cast<CountingLogWriter::Level>(level));
        return scan * 1000;
      },
      [&] { return bench::ReadHeads(folderPath, opened) * 1000; });
  if (rounds.Failed()) {
    std::fprintf(stderr, "the importer could not be made, or the walk could not read a file\n");
    return 1;
  }

  std::printf("%d empty .mp4 files in one folder; %lu clips listed; ours and the walk in turn\n", kFiles,
              static_cast<unsigned long>(clips));
  const bench::RoundsTable table("ms", kRounds, 22);
  table.Row("scan", rounds, "walk + open + SHA-256 of each head");
  std::printf("peak memory grew by at most %.1f MiB during a scan\n", static_cast<double>(grown) / 1024);
  std::printf("log lines: %ld info, %ld debug, %ld warning, %ld error\n", lines[CountingLogWriter::Info],
              lines[CountingLogWriter::Debug], lines[CountingLogWriter::Warn], lines[CountingLogWriter::Error]);
  plugin.Leak();
  std::filesystem::remove_all(root);
  return clips == 0 && opened == static_cast<std::size_t>(kFiles) && grown >= 0 ? 0 : 1;
}
