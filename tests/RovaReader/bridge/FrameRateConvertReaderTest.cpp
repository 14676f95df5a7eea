// The frame-rate converting reader over in-memory sources: which rate pairs
// it takes, which source frame each converted frame shows (checked against
// ffmpeg's own frame checksums), its one-picture cache and its masks.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "PictureListReader.h"
#include "RovaReader/bridge/CFrameRateConvertReader.h"
#include "RovaReader/bridge/CReaderBridge.h"
#include "platform/text/Utf.h"
#include "support/InterfaceLayout.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

extern "C" {
#include <libavutil/md5.h>
}

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

// Rates are numerator and denominator packed into one value, and the tests compare them as such:
// 30000/1001 and 120000/2002 are the same speed but different values.
constexpr UINT64 k2997 = RovaMakePair(30000, 1001);
constexpr UINT64 k5994 = RovaMakePair(60000, 1001);
constexpr UINT64 k30 = RovaMakePair(30, 1);
constexpr UINT64 k60 = RovaMakePair(60, 1);
constexpr UINT64 k25 = RovaMakePair(25, 1);
constexpr UINT64 k50 = RovaMakePair(50, 1);
// Field orders as the video info reports them; the log test below expects the progressive one as
// "field order : 2".
constexpr INT kTopFieldFirst = 0;
constexpr INT kBottomFieldFirst = 1;
constexpr INT kProgressive = 2;
constexpr INT kWidth = 16;
constexpr INT kHeight = 8;

// Puts the arguments in the order the tests think in, source first. Whatever out held is released
// before the new reader is stored, so a test may pass the same pointer again.
HRESULT Convert(IRovaFileReader* source, UINT64 target, ComPtr<IRovaFileReader>& out, IRovaLogger* logger = nullptr,
                UINT fieldOrder = kProgressive) {
  return CFrameRateConvertReader::CreateInstance(out.ReleaseAndGetAddressOf(), target, fieldOrder, source, logger);
}

// Without pictures the source serves the tests that look at rates and frame numbers; those set
// totalFrames themselves.
ComPtr<PictureListReader> SourceAt(UINT64 rate, INT fieldOrder, std::vector<Bytes> pictures = {}) {
  return PictureListReader::Create(rate, fieldOrder, kWidth, kHeight, std::move(pictures));
}

// The byte that NumberedPictures filled the frame's picture with.
int PictureNumber(IRovaVideoFrame* frame) {
  const Bytes planes = PackedPlanes(frame);
  // -1 marks an empty frame, a number that no picture byte can have. NumberedPictures counts from
  // 1, so source frame n shows as n + 1.
  return planes.empty() ? -1 : planes.front();
}

// Walks a table of source rate, field order and target rate. An accepted pair must be logged with
// the description given and map frame 0 to source frame 0; a refused one must return E_FAIL, hand
// out no reader and log the error.
TEST(FrameRateConvertReader, TakesOnlyTheBroadcastRatePairs) {
  struct Case {
    UINT64 source;
    INT fieldOrder;
    UINT64 target;
    const wchar_t* accepted;  // the log's description, or null when refused
  };
  const Case cases[] = {
      {k5994, kProgressive, k2997, L"created : 59.94p -> 29.97p"},
      {k5994, kProgressive, k30, L"created : 59.94p -> 30p"},
      {k5994, kProgressive, k60, L"created : 59.94p -> 60p"},
      {k60, kProgressive, k30, L"created : 60p -> 30p"},
      {k60, kProgressive, k2997, L"created : 60p -> 29.97p"},
      {k60, kProgressive, k5994, L"created : 60p -> 59.94p"},
      {k50, kProgressive, k25, L"created : 50p -> 25p"},
      {k2997, kTopFieldFirst, k5994, L"created : 29.97p(59.94i) -> 59.94p"},
      {k2997, kProgressive, k30, L"created : 29.97p(59.94i) -> 30p"},
      {k2997, kBottomFieldFirst, k60, L"created : 29.97p(59.94i) -> 60p"},
      {k30, kProgressive, k60, L"created : 30p(60i) -> 60p"},
      {k30, kTopFieldFirst, k2997, L"created : 30p(60i) -> 29.97p"},
      {k30, kProgressive, k5994, L"created : 30p(60i) -> 59.94p"},
      {k25, kBottomFieldFirst, k50, L"created : 25p(50i) -> 50p"},
      // Fields of the 50 and 60 families would be split.
      {k5994, kTopFieldFirst, k2997, nullptr},
      {k60, kBottomFieldFirst, k30, nullptr},
      {k50, kTopFieldFirst, k25, nullptr},
      // Same rates, and rates written otherwise, are no conversion.
      {k5994, kProgressive, k5994, nullptr},
      {k30, kProgressive, k30, nullptr},
      {RovaMakePair(120000, 2002), kProgressive, k2997, nullptr},
      {k2997, kProgressive, RovaMakePair(120000, 2002), nullptr},
      {k25, kProgressive, k2997, nullptr},
      {k2997, kProgressive, k25, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.source << " field order " << c.fieldOrder << " -> " << c.target);
    const auto logger = RecordingLogger::Create();
    const auto source = SourceAt(c.source, c.fieldOrder);
    source->totalFrames = 1000;
    // Declared inside the loop so that each case starts with an empty pointer; otherwise a reader
    // left from the case before could hide a refusal that handed something out.
    ComPtr<IRovaFileReader> converted;
    const HRESULT hr = Convert(source.Get(), c.target, converted, logger.Get());
    if (!c.accepted) {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_FALSE(converted);
      EXPECT_TRUE(logger->Contains(Level::Error, L"convert type unknown."));
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_TRUE(logger->Contains(Level::Info, c.accepted));
    INT first = -1;
    // Checks the status as well as the number, since first would stay -1 if the call wrote
    // nothing.
    EXPECT_EQ(platform::QueryAs<IRovaFrameRateConvertReader>(converted.Get())->ConvertFrameIndex(0, &first), S_OK);
    EXPECT_EQ(first, 0);
  }
}

// Converted frame k shows the source frame nearest to k times source rate over target rate. From
// 30 to 29.97 the factor is 1.001: frame 499 falls on 499.499 and takes 499, frame 500 falls on
// 500.5 and takes 501, so source frame 500 is dropped. From 29.97 to 30 it is about 0.999: frames
// 500 and 501 fall on 499.5005 and 500.4995 and both take 500.
TEST(FrameRateConvertReader, DropsOrRepeatsToTheNearestSourceFrame) {
  struct Mapping {
    INT frame;
    INT sourceFrame;
  };
  struct Case {
    UINT64 source;
    UINT64 target;
    // Source length and expected length belong together: 1000 frames from 30 to 29.97 give 1000 /
    // 1.001, about 999.001, hence 999, and 1001 frames from 60 to 59.94 give exactly 1000.
    INT sourceFrames;
    INT convertedFrames;
    std::vector<Mapping> mappings;
  };
  const Case cases[] = {
      {k5994, k2997, 1000, 500, {{0, 0}, {1, 2}, {10, 20}, {499, 998}}},
      // The last frame lies half-way past the source's last picture and
      // shows it.
      {k2997, k5994, 1000, 2000, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {1998, 999}, {1999, 999}, {2000, 1000}}},
      // 1.001 source frames a frame: one is skipped every thousand, the
      // frame half-way between two going to the later.
      {k30, k2997, 1000, 999, {{499, 499}, {500, 501}, {501, 502}, {1000, 1001}}},
      {k60, k5994, 1001, 1000, {{499, 499}, {500, 501}}},
      {k2997, k30, 1000, 1001, {{500, 500}, {501, 500}, {502, 501}}},
      {k25, k50, 7, 14, {{12, 6}, {13, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.source << " -> " << c.target);
    const auto source = SourceAt(c.source, kProgressive);
    source->totalFrames = c.sourceFrames;
    ComPtr<IRovaFileReader> converted;
    ASSERT_EQ(Convert(source.Get(), c.target, converted), S_OK);
    INT frames = 0;
    EXPECT_EQ(converted->GetTotalFrames(&frames), S_OK);
    EXPECT_EQ(frames, c.convertedFrames);
    const auto face = platform::QueryAs<IRovaFrameRateConvertReader>(converted.Get());
    // Some mappings lie past the converted length, such as frame 2000 of 2000 giving source frame
    // 1000: the length does not limit ConvertFrameIndex. The hold on the last picture is for the
    // final frame: 13 of the 25 to 50 case falls on 6.5 but shows 6, as the source ends there.
    for (const Mapping& mapping : c.mappings) {
      INT sourceFrame = -1;
      EXPECT_EQ(face->ConvertFrameIndex(mapping.frame, &sourceFrame), S_OK);
      EXPECT_EQ(sourceFrame, mapping.sourceFrame) << "frame " << mapping.frame;
    }
  }
}

// The index is checked before the source is asked for a picture. At this factor of 2 the largest
// INT, 2147483647, would become 4294967294, which no INT can hold, so it has to be refused and not
// wrapped to some valid-looking frame.
TEST(FrameRateConvertReader, RefusesFramesWithoutASourceFrame) {
  const auto source = SourceAt(k5994, kProgressive, NumberedPictures(4, kWidth, kHeight));
  ComPtr<IRovaFileReader> converted;
  ASSERT_EQ(Convert(source.Get(), k2997, converted), S_OK);
  const auto face = platform::QueryAs<IRovaFrameRateConvertReader>(converted.Get());
  const auto frame = MakeI420Frame(kWidth, kHeight);
  // Twice the largest frame is past every 32-bit source frame.
  for (const INT bad : {-1, std::numeric_limits<INT>::min(), std::numeric_limits<INT>::max()}) {
    INT sourceFrame = 7;
    EXPECT_EQ(face->ConvertFrameIndex(bad, &sourceFrame), E_INVALIDARG) << bad;
    // A refused index leaves the output as the caller set it.
    EXPECT_EQ(sourceFrame, 7);
    EXPECT_EQ(converted->GetVideoBuffer(bad, VideoFourCC_I420, frame.Get(), 0), E_INVALIDARG) << bad;
  }
  // None of the bad reads may have reached the source.
  EXPECT_TRUE(source->pictureRequests.empty());
}

constexpr INT kReferenceWidth = 96;  // the smallest testsrc2 whose 1000 pictures all differ
constexpr INT kReferenceHeight = 64;
const std::string kReferenceSize = std::to_string(kReferenceWidth) + "x" + std::to_string(kReferenceHeight);

// Writes frames pictures of testsrc2 at the given rate to path with the
// output options given.
bool MakeTestPictures(const std::string& rate, int frames, const std::vector<std::string>& output,
                      const std::string& path) {
  // The -nostdin option keeps ffmpeg from reading the test run's terminal, and -y lets it
  // overwrite a file without asking.
  std::vector<std::string> arguments = {"ffmpeg",
                                        "-nostdin",
                                        "-loglevel",
                                        "error",
                                        "-y",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "testsrc2=size=" + kReferenceSize + ":rate=" + rate,
                                        "-frames:v",
                                        std::to_string(frames)};
  // ffmpeg applies options to the next file named, so the output options have to come after the
  // input and before the path.
  arguments.insert(arguments.end(), output.begin(), output.end());
  arguments.push_back(path);
  const ProgramResult made = RunProgram(arguments);
  // A fatal assertion cannot be used in a function that returns a value, so the failure is noted
  // here and the caller stops on the false result.
  EXPECT_EQ(made.exitCode, 0) << made.errors;
  return made.exitCode == 0;
}

// ffmpeg's checksum of each picture it decodes from the input, as I420.
std::vector<std::string> FfmpegFrameChecksums(const std::vector<std::string>& input, const std::string& sums) {
  std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
  // The input options carry their own -i and must precede the output options below.
  arguments.insert(arguments.end(), input.begin(), input.end());
  arguments.insert(arguments.end(), {"-pix_fmt", "yuv420p", "-f", "framemd5", sums});
  const ProgramResult summed = RunProgram(arguments);
  // When ffmpeg fails, the test goes on with a short or empty list, which the count check in
  // ExpectNearestPictures then stops.
  EXPECT_EQ(summed.exitCode, 0) << summed.errors;
  std::vector<std::string> checksums;
  std::ifstream lines(sums);
  for (std::string line; std::getline(lines, line);) {
    // Lines that begin with # are the header of the framemd5 format and describe no picture.
    if (line.empty() || line.front() == '#') continue;
    // The checksum is the last field, so the text after the last comma or space is kept. On a line
    // with neither, npos + 1 wraps to 0 and the whole line is taken.
    checksums.push_back(line.substr(line.find_last_of(", ") + 1));
  }
  return checksums;
}

// Writes the digest as lowercase hex, high half of the byte first (0x3f gives "3f"), to match the
// text that framemd5 prints.
std::string Md5Of(const Bytes& bytes) {
  std::uint8_t digest[16];
  av_md5_sum(digest, bytes.data(), bytes.size());
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0xf];
  }
  return text;
}

// The rate is given twice, as text for ffmpeg and as a pair for the reader, and the two must
// agree. The nearest function states the expected mapping in integers, apart from the code under
// test: for 30 to 29.97, k = 499 gives 499999 / 1000 = 499 and k = 500 gives 501000 / 1000 = 501.
struct ChecksumCase {
  const char* ffmpegRate;
  UINT64 rate;
  int sourceFrames;
  // The source picture nearest to converted frame k, ties to the later.
  int (*nearest)(int k);
};

// Long enough to cross the first skipped picture (at 500) and the second (at
// 1000).
const ChecksumCase kChecksumCases[] = {
    {"30", k30, 1010, [](int k) { return (k * 1001 + 500) / 1000; }},
    {"60000/1001", k5994, 120, [](int k) { return 2 * k; }},
};

// Every frame of source converted to 29.97 has the checksum of the source
// picture the case names.
void ExpectNearestPictures(IRovaFileReader* source, const ChecksumCase& c, const std::vector<std::string>& checksums) {
  // A missing or extra decoded picture would shift the checksums against the frame numbers, so the
  // counts must match before anything is compared. Fatal checks here end just this function; the
  // calling loop goes on with the next case.
  ASSERT_EQ(checksums.size(), static_cast<std::size_t>(c.sourceFrames));
  ComPtr<IRovaFileReader> converted;
  ASSERT_EQ(Convert(source, k2997, converted), S_OK);
  INT frames = 0;
  ASSERT_EQ(converted->GetTotalFrames(&frames), S_OK);
  // Without this a converted length of 0 would skip the loop and let the test pass with nothing
  // compared.
  EXPECT_GT(frames, 0);
  const auto frame = MakeI420Frame(kReferenceWidth, kReferenceHeight);
  for (INT k = 0; k < frames; ++k) {
    ASSERT_EQ(converted->GetVideoBuffer(k, VideoFourCC_I420, frame.Get(), 0), S_OK) << k;
    const auto expected = static_cast<std::size_t>(c.nearest(k));
    // Guards the lookup on the next line against an index past the end of the list.
    ASSERT_LT(expected, checksums.size()) << k;
    ASSERT_EQ(Md5Of(PackedPlanes(frame.Get())), checksums[expected]) << "frame " << k;
  }
}

TEST(FrameRateConvertReader, EachFrameIsTheNearestSourcePictureByFfmpegChecksum) {
  for (const ChecksumCase& c : kChecksumCases) {
    SCOPED_TRACE(c.ffmpegRate);
    // A folder for each case keeps its files apart from those of the other rate.
    const TemporaryFolder folder;
    const std::string raw = folder.File("source.yuv").string();
    ASSERT_TRUE(MakeTestPictures(c.ffmpegRate, c.sourceFrames, {"-pix_fmt", "yuv420p", "-f", "rawvideo"}, raw));
    // Raw video has no header, so ffmpeg must be told format, size and rate before -i or it cannot
    // split the file into pictures.
    const std::vector<std::string> checksums = FfmpegFrameChecksums(
        {"-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", kReferenceSize, "-framerate", c.ffmpegRate, "-i", raw},
        folder.File("source.framemd5").string());
    // An I420 picture has a full luma plane and two chroma planes of a quarter each, hence 3/2
    // bytes a pixel: 96 x 64 x 3 / 2 = 9216 bytes.
    const auto source = PictureListReader::Create(
        c.rate, kProgressive, kReferenceWidth, kReferenceHeight,
        RawPictures(raw, static_cast<std::size_t>(kReferenceWidth * kReferenceHeight * 3 / 2)));
    ExpectNearestPictures(source.Get(), c, checksums);
  }
}

// The same through the library's own reader of an H.264 recording in MP4.
TEST(FrameRateConvertReader, Mp4RecordingsConvertToTheNearestPictureByFfmpegChecksum) {
  for (const ChecksumCase& c : kChecksumCases) {
    SCOPED_TRACE(c.ffmpegRate);
    const TemporaryFolder folder;
    const std::string mp4 = folder.File("recording.mp4").string();
    // Up to two B-frames in a row and a key frame at least every 30 pictures mean that pictures
    // are stored in another order than they are shown, so reading by frame number has to cope with
    // reordering.
    ASSERT_TRUE(MakeTestPictures(c.ffmpegRate, c.sourceFrames,
                                 {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-bf", "2", "-g", "30"}, mp4));
    // H.264 at these settings is lossy, so the reference is ffmpeg's decoding of the MP4 itself
    // and not the generated pictures.
    const std::vector<std::string> checksums = FfmpegFrameChecksums({"-i", mp4}, folder.File("mp4.framemd5").string());
    ComPtr<IRovaFileReader> source;
    // Uses the engine's real factories, so the recording goes through actual readers and not the
    // scripted ones.
    ASSERT_EQ(platform::CreateComObject<CReaderBridge>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                       EngineReaderFactories(), nullptr),
              S_OK);
    const std::wstring path = platform::Utf8ToWide(mp4);
    ASSERT_EQ(source->Open(path.c_str(), RovaOpen_LowLevelFirst, nullptr, nullptr), S_OK);
    ExpectNearestPictures(source.Get(), c, checksums);
  }
}

// At 29.97 to 59.94, frames 0 to 5 map to source frames 0, 1, 1, 2, 2 and 2, the last one held at
// the end. Six reads therefore show pictures 1, 2, 2, 3, 3, 3 but cost the source three requests,
// each with the caller's format and flags.
TEST(FrameRateConvertReader, ServesARepeatedFrameFromItsCopy) {
  const auto source = SourceAt(k2997, kProgressive, NumberedPictures(3, kWidth, kHeight));
  ComPtr<IRovaFileReader> converted;
  ASSERT_EQ(Convert(source.Get(), k5994, converted), S_OK);
  const auto frame = MakeI420Frame(kWidth, kHeight);
  std::vector<int> shown;
  for (INT k = 0; k < 6; ++k) {
    ASSERT_EQ(converted->GetVideoBuffer(k, VideoFourCC_I420, frame.Get(), 0x100), S_OK) << k;
    shown.push_back(PictureNumber(frame.Get()));
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 2, 3, 3, 3}));
  EXPECT_EQ(source->pictureRequests,
            (std::vector<PictureRequest>{
                {0, VideoFourCC_I420, 0x100}, {1, VideoFourCC_I420, 0x100}, {2, VideoFourCC_I420, 0x100}}));
  // The stream's own format is whatever the source decodes to: not served
  // from the copy.
  source->pictureRequests.clear();
  // Frame 4 maps to source frame 2, the very picture in the copy, yet format 0 sends the request
  // to the source.
  ASSERT_EQ(converted->GetVideoBuffer(4, 0, frame.Get(), 0), S_OK);
  EXPECT_EQ(source->pictureRequests, (std::vector<PictureRequest>{{2, 0, 0}}));
}

TEST(FrameRateConvertReader, KeepsItsCopyWhenTheSourceDeliversNothing) {
  const auto source = SourceAt(k2997, kProgressive, NumberedPictures(2, kWidth, kHeight));
  source->totalFrames = 3;  // the last picture cannot be decoded
  ComPtr<IRovaFileReader> converted;
  ASSERT_EQ(Convert(source.Get(), k5994, converted), S_OK);
  const auto frame = MakeI420Frame(kWidth, kHeight);
  // Frame 1 maps to source frame 1 and puts picture 2 into the copy, which the failures below must
  // not displace.
  ASSERT_EQ(converted->GetVideoBuffer(1, VideoFourCC_I420, frame.Get(), 0), S_OK);

  source->pictureResult = E_OUTOFMEMORY;
  // Frame 3 maps to source frame 2, which is not in the copy, so the source is asked and its error
  // comes back unchanged.
  EXPECT_EQ(converted->GetVideoBuffer(3, VideoFourCC_I420, frame.Get(), 0), E_OUTOFMEMORY);
  source->pictureResult = S_OK;
  // Past the end: the source's S_FALSE comes back, and nothing is kept.
  EXPECT_EQ(converted->GetVideoBuffer(5, VideoFourCC_I420, frame.Get(), 0), S_FALSE);
  // The same answer a second time shows that the first S_FALSE was not stored as a picture to be
  // served later.
  EXPECT_EQ(converted->GetVideoBuffer(5, VideoFourCC_I420, frame.Get(), 0), S_FALSE);

  source->pictureRequests.clear();
  // Frame 2 maps to source frame 1 again, so the copy made by the first read answers it and the
  // source sees no request.
  ASSERT_EQ(converted->GetVideoBuffer(2, VideoFourCC_I420, frame.Get(), 0), S_OK);
  EXPECT_EQ(PictureNumber(frame.Get()), 2);
  EXPECT_TRUE(source->pictureRequests.empty());
}

// Masks are looked up by converted frame number while the copy is shared by the converted frames
// of one source picture. Were the mask painted into the copy, or the source frame used for the
// lookup, neighbours would come out wrong.
TEST(FrameRateConvertReader, MasksCountConvertedFramesAndStayOutOfTheCopy) {
  const auto source = SourceAt(k2997, kProgressive, NumberedPictures(12, kWidth, kHeight));
  ComPtr<IRovaFileReader> converted;
  ASSERT_EQ(Convert(source.Get(), k5994, converted), S_OK);
  const auto masks = platform::QueryAs<IRovaFileReaderMaskControl>(converted.Get());
  ASSERT_TRUE(masks);
  MASK_INFO mask{};
  mask.startFrame = 10;
  // The end is exclusive: with 10 to 20, frame 19 is masked and frame 20 is not.
  mask.endFrame = 20;
  mask.width = kWidth;
  mask.height = kHeight;
  ASSERT_EQ(masks->AddMask(&mask, 0), S_OK);

  const auto frame = MakeI420Frame(kWidth, kHeight);
  const UINT flags = ROVA_READ_APPLY_MASKS | 0x100;
  // Converted frames 9 and 10 both show source picture 5, 19 and 20 picture
  // 10; black luma is 0.
  std::vector<int> shown;
  // The pairs cross both edges of the mask. Frames 9 and 10 share number 6, of which 10 is blacked
  // out; 19 and 20 share number 11, of which 19 is blacked out. Frame 20 showing 11 proves that
  // the copy stayed unpainted.
  for (const INT k : {9, 10, 19, 20}) {
    ASSERT_EQ(converted->GetVideoBuffer(k, VideoFourCC_I420, frame.Get(), flags), S_OK) << k;
    shown.push_back(PictureNumber(frame.Get()));
  }
  EXPECT_EQ(shown, (std::vector<int>{6, 0, 0, 11}));
  // The mask flag is taken off before the source is called, while other flags pass through.
  for (const PictureRequest& request : source->pictureRequests) EXPECT_EQ(request.flags, 0x100u);
  // Four reads but two source pictures, so masked reads fill and use the copy too.
  EXPECT_EQ(source->pictureRequests.size(), 2u);
}

// With dropsStorage set, the picture the source delivers can be neither painted nor copied. A read
// that asked for masks must then fail, since handing out an unmasked picture would show what the
// mask should hide.
TEST(FrameRateConvertReader, FailsAReadWhoseMasksCannotBePainted) {
  const auto logger = RecordingLogger::Create();
  const auto source = SourceAt(k2997, kProgressive, NumberedPictures(2, kWidth, kHeight));
  source->dropsStorage = true;
  ComPtr<IRovaFileReader> converted;
  ASSERT_EQ(Convert(source.Get(), k5994, converted, logger.Get()), S_OK);
  MASK_INFO mask{};
  // The start frame stays 0 from the initializer, so converted frame 1 lies within the mask.
  mask.endFrame = 10;
  mask.width = kWidth;
  mask.height = kHeight;
  ASSERT_EQ(platform::QueryAs<IRovaFileReaderMaskControl>(converted.Get())->AddMask(&mask, 0), S_OK);

  const auto frame = MakeI420Frame(kWidth, kHeight);
  EXPECT_TRUE(FAILED(converted->GetVideoBuffer(1, VideoFourCC_I420, frame.Get(), ROVA_READ_APPLY_MASKS)));
  EXPECT_TRUE(logger->Contains(Level::Error, L"ApplyMasks() failed"));
  // Nor could the picture be kept; without the mask flag the read is whole.
  EXPECT_TRUE(logger->Contains(Level::Error, L"CFrameRateConvertReader::GetVideoBuffer() cache clone failed"));
  // Frames 1 and 2 both map to source frame 1. Because no copy could be kept, the second read has
  // to go to the source again, which makes two requests.
  EXPECT_EQ(converted->GetVideoBuffer(2, VideoFourCC_I420, frame.Get(), 0), S_OK);
  EXPECT_EQ(source->pictureRequests.size(), 2u);
}

TEST(FrameRateConvertReader, ReportsTheConvertedFormatAndTheSourceRate) {
  const auto source = SourceAt(k30, kProgressive);
  source->totalFrames = 100;
  const RovaExactFrameRate sourceExact{30, 1};
  // Gives the source an exact rate of its own, so the test can tell whether the converted reader
  // replaces it or lets 30/1 through.
  ASSERT_EQ(platform::QueryAs<IRovaVideoInfo3>(source->format.Get())->SetExactFrameRate(&sourceExact), S_OK);
  ComPtr<IRovaFileReader> converted;
  // Asks for top field first although the source is progressive: the reported field order comes
  // from this argument and not from the source.
  ASSERT_EQ(Convert(source.Get(), k2997, converted, nullptr, kTopFieldFirst), S_OK);

  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(converted->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(format->GetFrameRate(), k2997);
  EXPECT_EQ(format->GetFieldOrder(), kTopFieldFirst);
  EXPECT_EQ(format->GetWidth(), kWidth);
  // Frames are timed by the exact rate where there is one.
  RovaExactFrameRate exact{};
  ASSERT_EQ(platform::QueryAs<IRovaVideoInfo3>(format.Get())->GetExactFrameRate(&exact), S_OK);
  EXPECT_EQ(exact.numerator, 30000);
  EXPECT_EQ(exact.denominator, 1001);
  // The converted format must be a separate record; writing the new rate into the source's own
  // would change what other users of that source see.
  EXPECT_EQ(source->format->GetFrameRate(), k30);
  EXPECT_EQ(source->format->GetFieldOrder(), kProgressive);

  const auto face = platform::QueryAs<IRovaFrameRateConvertReader>(converted.Get());
  EXPECT_EQ(face->GetFrameRate(), k30);
  source->videoInfoResult = E_FAIL;
  // The rate is fetched from the source when asked for, and a failure there turns into 0, as the
  // method has no status to return.
  EXPECT_EQ(face->GetFrameRate(), 0u);
}

TEST(FrameRateConvertReader, PassesEverythingElseToItsSource) {
  auto source = SourceAt(k5994, kProgressive, NumberedPictures(4, kWidth, kHeight));
  source->audioLength = 4800;
  // A plain pointer with no reference of its own, valid after the Reset below only because the
  // converted reader still holds the source.
  PictureListReader* held = source.Get();
  ComPtr<IRovaFileReader> converted;
  ASSERT_EQ(Convert(source.Get(), k2997, converted), S_OK);
  source.Reset();  // the converted reader keeps its source

  // Open and Close are not passed on: S_FALSE says nothing was done, and the path read below is
  // still the source's.
  EXPECT_EQ(converted->Open(L"/other.mp4", 0, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(converted->Close(), S_FALSE);
  const wchar_t* path = nullptr;
  EXPECT_EQ(converted->GetPath(&path), S_OK);
  EXPECT_STREQ(path, L"/media/source.mp4");
  INT64 length = 0;
  EXPECT_EQ(converted->GetAudioLength(&length), S_OK);
  EXPECT_EQ(length, 4800);
  BYTE samples[4 * 10] = {};
  // Sound is not converted, so position 100 and count 10 reach the source unscaled. The delivered
  // count may be null.
  EXPECT_EQ(converted->GetAudioBuffer(100, samples, 10, nullptr, 0), S_OK);
  EXPECT_EQ(held->soundRequests, (std::vector<SoundRequest>{{100, 10}}));
  EXPECT_EQ(converted->Activate(0), S_OK);
  EXPECT_EQ(platform::QueryAs<IRovaFileReader2>(converted.Get())->IsActive(), 0);
  EXPECT_EQ(held->active, 0);
  // Activate(0) went through to the source, so it is woken by hand before the picture read.
  held->active = 1;

  const auto frame = MakeI420Frame(kWidth, kHeight);
  EXPECT_EQ(converted->GetVideoBuffer(1, VideoFourCC_I420, frame.Get(), 0), S_OK);
  // Frame 1 at half the rate is source frame 2, which carries number 3.
  EXPECT_EQ(PictureNumber(frame.Get()), 3);

  // The source's extensions are reached through the converted reader; the
  // mask control is the converted reader's own.
  EXPECT_EQ(platform::QueryAs<IRovaFileReader5>(converted.Get()).Get(), static_cast<IRovaFileReader5*>(held));
  EXPECT_TRUE(platform::QueryAs<IRovaFileReaderMaskControl>(converted.Get()));
  EXPECT_FALSE(platform::QueryAs<IRovaFileReaderMaskControl>(static_cast<IRovaFileReader*>(held)));
  // An interface that the source does not offer is not made up by the converted reader.
  EXPECT_FALSE(platform::QueryAs<IRovaSectionFileReader>(converted.Get()));
}

TEST(FrameRateConvertReader, LogsItsSourceAndRefusesOneWithoutVideo) {
  const auto logger = RecordingLogger::Create();
  const auto source = SourceAt(k30, kProgressive);
  ComPtr<IRovaFileReader> converted;
  ASSERT_EQ(Convert(source.Get(), k60, converted, logger.Get()), S_OK);
  // The log names the file without its folder: the source's path is /media/source.mp4.
  EXPECT_TRUE(logger->Contains(Level::Info, L"framerate convert reader create. src file : source.mp4"));
  EXPECT_TRUE(logger->Contains(Level::Info, L"src frame rate : 30 / 1, field order : 2, dst frame rate : 60 / 1"));

  const auto quiet = RecordingLogger::Create();
  // A source with no path still converts, but the line about its rate is left out.
  source->path.clear();
  ASSERT_EQ(Convert(source.Get(), k60, converted, quiet.Get()), S_OK);
  EXPECT_FALSE(quiet->Contains(Level::Info, L"src frame rate"));

  // The source's own error is passed back, so a caller can tell a source without video from an
  // unsupported rate pair, which gives E_FAIL.
  source->videoInfoResult = E_NOTIMPL;
  EXPECT_EQ(Convert(source.Get(), k60, converted), E_NOTIMPL);
  EXPECT_EQ(Convert(nullptr, k60, converted), E_POINTER);
}

// Pairs a method's name with its member pointer, so a failure can name the method that moved.
#define SLOT(Interface, Method) Slot(#Method, &Interface::Method)

TEST(FrameRateConvertReader, InterfaceMethodsSitInTheirSlots) {
  using F = IRovaFrameRateConvertReader;
  // COM callers reach a method by its position in the table, the three IUnknown methods first.
  // Reordering or inserting methods would make already built callers run the wrong one without a
  // compile error.
  ExpectSlotsInOrder({{"IRovaFrameRateConvertReader",
                       {SLOT(F, QueryInterface), SLOT(F, AddRef), SLOT(F, Release), SLOT(F, GetFrameRate),
                        SLOT(F, ConvertFrameIndex)}}});
}

}  // namespace
