// Cuts a transport stream of about 1.1 GiB from 10 % to 90 % of its length
// with the remux server's partial copier, loaded by file name as its
// callers load it, and in the same run copies the same byte range with
// `dd bs=64K` (skip and count in bytes), the source warm in the page cache
// each time. Ours is timed from Start (which examines the source around IN
// and OUT) until the engine is done, and its copy alone from Start's return;
// the engine's creation, which reads the file's head, is timed apart. The
// disk is synced between copies, outside the timing. Ours and dd take turns
// over three rounds, the side that starts changing each round. Prints each
// side's median rate in MiB/s with the spread of its rounds, the median of
// the per-round ratios and whether that median is at least 0.9; the
// engine's creation and Start's search are told as the median of our
// rounds with their spread. Fails only when a copy could not be made. Needs
// ffmpeg and about 4 GiB free beside the program (or in VYRA_BENCH_FOLDER).

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "TeskLogger.h"
#include "TeskRemuxer.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerClient.h"
#include "platform/text/Utf.h"

namespace {

namespace fs = std::filesystem;

constexpr INT64 kSecond = 27'000'000;
constexpr int kRounds = 3;

bool RunQuietly(const std::vector<std::string>& arguments) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 20 s of 1080p H.264 at 20 Mbit/s with AAC, repeated into about 20 minutes
// by a stream copy that keeps the time stamps rising.
bool WriteSource(const fs::path& folder, const fs::path& source) {
  const fs::path clip = folder / "clip.ts";
  return RunQuietly({"ffmpeg",     "-y",
                     "-f",         "lavfi",
                     "-i",         "testsrc2=duration=20:size=1920x1080:rate=25",
                     "-f",         "lavfi",
                     "-i",         "sine=frequency=440:duration=20:sample_rate=48000",
                     "-c:v",       "libx264",
                     "-preset",    "ultrafast",
                     "-b:v",       "20M",
                     "-minrate",   "20M",
                     "-maxrate",   "20M",
                     "-bufsize",   "4M",
                     "-g",         "15",
                     "-c:a",       "aac",
                     "-f",         "mpegts",
                     clip.string()}) &&
         RunQuietly({"ffmpeg", "-y", "-stream_loop", "29", "-i", clip.string(), "-c", "copy", "-f", "mpegts",
                     source.string()});
}

// Reads the file once, so that every copy finds it in the page cache.
void Warm(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> block(8u << 20);
  while (fd >= 0 && ::read(fd, block.data(), block.size()) > 0) {
  }
  if (fd >= 0) ::close(fd);
}

// Keeps the line with the byte range the engine found.
class RangeLogger final : public platform::ComObject<ITeskLogger, ITeskLoggerV> {
 public:
  long long begin = -1;
  long long end = -1;

  HRESULT InfoLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    const HRESULT hr = InfoLogV(format, args);
    va_end(args);
    return hr;
  }
  HRESULT DebugLog(const wchar_t*, ...) noexcept override { return S_OK; }
  HRESULT WarnLog(const wchar_t*, ...) noexcept override { return S_OK; }
  HRESULT ErrorLog(const wchar_t*, ...) noexcept override { return S_OK; }
  HRESULT InfoLogV(const wchar_t* format, va_list args) noexcept override {
    if (std::wcscmp(format, L"parse in/out file pos done - begin : %I64d, end : %I64d") == 0) {
      begin = va_arg(args, long long);
      end = va_arg(args, long long);
    }
    return S_OK;
  }
  HRESULT DebugLogV(const wchar_t*, va_list) noexcept override { return S_OK; }
  HRESULT WarnLogV(const wchar_t*, va_list) noexcept override { return S_OK; }
  HRESULT ErrorLogV(const wchar_t*, va_list) noexcept override { return S_OK; }
};

struct Cut {
  double createMs = -1;
  double startMs = -1;  // Start's own analysis of the source
  double copyMs = -1;
};

Cut CutWithEngine(platform::ServerClient& server, RangeLogger& logger, const fs::path& from, const fs::path& to,
                  INT64 in, INT64 out) {
  Cut cut;
  platform::ComPtr<ITeskMptsFilePartialCopier> copier;
  platform::ComPtr<ITeskFileRemuxerEngine> engine;
  if (FAILED(server.CreateInstance(copier.ReleaseAndGetAddressOf())) || FAILED(copier->SetLogger(&logger)) ||
      FAILED(copier->SetSourceFile(platform::Utf8ToWide(from.string()).c_str(), in, out)) ||
      FAILED(copier->SetOutputParam(platform::Utf8ToWide(to.string()).c_str(), 1, nullptr)))
    return cut;
  bool made = false;
  const double createMs =
      bench::TimedMs([&] { made = SUCCEEDED(copier->PrepareFileCopy(engine.ReleaseAndGetAddressOf())); });
  if (!made) return cut;
  bool done = false;
  const double copyMs = bench::TimedMs([&] {
    bool started = false;
    cut.startMs = bench::TimedMs([&] { started = SUCCEEDED(engine->Start()); });
    if (!started) return;
    while (static_cast<UINT>(engine->GetState()) <= 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    done = engine->GetState() == TeskRemuxerEngineState_Done;
  });
  if (!done) return {};
  cut.createMs = createMs;
  cut.copyMs = copyMs;
  return cut;
}

}  // namespace

int main() {
  const char* configured = std::getenv("VYRA_BENCH_FOLDER");
  const fs::path folder = fs::path(configured ? configured : fs::read_symlink("/proc/self/exe").parent_path()) /
                          ("PartialCopyBench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path source = folder / "source.ts";
  platform::ServerClient server(L"TeskRemuxer.dll", CLSID_TeskRemuxer);
  if (!WriteSource(folder, source) || FAILED(server.Load())) {
    std::fprintf(stderr, "cannot make the source or load the server\n");
    fs::remove_all(folder);
    return 1;
  }
  // The clip lasts 20 s and is played 30 times.
  const INT64 length = 600 * kSecond;
  const INT64 in = length / 10;
  const INT64 out = length * 9 / 10;
  const fs::path target = folder / "cut.ts";
  platform::ComPtr<RangeLogger> logger(new RangeLogger);
  std::vector<double> createMs;
  std::vector<double> startMs;
  std::vector<double> afterStartMs;
  std::uint64_t bytes = 0;
  // Ours starts the first round, so that dd copies the byte range the
  // engine found.
  const bench::Rounds rounds = bench::Alternate(
      kRounds,
      [&] {
        Warm(source);
        ::sync();
        const Cut cut = CutWithEngine(server, *logger, source, target, in, out);
        if (cut.copyMs < 0 || logger->end <= logger->begin) return -1.0;
        bytes = static_cast<std::uint64_t>(logger->end - logger->begin);
        if (fs::file_size(target) != bytes) return -1.0;
        fs::remove(target);
        afterStartMs.push_back(cut.copyMs - cut.startMs);
        createMs.push_back(cut.createMs);
        startMs.push_back(cut.startMs);
        return cut.copyMs;
      },
      [&] {
        Warm(source);
        ::sync();
        bool copied = false;
        const double ddMs = bench::TimedMs([&] {
          copied = RunQuietly({"dd", "if=" + source.string(), "of=" + target.string(), "bs=64K",
                               "iflag=skip_bytes,count_bytes", "skip=" + std::to_string(logger->begin),
                               "count=" + std::to_string(bytes)});
        });
        if (!copied || fs::file_size(target) != bytes) return -1.0;
        fs::remove(target);
        ::sync();
        return ddMs;
      });
  fs::remove_all(folder);
  if (rounds.Failed()) {
    std::fprintf(stderr, "a copy failed\n");
    return 1;
  }
  const double mebibytes = static_cast<double>(bytes) / (1 << 20);
  std::printf(
      "a %.0f MiB cut of a %.0f MiB transport stream, warm cache, MiB/s (higher is better; ratio above 1 means "
      "ours is faster)\n",
      mebibytes, mebibytes / 0.8);
  const bench::RoundsTable table("MiB/s", kRounds, 30);
  const bench::Rounds rates = rounds.PerSecond(mebibytes);
  table.Row("partial copy, Start to done", rates, "dd bs=64K of the range",
            std::string("target at least 0.9 of dd: ") + (rates.Ratio().median >= 0.9 ? "met" : "missed"));
  table.Row("its copy after Start's search", bench::Rounds{afterStartMs, rounds.peer}.PerSecond(mebibytes),
            "dd bs=64K of the range");
  std::printf("engine creation (the demuxer reads the file's head): %s ms; Start's search for the range: %s ms\n",
              bench::SpreadText(bench::SpreadOf(createMs)).c_str(),
              bench::SpreadText(bench::SpreadOf(startMs)).c_str());
  return 0;
}
