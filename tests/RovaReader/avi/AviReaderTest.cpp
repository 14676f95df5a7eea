// The AVI reader over files ffmpeg makes (every frame compared with
// ffmpeg's framemd5 of the same file) and over files put together chunk by
// chunk (aspect and field-order chunks, audio, broken headers).

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <sstream>

extern "C" {
#include <libavutil/md5.h>
}

#include "AudioFixtures.h"
#include "AviRiffWriter.h"
#include "DecodedPictures.h"
#include "RovaD3D11TextureVideoFrame.h"
#include "RovaReader.h"
#include "RovaReader/avi/CAviReader.h"
#include "RovaReader/bridge/ReaderFactories.h"
#include "platform/gfx/HostD3D11Device.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

// Gives lower-case hexadecimal with the high half of each byte first, so 0xA7 becomes "a7",
// because the result is compared as text with the hash ffmpeg prints.
std::string Md5Of(const Bytes& bytes) {
  std::uint8_t digest[16];
  av_md5_sum(digest, bytes.data(), static_cast<int>(bytes.size()));
  std::ostringstream text;
  for (const std::uint8_t b : digest) text << "0123456789abcdef"[b >> 4] << "0123456789abcdef"[b & 15];
  return text.str();
}

struct FrameLine {
  std::size_t size;
  std::string md5;
};

// ffmpeg's framemd5 lines of the file's video in a pixel format.
std::vector<FrameLine> FfmpegFrameMd5(const std::filesystem::path& file, const std::string& pixelFormat) {
  // A run that prints no frame lines yields an empty list, so callers check the length before they
  // index into it.
  const ProgramResult result = RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", file.string(), "-map",
                                           "0:v", "-f", "framemd5", "-pix_fmt", pixelFormat, "-"});
  std::vector<FrameLine> lines;
  std::istringstream output(result.output);
  for (std::string line; std::getline(output, line);) {
    // Lines starting with '#' are the header of the framemd5 output; the others hold
    // comma-separated stream, dts, pts, duration, size and hash. That is why six fields are
    // required and fields 4 and 5 are kept. Their padding blanks are trimmed before use.
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    if (fields.size() < 6) continue;
    const auto trim = [](std::string s) { return s.substr(s.find_first_not_of(' ')); };
    lines.push_back({std::stoul(trim(fields[4])), trim(fields[5])});
  }
  return lines;
}

// Creation must succeed, but a failed Open is only handed back through result and the reader is
// returned all the same. The tests of refused files need both: the code, and a reader to question
// afterwards.
ComPtr<IRovaFileReader> OpenReader(const std::filesystem::path& file, IRovaLogger* logger = nullptr,
                                   HRESULT* result = nullptr) {
  ComPtr<IRovaFileReader> reader;
  EXPECT_EQ(CAviReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger), S_OK);
  const HRESULT hr = reader->Open(platform::WideFromPath(file).c_str(), 0, nullptr, nullptr);
  if (result) *result = hr;
  return reader;
}

struct GeneratedCase {
  const char* name;
  // Encoder arguments, placed between the generated input and the output file name.
  std::vector<std::string> encode;
  std::string size;
  std::string rate;
  // What the reader is asked for, and the same layout in ffmpeg's terms.
  UINT fourCC;
  std::string pixelFormat;
  // Passed on to PackedPlanes: 1 for 8-bit planes, 2 for packed YUY2 or UYVY and for 10-bit
  // planes, 3 and 4 for the RGB layouts.
  INT bytesPerSample;
  RovaMediaFormatCode code;
  // What the video info reports, which need not be the layout asked for: 4:2:0 Motion JPEG reports
  // IYUV while its pictures are requested as I420.
  UINT streamFourCC;
};

class AviGeneratedTest : public ::testing::TestWithParam<GeneratedCase> {};

// ffmpeg encodes the clip and also decodes it for reference, so an encoder's losses cancel out and
// only the reader's decoding is compared.
TEST_P(AviGeneratedTest, EveryFrameReadsAsFfmpegDecodesIt) {
  const GeneratedCase& c = GetParam();
  TemporaryFolder folder;
  const auto file = folder.File("clip.avi");
  std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=size=" + c.size + ":rate=" + c.rate + ":d=0.3"};
  arguments.insert(arguments.end(), c.encode.begin(), c.encode.end());
  arguments.push_back(file.string());
  ASSERT_TRUE(Ffmpeg(arguments));
  const auto expected = FfmpegFrameMd5(file, c.pixelFormat);
  ASSERT_FALSE(expected.empty());

  HRESULT opened = E_FAIL;
  const auto reader = OpenReader(file, nullptr, &opened);
  // S_FALSE is a success too. The video-only files of AviWrittenTest open with it unless their
  // frames carry INFO headers, so demanding S_OK would be too strict here.
  ASSERT_FALSE(FAILED(opened));
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, static_cast<UINT>(c.code));
  EXPECT_EQ(format.container, static_cast<UINT>(RovaContainer_Avi));
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFourCC(), c.streamFourCC);
  INT frames = 0;
  ASSERT_EQ(reader->GetTotalFrames(&frames), S_OK);
  // The counts must agree before the loop, which uses the reader's frame numbers as indexes into
  // ffmpeg's list.
  ASSERT_EQ(static_cast<std::size_t>(frames), expected.size());
  // Backwards, so that no frame relies on the one read before it.
  for (INT i = frames - 1; i >= 0; --i) {
    const auto frame = MakeFrame(reader.Get());
    ASSERT_EQ(reader->GetVideoBuffer(i, c.fourCC, frame.Get(), 0), S_OK) << i;
    const Bytes planes = PackedPlanes(frame.Get(), c.bytesPerSample);
    EXPECT_EQ(planes.size(), expected[static_cast<std::size_t>(i)].size) << i;
    EXPECT_EQ(Md5Of(planes), expected[static_cast<std::size_t>(i)].md5) << i;
    EXPECT_EQ(frame->GetTimeCode().flags, ROVA_TIMECODE_NONE);
  }
}

// For raw video the layout stored, requested and reported is one and the same, so a single FourCC
// fills both fields.
GeneratedCase Raw(const char* name, const char* pixelFormat, UINT fourCC, INT bytesPerSample) {
  return {name,           {"-c:v", "rawvideo", "-pix_fmt", pixelFormat},
          "160x120",      "25",
          fourCC,         pixelFormat,
          bytesPerSample, RovaVideo_Uncompressed,
          fourCC};
}

// Motion JPEG pictures are asked for in the layout ffmpeg's decoder gives,
// so that no conversion stands between the two.
const GeneratedCase kGeneratedCases[] = {
    {"MotionJpeg420",
     {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"},
     "160x120",
     "25",
     VideoFourCC_I420,
     "yuvj420p",
     1,
     RovaVideo_MotionJpeg,
     VideoFourCC_IYUV},
    {"MotionJpeg422",
     {"-c:v", "mjpeg", "-pix_fmt", "yuvj422p"},
     "160x120",
     "25",
     VideoFourCC_I422,
     "yuvj422p",
     1,
     RovaVideo_MotionJpeg,
     VideoFourCC_YUY2},
    Raw("Yuy2", "yuyv422", VideoFourCC_YUY2, 2),
    Raw("Uyvy", "uyvy422", VideoFourCC_UYVY, 2),
    Raw("I420", "yuv420p", VideoFourCC_I420, 1),
    Raw("Nv12", "nv12", VideoFourCC_NV12, 1),
    Raw("Bgr24", "bgr24", VideoFourCC_BGR3, 3),
    Raw("Bgra", "bgra", VideoFourCC_BGRA, 4),
    {"V210",
     {"-c:v", "v210"},
     "192x120",
     "25",
     VideoFourCC_W210,
     "yuv422p10le",
     2,
     RovaVideo_Uncompressed,
     VideoFourCC_v210},
};

// The name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores, and each must be unique in the suite.
INSTANTIATE_TEST_SUITE_P(Formats, AviGeneratedTest, ::testing::ValuesIn(kGeneratedCases),
                         [](const ::testing::TestParamInfo<GeneratedCase>& param) {
                           return std::string(param.param.name);
                         });

struct DvCase {
  const char* name;
  // Forced on the file with -vtag. The decoder family the reader reports is checked against code,
  // so tag and code have to be changed together.
  const char* tag;
  INT width;
  INT height;
  const char* pixelFormat;
  const char* rate;
  // Bytes of a decoded picture per luma sample, in eighths.
  std::size_t eighthsPerSample;
  RovaMediaFormatCode code;
  // The same numbers as in OwnChunksSetAspectAndFieldOrder: 0 is top field first, 1 bottom field
  // first and 2 unknown.
  INT fieldOrder;
  UINT64 display;
  // 4:2:0 chroma is resampled field by field, which ffmpeg's own conversion
  // does not do.
  bool chromaComparable;
};

class AviDvTest : public ::testing::TestWithParam<DvCase> {};

// DV pictures are read in the stream's own FourCC (no frame holds 4:1:1
// planes): their luma is ffmpeg's decode itself, and no sample lies more
// than one step from ffmpeg's own conversion of the same picture.
TEST_P(AviDvTest, PicturesAreFfmpegsDecode) {
  const DvCase& c = GetParam();
  TemporaryFolder folder;
  const auto file = folder.File("dv.avi");
  const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=" + c.rate + ":d=0.2", "-c:v", "dvvideo",
                      "-pix_fmt", c.pixelFormat, "-vtag", c.tag, file.string()}));
  // Two reference decodes are made: the native one supplies untouched luma, the yuyv422 one chroma
  // in the layout the reader delivers.
  const auto native = folder.File("native.yuv");
  const auto packed = folder.File("packed.yuv");
  ASSERT_TRUE(Ffmpeg({"-i", file.string(), "-f", "rawvideo", "-pix_fmt", c.pixelFormat, native.string()}));
  ASSERT_TRUE(Ffmpeg({"-i", file.string(), "-f", "rawvideo", "-pix_fmt", "yuyv422", packed.string()}));
  const auto luma = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height);
  // At 720x480 a picture has 345600 luma samples. With 12 eighths, 4:1:1 takes 518400 bytes, and
  // with 16 eighths 4:2:2 takes 691200. A wrong factor would cut the raw file at the wrong places
  // and upset the picture count.
  const auto nativePictures = RawPictures(native.string(), luma * c.eighthsPerSample / 8);
  const auto packedPictures = RawPictures(packed.string(), luma * 2);
  ASSERT_FALSE(nativePictures.empty());
  ASSERT_EQ(packedPictures.size(), nativePictures.size());

  const auto reader = OpenReader(file);
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, static_cast<UINT>(c.code));
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFieldOrder(), c.fieldOrder);
  EXPECT_EQ(info->GetDisplayAspectRatio(), c.display);
  EXPECT_EQ(info->GetFourCC(), static_cast<UINT>(VideoFourCC_YUY2));
  INT frames = 0;
  ASSERT_EQ(reader->GetTotalFrames(&frames), S_OK);
  ASSERT_EQ(static_cast<std::size_t>(frames), nativePictures.size());
  for (INT i = frames - 1; i >= 0; --i) {
    const auto frame = MakeFrame(reader.Get());
    // FourCC 0 asks for the stream's own layout, which is YUY2 according to the check above.
    ASSERT_EQ(reader->GetVideoBuffer(i, 0, frame.Get(), 0), S_OK) << i;
    const Bytes picture = PackedPlanes(frame.Get(), 2);
    const Bytes& expected = packedPictures[static_cast<std::size_t>(i)];
    ASSERT_EQ(picture.size(), expected.size());
    Bytes pictureLuma;
    // YUY2 alternates luma and chroma bytes, so the even offsets are the luma samples in picture
    // order.
    for (std::size_t k = 0; k < picture.size(); k += 2) pictureLuma.push_back(picture[k]);
    const Bytes& decoded = nativePictures[static_cast<std::size_t>(i)];
    // A planar picture starts with its whole Y plane, so its first width x height bytes are
    // exactly the luma to compare.
    EXPECT_EQ(pictureLuma, Bytes(decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(luma))) << i;
    if (!c.chromaComparable) continue;
    int furthest = 0;
    // Bytes are promoted to int before the subtraction, so 3 - 5 gives -2 and counts as a distance
    // of 2 instead of wrapping.
    for (std::size_t k = 0; k < picture.size(); ++k) furthest = std::max(furthest, std::abs(picture[k] - expected[k]));
    EXPECT_LE(furthest, 1) << i;
  }
}

// 4:1:1 and 4:2:0 both keep a quarter of each chroma plane, 1.5 bytes per luma sample or 12
// eighths; 4:2:2 keeps half, 2 bytes or 16 eighths. Only the 4:2:0 case leaves out the chroma
// comparison.
INSTANTIATE_TEST_SUITE_P(Family, AviDvTest,
                         ::testing::Values(DvCase{"Dv411", "dvsd", 720, 480, "yuv411p", "30000/1001", 12, RovaVideo_Dv,
                                                  1, RovaMakePair(4, 3), true},
                                           DvCase{"GrassValleyDv", "CDVC", 720, 576, "yuv420p", "25", 12,
                                                  RovaVideo_GrassValleyDv, 1, RovaMakePair(4, 3), false},
                                           DvCase{"DvcPro50", "CDV5", 720, 480, "yuv422p", "30000/1001", 16,
                                                  RovaVideo_DvcPro50, 1, RovaMakePair(4, 3), true},
                                           DvCase{"DvcProHd", "CDVH", 1280, 1080, "yuv422p", "30000/1001", 16,
                                                  RovaVideo_DvcProHd, 0, RovaMakePair(16, 9), true}),
                         [](const ::testing::TestParamInfo<DvCase>& param) { return std::string(param.param.name); });

TEST(AviReader, ADvFileReportsItsShapeFieldOrderAndAudio) {
  TemporaryFolder folder;
  const auto file = folder.File("dv.avi");
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=720x480:rate=30000/1001:d=0.5", "-f", "lavfi", "-i",
                      "aevalsrc=0.5*sin(2*PI*440*t)|0.3*sin(2*PI*660*t):d=0.5:s=48000", "-c:v", "dvvideo", "-pix_fmt",
                      "yuv411p", "-c:a", "pcm_s16le", file.string()}));
  const auto reader = OpenReader(file);
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFieldOrder(), 1);
  EXPECT_EQ(info->GetDisplayAspectRatio(), RovaMakePair(4, 3));
  EXPECT_EQ(info->GetFrameRate(), RovaMakePair(30000, 1001));
  EXPECT_EQ(info->GetSize(), RovaMakePair(720, 480));
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.audio, static_cast<UINT>(RovaAudio_Pcm));
  ComPtr<IRovaAudioStreamInfo> audioStream;
  ASSERT_EQ(reader->GetAudioStreamInfo(audioStream.ReleaseAndGetAddressOf()), S_OK);
  // 48000 blocks a second of 4 bytes (two 16-bit channels), in bits: 1536000.
  EXPECT_EQ(audioStream->GetBitrate(), 48000 * 4 * 8);

  // The audio as ffmpeg decodes it, read in runs that cross its chunks.
  const Bytes pcm = FfmpegPcm(file, "s16le");
  ASSERT_FALSE(pcm.empty());
  // Positions and lengths count blocks, not bytes, and a block here is two 16-bit samples.
  const auto total = static_cast<INT64>(pcm.size() / 4);
  INT64 length = 0;
  ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
  EXPECT_EQ(length, total);
  // Whole or short, a read answers S_FALSE: the count tells which it was.
  for (const INT64 position : {INT64{0}, INT64{1000}, total - 700}) {
    const AudioRead read = ReadAudio(reader.Get(), position, 3000, 4);
    EXPECT_EQ(read.result, S_FALSE);
    EXPECT_EQ(read.delivered, static_cast<INT>(std::min<INT64>(3000, total - position)));
    // FramesOf yields just the blocks that exist. Padding them to 3000 with zeros states the
    // second half of the contract: the reader fills the rest of the buffer with silence.
    Bytes expected = FramesOf(pcm, position, 3000, 4);
    expected.resize(3000 * 4, 0);
    EXPECT_EQ(read.bytes, expected) << position;
  }
  ComPtr<IRovaFileReaderAudioChannelMap> map;
  // The interface is offered because this file has sound; AVideoOnlyFileHasNoAudio expects
  // E_NOINTERFACE for the same query.
  EXPECT_EQ(reader->QueryInterface(platform::IidOf<IRovaFileReaderAudioChannelMap>(),
                                   reinterpret_cast<void**>(map.ReleaseAndGetAddressOf())),
            S_OK);
}

struct PcmCase {
  const char* codec;
  // ffmpeg's name for the headerless form of the same samples, in which the reference is
  // extracted.
  const char* rawFormat;
  INT channels;
  INT bitsPerSample;
};

TEST(AviReader, PcmOfEveryWidthIsDeliveredAsStored) {
  const PcmCase cases[] = {
      {"pcm_u8", "u8", 1, 8},
      {"pcm_s16le", "s16le", 2, 16},
      {"pcm_s24le", "s24le", 2, 24},
      {"pcm_f32le", "f32le", 6, 32},
  };
  TemporaryFolder folder;
  for (const PcmCase& c : cases) {
    SCOPED_TRACE(c.codec);
    const auto file = folder.File(std::string(c.codec) + ".avi");
    // The source has two channels, so ffmpeg remixes it for the mono and six-channel cases. The
    // reference is taken from the finished file, which keeps that remix out of the comparison.
    ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:d=0.4", "-f", "lavfi", "-i",
                        "aevalsrc=0.5*sin(2*PI*440*t)|0.3*sin(2*PI*660*t):d=0.4:s=44100", "-c:v", "rawvideo",
                        "-pix_fmt", "yuyv422", "-c:a", c.codec, "-ac", std::to_string(c.channels), file.string()}));
    const Bytes pcm = FfmpegPcm(file, c.rawFormat);
    // For example 6 channels of 32 bits give 24 bytes, and one channel of 8 bits gives 1.
    const INT blockAlign = c.channels * c.bitsPerSample / 8;
    ASSERT_FALSE(pcm.empty());
    const auto reader = OpenReader(file);
    ComPtr<IRovaAudioInfo> info;
    ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(info->GetBitsPerSample(), c.bitsPerSample);
    EXPECT_EQ(info->GetChannels(), c.channels);
    EXPECT_EQ(info->GetSamplesPerSec(), 44100);
    ASSERT_EQ(info->GetBlockAlign(), blockAlign);
    const auto total = static_cast<INT64>(pcm.size()) / blockAlign;
    // Starting at block 100 and asking for the full length runs 100 blocks past the end, so one
    // read checks the stored samples, the short count and the zeroed tail.
    const AudioRead read = ReadAudio(reader.Get(), 100, static_cast<INT>(total), blockAlign);
    EXPECT_EQ(read.delivered, total - 100);
    Bytes expected = FramesOf(pcm, 100, total, blockAlign);
    expected.resize(read.bytes.size(), 0);
    EXPECT_EQ(read.bytes, expected);
  }
}

// Raw YUY2 frames of a size with a known pattern.
Bytes Yuy2Frame(int width, int height, int seed) {
  Bytes frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(16 + (seed + i) % 200);
  return frame;
}

class AviWrittenTest : public ::testing::Test {
 protected:
  // Every call writes the same file name, so a loop replaces the previous file, and
  // CloseKeepsNothingButAReopenReadsAgain can find it by name. Readers made in a loop go out of
  // scope before the next write.
  ComPtr<IRovaFileReader> Open(const Bytes& bytes, HRESULT* result) {
    const auto file = folder_.File("written.avi");
    WriteBytes(file, bytes);
    return OpenReader(file, logger_.Get(), result);
  }

  TemporaryFolder folder_;
  // One logger serves every open of a test, so a message from an early case can still be looked up
  // after a loop.
  ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
};

struct ShapeCase {
  const char* name;
  std::vector<std::pair<std::string, Bytes>> chunks;
  std::string fourCC;
  UINT64 display;
  INT fieldOrder;
};

TEST_F(AviWrittenTest, OwnChunksSetAspectAndFieldOrder) {
  // The expected shapes are rounded to familiar ones. 720x480 is 3:2, so pixels of 10:11 give
  // 15:11, about 1.364, reported as 4:3, and pixels of 40:33 give 20:11, about 1.818, reported as
  // 16:9. Square pixels give exactly 3:2.
  const ShapeCase cases[] = {
      {"no chunks", {}, "YUY2", RovaMakePair(4, 3), 2},
      {"10:11", {{"PrmA", PrmAPayload(10, 11)}}, "YUY2", RovaMakePair(4, 3), 2},
      {"40:33", {{"PrmA", PrmAPayload(40, 33)}}, "YUY2", RovaMakePair(16, 9), 2},
      {"1:1", {{"PrmA", PrmAPayload(1, 1)}}, "YUY2", RovaMakePair(3, 2), 2},
      {"0:1 keeps the default", {{"PrmA", PrmAPayload(0, 1)}}, "YUY2", RovaMakePair(4, 3), 2},
      {"top field first", {{"CtsI", CtsIPayload(0)}}, "YUY2", RovaMakePair(4, 3), 0},
      {"bottom field first", {{"CtsI", CtsIPayload(1)}}, "YUY2", RovaMakePair(4, 3), 1},
      {"unknown field order", {{"CtsI", CtsIPayload(3)}}, "YUY2", RovaMakePair(4, 3), 2},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    AviVideoStream video;
    video.fourCC = c.fourCC;
    video.width = 720;
    video.height = 480;
    AviRiffWriter writer(video);
    for (const auto& [id, payload] : c.chunks) writer.RiffChunk(id, payload);
    writer.Frame(Yuy2Frame(720, 480, 0));
    HRESULT opened = E_FAIL;
    const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
    // S_FALSE is what these files without sound and without INFO headers open with; neither a PrmA
    // nor a CtsI chunk changes that.
    ASSERT_EQ(opened, S_FALSE);
    ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(info->GetDisplayAspectRatio(), c.display);
    EXPECT_EQ(info->GetFieldOrder(), c.fieldOrder);
  }
}

TEST_F(AviWrittenTest, AVideoOnlyFileHasNoAudio) {
  AviRiffWriter writer({});
  writer.Frame(Yuy2Frame(16, 8, 0)).Frame(Yuy2Frame(16, 8, 1));
  HRESULT opened = E_FAIL;
  const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
  ASSERT_EQ(opened, S_FALSE);
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.audio, static_cast<UINT>(RovaAudio_None));
  // The starting values make untouched outputs visible. GetAudioLength must leave the 7 alone,
  // whereas GetAudioBuffer must replace the 5 with 0 even though it fails.
  INT64 length = 7;
  EXPECT_EQ(reader->GetAudioLength(&length), S_FALSE);
  EXPECT_EQ(length, 7);
  BYTE buffer[16];
  INT delivered = 5;
  EXPECT_EQ(reader->GetAudioBuffer(0, buffer, 4, &delivered, 0), E_FAIL);
  EXPECT_EQ(delivered, 0);
  ComPtr<IRovaFileReaderAudioChannelMap> map;
  EXPECT_EQ(reader->QueryInterface(platform::IidOf<IRovaFileReaderAudioChannelMap>(),
                                   reinterpret_cast<void**>(map.ReleaseAndGetAddressOf())),
            E_NOINTERFACE);
  INT frames = 0;
  ASSERT_EQ(reader->GetTotalFrames(&frames), S_OK);
  EXPECT_EQ(frames, 2);
  const auto frame = MakeFrame(reader.Get());
  ASSERT_EQ(reader->GetVideoBuffer(1, 0, frame.Get(), 0), S_OK);
  // Frame 1 is compared rather than frame 0, so a reader that ignored the frame number would fail.
  EXPECT_EQ(PackedPlanes(frame.Get(), 2), Yuy2Frame(16, 8, 1));
}

// A texture's rows are longer than the picture's: the decoder writes at the
// texture's own pitch.
TEST_F(AviWrittenTest, PicturesReachTextures) {
  AviRiffWriter writer({});
  writer.Frame(Yuy2Frame(16, 8, 0)).Frame(Yuy2Frame(16, 8, 9));
  HRESULT opened = E_FAIL;
  const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
  ASSERT_EQ(opened, S_FALSE);
  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(reader->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> texture;
  ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(texture.ReleaseAndGetAddressOf(), format.Get(), device.Get(), nullptr),
            S_OK);
  ASSERT_EQ(reader->GetVideoBuffer(1, 0, texture.Get(), 0), S_OK);
  const auto raw = platform::QueryAs<IRovaRawVideoBuffer>(texture.Get());
  ASSERT_TRUE(raw);
  BYTE* pixels = nullptr;
  INT pitch = 0;
  ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  // A row holds 16 pixels of 2 bytes. If the pitch were just 32, the copy below would pass even
  // with a decoder that ignores it, so a longer pitch is a condition of the test.
  ASSERT_GT(pitch, 16 * 2);
  Bytes rows;
  // Takes the 32 picture bytes of each row and steps by the pitch, which leaves the padding out: 8
  // rows make the 256 bytes of the frame.
  for (INT row = 0; row < 8; ++row) rows.insert(rows.end(), pixels + row * pitch, pixels + row * pitch + 16 * 2);
  // The pixel pointer is only used while the buffer is locked, so the rows are copied out first
  // and compared afterwards.
  raw->Unlock();
  EXPECT_EQ(rows, Yuy2Frame(16, 8, 9));
}

TEST_F(AviWrittenTest, AudioPastTheEndIsSilenceAndNoBlocks) {
  AviRiffWriter writer({});
  Bytes blocks;
  // Forty blocks of 4 bytes, each with its own value, so a read that starts one block off is
  // noticed.
  for (int i = 0; i < 40; ++i) PutLe(blocks, 0x01020304u + static_cast<unsigned>(i), 4);
  writer.Audio(FormatRecord(1, 2, 48000, 16), 10).Frame(Yuy2Frame(16, 8, 0)).AudioChunk(blocks);
  HRESULT opened = E_FAIL;
  const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
  ASSERT_EQ(opened, S_OK);
  // Filled with 0xAA so that silence has to be written; a buffer that began as zeros would hide a
  // reader that leaves it alone.
  Bytes buffer(64, 0xAA);
  INT delivered = -1;
  EXPECT_EQ(reader->GetAudioBuffer(40, buffer.data(), 16, &delivered, 0), S_FALSE);
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(buffer, Bytes(64, 0));
  // Two of the 40 blocks remain from 38 on: 8 bytes of sound, then 14 blocks or 56 bytes of zeros
  // over whatever the buffer held.
  EXPECT_EQ(reader->GetAudioBuffer(38, buffer.data(), 16, &delivered, 0), S_FALSE);
  EXPECT_EQ(delivered, 2);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 8), Bytes(blocks.end() - 8, blocks.end()));
  EXPECT_EQ(Bytes(buffer.begin() + 8, buffer.end()), Bytes(56, 0));
}

// 24-bit RGB rows whose first byte is their row number as stored.
Bytes RgbRows(int width, int height) {
  Bytes frame;
  for (int row = 0; row < height; ++row) {
    // Row 7 starts with 70 and row 0 with 0, which tells top from bottom. At 16 pixels a row takes
    // 48 bytes, already a multiple of four, so the rows need no padding as a bitmap.
    for (int x = 0; x < width * 3; ++x) frame.push_back(static_cast<std::uint8_t>(row * 10 + x % 3));
  }
  return frame;
}

TEST_F(AviWrittenTest, RgbIsDeliveredUprightWhicheverWayItIsStored) {
  for (const bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    AviVideoStream video;
    video.fourCC = "";
    video.bitCount = 24;
    // In a bitmap header a negative height marks rows stored top to bottom, a positive one rows
    // stored bottom to top. The size reported must be 8 either way.
    video.height = topDown ? -8 : 8;
    AviRiffWriter writer(video);
    writer.Frame(RgbRows(16, 8));
    HRESULT opened = E_FAIL;
    const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
    ASSERT_FALSE(FAILED(opened));
    ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(info->GetSize(), RovaMakePair(16, 8));
    const auto frame = MakeFrame(reader.Get());
    ASSERT_EQ(reader->GetVideoBuffer(0, VideoFourCC_BGR3, frame.Get(), 0), S_OK);
    const Bytes picture = PackedPlanes(frame.Get(), 3);
    ASSERT_EQ(picture.size(), 16u * 8 * 3);
    // The top row shown is the last stored row of a bottom-up picture.
    EXPECT_EQ(picture[0], topDown ? 0 : 70);
    // Offset 7 x 16 x 3 = 336 is the first byte of the bottom row, so both ends of the picture are
    // checked and not merely the first row.
    EXPECT_EQ(picture[7 * 16 * 3], topDown ? 70 : 0);
  }
}

struct RefusedCase {
  const char* name;
  AviVideoStream video;
  Bytes frame;
  HRESULT result;
};

// The default scale of 1 suits tests that do not care about the rate; a scale of 0 is how
// AStreamWithoutScaleTakesTheFallbackRate gets a stream with no usable one.
AviVideoStream Stream(const char* fourCC, INT width, INT height, WORD bits, DWORD scale = 1,
                      const char* type = "vids") {
  AviVideoStream video;
  video.streamType = type;
  video.fourCC = fourCC;
  video.width = width;
  video.height = height;
  video.bitCount = bits;
  video.scale = scale;
  return video;
}

TEST_F(AviWrittenTest, FilesThatCannotBeShownDoNotOpen) {
  // The size cases lie at the edges. A 16x8 YUY2 picture needs 256 bytes and gets 255; 65536 x
  // 65536 x 2 is 2^33 bytes; and two sides of 0x7FFFFFFF times 16 bits come to about 2^66, more
  // than 64-bit arithmetic holds. The result codes differ by cause, so a file refused for another
  // reason than the intended one can show.
  const RefusedCase cases[] = {
      // Frames large enough to pass as 32-bit pictures.
      {"16-bit RGB", Stream("", 16, 8, 16), Bytes(512, 0), E_FAIL},
      {"8-bit palette", Stream("", 16, 8, 8), Bytes(512, 0), E_FAIL},
      {"unknown FourCC", Stream("XVID", 16, 8, 12), Bytes(100, 1), ROVA_E_NOT_SUPPORTED},
      {"Motion JPEG that is no JPEG", Stream("MJPG", 16, 8, 24), Bytes(100, 1), ROVA_E_NO_DECODER_OUTPUT},
      {"DV that is no DV", Stream("dvsd", 720, 480, 24), Bytes(120000, 1), ROVA_E_VFW_DECOMPRESS},
      {"a frame shorter than its picture", Stream("YUY2", 16, 8, 16), Bytes(255, 0), E_FAIL},
      {"no width", Stream("YUY2", 0, 8, 16), Bytes(256, 0), E_FAIL},
      {"a picture past 2 GiB", Stream("YUY2", 65536, 65536, 16), Bytes(256, 0), E_FAIL},
      {"sides past 31 bits", Stream("YUY2", 0x7FFFFFFF, 0x7FFFFFFF, 16), Bytes(256, 0), E_FAIL},
      {"negative width", Stream("YUY2", -16, 8, 16), Bytes(256, 0), E_FAIL},
      {"interleaved DV without a bitmap header", Stream("dvsd", 720, 480, 24, 1, "iavs"), Bytes(120000, 0), E_FAIL},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    AviRiffWriter writer(c.video);
    writer.Frame(c.frame);
    // Starts as a success, so a call that never stored its result would not pass for a refusal.
    HRESULT opened = S_OK;
    const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
    EXPECT_EQ(opened, c.result);
    ComPtr<IRovaVideoInfo> info;
    // After a refused open the reader must answer as one with no file, without a half-filled video
    // info.
    EXPECT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), E_INVALIDARG);
  }
  EXPECT_TRUE(logger_->Contains(Level::Error, L"proper codec couldn't be found"));
}

TEST_F(AviWrittenTest, AudioWithoutRateSizeOrChannelsIsDroppedAndThePicturesOpen) {
  // In turn the records have no channels, no sample rate and no sample size. Each is a value the
  // block and time arithmetic depends on, and each alone must cost the file its sound but not its
  // pictures.
  for (const Bytes& format :
       {FormatRecord(1, 0, 48000, 16, 4), FormatRecord(1, 2, 0, 16), FormatRecord(1, 2, 48000, 0, 4)}) {
    AviRiffWriter writer({});
    writer.Audio(format).Frame(Yuy2Frame(16, 8, 0)).Frame(Yuy2Frame(16, 8, 1)).AudioChunk(Bytes(16, 0));
    HRESULT opened = E_FAIL;
    const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
    // The same answer as for a file that never had an audio stream; the checks that follow repeat
    // those of AVideoOnlyFileHasNoAudio.
    ASSERT_EQ(opened, S_FALSE);
    EXPECT_TRUE(logger_->Contains(Level::Warn, L"audio stream ignored"));
    RovaStreamFormat streams{};
    ASSERT_EQ(reader->GetStreamFormat(&streams), S_OK);
    EXPECT_EQ(streams.audio, static_cast<UINT>(RovaAudio_None));
    ComPtr<IRovaAudioInfo> audio;
    EXPECT_EQ(reader->GetAudioInfo(audio.ReleaseAndGetAddressOf()), E_INVALIDARG);
    INT64 length = 7;
    EXPECT_EQ(reader->GetAudioLength(&length), S_FALSE);
    BYTE buffer[16];
    INT delivered = 5;
    EXPECT_EQ(reader->GetAudioBuffer(0, buffer, 4, &delivered, 0), E_FAIL);
    EXPECT_EQ(delivered, 0);
    const auto frame = MakeFrame(reader.Get());
    ASSERT_EQ(reader->GetVideoBuffer(1, 0, frame.Get(), 0), S_OK);
    EXPECT_EQ(PackedPlanes(frame.Get(), 2), Yuy2Frame(16, 8, 1));
  }
}

// The offset of the audio stream's format record in an ffmpeg AVI: the
// second "strf" chunk, after its eight header bytes.
std::size_t AudioFormatRecordAt(const Bytes& file) {
  // The copy into a string is for its substring search, which works by length and so passes over
  // zero bytes in the file.
  const std::string bytes(file.begin(), file.end());
  const std::size_t first = bytes.find("strf");
  const std::size_t second = bytes.find("strf", first + 4);
  // 0 can stand for "not found" because a real record always lies behind its chunk header. The
  // caller asserts on it before patching.
  return second == std::string::npos ? 0 : second + 8;
}

TEST(AviReader, SoundWithoutChannelsOrRateLeavesTheVideoToEveryOpen) {
  struct Patch {
    const char* name;
    std::size_t offset;  // inside the format record
    std::size_t width;
  };
  // In a wave format record the channel count is the 16-bit field at offset 2 and the sample rate
  // the 32-bit field at offset 4.
  const Patch patches[] = {{"no channels", 2, 2}, {"no rate", 4, 4}};
  TemporaryFolder folder;
  const auto good = folder.File("good.avi");
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:d=0.6", "-f", "lavfi", "-i",
                      "aevalsrc=0.5*sin(2*PI*440*t):d=0.6:s=48000", "-c:v", "mjpeg", "-pix_fmt", "yuvj420p", "-c:a",
                      "pcm_s16le", good.string()}));
  const auto expected = FfmpegFrameMd5(good, "yuvj420p");
  // 0.6 seconds at 25 frames a second. The exact count also matters to the scrambled order below.
  ASSERT_EQ(expected.size(), 15u);
  platform::Module library;
  ASSERT_EQ(library.Load(L"RovaReader.dll"), S_OK);
  const auto create = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  ASSERT_TRUE(create);
  library.Leak();
  for (const Patch& patch : patches) {
    SCOPED_TRACE(patch.name);
    // Read afresh for each patch, so only one field is damaged at a time.
    Bytes bytes = ReadBytes(good);
    const std::size_t record = AudioFormatRecordAt(bytes);
    ASSERT_NE(record, 0u);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(record + patch.offset), patch.width, 0);
    const auto damaged = folder.File("damaged.avi");
    WriteBytes(damaged, bytes);
    // The expectations are the same for each flag value: whichever way the bridge is told to open
    // the file, the pictures must come out and the sound must be reported as absent.
    for (const UINT flags : {0u, 0x4u, 0x800u}) {
      SCOPED_TRACE(flags);
      ComPtr<IRovaFileReader> bridge;
      ASSERT_EQ(create(bridge.ReleaseAndGetAddressOf(), nullptr), S_OK);
      ASSERT_FALSE(FAILED(bridge->Open(platform::Utf8ToWide(damaged.string()).c_str(), flags, nullptr, nullptr)));
      RovaStreamFormat format{};
      ASSERT_EQ(bridge->GetStreamFormat(&format), S_OK);
      EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_MotionJpeg));
      EXPECT_EQ(format.audio, static_cast<UINT>(RovaAudio_None));
      INT frames = 0;
      ASSERT_EQ(bridge->GetTotalFrames(&frames), S_OK);
      ASSERT_EQ(static_cast<std::size_t>(frames), expected.size());
      // Forward, then in a scrambled order.
      std::vector<INT> order(static_cast<std::size_t>(frames));
      for (INT i = 0; i < frames; ++i) order[static_cast<std::size_t>(i)] = i;
      // 7 and 15 share no factor, so the steps 3, 10, 2, 9, 1 and so on visit each of the 15
      // frames exactly once, jumping both ways. With a frame count divisible by 7 some frames
      // would be left out.
      for (INT i = 0; i < frames; ++i) order.push_back((i * 7 + 3) % frames);
      for (const INT i : order) {
        const auto frame = MakeFrame(bridge.Get());
        ASSERT_EQ(bridge->GetVideoBuffer(i, VideoFourCC_I420, frame.Get(), 0), S_OK) << i;
        EXPECT_EQ(Md5Of(PackedPlanes(frame.Get())), expected[static_cast<std::size_t>(i)].md5) << i;
      }
    }
  }
}

TEST_F(AviWrittenTest, AStreamWithoutScaleTakesTheFallbackRate) {
  // A frame rate is rate over scale, so a scale of 0 gives no quotient and the reader must answer
  // 30000/1001 instead.
  AviRiffWriter writer(Stream("YUY2", 16, 8, 16, 0));
  writer.Frame(Yuy2Frame(16, 8, 0));
  HRESULT opened = E_FAIL;
  const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
  ASSERT_EQ(opened, S_FALSE);
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFrameRate(), RovaMakePair(30000, 1001));
}

TEST_F(AviWrittenTest, AShortFrameAfterTheFirstFailsItsRead) {
  AviRiffWriter writer({});
  // The second frame has 100 of the 256 bytes a picture needs. Open still succeeds, since the
  // first frame is whole; a short first frame is refused at Open, as in
  // FilesThatCannotBeShownDoNotOpen.
  writer.Frame(Yuy2Frame(16, 8, 0)).Frame(Bytes(100, 7));
  HRESULT opened = E_FAIL;
  const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
  ASSERT_EQ(opened, S_FALSE);
  const auto frame = MakeFrame(reader.Get());
  // This read has to come first: it puts a complete picture in the buffer, without which the next
  // check would prove less.
  ASSERT_EQ(reader->GetVideoBuffer(0, 0, frame.Get(), 0), S_OK);
  // The bytes of frame 0 still lie in the read buffer behind the short frame.
  EXPECT_EQ(reader->GetVideoBuffer(1, 0, frame.Get(), 0), E_FAIL);
}

TEST_F(AviWrittenTest, CloseKeepsNothingButAReopenReadsAgain) {
  AviRiffWriter writer({});
  writer.Frame(Yuy2Frame(16, 8, 3));
  HRESULT opened = E_FAIL;
  const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
  ASSERT_EQ(opened, S_FALSE);
  ComPtr<IRovaUserData> userData;
  EXPECT_EQ(reader->GetUserData(userData.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(reader->Close(), S_OK);
  ComPtr<IRovaVideoInfo> info;
  // A closed reader answers each getter in its own way: E_INVALIDARG for the video info, E_FAIL
  // for the frame count, and success with an empty string for the path.
  EXPECT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), E_INVALIDARG);
  INT frames = 0;
  EXPECT_EQ(reader->GetTotalFrames(&frames), E_FAIL);
  const wchar_t* path = nullptr;
  ASSERT_EQ(reader->GetPath(&path), S_OK);
  EXPECT_STREQ(path, L"");
  // The same object is opened again, so anything Close left behind would meet the new file here.
  ASSERT_EQ(reader->Open(platform::WideFromPath(folder_.File("written.avi")).c_str(), 0, nullptr, nullptr), S_FALSE);
  const auto again = MakeFrame(reader.Get());
  ASSERT_EQ(reader->GetVideoBuffer(0, 0, again.Get(), 0), S_OK);
  EXPECT_EQ(PackedPlanes(again.Get(), 2), Yuy2Frame(16, 8, 3));
  EXPECT_EQ(platform::QueryAs<IRovaFileReader2>(reader.Get())->IsActive(), 1);
}

// A lossless intermediate-codec frame of mid-grey 4:2:2 pictures: one
// one-bit code per plane and every sample the same as the one before. With
// an info header, it carries a pixel aspect ratio, a field order and a time
// code as the codec's own files do.
Bytes LosslessFrame(INT width, INT height, std::optional<UINT> timeCode, UINT fieldOrder = 0, UINT pixelX = 0,
                    UINT pixelY = 0) {
  Bytes frame;
  // No value means no header at all, while 0xFFFFFFFF means a header that carries no time code.
  // InfoHeadersGiveShapeFieldOrderAndTimeCodes uses both.
  if (timeCode) {
    Bytes info(64, 0);
    const auto put = [&](std::size_t at, UINT value) {
      for (int i = 0; i < 4; ++i) info[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(0, RovaFourCC("INFO"));
    // 56 is the header size ParseAviFrameInfo accepts; its own test shows 55 refused, and a frame
    // of fewer than 64 bytes as well.
    put(4, 56);
    put(8, *timeCode);
    put(16, pixelX);
    put(20, pixelY);
    put(40, RovaFourCC("FIEL"));
    put(48, fieldOrder);
    frame = info;
  }
  // The bits as the decoder reads them: coding type 0 (4:2:2), no blocks,
  // then a table of one code of length 1 for symbol 0, for luma and chroma.
  std::string bits =
      "00000000"
      "00000000";
  for (int table = 0; table < 2; ++table)
    bits +=
        "00001"
        "000000001"
        "00000000";
  // 4:2:2 has two samples per pixel, and each takes a single bit. At 720x480 that is 691200 bits
  // behind 60 bits of header and tables, rounded up to 43204 words or 86408 bytes.
  const std::size_t sampleBits = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2;
  Bytes data((bits.size() + sampleBits + 15) / 16 * 2, 0);
  // Only the ones are written, most significant bit first: bit 20, the end of the first "00001",
  // sets 0x08 in byte 2. The sample codes are all zero bits and are already there from the initial
  // fill.
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') data[i / 8] = static_cast<std::uint8_t>(data[i / 8] | (0x80 >> (i % 8)));
  // The codec reads its bits from 16-bit little-endian words.
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) std::swap(data[i], data[i + 1]);
  frame.insert(frame.end(), data.begin(), data.end());
  return frame;
}

TEST_F(AviWrittenTest, InfoHeadersGiveShapeFieldOrderAndTimeCodes) {
  AviVideoStream video = Stream("CLLC", 720, 480, 16, 1001);
  video.rate = 30000;
  AviRiffWriter writer(video);
  // 10:20:30:ff at 29.97 frames per second.
  for (UINT i = 0; i < 3; ++i) writer.Frame(LosslessFrame(720, 480, 0x10203000u + i, 1, 40, 33));
  // Frame 3 has no header and frame 4 has one without a time code. Both must report none, though
  // they follow frames that have one.
  writer.Frame(LosslessFrame(720, 480, std::nullopt));
  writer.Frame(LosslessFrame(720, 480, 0xFFFFFFFFu, 1, 40, 33));
  HRESULT opened = E_FAIL;
  const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
  // S_OK although there is no sound: with INFO headers in the frames this stream opens differently
  // from the one in WithoutAnInfoHeaderTheStreamRulesHold, which gives S_FALSE.
  ASSERT_EQ(opened, S_OK);
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFieldOrder(), 1);
  EXPECT_EQ(info->GetDisplayAspectRatio(), RovaMakePair(16, 9));
  EXPECT_EQ(info->GetFrameRate(), RovaMakePair(30000, 1001));
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_GrassValleyLossless));
  // Going backwards, the frames without a time code are read first and the others afterwards, so
  // each value has to come from its own frame and cannot be counted on from the previous one.
  for (INT i = 4; i >= 0; --i) {
    const auto frame = MakeFrame(reader.Get());
    ASSERT_EQ(reader->GetVideoBuffer(i, 0, frame.Get(), 0), S_OK) << i;
    // Mid-grey is 0x80 for luma and chroma alike, so one fill value describes the whole YUY2
    // picture.
    EXPECT_EQ(PackedPlanes(frame.Get(), 2), Bytes(720 * 480 * 2, 0x80)) << i;
    const RovaTimeCode timeCode = frame->GetTimeCode();
    if (i >= 3) {
      EXPECT_EQ(timeCode.flags, ROVA_TIMECODE_NONE) << i;
      continue;
    }
    // Zero flags are a valid time code without drop-frame, not the same as ROVA_TIMECODE_NONE. The
    // time base of 30 is 30000/1001 rounded up, and the frame count is the last byte of 0x10203000
    // + i.
    EXPECT_EQ(timeCode.flags, 0u);
    EXPECT_EQ(timeCode.timeBase, 30);
    EXPECT_EQ(timeCode.hours, 10);
    EXPECT_EQ(timeCode.minutes, 20);
    EXPECT_EQ(timeCode.seconds, 30);
    EXPECT_EQ(timeCode.frames, i);
  }
}

TEST_F(AviWrittenTest, WithoutAnInfoHeaderTheStreamRulesHold) {
  AviRiffWriter writer(Stream("CLLC", 720, 480, 16));
  writer.Frame(LosslessFrame(720, 480, std::nullopt));
  HRESULT opened = E_FAIL;
  const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
  ASSERT_EQ(opened, S_FALSE);
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  // Without a header or chunks the field order stays unknown and 720x480 is taken as 4:3, the same
  // defaults as the "no chunks" case of OwnChunksSetAspectAndFieldOrder.
  EXPECT_EQ(info->GetFieldOrder(), 2);
  EXPECT_EQ(info->GetDisplayAspectRatio(), RovaMakePair(4, 3));
}

// A Motion JPEG stream whose chroma changes: the format FourCC follows the
// pictures, and each picture is still the one ffmpeg decodes.
TEST_F(AviWrittenTest, MotionJpegFollowsAChromaChange) {
  const auto first = folder_.File("first.jpg");
  const auto second = folder_.File("second.jpg");
  ASSERT_TRUE(
      Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120", "-frames:v", "1", "-pix_fmt", "yuvj420p", first.string()}));
  ASSERT_TRUE(Ffmpeg(
      {"-f", "lavfi", "-i", "testsrc2=size=160x120", "-frames:v", "1", "-pix_fmt", "yuvj422p", second.string()}));
  // The stream header names only MJPG and says nothing of chroma, so the reader can learn of the
  // change from the pictures alone.
  AviRiffWriter writer(Stream("MJPG", 160, 120, 24));
  writer.Frame(ReadBytes(first)).Frame(ReadBytes(second));
  HRESULT opened = E_FAIL;
  const auto reader = Open(writer.Finish(AviIndexKind::Idx1Relative), &opened);
  ASSERT_EQ(opened, S_FALSE);
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetFourCC(), static_cast<UINT>(VideoFourCC_IYUV));

  // The 4:2:2 picture is read first, because Open has already settled on the 4:2:0 of frame 0. The
  // order therefore makes the format change once and then change back.
  const struct {
    INT frame;
    std::filesystem::path picture;
    UINT fourCC;
    const char* pixelFormat;
    UINT streamFourCC;
  } reads[] = {
      {1, second, VideoFourCC_I422, "yuvj422p", VideoFourCC_YUY2},
      {0, first, VideoFourCC_I420, "yuvj420p", VideoFourCC_IYUV},
  };
  for (const auto& read : reads) {
    SCOPED_TRACE(read.frame);
    const auto frame = MakeFrame(reader.Get());
    ASSERT_EQ(reader->GetVideoBuffer(read.frame, read.fourCC, frame.Get(), 0), S_OK);
    const auto expected = FfmpegFrameMd5(read.picture, read.pixelFormat);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(Md5Of(PackedPlanes(frame.Get())), expected[0].md5);
    // The info object was fetched once, before these reads, and must still show the new FourCC: it
    // follows the reader and is no snapshot taken at Open.
    EXPECT_EQ(info->GetFourCC(), read.streamFourCC);
  }
  EXPECT_TRUE(logger_->Contains(Level::Info, L"new compression : YUY2"));
}

TEST(AviReader, TheEngineMakesItForAviFiles) {
  ComPtr<IRovaFileReader> reader;
  // The factory is picked by its position in the table, so the order of ReaderKind and that of the
  // table must stay in step.
  ASSERT_EQ(
      EngineReaderFactories()[static_cast<std::size_t>(ReaderKind::Avi)](reader.ReleaseAndGetAddressOf(), nullptr),
      S_OK);
  ComPtr<IRovaUserData> userData;
  // User data is refused until a file is open; CloseKeepsNothingButAReopenReadsAgain gets S_OK for
  // the same call after Open.
  EXPECT_EQ(reader->GetUserData(userData.ReleaseAndGetAddressOf()), E_FAIL);
  TemporaryFolder folder;
  const auto file = folder.File("clip.avi");
  AviRiffWriter writer({});
  WriteBytes(file, writer.Frame(Yuy2Frame(16, 8, 0)).Finish(AviIndexKind::Idx1Absolute));
  EXPECT_EQ(reader->Open(platform::WideFromPath(file).c_str(), 0, nullptr, nullptr), S_FALSE);
}

TEST(AviReader, TheLibrarysBridgeOpensAviFilesWithIt) {
  TemporaryFolder folder;
  const auto file = folder.File("clip.avi");
  ASSERT_TRUE(
      Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:d=0.4", "-f", "lavfi", "-i",
              "aevalsrc=0.5*sin(2*PI*440*t):d=0.4:s=48000", "-c:v", "mjpeg", "-c:a", "pcm_s16le", file.string()}));
  platform::Module library;
  ASSERT_EQ(library.Load(L"RovaReader.dll"), S_OK);
  // The type is taken from the header's declaration, because an export looked up by name carries
  // no signature that could be checked.
  const auto create = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  ASSERT_TRUE(create);
  // Kept for the rest of the run: the library routes libavcodec's log to
  // itself, and the decoders of later tests still log.
  library.Leak();
  ComPtr<IRovaFileReader> bridge;
  ASSERT_EQ(create(bridge.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_FALSE(FAILED(bridge->Open(platform::Utf8ToWide(file.string()).c_str(), 0, nullptr, nullptr)));
  RovaStreamFormat format{};
  ASSERT_EQ(bridge->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_MotionJpeg));
  EXPECT_EQ(format.audio, static_cast<UINT>(RovaAudio_Pcm));
  EXPECT_EQ(format.container, static_cast<UINT>(RovaContainer_Avi));
  const auto frame = MakeFrame(bridge.Get());
  // 0.4 seconds at 25 frames a second make ten frames, so 9 is the last one.
  EXPECT_EQ(bridge->GetVideoBuffer(9, 0, frame.Get(), 0), S_OK);
  // Mono 16-bit sound has 2-byte blocks. Blocks 1000 to 1099 lie well inside the roughly 19200 of
  // the clip, so the full 100 must be delivered.
  const AudioRead read = ReadAudio(bridge.Get(), 1000, 100, 2);
  EXPECT_EQ(read.delivered, 100);
}

}  // namespace
