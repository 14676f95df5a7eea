// Recordings read through the engine's export as a caller reads them, in
// every open mode: each frame index gives the picture of ffmpeg's framemd5
// line of that index, whatever was read before it, random or in order.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <algorithm>
#include <ostream>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DecodedPictures.h"
#include "RecordingReads.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"
#include "support/TestName.h"

namespace {

using platform::ComPtr;

class RecordingReadTest : public testing::Test {
 protected:
  Recording Make(const std::string& name, const std::vector<std::string>& arguments) {
    const std::string path = folder_.File(name).string();
    std::vector<std::string> all = arguments;
    all.push_back(path);
    if (!MakeWithFfmpeg(all)) {
      Recording failed;
      failed.path = path;
      return failed;
    }
    return DescribeRecording(path);
  }

  TemporaryFolder folder_;
  EngineLibrary engine_;
};

TEST_F(RecordingReadTest, CutWithAnEditListReadsAsFfmpegAppliesIt) {
  const Recording source =
      Make("source.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=8", "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=48000:duration=8", "-c:v", "libx264", "-g", "30", "-bf", "3",
                          "-pix_fmt", "yuv420p", "-c:a", "aac"});
  ASSERT_EQ(source.hashes.size(), 240u);
  const Recording cut = Make("cut.mp4", {"-ss", "0.5", "-i", source.path, "-c", "copy"});
  ASSERT_EQ(cut.hashes.size(), 225u);
  ExpectEveryFrameInBothOrders(engine_, cut);
  const auto samples = static_cast<double>(TrackPcm(cut.path, 0).size() / 2);
  for (const ModeCase& mode : kModes) {
    SCOPED_TRACE(mode.name);
    HRESULT hr = E_FAIL;
    const ComPtr<IRovaFileReader> reader = engine_.Open(cut.path, mode.flags, &hr);
    ASSERT_TRUE(reader) << std::hex << hr;
    INT64 length = 0;
    ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
    EXPECT_NEAR(static_cast<double>(length), samples, 1024);
  }
}

// Big-endian, as every number in an MP4 box.
void PutWord(Bytes::iterator at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t WordAt(Bytes::const_iterator at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// The first box of the type at or after from; its size comes before it.
Bytes::iterator FindBox(Bytes& bytes, Bytes::iterator from, const std::string& type) {
  const auto found = std::search(from, bytes.end(), type.begin(), type.end());
  return found == bytes.end() ? found : found - 4;
}

// A recording joined from two pieces of one camera take by its edit list, as
// an editor keeps a cut without rewriting the pictures: seconds 1 to 3 and
// then 5 to 7 of an eight-second track.
TEST_F(RecordingReadTest, EditListOfTwoPiecesReadsAsFfmpegAppliesIt) {
  const Recording source = Make("source.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=8", "-c:v",
                                               "libx264", "-g", "30", "-bf", "2", "-pix_fmt", "yuv420p"});
  ASSERT_EQ(source.hashes.size(), 240u);
  Bytes bytes = ReadBytes(source.path);
  // ffmpeg writes the movie's boxes after the pictures, so they can grow.
  const auto movie = FindBox(bytes, bytes.begin(), "moov");
  const auto track = FindBox(bytes, movie, "trak");
  const auto edits = FindBox(bytes, track, "edts");
  const auto list = FindBox(bytes, edits, "elst");
  const auto media = FindBox(bytes, track, "mdhd");
  ASSERT_NE(media, bytes.end());
  ASSERT_NE(list, bytes.end());
  // Version 0 with one entry: its duration in movie ticks, the media time
  // where it starts (the B-picture delay) and its rate.
  ASSERT_EQ(WordAt(list), 28u);
  ASSERT_EQ(list[8], 0);
  ASSERT_EQ(media[8], 0);
  const std::uint32_t mediaScale = WordAt(media + 20);
  const std::uint32_t delay = WordAt(list + 20);
  const std::uint32_t movieScale = WordAt(list + 16) / 8;
  for (const auto box : {movie, track, edits}) PutWord(box, WordAt(box) + 12);
  PutWord(list, 40);
  PutWord(list + 12, 2);
  PutWord(list + 16, 2 * movieScale);
  PutWord(list + 20, mediaScale + delay);
  Bytes second(12);
  PutWord(second.begin(), 2 * movieScale);
  PutWord(second.begin() + 4, 5 * mediaScale + delay);
  PutWord(second.begin() + 8, 0x10000);
  bytes.insert(list + 28, second.begin(), second.end());
  const std::string path = folder_.File("edited.mp4").string();
  WriteBytes(path, bytes);
  const Recording edited = DescribeRecording(path);
  ASSERT_EQ(edited.hashes.size(), 120u);
  ASSERT_EQ(edited.hashes[0], source.hashes[30]);
  ASSERT_EQ(edited.hashes[60], source.hashes[150]);
  ExpectEveryFrameInBothOrders(engine_, edited, {kModes[0], kModes[1], kModes[2], kModes[3], kOldReaderMode});
}

TEST_F(RecordingReadTest, VariableFrameRateGivesEachPictureAtItsIndex) {
  // Every fifth picture after the first second is dropped, and the rest keep
  // their times.
  const Recording vfr = Make("vfr.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=4", "-vf",
                                         "select='lt(n,30)+not(eq(mod(n,5),0))'", "-fps_mode", "vfr", "-c:v", "libx264",
                                         "-g", "24", "-bf", "2", "-pix_fmt", "yuv420p"});
  ASSERT_GT(vfr.hashes.size(), 100u);
  ExpectEveryFrameInBothOrders(engine_, vfr, {kModes[0], kModes[1], kModes[2], kModes[3], kOldReaderMode});
}

TEST_F(RecordingReadTest, InterlacedTransportStreamGivesEachPictureAtItsIndex) {
  const std::vector<std::string> source = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=4"};
  const std::vector<std::vector<std::string>> encodings = {
      {"-c:v", "mpeg2video", "-flags", "+ildct+ilme", "-top", "1", "-g", "12", "-bf", "2", "-pix_fmt", "yuv420p"},
      {"-c:v", "libx264", "-flags", "+ildct+ilme", "-x264-params", "tff=1:log-level=error", "-g", "25", "-bf", "2",
       "-pix_fmt", "yuv420p"},
  };
  for (std::size_t n = 0; n < encodings.size(); ++n) {
    SCOPED_TRACE(encodings[n][1]);
    std::vector<std::string> arguments = source;
    arguments.insert(arguments.end(), encodings[n].begin(), encodings[n].end());
    const Recording ts = Make("interlaced" + std::to_string(n) + ".ts", arguments);
    ASSERT_EQ(ts.hashes.size(), 100u);
    ExpectEveryFrameInBothOrders(engine_, ts);
  }
}

// Adds `offset` to the 64-bit decode time of every fragment.
void MoveFragments(const std::string& path, std::uint64_t offset) {
  Bytes bytes = ReadBytes(path);
  const std::string box = "tfdt";
  for (auto at = std::search(bytes.begin(), bytes.end(), box.begin(), box.end()); at != bytes.end();
       at = std::search(at + 4, bytes.end(), box.begin(), box.end())) {
    ASSERT_EQ(at[4], 1) << "a 64-bit time";
    std::uint64_t time = 0;
    for (int i = 0; i < 8; ++i) time = time << 8 | at[8 + i];
    time += offset;
    for (int i = 7; i >= 0; --i, time >>= 8) at[8 + i] = static_cast<std::uint8_t>(time);
  }
  WriteBytes(path, bytes);
}

TEST_F(RecordingReadTest, StreamsThatStartLateKeepTheirFrames) {
  const Recording source =
      Make("source.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=2", "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-g", "30", "-bf", "3",
                          "-pix_fmt", "yuv420p", "-c:a", "aac"});
  ASSERT_EQ(source.hashes.size(), 60u);
  // An empty edit of 93 days before both streams.
  const Recording late = Make("late.mp4", {"-itsoffset", "8035200", "-i", source.path, "-c", "copy"});
  ASSERT_EQ(late.hashes.size(), 60u);
  ExpectEveryFrameInBothOrders(engine_, late);

  // Fragments stamped in seconds since 1970, as some cameras do.
  const std::string fragmented = folder_.File("fragmented.mp4").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-i", source.path, "-map", "0:v", "-c", "copy", "-movflags", "frag_keyframe+empty_moov",
                              "-video_track_timescale", "15360", fragmented}));
  MoveFragments(fragmented, std::uint64_t{1'700'000'000} * 15360);
  Recording epoch;
  epoch.path = fragmented;
  epoch.hashes = FrameHashes(fragmented, "yuv420p");
  ASSERT_EQ(epoch.hashes.size(), 60u);
  epoch.seconds = 2;
  for (int i = 0; i < 60; ++i) epoch.times.push_back(i / 30.0);
  ExpectEveryFrameInBothOrders(engine_, epoch);
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(RecordingReadTest, SoundClaimingHugeSamplesIsRefusedAtOpen) {
  const std::string path = folder_.File("wide.mov").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=1", "-f", "lavfi", "-i",
                              "sine=duration=1:sample_rate=48000", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a",
                              "pcm_s16be", path}));
  // The sample entry says 65,535 channels of 65,535-bit samples.
  Bytes bytes = ReadBytes(path);
  const std::string entry = "twos";
  const auto at = std::search(bytes.begin(), bytes.end(), entry.begin(), entry.end());
  ASSERT_NE(at, bytes.end());
  std::fill_n(at + 20, 4, std::uint8_t{0xFF});
  WriteBytes(path, bytes);
  for (const ModeCase& mode : {kModes[1], kModes[3]}) {
    SCOPED_TRACE(mode.name);
    const long before = PeakKilobytes();
    const auto logger = RecordingLogger::Create();
    HRESULT hr = E_FAIL;
    const ComPtr<IRovaFileReader> reader = engine_.Open(path, mode.flags, &hr, logger.Get());
    ASSERT_TRUE(reader) << std::hex << hr;
    EXPECT_LT(PeakKilobytes() - before, 200 * 1024);
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"65535 channels"));
    ComPtr<IRovaAudioInfo> audio;
    EXPECT_EQ(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf()), E_INVALIDARG);
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    EXPECT_EQ(reader->GetVideoBuffer(10, VideoFourCC_I420, frame.Get(), 0), S_OK);
  }
  // The import readers cannot open a decoder for such sound: the file opens
  // with its pictures, or not at all, but never takes the process down.
  for (const ModeCase& mode : {kModes[0], kModes[2]}) {
    SCOPED_TRACE(mode.name);
    const long before = PeakKilobytes();
    HRESULT hr = E_FAIL;
    const ComPtr<IRovaFileReader> reader = engine_.Open(path, mode.flags, &hr, nullptr);
    EXPECT_LT(PeakKilobytes() - before, 200 * 1024);
    if (!reader) continue;
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    EXPECT_EQ(reader->GetVideoBuffer(10, VideoFourCC_I420, frame.Get(), 0), S_OK);
  }
}

TEST_F(RecordingReadTest, TimeStampJumpInATransportStreamAddsNoFrames) {
  // Two pieces of fifteen pictures, the second stamped 826 seconds later,
  // as when a recorder's clock was set while it recorded.
  const std::string first = folder_.File("first.ts").string();
  const std::string second = folder_.File("second.ts").string();
  for (const auto& [piece, offset] : {std::pair{first, "0"}, std::pair{second, "826.5"}}) {
    ASSERT_TRUE(
        MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30:duration=0.5", "-c:v", "mpeg2video", "-g",
                        "15", "-bf", "2", "-output_ts_offset", offset, "-mpegts_flags", "+resend_headers", piece}));
  }
  Bytes joined = ReadBytes(first);
  const Bytes tail = ReadBytes(second);
  joined.insert(joined.end(), tail.begin(), tail.end());
  const std::string path = folder_.File("jump.ts").string();
  WriteBytes(path, joined);
  // ffmpeg closes the jump too: thirty pictures one period apart.
  Recording jump;
  jump.path = path;
  jump.hashes = FrameHashes(path, "yuv420p");
  ASSERT_EQ(jump.hashes.size(), 30u);
  jump.seconds = 1;
  for (int i = 0; i < 30; ++i) jump.times.push_back(i / 30.0);
  ExpectEveryFrameInBothOrders(engine_, jump);
}

// The ffmpeg arguments of eight seconds of pictures at 30 fps with key
// pictures every second, and three seconds without any before picture
// `firstAfter`, as when a recorder paused without closing its file.
std::vector<std::string> PausedRecording(const char* codec, int firstAfter) {
  const std::string pause = "setpts='if(gte(N," + std::to_string(firstAfter) + "),PTS+3/TB,PTS)'";
  return {"-f",   "lavfi", "-i",        "testsrc2=size=160x120:rate=30:duration=8",
          "-vf",  pause,   "-fps_mode", "passthrough",
          "-c:v", codec,   "-g",        "30",
          "-bf",  "2",     "-pix_fmt",  "yuv420p"};
}

// The picture each frame of such a recording shows: the frames of the pause
// show the last picture before it, and every later frame the picture shown
// at its time.
std::vector<std::size_t> PicturesAcrossThePause(std::size_t firstAfter) {
  constexpr std::size_t kPictures = 240;
  constexpr std::size_t kPauseFrames = 90;
  std::vector<std::size_t> pictures;
  for (std::size_t frame = 0; frame < kPictures + kPauseFrames; ++frame)
    pictures.push_back(frame < firstAfter                  ? frame
                       : frame < firstAfter + kPauseFrames ? firstAfter - 1
                                                           : frame - kPauseFrames);
  return pictures;
}

// The modes a recording is read in by index, and those of a transport
// stream read without its index, as one of too many packets is. All but the
// older reader's have access by time.
constexpr ModeCase kIndexedModes[] = {kModes[0], kModes[1], kModes[2], kModes[3], kOldReaderMode};
constexpr ModeCase kUnindexedModes[] = {
    {"default without index", RovaOpen_NoIndexMode},
    {"low-level without index", RovaOpen_LowLevelFirst | RovaOpen_NoIndexMode},
    {"time-addressed without index", RovaOpen_TimeAddressed | RovaOpen_NoIndexMode},
    {"low-level time-addressed without index", RovaOpen_LowLevelFirst | RovaOpen_TimeAddressed | RovaOpen_NoIndexMode},
    {"older reader without index", RovaOpen_OldSdkReaderFirst | RovaOpen_NoIndexMode},
};

// A paused recording read in one mode.
struct GapRead {
  std::string name;  // the recording's and the mode's
  const char* file;
  const char* codec;
  ModeCase mode;
  // Whether the mode reads by time too: the older reader and the Matroska
  // readers lack that access.
  bool byTime;
  // A file of this name, made as its own row makes it, copied into this
  // one's container instead: ffmpeg then declares the pictures' mean rate
  // over the pause.
  const char* copyOf;
};

void PrintTo(const GapRead& read, std::ostream* out) { *out << read.name; }

std::vector<GapRead> GapReads() {
  struct GapRecording {
    const char* name;
    const char* file;
    const char* codec;
    std::span<const ModeCase> modes;
    bool byTime;
    const char* copyOf = nullptr;
  };
  const GapRecording recordings[] = {
      {"Mp4H264", "gap.mp4", "libx264", kIndexedModes, true},
      {"TransportStreamH264", "gap.ts", "libx264", kIndexedModes, true},
      {"TransportStreamMpeg2", "gap2.ts", "mpeg2video", kIndexedModes, true},
      {"ProgramStreamMpeg2", "gap.mpg", "mpeg2video", kIndexedModes, true},
      {"TransportStreamH264", "unindexed.ts", "libx264", kUnindexedModes, true},
      {"TransportStreamMpeg2", "unindexed2.ts", "mpeg2video", kUnindexedModes, true},
      {"MatroskaH264", "gap.mkv", "libx264", kIndexedModes, false},
      {"WebMVp9", "gap.webm", "libvpx-vp9", kIndexedModes, false},
      {"Mp4H264CopiedToMatroska", "copied.mkv", "libx264", kIndexedModes, false, "gap.mp4"},
  };
  std::vector<GapRead> reads;
  for (const GapRecording& recording : recordings) {
    for (const ModeCase& mode : recording.modes) {
      reads.push_back({std::string(recording.name) + "_" + TestNameOf(mode.name), recording.file, recording.codec, mode,
                       recording.byTime && (mode.flags & RovaOpen_OldSdkReaderFirst) == 0, recording.copyOf});
    }
  }
  return reads;
}

class TimeStampGapReadTest : public RecordingReadTest, public testing::WithParamInterface<GapRead> {};

// Four seconds of pictures, the pause, and four seconds more.
TEST_P(TimeStampGapReadTest, ForwardGapShowsTheLastPictureBeforeItUntilThePicturesGoOn) {
  const GapRead& read = GetParam();
  Recording gap = Make(read.copyOf ? read.copyOf : read.file, PausedRecording(read.codec, 120));
  if (read.copyOf) {
    // ffmpeg's own decode of a copy drops pictures to fit its declared
    // rate; the pictures are those of the file it copies.
    const std::vector<std::string> pictures = gap.hashes;
    gap = Make(read.file, {"-i", gap.path, "-c", "copy"});
    gap.hashes = pictures;
  }
  ASSERT_EQ(gap.hashes.size(), 240u);
  ASSERT_NEAR(gap.seconds, 11, 0.01);
  gap.pictureOfFrame = PicturesAcrossThePause(120);
  ExpectEveryFrameInBothOrders(engine_, gap, {read.mode});
  // The frames play at the pictures' own rate, as long as the pictures and
  // the pause last.
  {
    HRESULT hr = E_FAIL;
    const ComPtr<IRovaFileReader> reader = engine_.Open(gap.path, read.mode.flags, &hr);
    ASSERT_TRUE(reader) << std::hex << hr;
    ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    const UINT64 rate = info->GetFrameRate();
    EXPECT_EQ(INT64{RovaPairFirst(rate)}, 30 * INT64{RovaPairSecond(rate)})
        << RovaPairFirst(rate) << "/" << RovaPairSecond(rate);
  }
  if (!read.byTime) return;
  // By time too: inside the pause, the picture before it.
  HRESULT hr = E_FAIL;
  const ComPtr<IRovaFileReader> reader = engine_.Open(gap.path, read.mode.flags, &hr);
  ASSERT_TRUE(reader) << std::hex << hr;
  const auto timed = platform::QueryAs<IRovaFileReader6>(reader.Get());
  ASSERT_TRUE(timed);
  const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
  const std::pair<double, std::size_t> times[] = {{1.0, 30}, {5.0, 119}, {6.98, 119}, {7.0, 120}, {9.0, 180}};
  for (const auto& [seconds, picture] : times) {
    const auto time = static_cast<INT64>(seconds * 27'000'000);
    EXPECT_EQ(timed->GetVideoBufferByTime(time, VideoFourCC_I420, frame.Get(), 0, nullptr), S_OK) << seconds;
    EXPECT_EQ(Md5(PackedPlanes(frame.Get())), gap.hashes[picture]) << seconds;
  }
}

INSTANTIATE_TEST_SUITE_P(PausedRecording, TimeStampGapReadTest, testing::ValuesIn(GapReads()),
                         [](const testing::TestParamInfo<GapRead>& read) { return read.param.name; });

struct Coding {
  const char* name;   // in the case's name
  const char* codec;  // ffmpeg's encoder
};

void PrintTo(const Coding& coding, std::ostream* out) { *out << coding.codec; }

class LastPicturePauseReadTest : public RecordingReadTest,
                                 public testing::WithParamInterface<std::tuple<Coding, ModeCase>> {};

// A transport stream's end is taken for a possible cut, after which a
// picture shown past a hole left by the pictures it lacks is dropped. A
// pause before the last picture, in the last group of pictures, is no such
// hole.
TEST_P(LastPicturePauseReadTest, PauseBeforeTheLastPictureOfATransportStreamKeepsThatPicture) {
  const auto& [coding, mode] = GetParam();
  Recording gap = Make(std::string(coding.codec) + ".ts", PausedRecording(coding.codec, 239));
  ASSERT_EQ(gap.hashes.size(), 240u);
  gap.pictureOfFrame = PicturesAcrossThePause(239);
  ExpectEveryFrameInBothOrders(engine_, gap, {mode});
}

INSTANTIATE_TEST_SUITE_P(PausedRecording, LastPicturePauseReadTest,
                         testing::Combine(testing::Values(Coding{"H264", "libx264"}, Coding{"Mpeg2", "mpeg2video"}),
                                          testing::ValuesIn(kIndexedModes)),
                         [](const testing::TestParamInfo<std::tuple<Coding, ModeCase>>& read) {
                           return std::string(std::get<0>(read.param).name) + "_" +
                                  TestNameOf(std::get<1>(read.param).name);
                         });

TEST_F(RecordingReadTest, PictureSizeChangeInATransportStreamGivesEveryPictureAtTheFirstSize) {
  // A second of 160x120 and then one of 176x144, as when a camera's
  // resolution was switched while it recorded; the second piece starts one
  // period after the first one's last picture. ffmpeg scales the later
  // pictures to the first size.
  const std::string first = folder_.File("small.ts").string();
  const std::string second = folder_.File("large.ts").string();
  for (const auto& [piece, size, offset] :
       {std::tuple{first, "160x120", "0"}, std::tuple{second, "176x144", "1.0666667"}}) {
    ASSERT_TRUE(
        MakeWithFfmpeg({"-f", "lavfi", "-i", std::string("testsrc2=rate=30:duration=1:size=") + size, "-c:v", "libx264",
                        "-g", "15", "-bf", "2", "-pix_fmt", "yuv420p", "-output_ts_offset", offset, piece}));
  }
  Bytes joined = ReadBytes(first);
  const Bytes tail = ReadBytes(second);
  joined.insert(joined.end(), tail.begin(), tail.end());
  Recording switched;
  switched.path = folder_.File("switched.ts").string();
  WriteBytes(switched.path, joined);
  switched.hashes = FrameHashes(switched.path, "yuv420p");
  ASSERT_EQ(switched.hashes.size(), 60u);
  switched.seconds = 2;
  for (int i = 0; i < 60; ++i) switched.times.push_back(i / 30.0);
  ExpectEveryFrameInBothOrders(engine_, switched, {kModes[0], kModes[1], kModes[2], kModes[3], kOldReaderMode});
}

// Each reader the engine tries opens a file it cannot read once: a second
// open with the same settings reads the whole file again to fail alike.
TEST_F(RecordingReadTest, UnreadableFileIsOpenedOncePerReader) {
  const std::string path = folder_.File("unreadable.ts").string();
  Bytes noise(64 * 1024);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
  // Sync bytes where a transport stream has them, and nothing readable.
  for (std::size_t packet = 0; packet < 4; ++packet) noise[packet * 188] = 0x47;
  WriteBytes(path, noise);
  const auto logger = RecordingLogger::Create();
  HRESULT hr = S_OK;
  EXPECT_FALSE(engine_.Open(path, RovaOpen_NativeFileAccess, &hr, logger.Get()));
  int opens = 0;
  for (const auto& line : logger->Lines()) {
    opens += line.text.starts_with(L"open file path : ") ? 1 : 0;
    EXPECT_FALSE(line.text.ends_with(L"failed. again")) << platform::WideToUtf8(line.text);
  }
  // The import reader: its I/O record and its demuxer; the low-level one:
  // the container probe, its I/O record and its demuxer.
  EXPECT_EQ(opens, 5);
}

}  // namespace
