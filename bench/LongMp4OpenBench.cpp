// Opens a generated 4 h MP4 (320x180 H.264 at 30 pictures a second, GOP 30,
// and AAC at 48 kHz: a one-minute clip copied over and over) in the
// timeline player, as the player's frame does with one file: AddFile and
// OpenFiles, then Close. Beside it the reader's open with the flags the
// player gives it, to tell the reader's part from the player's. The peer
// is what `ffprobe -count_packets` does to the same file, in this process.
// Ours and the peer take turns; each side's median round counts, with the
// spread of its rounds.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "CountPacketsPeer.h"
#include "RovaReader.h"
#include "RovaTimeLineFilePlayer.h"
#include "RunFfmpeg.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 5;

bool MakeFile(const fs::path& folder, const std::string& path) {
  const std::string clip = (folder / "clip.mp4").string();
  return bench::RunFfmpeg({"-f",   "lavfi",   "-i",       "testsrc2=size=320x180:rate=30:duration=60",
                           "-f",   "lavfi",   "-i",       "sine=frequency=440:sample_rate=48000:duration=60",
                           "-c:v", "libx264", "-preset",  "ultrafast",
                           "-g",   "30",      "-pix_fmt", "yuv420p",
                           "-c:a", "aac",     "-b:a",     "64k",
                           clip}) &&
         bench::RunFfmpeg({"-stream_loop", "-1", "-i", clip, "-t", "14400", "-c", "copy", path});
}

double PlayerOpenMs(const std::string& path) {
  platform::ComPtr<IRovaTimeLineFilePlayer> player;
  if (FAILED(CreateRovaTimeLineFilePlayer(player.ReleaseAndGetAddressOf(), nullptr))) return -1;
  const std::wstring wide = platform::Utf8ToWide(path);
  HRESULT opened = E_FAIL;
  const double ms = bench::TimedMs([&] {
    opened = player->AddFile(0, 0, wide.c_str(), nullptr, 0);
    if (SUCCEEDED(opened)) opened = player->OpenFiles(nullptr, 0, 0, nullptr);
  });
  (void)player->Close();  // on the way out; the open is what is judged
  return SUCCEEDED(opened) ? ms : -1;
}

double ReaderOpenMs(const std::string& path) {
  platform::ComPtr<IRovaFileReader> reader;
  if (FAILED(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr))) return -1;
  const std::wstring wide = platform::Utf8ToWide(path);
  HRESULT opened = E_FAIL;
  const double ms =
      bench::TimedMs([&] { opened = reader->Open(wide.c_str(), RovaOpen_RetryOtherSdkReader, nullptr, nullptr); });
  return SUCCEEDED(opened) ? ms : -1;
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("long-mp4-open-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string path = (folder / "four-hours.mp4").string();
  if (!MakeFile(folder, path)) {
    std::fprintf(stderr, "ffmpeg could not make the 4 h MP4\n");
    fs::remove_all(folder);
    return 1;
  }
  std::printf("4 h MP4, 320x180 H.264 30p + AAC 48 kHz\n");
  const bench::RoundsTable table("ms", kRounds, 38);
  struct Side {
    const char* name;
    double (*ms)(const std::string&);
  };
  const Side sides[] = {{"player open (AddFile + OpenFiles)", PlayerOpenMs},
                        {"reader open, the player's flags", ReaderOpenMs}};
  int failed = 0;
  for (const Side& side : sides) {
    const bench::Rounds rounds = bench::Alternate(
        kRounds, [&] { return side.ms(path); }, [&] { return bench::CountPacketsMs(path); });
    if (rounds.Failed()) {
      std::fprintf(stderr, "%s failed\n", side.name);
      ++failed;
      continue;
    }
    table.Row(side.name, rounds, "ffprobe -count_packets (open + stream info + every packet read)", "goal <= 1.2");
  }
  fs::remove_all(folder);
  return failed == 0 ? 0 : 1;
}
