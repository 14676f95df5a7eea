// The pictures' times read from the clusters' element headers, against the
// video packets ffprobe reads from the same ffmpeg-made file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "AudioFixtures.h"
#include "RovaReader/matroska/MkvPictureTimes.h"
#include "common/codecsdk/CMCExtIO.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// Encodes a few seconds of pictures and sound with ffmpeg, damages the bytes in some cases, and
// compares the times from ReadMkvPictureTimes with those ffprobe finds. FfprobeTimes reads the
// file after the damage, so both sides see the same bytes. Both lists are in 100 ns units and in
// presentation order.
const std::vector<std::string> kPictures = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=4"};
const std::vector<std::string> kSound = {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=4"};

// An empty list stands both for a file that cannot be opened and for one without times.
std::vector<std::int64_t> PictureTimesOf(const std::string& path) {
  const std::wstring wide = platform::Utf8ToWide(path);
  CMCExtIO io(nullptr, nullptr);
  if (io.Init(wide.c_str()) != S_OK) return {};
  return ReadMkvPictureTimes(io, wide.c_str());
}

// The video packets' times in 100 ns units, in presentation order.
std::vector<std::int64_t> FfprobeTimes(const std::string& path) {
  const ProgramResult base = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                         "stream=time_base", "-of", "csv=p=0", path});
  long long numerator = 0;
  long long denominator = 0;
  // ffprobe prints the time base as a fraction such as 1/1000; without a usable one there is
  // nothing to scale by.
  if (std::sscanf(base.output.c_str(), "%lld/%lld", &numerator, &denominator) != 2 || denominator == 0) return {};
  const ProgramResult packets = RunProgram(
      {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts", "-of", "csv=p=0", path});
  std::vector<std::int64_t> times;
  std::istringstream lines(packets.output);
  for (std::string line; std::getline(lines, line);) {
    // Multiplies before dividing to keep the fraction: 33 at 1/1000 becomes 33 * 10,000,000 / 1000
    // = 330,000.
    if (!line.empty()) times.push_back(std::stoll(line) * numerator * 10'000'000 / denominator);
  }
  // Packets come in coding order, which differs from presentation order once there are B-frames.
  std::sort(times.begin(), times.end());
  return times;
}

// Every cluster's size made unknown, as a recorder writing a live stream
// leaves it: the cluster ends where an element a cluster cannot hold begins.
void MakeClusterSizesUnknown(Bytes& bytes) {
  const std::uint8_t cluster[] = {0x1F, 0x43, 0xB6, 0x75};
  auto at = bytes.begin();
  while ((at = std::search(at, bytes.end(), std::begin(cluster), std::end(cluster))) != bytes.end()) {
    at += sizeof cluster;
    // A size's first byte marks its length by its highest set bit. Zero has no such bit, and the
    // loop below would never end on it.
    if (at == bytes.end() || *at == 0) continue;
    // The leading zero bits give the length: 0x40 starts a two-byte size, 0x01 one of eight bytes.
    std::size_t length = 1;
    while (!(*at & (0x80u >> (length - 1)))) ++length;
    if (static_cast<std::size_t>(bytes.end() - at) < length) break;
    *at |= static_cast<std::uint8_t>(0xFFu >> length);
    // All value bits set means "unknown" in EBML. The size keeps its width, so nothing after it
    // moves: 41 23 becomes 7F FF.
    std::fill(at + 1, at + static_cast<std::ptrdiff_t>(length), 0xFF);
  }
}

struct TimesCase {
  const char* name;
  const char* file;
  std::vector<std::string> coding;
  // Changes the encoded bytes before either reader sees them; null leaves the file as ffmpeg wrote
  // it.
  void (*damage)(Bytes&);
};

TEST(MkvPictureTimesTest, TimesAreThoseOfTheVideoPacketsTheFileHolds) {
  // In the pause case, pictures from number 60 on move by three seconds, so that picture is shown
  // at 5 s instead of 2 s. The cut case keeps the first 60 percent of the bytes.
  const TimesCase cases[] = {
      {"pictures shown out of their coding order, sound between them",
       "reordered.mkv",
       {"-c:v", "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac"},
       nullptr},
      {"a pause in the time stamps",
       "pause.mkv",
       {"-vf", "setpts='if(gte(N,60),PTS+3/TB,PTS)'", "-fps_mode", "passthrough", "-c:v", "libx264", "-bf", "2",
        "-pix_fmt", "yuv420p", "-c:a", "aac"},
       nullptr},
      {"a live WebM segment of unknown size",
       "live.webm",
       {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-c:a", "libopus", "-live", "1"},
       nullptr},
      {"clusters of unknown size",
       "unsized.mkv",
       {"-c:v", "libx264", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac", "-cluster_time_limit", "500"},
       &MakeClusterSizesUnknown},
      {"a file cut off inside a block",
       "cut.mkv",
       {"-c:v", "libx264", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac"},
       [](Bytes& bytes) { bytes.resize(bytes.size() * 6 / 10); }},
  };
  TemporaryFolder folder;
  for (const TimesCase& test : cases) {
    SCOPED_TRACE(test.name);
    const std::string path = folder.File(test.file).string();
    std::vector<std::string> arguments = kPictures;
    arguments.insert(arguments.end(), kSound.begin(), kSound.end());
    arguments.insert(arguments.end(), test.coding.begin(), test.coding.end());
    arguments.push_back(path);
    ASSERT_TRUE(MakeWithFfmpeg(arguments));
    if (test.damage) {
      Bytes bytes = ReadBytes(path);
      test.damage(bytes);
      WriteBytes(path, bytes);
    }
    const std::vector<std::int64_t> expected = FfprobeTimes(path);
    // Keeps two empty lists from passing as equal.
    ASSERT_GT(expected.size(), 30u);
    EXPECT_EQ(PictureTimesOf(path), expected);
  }
}

TEST(MkvPictureTimesTest, OtherFilesGiveNoTimes) {
  TemporaryFolder folder;
  const std::string ts = folder.File("clip.ts").string();
  std::vector<std::string> arguments = kPictures;
  arguments.insert(arguments.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", ts});
  ASSERT_TRUE(MakeWithFfmpeg(arguments));
  EXPECT_TRUE(PictureTimesOf(ts).empty());
  // Only the EBML header of a Matroska file, and no segment after it.
  const std::string head = folder.File("head.mkv").string();
  // The EBML element's ID and then 0x80, a one-byte size of zero: a header with no content.
  WriteBytes(head, {0x1A, 0x45, 0xDF, 0xA3, 0x80});
  EXPECT_TRUE(PictureTimesOf(head).empty());
}

}  // namespace
