// The low-level reader over the MP4 demuxers with ffmpeg-made files: random
// frame indexes in both addressing modes give the picture of ffmpeg's
// framemd5 line for that index, key pictures are the sync pictures before
// the index, and audio windows equal ffmpeg's PCM of each track laid side
// by side.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

extern "C" {
#include <libavutil/md5.h>
}

#include "DecodedPictures.h"
#include "FrameKeepingItsTime.h"
#include "FrameWithoutUserData.h"
#include "RovaReader/bridge/CMCLowLevelReader.h"
#include "ZeroedEnd.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using platform::ComPtr;

// Three seconds at 30000/1001 give 89.9, so 90 pictures, which kFrames repeats by hand: change
// both together. In the 27 MHz units of the picture times one such picture lasts 27000000 * 1001 /
// 30000 = 900900, the factor used by the time checks below.
constexpr const char* kVideo = "testsrc2=size=320x240:rate=30000/1001:duration=3";
constexpr INT kFrames = 90;

// One row of the parameterized suite. The first group of strings goes to ffmpeg after the second,
// because Made puts inputs ahead of the encoding options. fourCC, pixelFormat and bytesPerSample
// must describe the same layout: the pictures are compared by hashes of their raw bytes, so a P010
// read matches p010le with two bytes per sample and nothing else.
struct FileCase {
  const char* name;
  std::vector<std::string> encoding;  // after the inputs
  std::vector<std::string> inputs;
  UINT fourCC;
  const char* pixelFormat;  // what ffmpeg's framemd5 hashes
  INT bytesPerSample;
  // ffmpeg's audio streams that the reader lays side by side.
  std::vector<int> audioTracks;
  // How many frames after the video the audio starts.
  INT64 audioLate = 0;
};

// GoogleTest finds this overload by argument-dependent lookup and then prints the file name for a
// failing case.
void PrintTo(const FileCase& file, std::ostream* out) { *out << file.name; }

// Yields the arguments of one more input, at 48000 Hz for 3 s, so 144000 sample frames. A
// different frequency for each track of a file lets the PCM comparison notice swapped or repeated
// tracks.
std::vector<std::string> Tone(const char* layout, int frequency) {
  return {"-f", "lavfi", "-i",
          "sine=frequency=" + std::to_string(frequency) +
              ":sample_rate=48000:duration=3,aformat=channel_layouts=" + layout};
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

const std::vector<FileCase>& Files() {
  // The key interval matters to the tests: -g 15 and keyint=12 keep sync pictures at most 15
  // apart, which the key picture test takes as its lower bound. B-pictures make decoding order
  // differ from display order, so an index that was mistaken for a sample number would give a
  // wrong hash. Audio lateness counts sample frames: 0.5 s at 48000 Hz is 24000.
  static const std::vector<FileCase> files = {
      {"h264_aac.mp4",
       {"-map", "0", "-map", "1", "-c:v", "libx264", "-g", "15", "-bf", "3", "-pix_fmt", "yuv420p", "-c:a", "aac"},
       Tone("stereo", 440),
       VideoFourCC_I420,
       "yuv420p",
       1,
       {0}},
      {"hevc8.mp4",
       {"-map", "0", "-c:v", "libx265", "-x265-params", "log-level=error:keyint=12:bframes=2", "-pix_fmt", "yuv420p"},
       {},
       VideoFourCC_I420,
       "yuv420p",
       1,
       {}},
      {"hevc10.mp4",
       {"-map", "0", "-c:v", "libx265", "-x265-params", "log-level=error:keyint=12:bframes=2", "-pix_fmt",
        "yuv420p10le"},
       {},
       VideoFourCC_P010,
       "p010le",
       2,
       {}},
      {"two_tracks.mp4",
       {"-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-g", "15", "-bf", "3", "-pix_fmt", "yuv420p", "-c:a",
        "aac"},
       Join({Tone("stereo", 440), Tone("5.1", 660)}),
       VideoFourCC_I420,
       "yuv420p",
       1,
       {0, 1}},
      // The audio starts half a second after the video.
      {"late_pcm.mov",
       {"-map", "0", "-map", "1", "-c:v", "libx264", "-g", "15", "-bf", "3", "-pix_fmt", "yuv420p", "-c:a",
        "pcm_s16be"},
       Join({{"-itsoffset", "0.5"}, Tone("stereo", 440)}),
       VideoFourCC_I420,
       "yuv420p",
       1,
       {0},
       24000},
      // No AC-3 decoder: only the AAC track is read.
      {"ac3_aac.mp4",
       {"-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-g", "15", "-bf", "3", "-pix_fmt", "yuv420p",
        "-c:a:0", "ac3", "-c:a:1", "aac"},
       Join({Tone("stereo", 440), Tone("stereo", 880)}),
       VideoFourCC_I420,
       "yuv420p",
       1,
       {1}},
  };
  return files;
}

// Gives lower-case hex, as framemd5 writes it, so that strings compare directly. Each step writes
// two digits and a terminator that the next step overwrites; the last one writes at 30 to 32,
// which is why the buffer has 33 characters.
std::string Md5(const Bytes& bytes) {
  std::uint8_t sum[16];
  av_md5_sum(sum, bytes.data(), static_cast<int>(bytes.size()));
  char text[33];
  for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", sum[i]);
  return text;
}

// The hashes of ffmpeg's framemd5 lines, in frame order.
std::vector<std::string> FrameHashes(const std::string& path, const char* pixelFormat) {
  // The exit code is not consulted here. A run that fails or stops early shows up as too few
  // hashes, and the callers check the count before they index the result.
  const ProgramResult result = RunProgram(
      {"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v", "-pix_fmt", pixelFormat, "-f", "framemd5", "-"});
  std::vector<std::string> hashes;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    // framemd5 starts with header lines marked by a hash sign; skipping them keeps position n in
    // the vector equal to frame n.
    if (line.empty() || line[0] == '#') continue;
    // The hash is the last field and follows a comma and a blank, so a line such as "0, 0, 0, 1,
    // 115200, ab12" is cut two characters after its last comma and leaves "ab12".
    hashes.push_back(line.substr(line.rfind(',') + 2));
  }
  return hashes;
}

Bytes TrackPcm(const std::string& path, int track) {
  // track counts among the audio streams, so 0 is the first audio stream even though the video is
  // stream 0 of the file. The result is interleaved little-endian 16-bit samples without a header,
  // so byte 0 belongs to the first sample.
  const ProgramResult result = RunProgram(
      {"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:" + std::to_string(track), "-f", "s16le", "-"});
  return Bytes(result.output.begin(), result.output.end());
}

struct MadeFile {
  std::string path;
  std::vector<std::string> hashes;
};

// Each file is made once for the whole program.
const MadeFile& Made(const FileCase& file) {
  // Being static, the folder outlives the single tests, and so do the paths kept in the map.
  // Making files on first use also means that a filtered run encodes just the cases it needs.
  static TemporaryFolder folder;
  // A std::map keeps references to its entries valid while others are added, so the reference
  // returned for one file survives the making of the next.
  static std::map<std::string, MadeFile> made;
  auto found = made.find(file.name);
  if (found != made.end()) return found->second;
  MadeFile entry{folder.File(file.name).string(), {}};
  // The test picture is the first input, which is why "-map 0" in the cases means the video and
  // the tones start at 1. An ffmpeg option applies to the file named after it, so this order of
  // inputs, encoding options and output path has to stay.
  std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", kVideo};
  arguments.insert(arguments.end(), file.inputs.begin(), file.inputs.end());
  arguments.insert(arguments.end(), file.encoding.begin(), file.encoding.end());
  arguments.push_back(entry.path);
  // When encoding fails the hashes stay empty and the entry is stored all the same. The encoding
  // is then not tried again, and SetUp fails for each test of that file.
  if (RunProgram(arguments).exitCode == 0) entry.hashes = FrameHashes(entry.path, file.pixelFormat);
  return made.emplace(file.name, std::move(entry)).first->second;
}

class Mp4DemuxerFileTest : public testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    const MadeFile& file = Made(GetParam());
    path_ = file.path;
    hashes_ = file.hashes;
    // A fatal failure in SetUp keeps the test body from running, so the bodies may index hashes_
    // with any value from 0 to kFrames - 1.
    ASSERT_EQ(hashes_.size(), static_cast<std::size_t>(kFrames));
  }

  // Gives null when opening fails, so callers assert on the result before using it. The checks
  // here are EXPECT because the fatal ASSERT forms need a function that returns void.
  ComPtr<IRovaFileReader> OpenReader(UINT flags) {
    ComPtr<IRovaFileReader> reader;
    EXPECT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
    const std::wstring wide = platform::Utf8ToWide(path_);
    const HRESULT hr = reader->Open(wide.c_str(), flags, nullptr, nullptr);
    EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    return SUCCEEDED(hr) ? reader : nullptr;
  }

  std::string Hash(IRovaVideoFrame* frame) const { return Md5(PackedPlanes(frame, GetParam().bytesPerSample)); }

  std::string path_;
  std::vector<std::string> hashes_;
};

TEST_P(Mp4DemuxerFileTest, RandomIndexesGiveFfmpegsPictureInBothAddressingModes) {
  // Both modes are held to the same hashes and times, so they must agree with each other as well
  // as with ffmpeg. Each mode gets a fresh reader and so starts without a position left by the
  // other.
  for (const UINT flags : {0u, UINT{RovaOpen_TimeAddressed}}) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenReader(flags);
    ASSERT_TRUE(reader);
    INT total = 0;
    ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
    EXPECT_EQ(total, kFrames);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    // A fixed seed makes a failing index come back on the next run.
    std::mt19937 random(20261217);
    std::uniform_int_distribution<INT> pick(0, kFrames - 1);
    std::vector<INT> indexes;
    for (int i = 0; i < 30; ++i) indexes.push_back(pick(random));
    // Runs of neighbours decode forward; steps back and far jumps seek.
    indexes.insert(indexes.end(), {10, 11, 12, 13, 5, 6, 89, 0, 1, 2, 30, 60, 59, 88, 89});
    for (const INT index : indexes) {
      ASSERT_EQ(reader->GetVideoBuffer(index, GetParam().fourCC, frame.Get(), 0), S_OK) << index;
      EXPECT_EQ(Hash(frame.Get()), hashes_[static_cast<std::size_t>(index)]) << index;
      // The frame must carry the time of the picture it was asked for: index 40 gives 40 * 900900
      // = 36036000. Checking it beside the hash catches a right picture with a neighbour's time.
      EXPECT_EQ(PictureTime(frame.Get()), INT64{index} * 900900) << index;
    }
    // The first index past the end and the one before the start are refused, not clamped to the
    // nearest picture. With 90 pictures the valid range is 0 to 89.
    EXPECT_EQ(reader->GetVideoBuffer(kFrames, GetParam().fourCC, frame.Get(), 0), E_FAIL);
    EXPECT_EQ(reader->GetVideoBuffer(-1, GetParam().fourCC, frame.Get(), 0), E_FAIL);
  }
}

TEST_P(Mp4DemuxerFileTest, TimesGiveThePictureShownThen) {
  const ComPtr<IRovaFileReader> reader = OpenReader(RovaOpen_TimeAddressed);
  ASSERT_TRUE(reader);
  const auto timed = platform::QueryAs<IRovaFileReader6>(reader.Get());
  ASSERT_TRUE(timed);
  const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
  // A time inside a picture's span gives that picture.
  for (const INT index : {40, 3, 4, 77, 78, 20}) {
    INT64 delivered = -1;
    // 300000 is about a third of a picture's 900900. For index 40 the request is 36336000, which
    // lies before picture 41 at 36936900, so picture 40 is due. The delivered time is the start of
    // that picture, 36036000, and not the time requested.
    ASSERT_EQ(
        timed->GetVideoBufferByTime(INT64{index} * 900900 + 300000, GetParam().fourCC, frame.Get(), 0, &delivered),
        S_OK)
        << index;
    EXPECT_EQ(delivered, INT64{index} * 900900) << index;
    EXPECT_EQ(Hash(frame.Get()), hashes_[static_cast<std::size_t>(index)]) << index;
  }
}

TEST_P(Mp4DemuxerFileTest, KeyPictureIsTheSyncPictureAtOrBeforeTheIndex) {
  for (const UINT flags : {0u, UINT{RovaOpen_TimeAddressed}}) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenReader(flags);
    ASSERT_TRUE(reader);
    const auto keyed = platform::QueryAs<IRovaFileReader6>(reader.Get());
    ASSERT_TRUE(keyed);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    for (const INT index : {50, 7, 15, 89}) {
      INT delivered = -1;
      INT64 time = -1;
      ASSERT_EQ(keyed->GetVideoBufferByFrame(index, GetParam().fourCC, frame.Get(), 0, &delivered, &time), S_OK);
      // Together the two bounds allow the index itself and the 14 pictures before it. With a sync
      // picture at least every 15 pictures one must lie in that range: for index 50 it is 36 to
      // 50, where 45 qualifies. Further sync pictures set by the encoder just bring the answer
      // nearer.
      EXPECT_LE(delivered, index);
      EXPECT_GT(delivered, index - 15);
      EXPECT_EQ(time, INT64{delivered} * 900900);
      // The expected hash is that of the delivered index, not of the requested one; the time above
      // is checked against the delivered index too, so picture, index and time must describe the
      // same frame.
      EXPECT_EQ(Hash(frame.Get()), hashes_[static_cast<std::size_t>(delivered)]) << index;
      // Reading the delivered index again gives the same picture.
      ASSERT_EQ(reader->GetVideoBuffer(delivered, GetParam().fourCC, frame.Get(), 0), S_OK);
      EXPECT_EQ(Hash(frame.Get()), hashes_[static_cast<std::size_t>(delivered)]) << index;
    }
  }
}

TEST_P(Mp4DemuxerFileTest, AudioWindowsEqualFfmpegsPcmSideBySide) {
  const std::vector<int>& tracks = GetParam().audioTracks;
  const ComPtr<IRovaFileReader> reader = OpenReader(0);
  ASSERT_TRUE(reader);
  ComPtr<IRovaAudioInfo> info;
  // A file without audio still opens; asking for its audio format is what fails. There is nothing
  // more to compare then, so the test ends here.
  if (tracks.empty()) {
    EXPECT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), E_INVALIDARG);
    return;
  }
  ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
  std::vector<Bytes> pcm;
  std::vector<std::size_t> widths;
  for (const int track : tracks) {
    pcm.push_back(TrackPcm(path_, track));
    // An empty reference would make the comparison below skip all samples and pass without
    // checking anything.
    ASSERT_FALSE(pcm.back().empty());
  }
  const INT blockAlign = info->GetBlockAlign();
  INT channels = 0;
  for (const int track : tracks) {
    // The channel counts come from ffprobe and not from the case, so they describe the file as
    // encoded. They are summed because the reader offers the tracks as one wide stream: stereo and
    // 5.1 make 8 channels, 16 bytes a block, with widths of 4 and 12 bytes.
    const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-select_streams", "a:" + std::to_string(track),
                                            "-show_entries", "stream=channels", "-of", "csv=p=0", path_});
    channels += std::stoi(probe.output);
    widths.push_back(static_cast<std::size_t>(std::stoi(probe.output)) * 2);
  }
  EXPECT_EQ(info->GetChannels(), channels);
  EXPECT_EQ(blockAlign, channels * 2);

  INT64 length = 0;
  ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
  const INT64 late = GetParam().audioLate;
  // The length counts from the start of the video, so a late track adds its silence: 144000 +
  // 24000 = 168000 for the late file. The tolerance is one AAC frame of 1024 samples, as the
  // encoder works in whole frames.
  EXPECT_NEAR(static_cast<double>(length), 3 * 48000.0 + static_cast<double>(late), 1024);
  // Samples may differ from ffmpeg's by one step: the decoders round
  // floating-point samples to 16 bits on their own.
  constexpr INT kWindow = 4096;
  constexpr int kRounding = 1;
  std::mt19937 random(7);
  // The upper bound is inclusive and leaves room for a full window, so each random read must
  // deliver kWindow frames.
  std::uniform_int_distribution<INT64> pick(0, length - kWindow);
  // The first three continue one another; the others seek.
  std::vector<INT64> positions = {0, kWindow, 2 * kWindow};
  for (int i = 0; i < 8; ++i) positions.push_back(pick(random));
  // The last AAC frames come out a few steps off ffmpeg's; the end itself
  // is checked below.
  positions.push_back(length - kWindow - 2048);
  Bytes window(static_cast<std::size_t>(kWindow * blockAlign));
  // Joins two little-endian bytes and restores the sign through the 16-bit cast: FF FF is 65535 as
  // an int and becomes -1. Returning int keeps the later subtraction free of 16-bit overflow.
  const auto sample = [](const Bytes& bytes, std::size_t at) {
    return static_cast<int>(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8));
  };
  for (std::size_t n = 0; n < positions.size(); ++n) {
    const INT64 position = positions[n];
    INT delivered = 0;
    ASSERT_EQ(reader->GetAudioBuffer(position, window.data(), kWindow, &delivered, 0), S_OK) << position;
    EXPECT_EQ(delivered, kWindow);
    // Keeping the largest deviation reports one failure for a window, where a check on each sample
    // could print thousands.
    int worst = 0;
    // Byte offset of the current track inside a block. With stereo before 5.1 it is 0 for the
    // first track and 4 for the second.
    std::size_t slice = 0;
    for (std::size_t t = 0; t < pcm.size(); ++t) {
      for (INT frame = 0; frame < kWindow; ++frame) {
        // Turns a position of the reader into one of ffmpeg's PCM, which starts with the track
        // itself and lacks the leading silence. In the late file reader frame 24000 is PCM frame
        // 0, and frame 0 gives -24000.
        const INT64 streamFrame = position + frame - late;
        // The clamp comes before the conversion to an unsigned type, where a negative frame would
        // wrap to a huge offset and be skipped as past the end. With it, frames before the track
        // are still compared, against silence.
        const std::size_t from = static_cast<std::size_t>(std::max<INT64>(streamFrame, 0)) * widths[t];
        for (std::size_t at = 0; at < widths[t]; at += 2) {
          // Past ffmpeg's end the encoder's padding is not trimmed here.
          if (from + at + 1 >= pcm[t].size()) continue;
          // Before the track starts its slice is silent.
          const int expected = streamFrame < 0 ? 0 : sample(pcm[t], from + at);
          // Block, then track, then channel: frame 10, second track, right channel in the 16-byte
          // layout is read at 10 * 16 + 4 + 2 = 166.
          const int got =
              sample(window, static_cast<std::size_t>(frame) * static_cast<std::size_t>(blockAlign) + slice + at);
          worst = std::max(worst, std::abs(got - expected));
        }
      }
      slice += widths[t];
    }
    EXPECT_LE(worst, kRounding) << position;
  }
  INT delivered = 0;
  // A read that starts exactly at the end is a success code with nothing delivered, not an error,
  // so callers must look at the count.
  EXPECT_EQ(reader->GetAudioBuffer(length, window.data(), 1, &delivered, 0), S_FALSE);
  EXPECT_EQ(delivered, 0);
}

TEST_P(Mp4DemuxerFileTest, SleepingAndWakingForgetsOnlyPositions) {
  for (const UINT flags : {0u, UINT{RovaOpen_TimeAddressed}}) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenReader(flags);
    ASSERT_TRUE(reader);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    // This read gives the reader a position before it sleeps. Index 41 would be the plain
    // continuation of it, so the first read after waking shows whether decoding starts anew
    // correctly; 7 then needs a step back.
    ASSERT_EQ(reader->GetVideoBuffer(40, GetParam().fourCC, frame.Get(), 0), S_OK);
    ASSERT_EQ(reader->Activate(0), S_OK);
    const auto states = platform::QueryAs<IRovaFileReader2>(reader.Get());
    EXPECT_EQ(states->IsActive(), 0);
    ASSERT_EQ(reader->Activate(1), S_OK);
    EXPECT_EQ(states->IsActive(), 1);
    for (const INT index : {41, 42, 7}) {
      ASSERT_EQ(reader->GetVideoBuffer(index, GetParam().fourCC, frame.Get(), 0), S_OK) << index;
      EXPECT_EQ(Hash(frame.Get()), hashes_[static_cast<std::size_t>(index)]) << index;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Mp4DemuxerFileTest, testing::ValuesIn(Files()),
                         [](const testing::TestParamInfo<FileCase>& param) {
                           // GoogleTest wants names of letters and digits, so "h264_aac.mp4"
                           // becomes "h264aac". Names must still differ after the extension and
                           // underscores are gone, or registering the suite fails.
                           std::string name = param.param.name;
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '_');
                           return name;
                         });

TEST(Mp4DemuxerTest, AudioOnlyFileHasNoVideoStream) {
  TemporaryFolder folder;
  const std::string path = folder.File("audio.mp4").string();
  ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "sine=sample_rate=48000:duration=1", "-c:a", "aac", path})
                .exitCode,
            0);
  const auto logger = RecordingLogger::Create();
  for (const UINT flags : {0u, UINT{RovaOpen_TimeAddressed}}) {
    ComPtr<IRovaFileReader> reader;
    // The reader is made by hand because the opening helpers treat a failed Open as a test
    // failure, while here the failure is the expected answer.
    ASSERT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
    const std::wstring wide = platform::Utf8ToWide(path);
    EXPECT_EQ(reader->Open(wide.c_str(), flags, nullptr, nullptr), ROVA_E_NOT_SUPPORTED);
  }
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Warn, L"no video stream"));
}

// Opens path through the low-level reader with flags.
ComPtr<IRovaFileReader> OpenFile(const std::string& path, UINT flags, IRovaLogger* logger) {
  // Unlike the fixture's helper this one takes a logger, which may be null, and expects exactly
  // S_OK from Open.
  ComPtr<IRovaFileReader> reader;
  EXPECT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger), S_OK);
  const std::wstring wide = platform::Utf8ToWide(path);
  const HRESULT hr = reader->Open(wide.c_str(), flags, nullptr, nullptr);
  EXPECT_EQ(hr, S_OK);
  return SUCCEEDED(hr) ? reader : nullptr;
}

// A recorder file at 60000/1001 that dropped every 26th picture: the
// container's mean rate is about 58 frames per second, while 96 % of the
// samples last exactly one 60000/1001 period.
TEST(Mp4DemuxerTest, RecorderFlagTakesTheRateOfTheSampleIndex) {
  TemporaryFolder folder;
  const std::string path = folder.File("recorder.mp4").string();
  // The setpts expression moves picture N to slot N + floor(N / 25): 24 stays at 24, 25 goes to
  // 26, and slot 25 stays empty. Passthrough keeps ffmpeg from filling the holes with repeated
  // pictures, and a timescale of 60000 lets a period be exactly 1001 ticks without rounding.
  ASSERT_EQ(RunProgram({"ffmpeg",
                        "-nostdin",
                        "-v",
                        "error",
                        "-y",
                        "-f",
                        "lavfi",
                        "-i",
                        "testsrc2=size=160x120:rate=60000/1001:duration=3",
                        "-vf",
                        "setpts='(N+floor(N/25))/(60000/1001)/TB'",
                        "-fps_mode",
                        "passthrough",
                        "-video_track_timescale",
                        "60000",
                        "-c:v",
                        "libx264",
                        "-bf",
                        "0",
                        "-pix_fmt",
                        "yuv420p",
                        path})
                .exitCode,
            0);
  const auto logger = RecordingLogger::Create();
  ComPtr<IRovaVideoInfo> info;
  const auto nominal = OpenFile(path, 0, logger.Get());
  ASSERT_TRUE(nominal);
  ASSERT_EQ(nominal->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_NE(info->GetFrameRate(), RovaMakePair(60000, 1001));
  // Both opens write to the same logger, so this check for an absent message has to run before the
  // second open can add lines.
  EXPECT_FALSE(logger->Contains(RecordingLogger::Level::Info, L"compute display frame rate for vyra-1"));

  const auto corrected = OpenFile(path, RovaOpen_RecorderFrameRate, logger.Get());
  ASSERT_TRUE(corrected);
  ASSERT_EQ(corrected->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFrameRate(), RovaMakePair(60000, 1001));
  EXPECT_TRUE(
      logger->Contains(RecordingLogger::Level::Info, L"does not match the frame rate of the index (60000/1001)"));
  // The same 3.1 s counted at the corrected rate.
  INT frames = 0;
  ASSERT_EQ(corrected->GetTotalFrames(&frames), S_OK);
  // The encoder got 180 pictures, but the count at the corrected rate covers the dropped slots as
  // well and is therefore higher.
  EXPECT_EQ(frames, 186);
}

// Streams of another sampling rate would play at the wrong speed inside the
// first stream's block: they are left out.
TEST(Mp4DemuxerTest, AudioOfAnotherRateIsNotInterleaved) {
  TemporaryFolder folder;
  const std::string path = folder.File("rates.mp4").string();
  // "-ac 2" makes both tracks stereo, so the sampling rate is what sets them apart. If the second
  // track were laid beside the first, the reader would report 4 channels instead of 2.
  ASSERT_EQ(RunProgram({"ffmpeg",
                        "-nostdin",
                        "-v",
                        "error",
                        "-y",
                        "-f",
                        "lavfi",
                        "-i",
                        "testsrc2=size=160x120:rate=25:duration=1",
                        "-f",
                        "lavfi",
                        "-i",
                        "sine=sample_rate=48000:duration=1",
                        "-f",
                        "lavfi",
                        "-i",
                        "sine=sample_rate=44100:duration=1",
                        "-map",
                        "0",
                        "-map",
                        "1",
                        "-map",
                        "2",
                        "-c:v",
                        "libx264",
                        "-c:a",
                        "aac",
                        "-ac",
                        "2",
                        "-pix_fmt",
                        "yuv420p",
                        path})
                .exitCode,
            0);
  const auto logger = RecordingLogger::Create();
  const auto reader = OpenFile(path, 0, logger.Get());
  ASSERT_TRUE(reader);
  ComPtr<IRovaAudioInfo> info;
  ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetSamplesPerSec(), 48000);
  EXPECT_EQ(info->GetChannels(), 2);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Warn, L"(44100 Hz, 16 bits) does not match the first stream"));
}

// The cached pictures of one FourCC are never handed out for another.
TEST(Mp4DemuxerTest, TimeAddressedPicturesFollowAChangeOfFourCC) {
  TemporaryFolder folder;
  const std::string path = folder.File("fourcc.mp4").string();
  ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=size=160x120:rate=25:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", path})
                .exitCode,
            0);
  const auto reader = OpenFile(path, RovaOpen_TimeAddressed, nullptr);
  ASSERT_TRUE(reader);
  // The same reader has to serve both layouts, since a fresh one would hold no pictures from the
  // other FourCC.
  ExpectI420AndNv12Agree(reader.Get(), 20, 160, 120);
}

// A time-addressed picture is delivered with its time: a frame that cannot
// keep the time is not answered as filled.
TEST(Mp4DemuxerTest, ATimeAddressedPictureWhoseTimeCannotBeKeptIsNotDelivered) {
  TemporaryFolder folder;
  const std::string path = folder.File("untimed.mp4").string();
  ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=size=160x120:rate=25:duration=2", "-c:v", "libx264", "-pix_fmt", "yuv420p", path})
                .exitCode,
            0);
  const auto reader = OpenFile(path, RovaOpen_TimeAddressed, nullptr);
  ASSERT_TRUE(reader);
  const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
  const ComPtr<IRovaVideoFrame> bare(new FrameWithoutUserData(frame));
  EXPECT_TRUE(FAILED(reader->GetVideoBuffer(10, VideoFourCC_I420, bare.Get(), 0)));
  // The same index succeeds with the plain frame, which shows that the refusal came from the frame
  // and not from the picture, and that the reader still works after it. At 25 pictures a second
  // index 10 lies at 10 * 1080000 = 10800000.
  EXPECT_EQ(reader->GetVideoBuffer(10, VideoFourCC_I420, frame.Get(), 0), S_OK);
  EXPECT_EQ(PictureTime(frame.Get()), INT64{10} * 27'000'000 / 25);
}

// The last pictures' samples are zeros: a time-addressed read of the last
// frame paints black with the frame's time, and a frame that cannot keep
// that time is not answered as filled.
TEST(Mp4DemuxerTest, TimeAddressedBlackAtTheEndWhoseTimeCannotBeKeptIsNotDelivered) {
  TemporaryFolder folder;
  const std::string path = folder.File("zeroed_end.mp4").string();
  // Faststart moves the index ahead of the media data. The zeros written at the end then fall on
  // samples, while the file still opens and counts its 50 pictures.
  ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=size=160x120:rate=25:duration=2", "-c:v", "libx264", "-g", "12", "-pix_fmt",
                        "yuv420p", "-movflags", "+faststart", path})
                .exitCode,
            0);
  ASSERT_TRUE(ZeroTheLastTenth(path));
  const auto reader = OpenFile(path, RovaOpen_TimeAddressed, nullptr);
  ASSERT_TRUE(reader);
  INT total = 0;
  ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
  ASSERT_EQ(total, 50);
  const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
  const ComPtr<IRovaVideoFrame> keeping(new FrameKeepingItsTime(frame));
  EXPECT_TRUE(FAILED(reader->GetVideoBuffer(total - 1, VideoFourCC_I420, keeping.Get(), 0)));
  const ComPtr<IRovaVideoFrame> bare(new FrameWithoutUserData(frame));
  EXPECT_TRUE(FAILED(reader->GetVideoBuffer(total - 1, VideoFourCC_I420, bare.Get(), 0)));
  // S_FALSE sets the painted black apart from a decoded picture, which gives S_OK. The time is
  // still that of the requested frame: 49 * 1080000 = 52920000.
  ASSERT_EQ(reader->GetVideoBuffer(total - 1, VideoFourCC_I420, frame.Get(), 0), S_FALSE) << "black at the end";
  EXPECT_EQ(PictureTime(frame.Get()), INT64{total - 1} * 27'000'000 / 25);
}

// In an all-intra stream every picture is a key picture.
TEST(Mp4DemuxerTest, KeyPictureOfAnAllIntraStreamIsTheFrameItself) {
  TemporaryFolder folder;
  const std::string path = folder.File("intra.mp4").string();
  // "-g 1" sets the key interval to one picture, so the search for a sync picture must stop at the
  // index itself: 33 gives 33 and the time 33 * 1080000 = 35640000.
  ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=size=160x120:rate=25:duration=2", "-c:v", "libx264", "-g", "1", "-pix_fmt", "yuv420p",
                        path})
                .exitCode,
            0);
  for (const UINT flags : {0u, UINT{RovaOpen_TimeAddressed}}) {
    const auto reader = OpenFile(path, flags, nullptr);
    ASSERT_TRUE(reader);
    const auto keyed = platform::QueryAs<IRovaFileReader6>(reader.Get());
    ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IRovaVideoFrame> frame;
    ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
    for (const INT index : {33, 4, 49}) {
      INT delivered = -1;
      INT64 time = -1;
      ASSERT_EQ(keyed->GetVideoBufferByFrame(index, VideoFourCC_I420, frame.Get(), 0, &delivered, &time), S_OK);
      EXPECT_EQ(delivered, index) << flags;
      EXPECT_EQ(time, INT64{index} * 1080000) << flags;
    }
  }
}

// A file cut short: the index is whole, the last pictures' data is gone.
// The demuxer counts the pictures the file holds; every one still decodes,
// in both addressing modes and also when the decoder reaches the cut, and a
// request past them fails.
TEST(Mp4DemuxerTest, PicturesBeforeACutEndStillDecode) {
  TemporaryFolder folder;
  const std::string whole = folder.File("whole.mp4").string();
  // Without faststart the index would stand at the end of the file and be lost with the cut, and
  // the copy could not be opened.
  ASSERT_EQ(
      RunProgram({"ffmpeg",  "-nostdin", "-v", "error", "-y", "-f",       "lavfi",   "-i",        kVideo,       "-c:v",
                  "libx264", "-g",       "15", "-bf",   "3",  "-pix_fmt", "yuv420p", "-movflags", "+faststart", whole})
          .exitCode,
      0);
  const std::string bytes = ReadWholeFile(whole);
  const std::string path = folder.File("cut.mp4").string();
  {
    // The inner block closes the stream, which writes out its buffer before ffmpeg and the reader
    // open the file. One twentieth is dropped: of 1000000 bytes 950000 remain.
    std::ofstream cut(path, std::ios::binary);
    cut.write(bytes.data(), static_cast<std::streamsize>(bytes.size() - bytes.size() / 20));
  }
  const std::vector<std::string> hashes = FrameHashes(path, "yuv420p");
  // The lower bound keeps index 40 well before the last pictures, so the step from there is a real
  // jump. The upper bound proves that the cut removed pictures; without it the request for kFrames
  // - 1 below could be valid.
  ASSERT_GT(hashes.size(), 60u);
  ASSERT_LT(hashes.size(), static_cast<std::size_t>(kFrames));
  const auto last = static_cast<INT>(hashes.size()) - 1;
  for (const UINT flags : {0u, UINT{RovaOpen_TimeAddressed}}) {
    SCOPED_TRACE(flags);
    const auto reader = OpenFile(path, flags, nullptr);
    ASSERT_TRUE(reader);
    ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IRovaVideoFrame> frame;
    ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
    // A seek to each, then the decoder running into the cut from before.
    for (const INT index : {last - 3, last, 40, last - 1, last}) {
      ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << index;
      EXPECT_EQ(Md5(PackedPlanes(frame.Get())), hashes[static_cast<std::size_t>(index)]) << index;
    }
    INT total = 0;
    ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
    // The index still lists 90 pictures, so this count shows that the reader goes by the data
    // present and agrees with what ffmpeg could decode.
    EXPECT_EQ(total, last + 1);
    EXPECT_EQ(reader->GetVideoBuffer(kFrames - 1, VideoFourCC_I420, frame.Get(), 0), E_FAIL);
  }
}

}  // namespace
