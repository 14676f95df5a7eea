// The older MPEG-input reader: its readings of the SDK's information record
// as tables, and ffmpeg-made program and transport streams read end to end
// (every frame index as ffmpeg's framemd5 picture, in order and scattered;
// sound as ffmpeg's PCM).

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "DecodedPictures.h"
#include "RovaReader/import/CMCOldFileReader.h"
#include "RovaReader/import/OldReaderRules.h"
#include "platform/text/Utf.h"
#include "platform/win/Event.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// MPEG's 27 MHz system clock, the unit in which the program stream test takes stream start times
// before turning them into samples.
constexpr INT64 kTicksPerSecond = 27'000'000;

// The path matters in the rows of type 0, where the extension alone separates MPEG audio from an
// unknown container.
struct ContainerCase {
  INT streamType;
  const wchar_t* path;
  UINT container;
};

class OldReaderContainerTest : public testing::TestWithParam<ContainerCase> {};

TEST_P(OldReaderContainerTest, StreamTypeGivesTheContainer) {
  EXPECT_EQ(OldReaderContainerCode(GetParam().streamType, GetParam().path), GetParam().container)
      << GetParam().streamType << " " << platform::WideToUtf8(GetParam().path);
}

// The type 0 rows pin how the extension is read: letter case is ignored, names outside ASCII work,
// and ".mp3" in a folder name does not count. Types 4 and -1 stand for values without a container
// and must give Unknown, not a neighbour's code.
INSTANTIATE_TEST_SUITE_P(
    Types, OldReaderContainerTest,
    testing::Values(ContainerCase{0, L"/a/song.mp3", RovaContainer_MpegAudio},
                    ContainerCase{0, L"/a/song.MP2", RovaContainer_MpegAudio},
                    ContainerCase{0, L"/a/song.Mpa", RovaContainer_MpegAudio},
                    ContainerCase{0, L"/M\u00fcller/\u5c71\u7530.mp3", RovaContainer_MpegAudio},
                    ContainerCase{0, L"/a/song.wav", RovaContainer_Unknown},
                    ContainerCase{0, L"/a.mp3/song", RovaContainer_Unknown},
                    ContainerCase{1, L"x.mpg", RovaContainer_MpegPs}, ContainerCase{2, L"x.mpg", RovaContainer_MpegPs},
                    ContainerCase{3, L"x.ts", RovaContainer_MpegTs}, ContainerCase{5, L"x.mxf", RovaContainer_Mxf},
                    ContainerCase{6, L"x.mxf", RovaContainer_Mxf}, ContainerCase{9, L"x.mxf", RovaContainer_Mxf},
                    ContainerCase{10, L"x.mxf", RovaContainer_Mxf}, ContainerCase{11, L"x.mxf", RovaContainer_Mxf},
                    ContainerCase{18, L"x.mxf", RovaContainer_Mxf}, ContainerCase{19, L"x.mxf", RovaContainer_Mxf},
                    ContainerCase{21, L"x.mxf", RovaContainer_Mxf}, ContainerCase{7, L"x.mp4", RovaContainer_Mp4},
                    ContainerCase{8, L"x.mkv", RovaContainer_Matroska}, ContainerCase{22, L"x.mov", RovaContainer_Mov},
                    ContainerCase{4, L"x.mpg", RovaContainer_Unknown},
                    ContainerCase{-1, L"x.mpg", RovaContainer_Unknown}));

TEST(OldReaderRulesTest, AudioTypesGiveTheirFormatAndAnUnknownOneSaysSo) {
  // Several types share one format, so the mapping cannot be reversed. Types 0, 8 and 99 check
  // that a value outside the known ones falls to Unknown.
  const std::vector<std::pair<INT, INT>> cases = {
      {1, RovaAudio_Mpeg}, {2, RovaAudio_Mpeg}, {3, RovaAudio_Mpeg},    {4, RovaAudio_Pcm},     {13, RovaAudio_Pcm},
      {14, RovaAudio_Pcm}, {18, RovaAudio_Pcm}, {23, RovaAudio_Pcm},    {24, RovaAudio_Pcm},    {5, RovaAudio_Ac3},
      {6, RovaAudio_Aac},  {7, RovaAudio_Aac},  {0, RovaAudio_Unknown}, {8, RovaAudio_Unknown}, {99, RovaAudio_Unknown},
  };
  for (const auto& [type, code] : cases) EXPECT_EQ(OldReaderAudioFormatCode(type), code) << type;
}

TEST(OldReaderRulesTest, AspectInformationGivesTheDisplayShape) {
  struct Case {
    INT information;
    INT width;
    INT height;
    OldReaderAspect aspect;
  };
  // Information 1 reduces the frame size: 720x480 divided by 240 is 3:2, and 1920x1080 divided by
  // 120 is 16:9. Information 2 means 4:3, yet 1280x720 and 1920x1080 still give 16:9 while
  // 1440x1080 stays 4:3. Information 3 gives 16:9. With 0 or 4 the 720x576 rows give 1:1, but
  // 1280x720 with 0 is taken as 16:9.
  const Case cases[] = {
      {2, 720, 480, {4, 3}},  {2, 1920, 1080, {16, 9}}, {2, 1280, 720, {16, 9}},  {2, 1440, 1080, {4, 3}},
      {3, 720, 480, {16, 9}}, {1, 720, 480, {3, 2}},    {1, 1920, 1080, {16, 9}}, {0, 720, 576, {1, 1}},
      {4, 720, 576, {1, 1}},  {0, 1280, 720, {16, 9}},  {0, 640, 719, {1, 1}},
  };
  for (const Case& c : cases) {
    const OldReaderAspect got = OldReaderDisplayAspect(c.information, c.width, c.height);
    EXPECT_EQ(got.x, c.aspect.x) << c.information << " " << c.width << "x" << c.height;
    EXPECT_EQ(got.y, c.aspect.y) << c.information << " " << c.width << "x" << c.height;
  }
}

TEST(OldReaderRulesTest, FieldOrderFollowsTheInterlaceFields) {
  struct Case {
    // Filled by position in the rows below, so a change to the order of the record's members would
    // silently change what each row tests.
    OldReaderInterlace interlace;
    INT order;
  };
  // The first flag outranks the rest: it gives 2 even with the second flag set or with 1080 lines.
  // Without it the second flag gives 0, top field first, and its absence gives 1, except at 1080
  // lines. The last row has the same third and fourth flags as the first H.264 row, but its second
  // flag turns the answer from 2 to 0.
  const Case cases[] = {
      {{true, true, false, false, false, false, 720}, 2},
      {{true, false, false, false, false, false, 1080}, 2},
      {{false, true, false, false, false, false, 480}, 0},
      {{false, false, false, false, false, false, 480}, 1},
      // Interlaced 1080 lines are always top field first.
      {{false, false, false, false, false, false, 1080}, 0},
      // H.264 picture structure, consulted only without top field first.
      {{false, false, true, true, false, false, 576}, 2},
      {{false, false, true, false, true, true, 576}, 1},
      {{false, false, true, false, true, false, 576}, 0},
      {{false, true, true, true, false, false, 576}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(OldReaderFieldOrder(c.interlace), c.order);
}

// A generated clip with the hash of each picture in display order, so a hash's position is the
// frame index to ask the reader for. Empty hashes mean that no usable clip was made, which is why
// the tests check them before opening it.
struct MadeFile {
  std::string path;
  std::vector<std::string> hashes;
};

// Encodes a clip into the folder and hashes it as 8-bit 4:2:0. The file lives only as long as the
// folder, so the folder has to outlive any reader on it.
MadeFile Make(const TemporaryFolder& folder, const std::string& name, std::vector<std::string> arguments) {
  MadeFile file{folder.File(name).string(), {}};
  // ffmpeg takes output options from before the output name, so the path has to be the last
  // argument.
  arguments.push_back(file.path);
  if (MakeWithFfmpeg(arguments)) file.hashes = FrameHashes(file.path, "yuv420p");
  return file;
}

// Opens a file and checks the exact result. S_FALSE counts as success and still returns the
// reader; the tests expect it for clips that have pictures but no sound. A failed open returns
// null and drops the reader, so a test that needs the reader after a failure has to create its
// own.
ComPtr<IRovaFileReader> OpenOld(const std::string& path, UINT flags, HRESULT expected = S_OK,
                                IRovaLogger* logger = nullptr) {
  ComPtr<IRovaFileReader> reader;
  // EXPECT and not ASSERT, since gtest's fatal checks can only be used in functions that return
  // void.
  EXPECT_EQ(CMCOldFileReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger), S_OK);
  const HRESULT hr = reader->Open(platform::Utf8ToWide(path).c_str(), flags, nullptr, nullptr);
  EXPECT_EQ(hr, expected) << std::hex << hr;
  return SUCCEEDED(hr) ? reader : nullptr;
}

// Reads each picture twice, once in order and once scattered, then one index past the end. For 60
// hashes that is 120 reads, and index 60 has to fail. A fatal check in here leaves only this
// helper; the calling test carries on.
void ExpectEveryPicture(IRovaFileReader* reader, const std::vector<std::string>& hashes) {
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
  std::vector<INT> indexes(hashes.size());
  std::iota(indexes.begin(), indexes.end(), 0);
  std::vector<INT> scattered = indexes;
  std::shuffle(scattered.begin(), scattered.end(), std::mt19937(7));
  // The scattered pass follows on the same reader, so it starts from the state that the full
  // sequential pass left behind, at the end of the file.
  indexes.insert(indexes.end(), scattered.begin(), scattered.end());
  for (const INT index : indexes) {
    ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << index;
    EXPECT_EQ(Md5(PackedPlanes(frame.Get())), hashes[static_cast<std::size_t>(index)]) << index;
  }
  EXPECT_EQ(reader->GetVideoBuffer(static_cast<INT>(hashes.size()), VideoFourCC_I420, frame.Get(), 0), E_FAIL);
}

TEST(Mpeg2OldReaderTest, ProgramStreamReadsAsFfmpegReadsIt) {
  TemporaryFolder folder;
  // The interlaced coding flags and "-top 1" lead to the field order 0 checked below, and
  // "-aspect" to the 16:9 shape; 720x480 by itself would reduce to 3:2.
  const MadeFile file = Make(
      folder, "dvd.vob", {"-f",      "lavfi",
                          "-i",      "testsrc2=size=720x480:rate=30000/1001:duration=2",
                          "-f",      "lavfi",
                          "-i",      "sine=frequency=440:sample_rate=48000:duration=2,aformat=channel_layouts=stereo",
                          "-map",    "0",
                          "-map",    "1",
                          "-c:v",    "mpeg2video",
                          "-flags",  "+ilme+ildct",
                          "-top",    "1",
                          "-aspect", "16:9",
                          "-g",      "15",
                          "-bf",     "2",
                          "-c:a",    "mp2",
                          "-f",      "dvd"});
  // Two seconds at 30000/1001 are 59.94 pictures, which come out as 60.
  ASSERT_EQ(file.hashes.size(), 60u);
  const ComPtr<IRovaFileReader> reader = OpenOld(file.path, 0);
  ASSERT_TRUE(reader);
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.container, RovaContainer_MpegPs);
  EXPECT_EQ(format.video, RovaVideo_Mpeg);
  EXPECT_EQ(format.audio, RovaAudio_Mpeg);
  INT total = 0;
  ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
  EXPECT_EQ(total, 60);
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetDisplayAspectRatio(), RovaMakePair(16, 9));
  EXPECT_EQ(info->GetFieldOrder(), 0);
  EXPECT_EQ(info->GetFrameRate(), RovaMakePair(30000, 1001));
  ExpectEveryPicture(reader.Get(), file.hashes);

  // Stereo sound counted from the video's first picture.
  ComPtr<IRovaAudioInfo> audio;
  ASSERT_EQ(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf()), S_OK);
  // Two channels of 16 bits make 4 bytes per sample frame; the byte offsets below rely on it.
  ASSERT_EQ(audio->GetBlockAlign(), 4);
  // ffmpeg's samples start at the sound's own first sample, whereas the reader counts from the
  // first picture, so the two need an offset between them.
  const Bytes pcm = TrackPcm(file.path, 0);
  // How many samples the sound starts after the picture, negative if it starts before. For sound
  // 2,700,000 ticks (0.1 s) later, the difference is -2,700,000, times 48000 over 27,000,000 is
  // -4800, and the sign change gives 4800: the reader's position 4800 is then ffmpeg's sample 0.
  // Multiplying before dividing keeps the fraction of a second from being lost.
  const INT64 late =
      -((StreamStartTicks(file.path, "v:0") - StreamStartTicks(file.path, "a:0")) * 48000 / kTicksPerSecond);
  constexpr INT kWindow = 2048;
  Bytes window(kWindow * 4);
  // The start, the window directly after it, a jump ahead to a position that is no multiple of the
  // window, and a jump back. All of them end well before the 96,000 samples of the two seconds.
  for (const INT64 position : {INT64{0}, INT64{kWindow}, INT64{30001}, INT64{777}}) {
    INT delivered = 0;
    ASSERT_EQ(reader->GetAudioBuffer(position, window.data(), kWindow, &delivered, 0), S_OK) << position;
    EXPECT_EQ(delivered, kWindow);
    int worst = 0;
    for (INT frame = 0; frame < kWindow; ++frame) {
      // Byte offset of the same moment in ffmpeg's samples.
      const INT64 at = (position + frame - late) * 4;
      // Positions before or after ffmpeg's samples have no counterpart and are passed over. The
      // test for a negative offset has to come first, because the cast would turn it into a huge
      // index; the 3 covers the last byte of the sample frame.
      if (at < 0 || static_cast<std::size_t>(at) + 3 >= pcm.size()) continue;
      for (int half = 0; half < 4; half += 2) {
        // Little-endian, low byte first; the shift binds tighter than the OR. The cast restores
        // the sign: bytes FF FF make 65535, which becomes -1.
        const auto expected = static_cast<std::int16_t>(pcm[static_cast<std::size_t>(at + half)] |
                                                        pcm[static_cast<std::size_t>(at + half + 1)] << 8);
        const auto got = static_cast<std::int16_t>(window[static_cast<std::size_t>(frame * 4 + half)] |
                                                   window[static_cast<std::size_t>(frame * 4 + half + 1)] << 8);
        worst = std::max(worst, std::abs(got - expected));
      }
    }
    // One step of 16 bits is allowed for rounding. Only the largest difference is checked, so a
    // misplaced window reports one failure and not thousands.
    EXPECT_LE(worst, 1) << position;
  }
}

TEST(Mpeg2OldReaderTest, VideoOnlyTransportStreamOpensWithoutSound) {
  TemporaryFolder folder;
  const MadeFile file = Make(folder, "video.ts",
                             {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-c:v", "libx264", "-g",
                              "12", "-bf", "2", "-pix_fmt", "yuv420p", "-f", "mpegts"});
  ASSERT_EQ(file.hashes.size(), 50u);
  // S_FALSE tells the caller that the file opened but has no sound, which the unknown audio format
  // and the refused GetAudioInfo below bear out.
  const ComPtr<IRovaFileReader> reader = OpenOld(file.path, 0, S_FALSE);
  ASSERT_TRUE(reader);
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.container, RovaContainer_MpegTs);
  EXPECT_EQ(format.video, RovaVideo_H264);
  EXPECT_EQ(format.audio, RovaAudio_Unknown);
  ComPtr<IRovaAudioInfo> audio;
  EXPECT_EQ(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf()), E_INVALIDARG);
  ExpectEveryPicture(reader.Get(), file.hashes);
}

// The sound lasts one second and the pictures begin after three: there is
// no sound to play from the video's start, never a negative length.
TEST(Mpeg2OldReaderTest, SoundThatEndsBeforeThePicturesHasNoLength) {
  TemporaryFolder folder;
  const MadeFile file = Make(folder, "late_video.ts", {"-itsoffset", "3",
                                                       "-f",         "lavfi",
                                                       "-i",         "testsrc2=size=160x120:rate=25:duration=1",
                                                       "-f",         "lavfi",
                                                       "-i",         "sine=sample_rate=48000:duration=1",
                                                       "-map",       "0",
                                                       "-map",       "1",
                                                       "-c:v",       "mpeg2video",
                                                       "-c:a",       "mp2",
                                                       "-f",         "mpegts"});
  ASSERT_FALSE(file.hashes.empty());
  // The sound track exists, so the open gives S_OK and not S_FALSE; only its playable length is
  // zero.
  const ComPtr<IRovaFileReader> reader = OpenOld(file.path, 0);
  ASSERT_TRUE(reader);
  // Starts at a value the reader has to overwrite, so an untouched output cannot pass; the 7 in
  // delivered serves the same end.
  INT64 length = -1;
  ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
  EXPECT_EQ(length, 0);
  BYTE block[64] = {};
  INT delivered = 7;
  // Reading where no sound is left is no error: S_FALSE with a count of zero.
  EXPECT_EQ(reader->GetAudioBuffer(0, block, 8, &delivered, 0), S_FALSE);
  EXPECT_EQ(delivered, 0);
}

// 10-bit HEVC with its colours described: the native FourCC of its depth,
// the description and the range attached, every picture as ffmpeg's.
TEST(Mpeg2OldReaderTest, DescribedColoursOfHevcReachTheVideoInfo) {
  TemporaryFolder folder;
  // Not const, because the 8-bit hashes that Make takes are replaced below.
  MadeFile file = Make(folder, "hevc10.ts",
                       {"-f",
                        "lavfi",
                        "-i",
                        "testsrc2=size=320x240:rate=25:duration=1",
                        "-c:v",
                        "libx265",
                        "-x265-params",
                        "log-level=error:keyint=10:bframes=2",
                        "-pix_fmt",
                        "yuv420p10le",
                        "-color_primaries",
                        "bt709",
                        "-color_trc",
                        "bt709",
                        "-colorspace",
                        "bt709",
                        "-color_range",
                        "tv",
                        "-f",
                        "mpegts"});
  // P010 keeps each 10-bit sample in the upper bits of a 16-bit word, so the reference has to be
  // hashed in that same layout for the bytes to agree.
  file.hashes = FrameHashes(file.path, "p010le");
  ASSERT_EQ(file.hashes.size(), 25u);
  const ComPtr<IRovaFileReader> reader = OpenOld(file.path, 0, S_FALSE);
  ASSERT_TRUE(reader);
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFourCC(), VideoFourCC_P010);
  EXPECT_EQ(info->GetBitDepth(), 10);
  // Code 1 is 4:2:0, as in the HEVC stream itself.
  EXPECT_EQ(info->GetChromaFormat(), 1);
  ComPtr<IRovaVideoColorDescriptionInfo> description;
  ASSERT_EQ(info->GetColorDescriptionInfo(description.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_TRUE(description);
  // Code 1 is BT.709 for the primaries and for the matrix.
  EXPECT_EQ(description->GetColorPrimaries(), 1);
  EXPECT_EQ(description->GetMatrixCoefficients(), 1);
  ComPtr<IRovaVideoRangeInfo> range;
  ASSERT_EQ(info->GetRangeInfo(range.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_TRUE(range);
  // 0 stands for the limited range that "tv" asked for.
  EXPECT_EQ(range->GetRange(), 0);
  ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
  // The first picture, a jump over a key picture, the last one, then a step back; key pictures are
  // at most 10 apart.
  for (const INT index : {0, 13, 24, 7}) {
    // A FourCC of 0 leaves the choice of format to the reader: the bytes match P010, so nothing
    // was reduced to 8 bits.
    ASSERT_EQ(reader->GetVideoBuffer(index, 0, frame.Get(), 0), S_OK) << index;
    EXPECT_EQ(Md5(PackedPlanes(frame.Get(), 2)), file.hashes[static_cast<std::size_t>(index)]) << index;
  }
}

// A recorder file at 60000/1001 that dropped every 26th picture: its mean
// rate is about 58 frames per second; with the recorder flag the rate of
// its sample index replaces it.
TEST(Mpeg2OldReaderTest, RecorderFlagTakesTheRateOfTheSampleIndex) {
  TemporaryFolder folder;
  // The filter moves picture N to slot N + floor(N/25): pictures 0 to 24 keep their slots, 25 goes
  // to 26, and slot 25 stays empty. That is 25 pictures in 26 slots, 59.94 * 25 / 26 = 57.6 a
  // second. Passthrough stops ffmpeg from filling the gaps, and the 60000 timescale makes one slot
  // exactly 1001 units.
  const MadeFile file = Make(folder, "recorder.mp4",
                             {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=60000/1001:duration=3", "-vf",
                              "setpts='(N+floor(N/25))/(60000/1001)/TB'", "-fps_mode", "passthrough",
                              "-video_track_timescale", "60000", "-c:v", "libx264", "-bf", "0", "-pix_fmt", "yuv420p"});
  ASSERT_FALSE(file.hashes.empty());
  ComPtr<IRovaVideoInfo> info;
  const ComPtr<IRovaFileReader> nominal = OpenOld(file.path, 0, S_FALSE);
  ASSERT_TRUE(nominal);
  ASSERT_EQ(nominal->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  // Opened without the flag, the same file must not report the nominal rate, or the check of the
  // flag below would prove nothing.
  EXPECT_NE(info->GetFrameRate(), RovaMakePair(60000, 1001));
  const ComPtr<IRovaFileReader> corrected = OpenOld(file.path, RovaOpen_RecorderFrameRate, S_FALSE);
  ASSERT_TRUE(corrected);
  ASSERT_EQ(corrected->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFrameRate(), RovaMakePair(60000, 1001));
}

// Sound alone: refused unless the caller asks for sound only, when black
// placeholder pictures cover its length.
TEST(Mpeg2OldReaderTest, SoundOnlyFileGetsPlaceholderPicturesWhenAskedForSound) {
  TemporaryFolder folder;
  const std::string path = folder.File("tone.mp3").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=2", "-c:a", "mp3", path}));
  const auto logger = RecordingLogger::Create();
  // The file is sound in itself, so this refusal comes from the missing video alone, as the log
  // line confirms.
  EXPECT_FALSE(OpenOld(path, 0, E_FAIL, logger.Get()));
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"video decodable : 0"));

  const ComPtr<IRovaFileReader> reader = OpenOld(path, RovaOpen_AudioOnly);
  ASSERT_TRUE(reader);
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.container, RovaContainer_MpegAudio);
  EXPECT_EQ(format.video, RovaVideo_None);
  EXPECT_EQ(format.audio, RovaAudio_Mpeg);
  INT total = 0;
  ASSERT_EQ(reader->GetTotalFrames(&total), S_OK);
  // Two seconds of sound are covered by about 30 pictures a second. One picture either way is
  // allowed, since MP3 coding pads the sound and its length is not exactly two seconds.
  EXPECT_NEAR(total, 60, 1);
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
  // A picture from the middle, where no decoded video could have come from.
  ASSERT_EQ(reader->GetVideoBuffer(total / 2, VideoFourCC_I420, frame.Get(), 0), S_OK);
  const Bytes planes = PackedPlanes(frame.Get());
  // The placeholder is 1920x1080. I420 adds two chroma planes of a quarter of the luma each, hence
  // the factor of 3/2: 3,110,400 bytes.
  constexpr std::size_t kLuma = 1920 * 1080;
  // Fatal, because the iterators below step kLuma bytes into the buffer and would run past a
  // shorter one.
  ASSERT_EQ(planes.size(), kLuma * 3 / 2);
  // Black in limited range is luma 16 with both chroma planes at the neutral 128; zeros throughout
  // would show as green.
  EXPECT_TRUE(std::all_of(planes.begin(), planes.begin() + kLuma, [](std::uint8_t y) { return y == 16; }));
  EXPECT_TRUE(std::all_of(planes.begin() + kLuma, planes.end(), [](std::uint8_t c) { return c == 128; }));
}

TEST(Mpeg2OldReaderTest, ACancelledOpenIsAborted) {
  TemporaryFolder folder;
  const MadeFile file = Make(folder, "cancel.ts",
                             {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-c:v", "mpeg2video"});
  // The clip has to be readable, so that the abort can only come from the event.
  ASSERT_FALSE(file.hashes.empty());
  // Already signalled before the open, so the outcome does not depend on timing. Manual reset
  // keeps it signalled however often it is polled.
  platform::Event cancel(platform::Event::ResetMode::Manual, true);
  const auto logger = RecordingLogger::Create();
  // OpenOld passes no event and drops a reader that failed, while this test still has to ask it
  // for its state.
  ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(CMCOldFileReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
  EXPECT_EQ(reader->Open(platform::Utf8ToWide(file.path).c_str(), 0, nullptr, &cancel), E_ABORT);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"mpegInOpenW() cancelled"));
  const auto states = platform::QueryAs<IRovaFileReader2>(reader.Get());
  // An aborted open must not leave the reader active.
  EXPECT_EQ(states->IsActive(), 0);
}

// The formats of a file stay after Close, but a failed open of another file
// leaves none of them to be taken for that file's.
TEST(Mpeg2OldReaderTest, AFailedOpenLeavesNoRecordsOfTheFileBefore) {
  TemporaryFolder folder;
  const MadeFile file = Make(folder, "first.ts",
                             {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                              "sine=sample_rate=48000:duration=1", "-c:v", "mpeg2video", "-c:a", "mp2"});
  ASSERT_FALSE(file.hashes.empty());
  // One reader serves both opens; a second reader would have no earlier records to leave behind.
  const ComPtr<IRovaFileReader> reader = OpenOld(file.path, 0);
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->Close(), S_OK);
  ComPtr<IRovaVideoInfo> video;
  EXPECT_EQ(reader->GetVideoInfo(video.ReleaseAndGetAddressOf()), S_OK);
  // This file was never made. The failed open has to clear the records that Close kept, which the
  // same GetVideoInfo call shows by going from S_OK to E_INVALIDARG.
  EXPECT_EQ(reader->Open(platform::Utf8ToWide(folder.File("missing.ts").string()).c_str(), 0, nullptr, nullptr),
            E_FAIL);
  EXPECT_EQ(reader->GetVideoInfo(video.ReleaseAndGetAddressOf()), E_INVALIDARG);
  ComPtr<IRovaAudioInfo> audio;
  EXPECT_EQ(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf()), E_INVALIDARG);
  RovaStreamFormat format{};
  // Unlike the two calls above, this one still succeeds and reports the missing formats as
  // Unknown.
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, RovaVideo_Unknown);
  EXPECT_EQ(format.audio, RovaAudio_Unknown);
}

TEST(Mpeg2OldReaderTest, AFileWithNothingReadableIsRefusedAfterOneRetry) {
  TemporaryFolder folder;
  const std::string path = folder.File("noise.ts").string();
  {
    std::FILE* noise = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(noise);
    // 7919 is odd, so each run of 256 bytes holds every value once and then repeats. The transport
    // stream sync byte 0x47 therefore comes back every 256 bytes and not every 188, and no packets
    // can be found. The largest product, 4095 * 7919, is about 32 million and fits an int.
    for (int i = 0; i < 4096; ++i) std::fputc((i * 7919) & 0xFF, noise);
    std::fclose(noise);
  }
  const auto logger = RecordingLogger::Create();
  // Without index mode the first attempt fails and the reader tries once more with the fast mode
  // off; the warning marks that retry and the error the final refusal.
  EXPECT_FALSE(OpenOld(path, RovaOpen_NoIndexMode, E_FAIL, logger.Get()));
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Warn, L"mpegInOpenW() retry - no fast mode"));
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"file open failed."));
  // Opened in index mode already, the retry would only read it again.
  const auto again = RecordingLogger::Create();
  EXPECT_FALSE(OpenOld(path, 0, E_FAIL, again.Get()));
  EXPECT_FALSE(again->Contains(RecordingLogger::Level::Warn, L"mpegInOpenW() retry - no fast mode"));
  EXPECT_TRUE(again->Contains(RecordingLogger::Level::Error, L"file open failed."));
}

}  // namespace
