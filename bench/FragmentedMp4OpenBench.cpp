// Opens a generated fragmented MP4 (5 minutes of 320x240 H.264 and two AAC
// tracks, one fragment per sample and no fragment index at its end, so
// that every open of the file reads the whole sample index) through
// CreateRovaFileReader, with the low-level reader first, with the default
// open and with the time-addressed and older codec-SDK readers. Beside
// each, what ffprobe does to count the file's packets, in this process:
// libavformat's open, its stream probe and a read of every packet. Ours
// and the peer take turns, the side that goes first changing from round to
// round, so that a change of the machine's load reaches both; each side's
// median round counts, with the spread of its rounds.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "CountPacketsPeer.h"
#include "RovaReader.h"
#include "RunFfmpeg.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 7;

bool MakeFile(const std::string& path) {
  return bench::RunFfmpeg(
      {"-f",       "lavfi",     "-i",        "testsrc2=size=320x240:rate=30:duration=300",
       "-f",       "lavfi",     "-i",        "sine=frequency=440:sample_rate=48000:duration=300",
       "-f",       "lavfi",     "-i",        "sine=frequency=660:sample_rate=48000:duration=300",
       "-map",     "0",         "-map",      "1",
       "-map",     "2",         "-c:v",      "libx264",
       "-preset",  "ultrafast", "-g",        "30",
       "-pix_fmt", "yuv420p",   "-c:a",      "aac",
       "-b:a",     "64k",       "-movflags", "+frag_every_frame+empty_moov+default_base_moof+skip_trailer",
       path});
}

// Milliseconds of one open; negative when it failed.
double OursMs(const std::string& path, UINT flags) {
  platform::ComPtr<IRovaFileReader> reader;
  if (FAILED(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr))) return -1;
  const std::wstring wide = platform::Utf8ToWide(path);
  HRESULT opened = E_FAIL;
  const double ms = bench::TimedMs([&] { opened = reader->Open(wide.c_str(), flags, nullptr, nullptr); });
  return SUCCEEDED(opened) ? ms : -1;
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("fragmented-open-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "fragmented.mp4").string();
  if (!MakeFile(path)) {
    std::fprintf(stderr, "ffmpeg could not make the fragmented MP4\n");
    return 1;
  }
  struct Mode {
    const char* name;
    UINT flags;
  };
  const Mode modes[] = {{"open, low-level first (0x4)", RovaOpen_LowLevelFirst},
                        {"open, default", 0},
                        {"open, time-addressed (0x800)", RovaOpen_TimeAddressed},
                        {"open, older reader first (0x8)", RovaOpen_OldSdkReaderFirst}};
  std::printf("5 min fragmented MP4, one fragment a sample, no fragment index\n");
  const bench::RoundsTable table("ms", kRounds, 30);
  int failed = 0;
  for (const Mode& mode : modes) {
    const bench::Rounds rounds = bench::Alternate(
        kRounds, [&] { return OursMs(path, mode.flags); }, [&] { return bench::CountPacketsMs(path); });
    if (rounds.Failed()) {
      std::fprintf(stderr, "%s failed\n", mode.name);
      ++failed;
      continue;
    }
    table.Row(mode.name, rounds, "libavformat open + stream info + every packet read");
  }
  fs::remove_all(folder);
  return failed == 0 ? 0 : 1;
}
