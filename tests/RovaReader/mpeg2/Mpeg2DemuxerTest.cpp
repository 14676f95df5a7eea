// The low-level reader over the MPEG-2 program and transport stream
// demuxers with ffmpeg-made files: the program, display aspect ratio and
// field order ffprobe reports, every frame index in both addressing modes
// (in order and scattered) giving ffmpeg's framemd5 picture at its own time
// stamp, with and without the index, and audio windows equal to ffmpeg's
// PCM of the track the program carries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>
#include <random>
#include <sstream>

#include "DecodedPictures.h"
#include "FrameKeepingItsTime.h"
#include "FrameWithoutUserData.h"
#include "RovaReader/bridge/CMCLowLevelReader.h"
#include "ZeroedPictureData.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Both frame rates used here give whole tick counts, 1,080,000 at 25 and 900,900 at 30000/1001
// pictures per second, so multiplying by an index adds no rounding error.
constexpr INT64 kTicksPerSecond = 27'000'000;

// One ffmpeg command and what to expect of its output. Made() joins video, inputs and encoding in
// that order and appends the path. The name is at once the file name, the key of Made()'s cache
// and the source of the test's name, so it must be unique, and its extension decides which
// container is expected.
struct FileCase {
  const char* name;
  const char* video;                // the lavfi source
  std::vector<std::string> inputs;  // after the video
  std::vector<std::string> encoding;
  // ffmpeg's audio streams (in file order) that the reader lays side by side.
  std::vector<int> audioTracks;
};

// GoogleTest finds this by argument lookup and prints the short name for a parameter instead of
// its raw bytes.
void PrintTo(const FileCase& file, std::ostream* out) { *out << file.name; }

// Gives the arguments of one more ffmpeg input, as long as the two-second video. The first Tone of
// a case becomes input 1, because the video is input 0.
std::vector<std::string> Tone(int frequency, const char* layout) {
  return {"-f", "lavfi", "-i",
          "sine=frequency=" + std::to_string(frequency) +
              ":sample_rate=48000:duration=2,aformat=channel_layouts=" + std::string(layout)};
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

const std::vector<FileCase>& Files() {
  static const std::vector<FileCase> files = {
      // A DVD program stream: 16:9 by its sample aspect, interlaced top
      // field first, open groups with B pictures, MPEG audio that starts
      // before the video, a navigation stream beside them.
      {"dvd.vob",
       "testsrc2=size=720x480:rate=30000/1001:duration=2",
       Tone(440, "stereo"),
       {"-map", "0",  "-map", "1",   "-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1",  "-aspect",
        "16:9", "-g", "15",   "-bf", "2",    "-b:v",       "6M",     "-c:a",        "mp2",  "-f", "dvd"},
       {0}},
      {"interlaced1080.ts",
       "testsrc2=size=1920x1080:rate=25:duration=2",
       Tone(440, "stereo"),
       {"-map", "0",  "-map", "1", "-c:v",     "libx264", "-flags", "+ildct+ilme", "-x264-params", "interlaced=1:tff=1",
        "-g",   "12", "-bf",  "2", "-pix_fmt", "yuv420p", "-c:a",   "aac",         "-f",           "mpegts"},
       {0}},
      // 192-byte packets and HDMV LPCM.
      {"lpcm.m2ts",
       "testsrc2=size=320x240:rate=30000/1001:duration=2",
       Tone(440, "stereo"),
       {"-map", "0", "-map", "1", "-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-c:a", "pcm_bluray", "-f", "mpegts",
        "-mpegts_m2ts_mode", "1"},
       {0}},
      // The first program carries only (mono) audio; the second the video
      // and its own stereo audio.
      {"two_programs.ts",
       "testsrc2=size=320x240:rate=25:duration=2",
       Join({Tone(440, "mono"), Tone(880, "stereo")}),
       {"-map",     "0",
        "-map",     "1",
        "-map",     "2",
        "-c:v",     "libx264",
        "-g",       "12",
        "-bf",      "2",
        "-pix_fmt", "yuv420p",
        "-c:a",     "aac",
        "-program", "title=first:st=1",
        "-program", "title=second:st=0:st=2",
        "-f",       "mpegts"},
       {1}},
      // No AC-3 decoder: only the MPEG audio is read.
      {"ac3_mp2.ts",
       "testsrc2=size=320x240:rate=25:duration=2",
       Join({Tone(440, "stereo"), Tone(880, "stereo")}),
       {"-map", "0", "-map", "1", "-map", "2", "-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-c:a:0", "ac3", "-c:a:1",
        "mp2", "-f", "mpegts"},
       {1}},
      {"hevc.ts",
       "testsrc2=size=320x240:rate=30000/1001:duration=2",
       {},
       {"-map", "0", "-c:v", "libx265", "-x265-params", "log-level=error:keyint=12:bframes=2", "-pix_fmt", "yuv420p",
        "-f", "mpegts"},
       {}},
  };
  return files;
}

// What ffmpeg and ffprobe say about a made file, the reference for every parameterized test. If
// the file could not be made, hashes stays empty and frameTicks zero, which SetUp() turns into a
// failure.
struct MadeFile {
  std::string path;
  std::vector<std::string> hashes;
  INT64 videoStart = 0;
  INT64 frameTicks = 0;
  std::string displayAspect;
  std::string fieldOrder;
};

// ffprobe's values of the first video stream by key.
std::map<std::string, std::string> ProbeVideo(const std::string& path) {
  // The nw=1 option drops the section wrappers, which leaves plain key=value lines for the loop
  // below to split at the first equals sign.
  const ProgramResult result =
      RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                  "stream=display_aspect_ratio,field_order,avg_frame_rate", "-of", "default=nw=1", path});
  std::map<std::string, std::string> values;
  std::istringstream text(result.output);
  for (std::string line; std::getline(text, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// Each file is made once for the whole program.
const MadeFile& Made(const FileCase& file) {
  static TemporaryFolder folder;
  // Entries are handed out by reference and kept as pointers by the fixture. That works because a
  // std::map never moves its elements when others are added.
  static std::map<std::string, MadeFile> made;
  auto found = made.find(file.name);
  if (found != made.end()) return found->second;
  MadeFile entry;
  entry.path = folder.File(file.name).string();
  std::vector<std::string> arguments = {"-f", "lavfi", "-i", file.video};
  arguments.insert(arguments.end(), file.inputs.begin(), file.inputs.end());
  arguments.insert(arguments.end(), file.encoding.begin(), file.encoding.end());
  arguments.push_back(entry.path);
  // A failed run is cached too, as an entry without hashes, so each test of that file fails in
  // SetUp() without starting ffmpeg again.
  if (MakeWithFfmpeg(arguments)) {
    entry.hashes = FrameHashes(entry.path, "yuv420p");
    entry.videoStart = StreamStartTicks(entry.path, "v:0");
    std::map<std::string, std::string> probe = ProbeVideo(entry.path);
    entry.fieldOrder = probe["field_order"];
    entry.displayAspect = probe["display_aspect_ratio"];
    long long num = 0;
    long long den = 0;
    // The rate comes as a fraction: 30000/1001 gives 1001 * 27,000,000 / 30000 = 900,900 ticks a
    // frame. An unknown rate may be printed as 0/0, and the test on num keeps that from dividing
    // by zero.
    if (std::sscanf(probe["avg_frame_rate"].c_str(), "%lld/%lld", &num, &den) == 2 && num > 0)
      entry.frameTicks = den * kTicksPerSecond / num;
  }
  return made.emplace(file.name, std::move(entry)).first->second;
}

// How many of this process's descriptors name the file.
int DescriptorsOpenOn(const std::string& path) {
  // The links under /proc/self/fd name resolved paths, so the wanted path has to be resolved as
  // well before the two can compare equal.
  const std::filesystem::path target = std::filesystem::canonical(path);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // The error code overload keeps a descriptor that is gone by the time its link is read from
    // throwing; it is simply not counted.
    const std::filesystem::path named = std::filesystem::read_symlink(entry.path(), error);
    if (!error && named == target) ++count;
  }
  return count;
}

// Records a failure and returns null when the file does not open, so callers assert on the result
// before they use it.
ComPtr<IRovaFileReader> OpenFile(const std::string& path, UINT flags, IRovaLogger* logger = nullptr) {
  ComPtr<IRovaFileReader> reader;
  EXPECT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger), S_OK);
  const std::wstring wide = platform::Utf8ToWide(path);
  const HRESULT hr = reader->Open(wide.c_str(), flags, nullptr, nullptr);
  EXPECT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
  return SUCCEEDED(hr) ? reader : nullptr;
}

class Mpeg2DemuxerFileTest : public testing::TestWithParam<FileCase> {
 protected:
  void SetUp() override {
    file_ = &Made(GetParam());
    // The tests ask for fixed indexes up to 37 and cut a shuffled list down to 20 entries, so a
    // shorter file would make them go out of range. A failed ASSERT here also keeps the test body
    // from running.
    ASSERT_GT(file_->hashes.size(), 40u);
    ASSERT_GT(file_->frameTicks, 0);
  }

  INT Frames() const { return static_cast<INT>(file_->hashes.size()); }

  // Reads each index in turn, checking picture and time stamp.
  void ExpectPictures(IRovaFileReader* reader, const std::vector<INT>& indexes) const {
    // One frame serves all requests. A read that reported success without writing would leave the
    // previous picture in it and be caught by the hash.
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader);
    for (const INT index : indexes) {
      ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << index;
      EXPECT_EQ(Md5(PackedPlanes(frame.Get())), file_->hashes[static_cast<std::size_t>(index)]) << index;
      // The stamp on the frame is the stream's own time, which starts at videoStart. The times
      // passed to and returned by the IRovaFileReader6 calls count from the first picture instead.
      EXPECT_EQ(PictureTime(frame.Get()), file_->videoStart + index * file_->frameTicks) << index;
    }
  }

  const MadeFile* file_ = nullptr;
};

std::vector<INT> InOrder(INT count) {
  std::vector<INT> indexes(static_cast<std::size_t>(count));
  std::iota(indexes.begin(), indexes.end(), 0);
  return indexes;
}

// The seed is fixed, so a failure comes back with the same request order on the next run.
std::vector<INT> Scattered(INT count) {
  std::vector<INT> indexes = InOrder(count);
  std::shuffle(indexes.begin(), indexes.end(), std::mt19937(20261218));
  return indexes;
}

TEST_P(Mpeg2DemuxerFileTest, ReportsWhatFfprobeReports) {
  const ComPtr<IRovaFileReader> reader = OpenFile(file_->path, 0);
  ASSERT_TRUE(reader);
  INT total = 0;
  ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
  EXPECT_EQ(total, Frames());
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  const UINT64 aspect = info->GetDisplayAspectRatio();
  // The ratio is packed as a pair in one 64-bit value; it is put into ffprobe's form, such as
  // 16:9, to be compared as text.
  EXPECT_EQ(std::to_string(RovaPairFirst(aspect)) + ":" + std::to_string(RovaPairSecond(aspect)), file_->displayAspect);
  // A stream that signals no field order is read as progressive.
  const std::map<std::string, INT> fieldOrders = {{"tt", 0}, {"bb", 1}, {"progressive", 2}, {"unknown", 2}};
  // Checked first because at() throws on a missing key, and this way a field order not in the
  // table is named in the failure.
  ASSERT_TRUE(fieldOrders.contains(file_->fieldOrder)) << file_->fieldOrder;
  EXPECT_EQ(info->GetFieldOrder(), fieldOrders.at(file_->fieldOrder));
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  // Both endings are needed: a name ending in .m2ts does not end in .ts. The one file left over,
  // dvd.vob, is the program stream.
  const bool transport = file_->path.ends_with(".ts") || file_->path.ends_with(".m2ts");
  EXPECT_EQ(format.container, transport ? RovaContainer_MpegTs : RovaContainer_MpegPs);
}

TEST_P(Mpeg2DemuxerFileTest, EveryIndexGivesFfmpegsPictureInBothAddressingModes) {
  for (const UINT flags : {0u, UINT{RovaOpen_TimeAddressed}}) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenFile(file_->path, flags);
    ASSERT_TRUE(reader);
    ExpectPictures(reader.Get(), InOrder(Frames()));
    // The same reader goes on from the end of the file, so the shuffled requests start with a
    // decoder that has already been run to its last picture.
    ExpectPictures(reader.Get(), Scattered(Frames()));
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    // The first index past the end and a negative one are refused outright; neither is clamped to
    // a picture that exists.
    EXPECT_EQ(reader->GetVideoBuffer(Frames(), VideoFourCC_I420, frame.Get(), 0), E_FAIL);
    EXPECT_EQ(reader->GetVideoBuffer(-1, VideoFourCC_I420, frame.Get(), 0), E_FAIL);
  }
}

// A scattered request leaves the decoder with nothing after its picture;
// the requests that follow it, the next frames and one further back, still
// give ffmpeg's pictures, whichever picture type each starts at.
TEST_P(Mpeg2DemuxerFileTest, RunsAfterScatteredRequestsGiveFfmpegsPictures) {
  const ComPtr<IRovaFileReader> reader = OpenFile(file_->path, 0);
  ASSERT_TRUE(reader);
  std::vector<INT> indexes;
  // Starts run from 0 to Frames() - 4, so start + 3 is at most the last index.
  for (const INT start : Scattered(Frames() - 3)) {
    if (indexes.size() >= 60) break;
    // A start of 20 asks for 20, 21, 23 and 19: a jump, the next picture, one skipped, and a step
    // back behind them all. The limit of 60 requests amounts to 15 such groups.
    indexes.insert(indexes.end(), {start, start + 1, start + 3, std::max(start - 1, 0)});
  }
  ExpectPictures(reader.Get(), indexes);
}

// Without the index every seek searches by time stamp.
TEST_P(Mpeg2DemuxerFileTest, WithoutTheIndexTheSamePicturesCome) {
  for (const UINT flags : {UINT{RovaOpen_NoIndexMode}, UINT{RovaOpen_NoIndexMode | RovaOpen_TimeAddressed}}) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenFile(file_->path, flags);
    ASSERT_TRUE(reader);
    INT total = 0;
    ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
    // The frame count has to be exact here too, although no index was built to count pictures
    // from.
    EXPECT_EQ(total, Frames());
    std::vector<INT> indexes = Scattered(Frames());
    // Only the first 20 of the shuffled indexes are read, still spread over the whole file.
    indexes.resize(20);
    ExpectPictures(reader.Get(), indexes);
  }
}

TEST_P(Mpeg2DemuxerFileTest, TimesGiveThePictureShownThen) {
  for (const UINT flags : {0u, UINT{RovaOpen_TimeAddressed}}) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenFile(file_->path, flags);
    ASSERT_TRUE(reader);
    const auto timed = platform::QueryAs<IRovaFileReader6>(reader.Get());
    ASSERT_TRUE(timed);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    for (const INT index : {30, 3, 4, Frames() - 1, 17}) {
      INT64 delivered = -1;
      // Time addressing is also asked for a moment inside the picture. At 25 per second, index 3
      // becomes 3,240,000 + 360,000 = 3,600,000 ticks and must still deliver the picture that
      // began at 3,240,000. Index addressing is asked for exact picture times only.
      const INT64 time = index * file_->frameTicks + (flags ? file_->frameTicks / 3 : 0);
      ASSERT_EQ(timed->GetVideoBufferByTime(time, VideoFourCC_I420, frame.Get(), 0, &delivered), S_OK) << index;
      // The time handed back is the picture's own start, not the time that was asked for.
      EXPECT_EQ(delivered, index * file_->frameTicks) << index;
      EXPECT_EQ(Md5(PackedPlanes(frame.Get())), file_->hashes[static_cast<std::size_t>(index)]) << index;
    }
  }
}

TEST_P(Mpeg2DemuxerFileTest, KeyPictureIsAKeyPictureAtOrBeforeTheIndex) {
  const std::vector<bool> keys = KeyPictures(file_->path);
  // The flags are looked up by picture index below, so there must be one for each hash.
  ASSERT_EQ(keys.size(), file_->hashes.size());
  for (const UINT flags : {0u, UINT{RovaOpen_TimeAddressed}}) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenFile(file_->path, flags);
    ASSERT_TRUE(reader);
    const auto keyed = platform::QueryAs<IRovaFileReader6>(reader.Get());
    ASSERT_TRUE(keyed);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    // The indexes jump back and forth, and index 0 leaves just one right answer, picture 0 itself.
    for (const INT index : {37, 7, 12, Frames() - 1, 0}) {
      INT delivered = -1;
      INT64 time = -1;
      ASSERT_EQ(keyed->GetVideoBufferByFrame(index, VideoFourCC_I420, frame.Get(), 0, &delivered, &time), S_OK);
      // The delivered index is used to look up keys and hashes below, so a negative one must end
      // the test first.
      ASSERT_GE(delivered, 0);
      // The test asks for a key picture no later than the index, without insisting that it is the
      // nearest one.
      EXPECT_LE(delivered, index);
      EXPECT_TRUE(keys[static_cast<std::size_t>(delivered)]) << index << " gave " << delivered;
      EXPECT_EQ(time, delivered * file_->frameTicks);
      EXPECT_EQ(Md5(PackedPlanes(frame.Get())), file_->hashes[static_cast<std::size_t>(delivered)]) << index;
    }
    // What follows a key picture request is read afresh.
    ExpectPictures(reader.Get(), {5, 6, 30});
  }
}

TEST_P(Mpeg2DemuxerFileTest, AudioWindowsEqualFfmpegsPcmOfTheProgramsTrack) {
  const std::vector<int>& tracks = GetParam().audioTracks;
  const ComPtr<IRovaFileReader> reader = OpenFile(file_->path, 0);
  ASSERT_TRUE(reader);
  ComPtr<IRovaAudioInfo> info;
  // The case without sound expects GetAudioInfo to refuse, and the test ends there because there
  // is nothing to compare.
  if (tracks.empty()) {
    EXPECT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), E_INVALIDARG);
    return;
  }
  ASSERT_EQ(tracks.size(), 1u);
  const int track = tracks.front();
  ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
  const Bytes pcm = TrackPcm(file_->path, track);
  ASSERT_FALSE(pcm.empty());
  const INT channels = info->GetChannels();
  EXPECT_EQ(channels, 2);
  const INT blockAlign = info->GetBlockAlign();
  // Two bytes per channel means 16-bit samples, which the byte arithmetic of the comparison below
  // relies on.
  ASSERT_EQ(blockAlign, channels * 2);
  // Where ffmpeg's first sample lies against the video's start.
  const INT64 audioStart = StreamStartTicks(file_->path, "a:" + std::to_string(track));
  // Reader positions count from the video's start, so this is how many sample frames after it
  // ffmpeg's first sample lies, negative if the sound starts earlier. Sound that leads by 540,000
  // ticks (20 ms) gives -960, and position 0 then matches frame 960 of ffmpeg's PCM.
  const INT64 late = -((file_->videoStart - audioStart) * 48000 / kTicksPerSecond);

  INT64 length = 0;
  ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
  EXPECT_NEAR(static_cast<double>(length), static_cast<double>(pcm.size()) / blockAlign - static_cast<double>(late),
              2048);
  constexpr INT kWindow = 4096;
  // Three windows follow one another, then the reads jump forward and back, once to the unaligned
  // position 7. The last window stops 4096 sample frames before the end, clear of the tail where
  // the two lengths may differ.
  std::vector<INT64> positions = {0, kWindow, 2 * kWindow, 30000, 7, 50000, 12345, length - kWindow - 4096};
  Bytes window(static_cast<std::size_t>(kWindow * blockAlign));
  // Joins two little-endian bytes; the cast to 16 bits restores the sign, so FF FF reads as -1 and
  // not as 65535.
  const auto sample = [](const Bytes& bytes, std::size_t at) {
    return static_cast<int>(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8));
  };
  for (const INT64 position : positions) {
    INT delivered = 0;
    ASSERT_EQ(reader->GetAudioBuffer(position, window.data(), kWindow, &delivered, 0), S_OK) << position;
    EXPECT_EQ(delivered, kWindow);
    int worst = 0;
    for (INT frame = 0; frame < kWindow; ++frame) {
      const INT64 streamFrame = position + frame - late;
      for (INT channel = 0; channel < channels; ++channel) {
        const auto from = static_cast<std::size_t>(streamFrame * blockAlign + channel * 2);
        // Nothing is compared where ffmpeg's PCM has ended. For a negative streamFrame the
        // unsigned offset is meaningless, so the sign is tested first and the offset is never
        // used.
        if (streamFrame >= 0 && from + 1 >= pcm.size()) continue;
        // Before the track's first sample the reader must deliver silence, so zero is expected
        // there.
        const int expected = streamFrame < 0 ? 0 : sample(pcm, from);
        const int got = sample(window, static_cast<std::size_t>(frame * blockAlign + channel * 2));
        // Keeps only the largest difference of the window, so a bad window gives one failure
        // instead of thousands.
        worst = std::max(worst, std::abs(got - expected));
      }
    }
    // The decoders round floating-point samples to 16 bits on their own.
    EXPECT_LE(worst, 1) << position;
  }
  INT delivered = 0;
  // The position right at the length is the end and not an error: S_FALSE with nothing delivered.
  EXPECT_EQ(reader->GetAudioBuffer(length, window.data(), 1, &delivered, 0), S_FALSE);
  EXPECT_EQ(delivered, 0);
}

TEST_P(Mpeg2DemuxerFileTest, SleepingAndWakingForgetsOnlyPositions) {
  for (const UINT flags : {0u, UINT{RovaOpen_TimeAddressed}}) {
    SCOPED_TRACE(flags);
    const ComPtr<IRovaFileReader> reader = OpenFile(file_->path, flags);
    ASSERT_TRUE(reader);
    // Leaves the reader at picture 21, so that 22, the first request after waking, would have been
    // the next in sequence. A position that wrongly survived the sleep would show there.
    ExpectPictures(reader.Get(), {20, 21});
    const auto states = platform::QueryAs<IRovaFileReader2>(reader.Get());
    ASSERT_TRUE(states);
    // Shows that the count does find the reader's descriptor; without this the zero expected
    // during sleep would prove nothing.
    EXPECT_GT(DescriptorsOpenOn(file_->path), 0);
    ASSERT_EQ(reader->Activate(0), S_OK);
    EXPECT_EQ(states->IsActive(), 0);
    // Asleep, the reader holds the file open nowhere.
    EXPECT_EQ(DescriptorsOpenOn(file_->path), 0);
    ASSERT_EQ(reader->Activate(1), S_OK);
    EXPECT_EQ(states->IsActive(), 1);
    // The picture after the last one is read afresh, as is the sound.
    ExpectPictures(reader.Get(), {22, 23, 7});
    EXPECT_GT(DescriptorsOpenOn(file_->path), 0);
    ComPtr<IRovaAudioInfo> info;
    // The file without sound is let through here, so only its pictures are checked after waking.
    if (SUCCEEDED(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()))) {
      std::vector<BYTE> block(static_cast<std::size_t>(info->GetBlockAlign()) * 1024);
      INT delivered = 0;
      EXPECT_EQ(reader->GetAudioBuffer(4096, block.data(), 1024, &delivered, 0), S_OK);
      EXPECT_EQ(delivered, 1024);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, Mpeg2DemuxerFileTest, testing::ValuesIn(Files()),
                         [](const testing::TestParamInfo<FileCase>& param) {
                           std::string name = param.param.name;
                           // Test names may hold only letters, digits and underscores, and
                           // GoogleTest advises against underscores, so two_programs.ts becomes
                           // twoprograms. Two files that differ only in extension or underscores
                           // would collide.
                           name = name.substr(0, name.find('.'));
                           std::erase(name, '_');
                           return name;
                         });

// The last pictures' data are zeros while their time stamps still claim
// them, and no index tells where the others lie: a time-addressed read of
// the last frame paints black with the frame's time, and a frame that
// cannot keep that time is not answered as filled.
TEST(Mpeg2DemuxerTest, TimeAddressedBlackAtTheEndWhoseTimeCannotBeKeptIsNotDelivered) {
  TemporaryFolder folder;
  const std::string path = folder.File("zeroed_end.mpg").string();
  const std::vector<std::string> arguments = Join(
      {{"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2"},
       Tone(440, "stereo"),
       {"-c:v", "mpeg2video", "-g", "12", "-c:a", "mp2", path}});
  ASSERT_EQ(RunProgram(arguments).exitCode, 0);
  ASSERT_TRUE(ZeroThePictureDataOfTheLastThird(path));
  // Both flags matter: time addressing makes the frame's time part of the answer, and without an
  // index the reader has only the time stamps, which still claim the zeroed pictures.
  const auto reader = OpenFile(path, RovaOpen_TimeAddressed | RovaOpen_NoIndexMode);
  ASSERT_TRUE(reader);
  INT total = 0;
  ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
  // Two seconds at 25 a second. The count still includes the zeroed pictures, so total - 1 asks
  // for one that cannot be decoded.
  ASSERT_EQ(total, 50);
  const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
  const ComPtr<IRovaVideoFrame> keeping(new FrameKeepingItsTime(frame));
  // Both wrapped frames must be refused with an error. The same request with the plain frame
  // follows and succeeds, which ties the failures to the wrappers and not to the file.
  EXPECT_TRUE(FAILED(reader->GetVideoBuffer(total - 1, VideoFourCC_I420, keeping.Get(), 0)));
  const ComPtr<IRovaVideoFrame> bare(new FrameWithoutUserData(frame));
  EXPECT_TRUE(FAILED(reader->GetVideoBuffer(total - 1, VideoFourCC_I420, bare.Get(), 0)));
  ASSERT_EQ(reader->GetVideoBuffer(total - 1, VideoFourCC_I420, frame.Get(), 0), S_FALSE) << "black at the end";
  // Taken before the next read, which reuses the frame and overwrites its time.
  const INT64 black = PictureTime(frame.Get());
  ASSERT_EQ(reader->GetVideoBuffer(0, VideoFourCC_I420, frame.Get(), 0), S_OK);
  // Measured against picture 0, the black frame must carry the time of index 49: 49 * 27,000,000 /
  // 25 = 52,920,000 ticks.
  EXPECT_EQ(black - PictureTime(frame.Get()), INT64{total - 1} * kTicksPerSecond / 25);
}

}  // namespace
