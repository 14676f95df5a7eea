// Recordings a recorder or a transfer left damaged, read through the
// engine's export in every open mode against ffmpeg's decode of the same
// bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "DecodedPictures.h"
#include "RecordingReads.h"
#include "support/FfmpegReference.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

class DamagedRecordingReadTest : public testing::Test {
 protected:
  std::string Make(const std::string& name, std::vector<std::string> arguments) {
    const std::string path = folder_.File(name).string();
    arguments.push_back(path);
    return MakeWithFfmpeg(arguments) ? path : std::string();
  }

  TemporaryFolder folder_;
  EngineLibrary engine_;
};

// Pictures shown one period apart from the first: frame i is picture i.
Recording EvenlySpaced(Recording recording, double rate) {
  recording.seconds = static_cast<double>(recording.hashes.size()) / rate;
  recording.times.clear();
  for (std::size_t i = 0; i < recording.hashes.size(); ++i) {
    recording.times.push_back(static_cast<double>(i) / rate);
    recording.pictureOfFrame.push_back(i);
  }
  return recording;
}

Recording EvenlySpaced(const std::string& path, double rate) { return EvenlySpaced(DescribeRecording(path), rate); }

// The pictures shown one period apart from the first, up to the first one
// missing.
Recording UpToTheFirstMissing(Recording recording, double rate) {
  std::size_t held = 0;
  while (held < recording.times.size() && std::lround(recording.times[held] * rate) == static_cast<long>(held)) ++held;
  recording.hashes.resize(held);
  return EvenlySpaced(recording, rate);
}

// What becomes of the picture coded last, which the cut leaves with only
// part of its bytes.
enum class CutPicture {
  kNotDecoded,  // ffmpeg leaves it out as well
  kLeftOut,     // ffmpeg decodes what the file holds of it; the reader, which can tell, leaves it out
  kConcealed,   // nothing tells: the reader decodes it too, its missing part concealed
};

// What a recorder leaves when it stops in the middle of a file: the file
// ends part-way into one of its samples, and whatever its header says of
// the samples or the length, the frames are the pictures the file holds,
// numbered as in the whole file. They end before the first picture the
// file lacks: those coded after the cut but shown before a picture it holds.
struct CutRecording {
  const char* name;
  const char* file;
  std::vector<std::string> coding;
  CutPicture cutPicture;
  // A transport stream cut where one of its packets ends, as a recording
  // still being written is read: nothing tells that its last picture is
  // cut short.
  bool atPacketEnd = false;
};

void PrintTo(const CutRecording& cut, std::ostream* out) { *out << cut.file; }

// Which of the recording's pictures was coded last: a B picture coded last
// is shown before the reference pictures coded ahead of it.
std::optional<std::size_t> LastCodedPicture(const Recording& recording) {
  const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "packet=pts_time", "-of", "csv=p=0", recording.path});
  std::vector<double> times;
  std::istringstream lines(probe.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) times.push_back(std::atof(line.c_str()));
  }
  if (times.empty()) return std::nullopt;
  const double last = times.back() - *std::min_element(times.begin(), times.end());
  for (std::size_t i = 0; i < recording.times.size(); ++i) {
    if (std::abs(recording.times[i] - last) < 0.005) return i;
  }
  return std::nullopt;
}

class CutRecordingReadTest : public DamagedRecordingReadTest, public testing::WithParamInterface<CutRecording> {};

TEST_P(CutRecordingReadTest, CountsThePicturesItHolds) {
  std::vector<std::string> arguments = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=8",
                                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=8"};
  arguments.insert(arguments.end(), GetParam().coding.begin(), GetParam().coding.end());
  const std::string path = Make(GetParam().file, arguments);
  ASSERT_FALSE(path.empty());
  Bytes bytes = ReadBytes(path);
  bytes.resize(bytes.size() * 61 / 100);
  // A transport stream's cut lies inside one of its packets unless it is
  // moved back to where one ends.
  if (GetParam().atPacketEnd) bytes.resize(bytes.size() / 188 * 188);
  if (std::string_view(GetParam().file).ends_with(".ts")) {
    ASSERT_EQ(bytes.size() % 188 == 0, GetParam().atPacketEnd);
  }
  WriteBytes(path, bytes);
  Recording recording = DescribeRecording(path);
  ASSERT_GT(recording.hashes.size(), 100u);
  ASSERT_LT(recording.hashes.size(), 200u);
  ASSERT_EQ(recording.times.size(), recording.hashes.size());
  if (GetParam().cutPicture != CutPicture::kNotDecoded) {
    const std::optional<std::size_t> cut = LastCodedPicture(recording);
    ASSERT_TRUE(cut);
    if (GetParam().cutPicture == CutPicture::kConcealed) {
      recording.concealedPicture = cut;
    } else {
      recording.hashes.erase(recording.hashes.begin() + static_cast<std::ptrdiff_t>(*cut));
      recording.times.erase(recording.times.begin() + static_cast<std::ptrdiff_t>(*cut));
    }
  }
  recording = UpToTheFirstMissing(recording, 30);
  ASSERT_GT(recording.hashes.size(), 100u);
  ExpectEveryFrameInBothOrders(engine_, recording, {kModes[0], kModes[1], kModes[2], kModes[3], kOldReaderMode});
}

// The MP4's header lists every sample; the transport stream is cut inside
// one of its packets, or where one ends; Matroska's header gives the whole
// length.
INSTANTIATE_TEST_SUITE_P(
    DamagedRecording, CutRecordingReadTest,
    testing::Values(CutRecording{"FaststartMp4",
                                 "cut.mp4",
                                 {"-c:v", "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                  "-movflags", "+faststart"},
                                 CutPicture::kNotDecoded},
                    CutRecording{"TransportStream",
                                 "cut.ts",
                                 {"-c:v", "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac"},
                                 CutPicture::kLeftOut},
                    CutRecording{"TransportStreamAtAPacketEnd",
                                 "cut-at-packet-end.ts",
                                 {"-c:v", "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac"},
                                 CutPicture::kConcealed,
                                 true},
                    CutRecording{"Matroska",
                                 "cut.mkv",
                                 {"-c:v", "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac"},
                                 CutPicture::kNotDecoded},
                    CutRecording{"WebM",
                                 "cut.webm",
                                 {"-c:v", "libvpx-vp9", "-g", "30", "-deadline", "realtime", "-cpu-used", "8", "-c:a",
                                  "libopus"},
                                 CutPicture::kNotDecoded}),
    [](const testing::TestParamInfo<CutRecording>& cut) { return std::string(cut.param.name); });

// Where the video sample starts that follows the first one at or after the
// middle of the file shown after it: a reference picture for the pictures
// coded after it but shown before it. 0 without one.
std::size_t AfterAReferencePicture(const std::string& path, std::size_t fileSize) {
  const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                          "packet=pts,pos,size", "-of", "csv=p=0", path});
  struct Sample {
    long long pts, size, pos;
  };
  std::vector<Sample> samples;
  std::istringstream lines(probe.output);
  for (std::string line; std::getline(lines, line);) {
    Sample sample{};
    if (std::sscanf(line.c_str(), "%lld,%lld,%lld", &sample.pts, &sample.size, &sample.pos) == 3)
      samples.push_back(sample);
  }
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    if (static_cast<std::size_t>(samples[i].pos) >= fileSize / 2 && samples[i].pts > samples[i + 1].pts)
      return static_cast<std::size_t>(samples[i + 1].pos);
  }
  return 0;
}

class ReferenceCutReadTest : public DamagedRecordingReadTest, public testing::WithParamInterface<CutRecording> {};

// The file ends a byte into what follows a reference picture, or a
// transport stream where the packet that starts it begins: the pictures
// coded after it but shown before it are missing, and the frames end
// before the first of them.
TEST_P(ReferenceCutReadTest, FramesEndBeforeThePicturesItLacks) {
  std::vector<std::string> arguments = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=8",
                                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=8"};
  arguments.insert(arguments.end(), GetParam().coding.begin(), GetParam().coding.end());
  const std::string path = Make(GetParam().file, arguments);
  ASSERT_FALSE(path.empty());
  Bytes bytes = ReadBytes(path);
  const std::size_t next = AfterAReferencePicture(path, bytes.size());
  ASSERT_GT(next, 0u);
  bytes.resize(GetParam().atPacketEnd ? next : next + 1);
  WriteBytes(path, bytes);
  Recording recording = DescribeRecording(path);
  ASSERT_EQ(recording.times.size(), recording.hashes.size());
  const std::size_t decoded = recording.hashes.size();
  recording = UpToTheFirstMissing(recording, 30);
  // ffmpeg decodes the reference picture past the hole.
  ASSERT_LT(recording.hashes.size(), decoded);
  ASSERT_GT(recording.hashes.size(), 100u);
  ExpectEveryFrameInBothOrders(engine_, recording, {kModes[0], kModes[1], kModes[2], kModes[3], kOldReaderMode});
}

INSTANTIATE_TEST_SUITE_P(
    DamagedRecording, ReferenceCutReadTest,
    testing::Values(CutRecording{"FaststartMp4",
                                 "cut.mp4",
                                 {"-c:v", "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                  "-movflags", "+faststart"},
                                 CutPicture::kNotDecoded},
                    CutRecording{"FragmentedMp4",
                                 "cut.mp4",
                                 {"-c:v", "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                  "-movflags", "+frag_keyframe+empty_moov+default_base_moof"},
                                 CutPicture::kNotDecoded},
                    CutRecording{"TransportStream",
                                 "cut.ts",
                                 {"-c:v", "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac"},
                                 CutPicture::kNotDecoded},
                    CutRecording{"TransportStreamAtAPacketEnd",
                                 "cut-at-packet-end.ts",
                                 {"-c:v", "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac"},
                                 CutPicture::kNotDecoded,
                                 true},
                    CutRecording{"Matroska",
                                 "cut.mkv",
                                 {"-c:v", "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p", "-c:a", "aac"},
                                 CutPicture::kNotDecoded}),
    [](const testing::TestParamInfo<CutRecording>& cut) { return std::string(cut.param.name); });

// The recorder's clock passes 2^33 ticks of 90 kHz (26.5 hours) 1.7
// seconds in, and counts on from zero.
TEST_F(DamagedRecordingReadTest, TransportStreamWhoseClockWrapsReadsOnAcrossTheWrap) {
  const std::string path = Make("wrap.ts", {"-f",
                                            "lavfi",
                                            "-i",
                                            "testsrc2=size=160x120:rate=30:duration=4",
                                            "-f",
                                            "lavfi",
                                            "-i",
                                            "sine=frequency=440:sample_rate=48000:duration=4",
                                            "-c:v",
                                            "mpeg2video",
                                            "-g",
                                            "15",
                                            "-bf",
                                            "2",
                                            "-pix_fmt",
                                            "yuv420p",
                                            "-c:a",
                                            "mp2",
                                            "-output_ts_offset",
                                            "95442"});
  ASSERT_FALSE(path.empty());
  const Recording recording = EvenlySpaced(path, 30);
  ASSERT_EQ(recording.hashes.size(), 120u);
  ExpectEveryFrameInBothOrders(engine_, recording, {kModes[0], kModes[1], kModes[2], kModes[3], kOldReaderMode});
  // The sound keeps its length across the wrap.
  const auto samples = static_cast<double>(TrackPcm(path, 0).size() / 2);
  for (const ModeCase& mode : {kModes[0], kModes[1], kModes[2], kModes[3], kOldReaderMode}) {
    SCOPED_TRACE(mode.name);
    HRESULT hr = E_FAIL;
    const platform::ComPtr<IRovaFileReader> reader = engine_.Open(path, mode.flags, &hr);
    ASSERT_TRUE(reader) << std::hex << hr;
    INT64 length = 0;
    ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
    EXPECT_NEAR(static_cast<double>(length), samples, 2048);
  }
}

// The video track's media header gives it a time scale of zero; the
// pictures are those of the file as it was written.
TEST_F(DamagedRecordingReadTest, VideoTrackWithoutTimeScaleIsTimedByTheMovie) {
  const std::string intact = Make("intact.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=0.5",
                                                 "-c:v", "libx264", "-bf", "2", "-pix_fmt", "yuv420p"});
  ASSERT_FALSE(intact.empty());
  Bytes bytes = ReadBytes(intact);
  const std::string box = "mdhd";
  const auto header = std::search(bytes.begin(), bytes.end(), box.begin(), box.end());
  ASSERT_NE(header, bytes.end());
  // Version 0: after the type, version and flags, creation and
  // modification times, then the time scale.
  ASSERT_EQ(header[4], 0);
  std::fill_n(header + 16, 4, std::uint8_t{0});
  const std::string path = folder_.File("unscaled.mp4").string();
  WriteBytes(path, bytes);
  Recording recording = EvenlySpaced(intact, 30);
  ASSERT_EQ(recording.hashes.size(), 15u);
  recording.path = path;
  ExpectEveryFrameInBothOrders(engine_, recording, {kModes[0], kModes[1], kModes[2], kModes[3], kOldReaderMode});
}

// Film coded for a 30000/1001 display by soft pulldown: its duration, in
// 90 kHz ticks, falls a little short of its 48 pictures at 24000/1001.
TEST_F(DamagedRecordingReadTest, PulldownStreamDeliversItsLastPicture) {
  const std::string path =
      Make("pulldown.ts", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=24000/1001:duration=2", "-c:v", "libx264",
                           "-x264-params", "pulldown=32:log-level=error", "-bf", "2", "-pix_fmt", "yuv420p"});
  ASSERT_FALSE(path.empty());
  const Recording recording = EvenlySpaced(path, 24000.0 / 1001);
  ASSERT_EQ(recording.hashes.size(), 48u);
  ExpectEveryFrameInBothOrders(engine_, recording, {kModes[0], kModes[1], kModes[2], kModes[3], kOldReaderMode});
}

// A transport stream still being recorded: opened at half its length, read,
// then read again once the rest has been written.
TEST_F(DamagedRecordingReadTest, GrowingTransportStreamKeepsThePicturesItGave) {
  const std::string whole = Make("whole.ts", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=6", "-c:v",
                                              "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p"});
  ASSERT_FALSE(whole.empty());
  const std::vector<std::string> hashes = FrameHashes(whole, "yuv420p");
  const Bytes bytes = ReadBytes(whole);
  const std::string path = folder_.File("growing.ts").string();
  for (const ModeCase& mode : {kModes[0], kModes[1], kModes[2], kModes[3], kOldReaderMode}) {
    SCOPED_TRACE(mode.name);
    WriteBytes(path, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2 / 188 * 188)));
    HRESULT hr = E_FAIL;
    const platform::ComPtr<IRovaFileReader> reader = engine_.Open(path, mode.flags, &hr);
    ASSERT_TRUE(reader) << std::hex << hr;
    INT total = 0;
    ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
    ASSERT_GT(total, 60);
    ASSERT_LT(static_cast<std::size_t>(total), hashes.size());
    const platform::ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    std::vector<INT> given;
    for (INT i = 0; i < total; ++i) {
      if (reader->GetVideoBuffer(i, VideoFourCC_I420, frame.Get(), 0) == S_OK &&
          Md5(PackedPlanes(frame.Get())) == hashes[static_cast<std::size_t>(i)])
        given.push_back(i);
    }
    // All but the picture the file held only part of.
    ASSERT_GE(given.size(), static_cast<std::size_t>(total - 1));
    WriteBytes(path, bytes);
    int lost = 0;
    for (const INT i : given) {
      const HRESULT read = reader->GetVideoBuffer(i, VideoFourCC_I420, frame.Get(), 0);
      if ((read != S_OK || Md5(PackedPlanes(frame.Get())) != hashes[static_cast<std::size_t>(i)]) && ++lost <= 5)
        ADD_FAILURE() << "frame " << i << " result " << std::hex << read;
    }
    EXPECT_EQ(lost, 0);
  }
}

// The sample table's third sound sample claims 512 MiB, far past the end
// of the file: the demuxer reads on past it.
TEST_F(DamagedRecordingReadTest, SoundSampleReachingPastTheFileLeavesEveryPicture) {
  const std::string path = Make("huge.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=0.5", "-f",
                                             "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=0.5", "-c:v",
                                             "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  ASSERT_FALSE(path.empty());
  Bytes bytes = ReadBytes(path);
  const std::string box = "stsz";
  const auto video = std::search(bytes.begin(), bytes.end(), box.begin(), box.end());
  ASSERT_NE(video, bytes.end());
  const auto sound = std::search(video + 4, bytes.end(), box.begin(), box.end());
  ASSERT_NE(sound, bytes.end());
  // After the type: version and flags, the common size, the count, then
  // one big-endian size per sample.
  const auto third = sound + 4 + 12 + 2 * 4;
  ASSERT_EQ(third[0], 0);
  std::copy_n(std::array<std::uint8_t, 4>{0x20, 0, 0, 0}.begin(), 4, third);
  WriteBytes(path, bytes);
  const Recording recording = DescribeRecording(path);
  ASSERT_EQ(recording.hashes.size(), 15u);
  ExpectEveryFrameInBothOrders(engine_, recording, {kModes[0], kModes[1], kModes[2], kModes[3], kOldReaderMode});
}

}  // namespace
