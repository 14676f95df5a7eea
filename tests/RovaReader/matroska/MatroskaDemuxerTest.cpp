// Matroska and WebM files made by ffmpeg, opened through the low-level
// reader in both addressing modes: every picture must hash as ffmpeg's own
// framemd5 line for it, read in order (forward decoding) and out of order
// (seeks), and the sound must start where the first picture does.

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/md5.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <random>
#include <sstream>
#include <string_view>

#include "DecodedPictures.h"
#include "FrameKeepingItsTime.h"
#include "FrameWithoutUserData.h"
#include "RovaD3D11TextureVideoFrame.h"
#include "RovaReader/bridge/CMCLowLevelReader.h"
#include "platform/gfx/HostD3D11Device.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

using Arguments = std::vector<std::string>;

const Arguments kPicture = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30000/1001:duration=2"};
const Arguments kSound = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2"};
// Half a second longer than kPicture, so that with the picture moved by 0.5 s both end at 2.5 s
// and no frames follow the last picture.
const Arguments kLongSound = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2.5"};

// One ffmpeg run and what the reader should make of its result. hasAudio says whether the reader
// offers sound, not whether the file has a sound track: the Vorbis and AC-3 files have one and
// still say false.
struct FileCase {
  // The extension picks ffmpeg's container, and the part before the dot goes into the test name,
  // so that part has to be unique within kFiles.
  const char* name;
  Arguments inputs;
  Arguments encoding;
  bool hasAudio;
  // The sound goes on after the last picture, and the frames with it.
  bool blackTail = false;
};

// Keeps the order of the parts, which carries meaning for ffmpeg: "-itsoffset" applies to the
// input that follows it.
Arguments Join(std::initializer_list<Arguments> parts) {
  Arguments all;
  for (const Arguments& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const FileCase kFiles[] = {
    {"H264Aac.mkv",
     Join({kPicture, kSound}),
     {"-c:v", "libx264", "-bf", "2", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "aac"},
     true},
    {"HevcAac.mkv",
     Join({kPicture, kSound}),
     {"-c:v", "libx265", "-x265-params", "log-level=error:keyint=15:bframes=2", "-pix_fmt", "yuv420p", "-c:a", "aac"},
     true},
    {"Vp9Opus.webm",
     Join({kPicture, kSound}),
     {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-g", "15", "-c:a", "libopus"},
     true},
    // Vorbis has no decoder in the demuxers: the file opens as video only.
    {"Vp8Vorbis.webm",
     Join({kPicture, kSound}),
     {"-c:v", "libvpx", "-deadline", "realtime", "-g", "15", "-c:a", "libvorbis"},
     false},
    {"Av1Opus.mkv",
     Join({kPicture, kSound}),
     {"-c:v", "libaom-av1", "-cpu-used", "8", "-g", "15", "-c:a", "libopus"},
     true},
    {"Mpeg4Mp3.mkv",
     Join({kPicture, kSound}),
     {"-c:v", "mpeg4", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "libmp3lame"},
     true},
    // AC-3 has no decoder in the demuxers either.
    {"MotionJpegAc3.mkv", Join({kPicture, kSound}), {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-c:a", "ac3"}, false},
    {"H264Interlaced.mkv",
     kPicture,
     {"-c:v", "libx264", "-flags", "+ildct+ilme", "-x264-params", "tff=1", "-field_order", "tt", "-g", "15", "-pix_fmt",
      "yuv420p"},
     false},
    // The sound starts half a second before the first picture.
    {"H264AudioFirst.mkv",
     Join({kLongSound, {"-itsoffset", "0.5"}, kPicture}),
     {"-c:v", "libx264", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "aac"},
     true},
    // The sound starts half a second after the first picture.
    {"H264AudioLate.mkv",
     Join({kPicture, {"-itsoffset", "0.5"}, kSound}),
     {"-c:v", "libx264", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "aac"},
     true,
     true},
    // Time stamps in milliseconds and no DefaultDuration: the rate is measured.
    {"H264NoDefaultDuration.mkv", kPicture, {"-c:v", "libx264", "-g", "15", "-r", "1000", "-vsync", "vfr"}, false},
    {"H264ThreeFrames.mkv", kPicture, {"-c:v", "libx264", "-frames:v", "3", "-pix_fmt", "yuv420p"}, false},
    {"H264ThreeUntimed.mkv", kPicture, {"-c:v", "libx264", "-frames:v", "3", "-r", "1000", "-vsync", "vfr"}, false},
};

// The name must be one of kFiles, as the result of the search is dereferenced directly. With a
// string_view on one side, the == compares characters and not pointers.
const FileCase& FileNamed(std::string_view name) {
  return *std::find_if(std::begin(kFiles), std::end(kFiles), [&](const FileCase& file) { return file.name == name; });
}

// Builds the command in the order ffmpeg needs: global options, inputs, output options, output
// path. "-y" lets a test make the same file twice in one folder, and "-nostdin" keeps ffmpeg from
// waiting for an answer.
bool MakeFile(const FileCase& file, const std::string& path) {
  Arguments arguments = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  arguments.insert(arguments.end(), file.inputs.begin(), file.inputs.end());
  arguments.insert(arguments.end(), file.encoding.begin(), file.encoding.end());
  arguments.push_back(path);
  return RunProgram(arguments).exitCode == 0;
}

// What picture n of a file has to look like and when it is shown; n is the place in the vector
// that FrameMd5Lines returns.
struct ReferencePicture {
  std::string md5;
  INT64 time;  // 27 MHz ticks
};

// Each picture's hash as ffmpeg's framemd5 writes it, and its time as
// ffprobe reads it.
std::vector<ReferencePicture> FrameMd5Lines(const std::string& path) {
  // "passthrough" keeps ffmpeg from repeating or leaving out pictures to even out the rate. The
  // hashes are paired with ffprobe's times by position alone, so one extra line would shift every
  // later pair.
  const ProgramResult hashes = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-vsync",
                                           "passthrough", "-f", "framemd5", "-"});
  const ProgramResult base = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                         "stream=time_base", "-of", "csv=p=0", path});
  const ProgramResult times = RunProgram(
      {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts", "-of", "csv=p=0", path});
  const std::size_t slash = base.output.find('/');
  // An empty result is how this function reports failure; the fixture's SetUp stops the test on
  // it.
  if (slash == std::string::npos) return {};
  const INT64 numerator = std::stoll(base.output.substr(0, slash));
  const INT64 denominator = std::stoll(base.output.substr(slash + 1));
  std::vector<ReferencePicture> pictures;
  std::istringstream hashLines(hashes.output);
  std::istringstream timeLines(times.output);
  for (std::string line; std::getline(hashLines, line);) {
    if (line.empty() || line[0] == '#') continue;
    // Lines of side data that ffprobe prints between the frames carry no time.
    std::string time;
    // Reads on until a line starts with a digit. The empty body is intended, as the condition does
    // the reading.
    while (std::getline(timeLines, time) && (time.empty() || !std::isdigit(static_cast<unsigned char>(time[0])))) {
    }
    // When the times run out before the hashes, the whole list is given up instead of returning
    // pictures without a reliable time.
    if (time.empty()) return {};
    // The hash is the last field of a framemd5 line, after the last space. The time is multiplied
    // before it is divided: with a time base of 1/1000 a pts of 33 gives 33 * 27,000,000 / 1000 =
    // 891000 ticks, whereas dividing first would give 0.
    pictures.push_back({line.substr(line.rfind(' ') + 1), std::stoll(time) * numerator * 27'000'000 / denominator});
  }
  return pictures;
}

std::string Md5(const Bytes& bytes) {
  std::uint8_t digest[16];
  av_md5_sum(digest, bytes.data(), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    // High half first, in lower case, as framemd5 writes it: 0xA7 becomes "a7".
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

// The root mean square of the samples, which must not be empty because their number is the
// divisor. Silence gives 0. ffmpeg's sine source peaks at an eighth of full scale, about 4096,
// which gives about 2900, well above the 1000 the tests ask for.
double Loudness(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (const std::int16_t sample : samples) sum += static_cast<double>(sample) * sample;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

struct ModeCase {
  const char* name;
  UINT flags;
};

const ModeCase kModes[] = {{"FrameAddressed", 0}, {"TimeAddressed", RovaOpen_TimeAddressed}};

// Makes its file anew for each pair of file and mode, takes ffmpeg's view of it as the reference,
// then opens it through the reader. The test bodies start with an open reader and a frame that
// fits it.
class MatroskaReadTest : public testing::TestWithParam<std::tuple<FileCase, ModeCase>> {
 protected:
  void SetUp() override {
    const FileCase& file = std::get<0>(GetParam());
    path_ = folder_.File(file.name).string();
    ASSERT_TRUE(MakeFile(file, path_));
    reference_ = FrameMd5Lines(path_);
    ASSERT_FALSE(reference_.empty());
    ASSERT_EQ(CMCLowLevelReader::CreateInstance(reader_.ReleaseAndGetAddressOf(), logger_.Get()), S_OK);
    const std::wstring wide = platform::Utf8ToWide(path_);
    // The exact S_OK also rules out S_FALSE. The log is added to the message because the code
    // alone rarely tells which step of opening went wrong.
    ASSERT_EQ(reader_->Open(wide.c_str(), std::get<1>(GetParam()).flags, nullptr, nullptr), S_OK) << LogText();
    ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(reader_->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    // One frame serves all reads of a test. A read that reports success without writing would
    // leave the previous picture in it, which the hash or the time then shows.
    ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame_.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
  }
  void TearDown() override {
    // googletest runs TearDown even after a fatal failure in SetUp, so the reader may not exist
    // yet.
    if (reader_) {
      EXPECT_EQ(reader_->Close(), S_OK);
    }
  }

  // Reads picture index and checks its content and its time. The index must lie within reference_,
  // which holds the real pictures but not the black frames after them. A failing ASSERT leaves
  // this helper, not the test that called it.
  void ExpectPicture(INT index) {
    ASSERT_EQ(reader_->GetVideoBuffer(index, VideoFourCC_I420, frame_.Get(), 0), S_OK) << index;
    const ReferencePicture& expected = reference_[static_cast<std::size_t>(index)];
    EXPECT_EQ(Md5(PackedPlanes(frame_.Get())), expected.md5) << index;
    EXPECT_EQ(PictureTime(frame_.Get()), expected.time) << index;
  }

  std::string LogText() const {
    std::string text;
    for (const RecordingLogger::Line& line : logger_->Lines()) text += platform::WideToUtf8(line.text) + "\n";
    return text;
  }

  // Declared first and so destroyed last, after the reader that has a file in this folder open.
  TemporaryFolder folder_;
  std::string path_;
  std::vector<ReferencePicture> reference_;
  ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
  ComPtr<IRovaFileReader> reader_;
  ComPtr<IRovaVideoFrame> frame_;
};

TEST_P(MatroskaReadTest, EveryPictureHashesAsFfmpegsFrameMd5) {
  INT frames = 0;
  ASSERT_EQ(reader_->GetTotalFrames(&frames), S_OK);
  const auto total = static_cast<INT>(reference_.size());
  // Frames are counted to the end of the longer track, so sound that goes on after the pictures
  // raises the count above the number of hashes.
  if (std::get<0>(GetParam()).blackTail)
    ASSERT_GT(frames, total);
  else
    ASSERT_EQ(frames, total);
  for (INT index = 0; index < total; ++index) ExpectPicture(index);
  // Past the last picture: that picture again, or black at the end.
  for (INT index = total; index < frames; ++index)
    EXPECT_TRUE(SUCCEEDED(reader_->GetVideoBuffer(index, VideoFourCC_I420, frame_.Get(), 0))) << index;
  // Backward steps and jumps seek; neighbours decode forward.
  std::mt19937 random(20261217);
  // The fixed seed makes a failing order of requests come back on the next run.
  std::uniform_int_distribution<INT> anywhere(0, total - 1);
  for (int request = 0; request < 12; ++request) ExpectPicture(anywhere(random));
  // With 60 pictures these are 59, 0, 30, 29 and 31: the far end, a jump to the start, a jump to
  // the middle, one step back and two ahead. With three pictures they are 2, 0, 1, 0 and 2, still
  // all in range.
  for (const INT at : {total - 1, 0, total / 2, total / 2 - 1, total / 2 + 1}) ExpectPicture(at);
  // The index equal to the count is the first one outside the file and has to fail, unlike the
  // frames just before it, which are filled in.
  EXPECT_EQ(reader_->GetVideoBuffer(frames, VideoFourCC_I420, frame_.Get(), 0), E_FAIL);
}

TEST_P(MatroskaReadTest, AnotherFourCCInBetweenLeavesThePicturesRight) {
  // One before the middle, so that the two pictures after it exist even in the shortest files:
  // with three pictures the test reads 0, 1 and 2.
  const INT middle = static_cast<INT>(reference_.size()) / 2 - 1;
  ExpectPicture(middle);
  ASSERT_EQ(reader_->GetVideoBuffer(middle + 1, VideoFourCC_NV12, frame_.Get(), 0), S_OK);
  // Only the time is compared here. NV12 interleaves the two chroma planes, so its bytes cannot
  // match a hash taken over planar pictures.
  EXPECT_EQ(PictureTime(frame_.Get()), reference_[static_cast<std::size_t>(middle + 1)].time);
  // The same picture again in the first format: bytes kept from the NV12 read, or a decoder
  // already one picture further on, would give a wrong hash.
  ExpectPicture(middle + 1);
  ExpectPicture(middle + 2);
}

TEST_P(MatroskaReadTest, SoundIsThereWhenItsDecoderIs) {
  ComPtr<IRovaAudioInfo> audio;
  // Holds in both directions: a file marked as silent must refuse the audio info, not merely
  // deliver silence.
  ASSERT_EQ(SUCCEEDED(reader_->GetAudioInfo(audio.ReleaseAndGetAddressOf())), std::get<0>(GetParam()).hasAudio);
  if (!audio) return;
  ASSERT_EQ(audio->GetBlockAlign(), 2);  // mono, 16 bits
  std::vector<std::int16_t> samples(4800);
  INT delivered = 0;
  // Position and count are in sample frames. 24000 is half a second at 48 kHz, which is where the
  // sound of H264AudioLate.mkv begins, so this window holds the tone in that file too.
  ASSERT_EQ(reader_->GetAudioBuffer(24000, reinterpret_cast<BYTE*>(samples.data()), 4800, &delivered, 0), S_OK);
  EXPECT_EQ(delivered, 4800);
  EXPECT_GT(Loudness(samples), 1000.0);
}

INSTANTIATE_TEST_SUITE_P(Files, MatroskaReadTest,
                         testing::Combine(testing::ValuesIn(kFiles), testing::ValuesIn(kModes)),
                         [](const testing::TestParamInfo<std::tuple<FileCase, ModeCase>>& param) {
                           // Gives names such as "H264AacFrameAddressed". The extension is cut off
                           // because googletest does not allow a dot in a test name.
                           const std::string name = std::get<0>(param.param).name;
                           return name.substr(0, name.find('.')) + std::get<1>(param.param).name;
                         });

}  // namespace

namespace {

const Arguments kToneAfterHalfSecond = {"-f", "lavfi", "-i", ToneAfterHalfSecond(440, "2.5")};
const Arguments kToneEncoding = {"-c:v", "libx264", "-g", "15", "-pix_fmt", "yuv420p", "-c:a", "aac"};

// For tests that make their own files or need several readers. Open keeps every reader it hands
// out, and TearDown closes them all.
class MatroskaFileTest : public testing::Test {
 protected:
  // Returns a value, so it cannot use the ASSERT macros, which return nothing. The result of
  // opening goes to lastOpen_ instead, for the caller to check before it reads.
  ComPtr<IRovaFileReader> Open(const FileCase& file, UINT flags = 0) {
    const std::string path = folder_.File(file.name).string();
    EXPECT_TRUE(MakeFile(file, path));
    ComPtr<IRovaFileReader> reader;
    EXPECT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger_.Get()), S_OK);
    const std::wstring wide = platform::Utf8ToWide(path);
    lastOpen_ = reader->Open(wide.c_str(), flags, nullptr, nullptr);
    // Stored even when opening failed, so Close has to return S_OK for such a reader as well.
    readers_.push_back(reader);
    return reader;
  }
  void TearDown() override {
    for (const auto& reader : readers_) EXPECT_EQ(reader->Close(), S_OK);
  }

  // Sample frames [position, position + count) of mono 16-bit sound.
  static std::vector<std::int16_t> Read(IRovaFileReader* reader, INT64 position, INT count) {
    // The filling is not zero, so samples the reader leaves unwritten cannot pass for silence in
    // the tests that count zeros.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(count), 0x5555);
    INT delivered = 0;
    EXPECT_EQ(reader->GetAudioBuffer(position, reinterpret_cast<BYTE*>(samples.data()), count, &delivered, 0), S_OK);
    EXPECT_EQ(delivered, count);
    return samples;
  }

  TemporaryFolder folder_;
  ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
  std::vector<ComPtr<IRovaFileReader>> readers_;
  HRESULT lastOpen_ = E_FAIL;
};

TEST_F(MatroskaFileTest, SampleZeroLiesAtTheFirstPicture) {
  // The picture starts with the tone, half a second into the sound.
  const auto reader =
      Open({"ToneFirst.mkv", Join({kToneAfterHalfSecond, {"-itsoffset", "0.5"}, kPicture}), kToneEncoding, true});
  ASSERT_EQ(lastOpen_, S_OK);
  // The window runs from 10 ms to 110 ms after the first picture. Counted from the start of the
  // sound instead, it would lie before the tone and be silent.
  EXPECT_GT(Loudness(Read(reader.Get(), 480, 4800)), 5000.0);
}

TEST_F(MatroskaFileTest, SoundStartingAfterThePictureIsSilenceUntilThen) {
  const auto reader = Open({"ToneLate.mkv", Join({kPicture, {"-itsoffset", "0.5"}, kSound}), kToneEncoding, true});
  ASSERT_EQ(lastOpen_, S_OK);
  // The sound begins at sample 24000. The read ends 2000 samples earlier, which leaves room for a
  // start that is not exact to the sample.
  const auto before = Read(reader.Get(), 0, 22000);
  EXPECT_EQ(std::count(before.begin(), before.end(), 0), 22000);
  // A read across the start of the sound: silence, then the first samples.
  const auto across = Read(reader.Get(), 21000, 4000);
  // The first 1000 samples are 21000 to 21999, inside the range just found silent. Where exactly
  // the sound sets in is left open.
  EXPECT_EQ(std::count(across.begin(), across.begin() + 1000, 0), 1000);
  EXPECT_GT(Loudness(Read(reader.Get(), 27000, 4800)), 1000.0);
}

// Far beyond what a decoder's search would fill with silence by itself.
TEST_F(MatroskaFileTest, SoundStartingLongAfterThePictureIsSilenceUntilThen) {
  // Small and slow, so that 14 seconds of video are made and read quickly.
  const Arguments slowPicture = {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=5:duration=14"};
  const Arguments lateSound = {"-itsoffset", "12", "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=2"};
  const auto reader = Open({"ToneVeryLate.mkv", Join({slowPicture, lateSound}), kToneEncoding, true});
  ASSERT_EQ(lastOpen_, S_OK);
  const auto start = Read(reader.Get(), 0, 4800);
  EXPECT_EQ(std::count(start.begin(), start.end(), 0), 4800);
  // From 11 s to 11.5 s, close to the sound's start at 12 s: the silence has to hold up to there
  // and not just at the beginning of the file.
  const auto later = Read(reader.Get(), 48000 * 11, 24000);
  EXPECT_EQ(std::count(later.begin(), later.end(), 0), 24000);
  EXPECT_GT(Loudness(Read(reader.Get(), 48000 * 12 + 4800, 4800)), 1000.0);
}

TEST_F(MatroskaFileTest, SoundEndingBeforeThePictureIsSilenceAfterwards) {
  const Arguments shortSound = {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1"};
  const auto reader = Open({"ToneShort.mkv", Join({kPicture, shortSound}), kToneEncoding, true});
  ASSERT_EQ(lastOpen_, S_OK);
  EXPECT_GT(Loudness(Read(reader.Get(), 24000, 4800)), 1000.0);
  // At 1.5 s the sound has been over for half a second while the pictures go on to 2 s. The read
  // still has to deliver the full count.
  const auto after = Read(reader.Get(), 72000, 4800);
  EXPECT_EQ(std::count(after.begin(), after.end(), 0), 4800);
}

TEST_F(MatroskaFileTest, ReadsInSequenceContinueTheDecode) {
  const auto whole = Read(Open(FileNamed("H264Aac.mkv")).Get(), 4800, 9600);
  // A second reader, so both first reads begin with the same move to 4800 and differ only in
  // length. A decoder restarted at 9600, or samples lost between the two reads, would make the
  // joined parts differ from the single read.
  const auto reader = Open(FileNamed("H264Aac.mkv"));
  auto parts = Read(reader.Get(), 4800, 4800);
  const auto second = Read(reader.Get(), 9600, 4800);
  parts.insert(parts.end(), second.begin(), second.end());
  EXPECT_TRUE(parts == whole);
}

// A move back to the start opens the file again; once the file is gone
// that move fails, and so must the read that needed it.
TEST_F(MatroskaFileTest, ASoundMoveThatCannotReachTheFileFailsTheRead) {
  const auto reader = Open(FileNamed("H264Aac.mkv"));
  ASSERT_EQ(lastOpen_, S_OK);
  // Takes the sound position to 1.1 s, so the later read at 0 really is a move back and not a
  // continuation.
  EXPECT_GT(Loudness(Read(reader.Get(), 48000, 4800)), 1000.0);
  ASSERT_TRUE(std::filesystem::remove(folder_.File("H264Aac.mkv")));
  std::vector<std::int16_t> samples(4800, 0x5555);
  INT delivered = 0;
  EXPECT_TRUE(FAILED(reader->GetAudioBuffer(0, reinterpret_cast<BYTE*>(samples.data()), 4800, &delivered, 0)));
}

TEST_F(MatroskaFileTest, FilesWithoutADecoderForTheirSoundOpenSilent) {
  const auto reader = Open(FileNamed("MotionJpegAc3.mkv"));
  ASSERT_EQ(lastOpen_, S_OK);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Warn, L"media foundation AC3 is not supported"));
  ComPtr<IRovaAudioInfo> audio;
  // The file opens with S_OK all the same, so this result is how a caller learns that there is no
  // sound.
  EXPECT_EQ(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

TEST_F(MatroskaFileTest, FilesWithoutADecodableVideoTrackDoNotOpen) {
  // Two different refusals: a video track in a format the reader does not know, and no video track
  // at all. The result code and the log line tell them apart.
  Open({"Ffv1.mkv", kPicture, {"-c:v", "ffv1"}, false});
  EXPECT_EQ(lastOpen_, ROVA_E_NOT_SUPPORTED);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Warn, L"unknown subtype"));
  Open({"SoundOnly.mka", kSound, {"-c:a", "aac"}, false});
  EXPECT_EQ(lastOpen_, E_FAIL);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Error,
                                L"IMFSourceReader::GetNativeMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM) failed"));
}

TEST_F(MatroskaFileTest, TooFewPicturesToMeasureARateFailTheOpen) {
  // Two pictures have one distance between them, and the log counts 1. H264ThreeUntimed.mkv in
  // kFiles must open with three, so the two cases together pin the limit.
  Open({"TwoUntimed.mkv", kPicture, {"-c:v", "libx264", "-frames:v", "2", "-r", "1000", "-vsync", "vfr"}, false});
  EXPECT_EQ(lastOpen_, ROVA_E_NOT_SUPPORTED);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Warn, L"result pts count is 1. too small"));
}

TEST_F(MatroskaFileTest, MatroskaReadersOfferNoKeyFrameAccess) {
  const auto reader = Open(FileNamed("H264Aac.mkv"));
  ASSERT_EQ(lastOpen_, S_OK);
  EXPECT_EQ(platform::QueryAs<IRovaFileReader6>(reader.Get()), nullptr);
}

// The sound outlasts the pictures by half a second: the last frame has no
// picture near it. The frame held a picture before, whose time the black one
// must not pass on.
TEST_F(MatroskaFileTest, AFrameFarPastTheLastPictureIsBlackAtTheEnd) {
  for (const UINT flags : {0u, static_cast<UINT>(RovaOpen_TimeAddressed)}) {
    const auto reader = Open(FileNamed("H264AudioLate.mkv"), flags);
    ASSERT_EQ(lastOpen_, S_OK);
    INT frames = 0;
    ASSERT_EQ(reader->GetTotalFrames(&frames), S_OK);
    ComPtr<IRovaVideoInfo> format;
    ASSERT_EQ(reader->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IRovaVideoFrame> frame;
    ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
    ComPtr<IRovaUserData> userData;
    ASSERT_EQ(frame->GetUserData(userData.ReleaseAndGetAddressOf()), S_OK);
    // Plants a time no later check expects. If the black frame did not write its own, this 1 would
    // still be there at the end.
    ASSERT_EQ(userData->SetValue(ROVA_USERDATA_PRESENTATION_TIME, 1), S_OK);
    // S_FALSE tells the caller that the frame was filled in and is not a picture of the file; a
    // real picture gives S_OK.
    ASSERT_EQ(reader->GetVideoBuffer(frames - 1, VideoFourCC_I420, frame.Get(), 0), S_FALSE) << flags;
    const Bytes planes = PackedPlanes(frame.Get());
    const auto luma = static_cast<std::ptrdiff_t>(format->GetWidth() * format->GetHeight());
    ASSERT_GE(planes.size(), static_cast<std::size_t>(luma));
    // The luma plane comes first in the packed planes, one byte per pixel, and 16 is black in
    // limited-range video.
    EXPECT_EQ(std::count(planes.begin(), planes.begin() + luma, 16), luma) << flags;
    // The time asked for is the time reported.
    EXPECT_EQ(PictureTime(frame.Get()), static_cast<INT64>(frames - 1) * 1001 * 27'000'000 / 30000) << flags;
  }
}

TEST_F(MatroskaFileTest, TheTracksFieldOrderReachesTheVideoFormat) {
  // The file encoded with the top field first reports 0, the progressive one 2.
  const std::pair<const char*, INT> cases[] = {{"H264Interlaced.mkv", 0}, {"H264Aac.mkv", 2}};
  for (const auto& [name, fieldOrder] : cases) {
    const auto reader = Open(FileNamed(name));
    ASSERT_EQ(lastOpen_, S_OK) << name;
    ComPtr<IRovaVideoInfo> format;
    ASSERT_EQ(reader->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(format->GetFieldOrder(), fieldOrder) << name;
  }
}

// A picture goes out with its own time: one whose frame cannot take it, or
// has no user data to take it, would pass for the picture read into the
// frame before, so it is not delivered.
TEST_F(MatroskaFileTest, APictureWhoseTimeTheFrameCannotTakeIsNotDelivered) {
  struct Case {
    const char* file;
    UINT flags;
    bool last;  // past the last picture, where the readers paint black
  };
  const Case cases[] = {{"H264AudioLate.mkv", 0, false},
                        {"Vp9Opus.webm", 0, false},
                        {"H264AudioLate.mkv", 0, true},
                        {"H264AudioLate.mkv", RovaOpen_TimeAddressed, false},
                        {"H264AudioLate.mkv", RovaOpen_TimeAddressed, true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.file << " " << test.flags << (test.last ? " last" : ""));
    const auto reader = Open(FileNamed(test.file), test.flags);
    ASSERT_EQ(lastOpen_, S_OK);
    INT frames = 0;
    ASSERT_EQ(reader->GetTotalFrames(&frames), S_OK);
    // Picture 20 lies well inside the two seconds of video; the last frame lies in the part where
    // the sound goes on alone.
    const INT index = test.last ? frames - 1 : 20;
    const ComPtr<IRovaVideoFrame> frame = MakeFrame(reader.Get());
    ASSERT_TRUE(frame);
    const ComPtr<IRovaVideoFrame> keeping(new FrameKeepingItsTime(frame));
    EXPECT_TRUE(FAILED(reader->GetVideoBuffer(index, VideoFourCC_I420, keeping.Get(), 0)));
    const ComPtr<IRovaVideoFrame> bare(new FrameWithoutUserData(frame));
    EXPECT_TRUE(FAILED(reader->GetVideoBuffer(index, VideoFourCC_I420, bare.Get(), 0)));
    // The counter-check: the plain frame, which both wrappers stand in front of, takes the same
    // index. So the failures came from the time that could not be stored, and the reader still
    // works after them. SUCCEEDED is used because the black frame gives S_FALSE.
    EXPECT_TRUE(SUCCEEDED(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0)));
  }
}

// A texture's rows are longer than a system-memory frame's: the cached
// picture reaches it row by row.
TEST_F(MatroskaFileTest, TimeAddressedPicturesReachTextures) {
  const auto reader = Open(FileNamed("H264Aac.mkv"), RovaOpen_TimeAddressed);
  ASSERT_EQ(lastOpen_, S_OK);
  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(reader->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> memory;
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(memory.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  // Picture 10 in system memory is the reference for the texture, and both reads use NV12 so that
  // the luma bytes can be compared directly.
  ASSERT_EQ(reader->GetVideoBuffer(10, VideoFourCC_NV12, memory.Get(), 0), S_OK);
  const Bytes packed = PackedPlanes(memory.Get());

  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> texture;
  ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(texture.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
            S_OK);
  ASSERT_EQ(reader->GetVideoBuffer(10, VideoFourCC_NV12, texture.Get(), 0), S_OK);
  EXPECT_EQ(PictureTime(texture.Get()), PictureTime(memory.Get()));
  const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(texture.Get());
  ASSERT_TRUE(raw);
  BYTE* pixels = nullptr;
  INT pitch = 0;
  ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  const INT width = format->GetWidth();
  const INT height = format->GetHeight();
  // The premise of the test: with a pitch equal to the width, a copy of the plane in one piece
  // would pass as well.
  ASSERT_GT(pitch, width);
  Bytes luma;
  // Takes width bytes from each row and leaves out the padding up to the pitch, which gives the
  // tight layout of the packed planes.
  for (INT row = 0; row < height; ++row) luma.insert(luma.end(), pixels + row * pitch, pixels + row * pitch + width);
  raw->Unlock();
  EXPECT_TRUE(luma == Bytes(packed.begin(), packed.begin() + width * height));
}

}  // namespace
