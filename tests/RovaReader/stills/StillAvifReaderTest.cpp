// The AVIF reader over files made by avifenc: the reported layout of each
// YUV format and depth, image sequences and their rate, the colour
// description, and every plane held against avifdec's decode.

#include <string>

#include "RovaReader/stills/CLibavifReader.h"
#include "StillFormatFixture.h"

namespace {

using Level = RecordingLogger::Level;

// Both sizes are even, so 4:2:0 chroma planes halve exactly, to 32 by 24.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// ffmpeg's test pattern in pixelFormat as a YUV4MPEG2 stream of frames
// pictures, encoded by avifenc with extra options.
bool MakeAvif(const TemporaryFolder& folder, const std::filesystem::path& file, const std::string& pixelFormat,
              int frames, const std::vector<std::string>& options = {}) {
  // The intermediate stream is named after the AVIF file, so two files in one folder need
  // different stems to keep their sources apart.
  const auto source = folder.File(file.stem().string() + ".y4m");
  // The lavfi source never ends by itself; the frame count stops it. ffmpeg writes the 10 and 12
  // bit formats to YUV4MPEG2 only with -strict -1.
  if (!Make({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
             "testsrc=rate=24:size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight), "-frames:v",
             std::to_string(frames), "-pix_fmt", pixelFormat, "-strict", "-1", source.string()}))
    return false;
  // Speed 10 is avifenc's fastest. The loss it adds does not matter, because the expected pictures
  // are decoded from the same AVIF file and not taken from the source.
  std::vector<std::string> arguments{"avifenc", "-s", "10"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(source.string());
  arguments.push_back(file.string());
  return Make(arguments);
}

// avifdec's picture of image index, planes in Y, U, V order.
Bytes AvifdecPicture(const TemporaryFolder& folder, const std::filesystem::path& file, int index) {
  // The index is part of the name, so pictures taken from one sequence do not overwrite each
  // other.
  const auto decoded = folder.File(file.stem().string() + "-" + std::to_string(index) + ".y4m");
  if (!Make({"avifdec", "--index", std::to_string(index), file.string(), decoded.string()})) return {};
  const std::vector<Bytes> pictures = Y4mPictures(ReadFileBytes(decoded));
  return pictures.empty() ? Bytes{} : pictures.front();
}

class StillAvifReaderTest : public StillFormatTest {
 protected:
  StillAvifReaderTest() : StillFormatTest(&CLibavifReader::CreateInstance) {}
};

TEST_F(StillAvifReaderTest, ReportsTheFilesLayoutAndMatchesAvifdecsPlanes) {
  const INT w = kWidth;
  const INT h = kHeight;
  struct Case {
    const char* name;
    const char* pixelFormat;
    UINT fourCC;
    INT chromaFormat;
    INT bitDepth;
    UINT requested;  // the same planes as avifdec writes them
    // Widths are in bytes: at 10 bits a luma row of 64 samples takes 128 bytes, and a 4:2:0 chroma
    // row of 32 samples takes 64, which is w again.
    std::vector<PlaneSize> planes;
    // Selects comparison by 16-bit sample. Taken byte by byte, the neighbouring values 255 and 256
    // would differ by 255 in the low byte and fail a tolerance of one.
    bool wide;
  };
  const Case cases[] = {
      {"yuv420", "yuv420p", VideoFourCC_NV12, 1, 8, VideoFourCC_I420, {{w, h}, {w / 2, h / 2}, {w / 2, h / 2}}, false},
      {"yuv420-10bit",
       "yuv420p10le",
       VideoFourCC_P010,
       1,
       10,
       VideoFourCC_W010,
       {{w * 2, h}, {w, h / 2}, {w, h / 2}},
       true},
      {"yuv444", "yuv444p", VideoFourCC_AYUV, 3, 8, VideoFourCC_I444, {{w, h}, {w, h}, {w, h}}, false},
      {"yuv422-12bit", "yuv422p12le", VideoFourCC_Y216, 2, 12, RovaFourCC("W212"), {{w * 2, h}, {w, h}, {w, h}}, true},
      // avifdec writes the luma plane alone.
      {"mono", "gray", VideoFourCC_NV12, 1, 8, VideoFourCC_I420, {{w, h}}, false},
      {"mono-10bit", "gray10le", VideoFourCC_P010, 1, 10, VideoFourCC_W010, {{w * 2, h}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    const auto file = folder_.File(std::string(c.name) + ".avif");
    ASSERT_TRUE(MakeAvif(folder_, file, c.pixelFormat, 1));
    ASSERT_EQ(Open(file), S_OK);
    EXPECT_EQ(VideoCode(), static_cast<UINT>(RovaVideo_Avif));
    EXPECT_EQ(Frames(), 1);
    const auto info = Info();
    EXPECT_EQ(info->GetFourCC(), c.fourCC);
    EXPECT_EQ(info->GetChromaFormat(), c.chromaFormat);
    EXPECT_EQ(info->GetBitDepth(), c.bitDepth);
    EXPECT_EQ(info->GetSize(), RovaMakePair(kWidth, kHeight));
    // The source pattern runs at 24 pictures per second, but a single image is expected to report
    // 30000/1001. The sequence test below expects the file's own rate instead.
    EXPECT_EQ(info->GetFrameRate(), RovaMakePair(30000, 1001));
    const Bytes expected = AvifdecPicture(folder_, file, 0);
    const Bytes read = Read(0, c.requested, c.planes);
    EXPECT_LE(c.wide ? LargestDifference16(read, expected) : LargestDifference8(read, expected), 1);
  }
}

// avifdec gives no chroma to compare with here, so the planes are held against the constant 128,
// the value of no colour at 8 bits.
TEST_F(StillAvifReaderTest, AMonochromeImageHasNeutralChroma) {
  const auto file = folder_.File("mono.avif");
  ASSERT_TRUE(MakeAvif(folder_, file, "gray", 1));
  ASSERT_EQ(Open(file), S_OK);
  const Bytes read =
      Read(0, VideoFourCC_I420, {{kWidth, kHeight}, {kWidth / 2, kHeight / 2}, {kWidth / 2, kHeight / 2}});
  // Luma takes the first 64 * 48 = 3072 bytes; the remaining 2 * 32 * 24 = 1536 bytes are U and V
  // together.
  const Bytes chroma(read.begin() + kWidth * kHeight, read.end());
  EXPECT_LE(LargestDifference8(chroma, Bytes(chroma.size(), 128)), 1);
}

TEST_F(StillAvifReaderTest, ASequenceReportsItsImagesAtItsRateAndStepsBack) {
  const auto file = folder_.File("sequence.avif");
  ASSERT_TRUE(MakeAvif(folder_, file, "yuv420p", 12, {"--fps", "24"}));
  ASSERT_EQ(Open(file), S_OK);
  EXPECT_EQ(Frames(), 12);
  EXPECT_EQ(Info()->GetFrameRate(), RovaMakePair(24, 1));
  EXPECT_TRUE(logger_->Contains(Level::Info, L"Animation format file detected. The number of frames is 12."));
  const std::vector<PlaneSize> planes{{kWidth, kHeight}, {kWidth / 2, kHeight / 2}, {kWidth / 2, kHeight / 2}};
  // Forward, the same frame twice, then back.
  for (const INT index : {2, 5, 5, 3, 11}) {
    SCOPED_TRACE(index);
    // The index order covers a skip ahead, a repeat and a step back, so a reader that merely
    // handed out the next image would fail. Each expected picture is decoded by its own avifdec
    // run and does not depend on the order of the reads.
    EXPECT_LE(LargestDifference8(Read(index, VideoFourCC_I420, planes), AvifdecPicture(folder_, file, index)), 1);
  }
  // Indices start at zero, so 11 is the last image and 12 the first one past the end.
  EXPECT_EQ(TryRead(12, 0), E_FAIL);
}

TEST_F(StillAvifReaderTest, CarriesTheColourDescriptionAndRange) {
  // A PNG holds RGB, so avifenc itself converts to YUV with the range and matrix given on its
  // command line. Only the reported description is checked here, not the pixels.
  const auto source = folder_.File("colour.png");
  ASSERT_TRUE(Make(
      {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", source.string()}));
  struct Case {
    const char* range;
    const char* cicp;
    INT expectedRange;
    INT primaries;
    INT transfer;
    INT matrix;
  };
  // The cicp string lists primaries, transfer and matrix in that order, so 9/16/9 must come back
  // as 9, 16 and 9. Full range is reported as 1 and limited as 0.
  const Case cases[] = {{"full", "1/1/1", 1, 1, 1, 1}, {"limited", "9/16/9", 0, 9, 16, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cicp);
    Renew();
    const auto file = folder_.File(std::string("colour-") + c.range + ".avif");
    ASSERT_TRUE(Make({"avifenc", "-s", "10", "-r", c.range, "--cicp", c.cicp, source.string(), file.string()}));
    ASSERT_EQ(Open(file), S_OK);
    const auto info = Info();
    platform::ComPtr<IRovaVideoRangeInfo> range;
    ASSERT_EQ(info->GetRangeInfo(range.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(range->GetRange(), c.expectedRange);
    platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
    ASSERT_EQ(info->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf()), S_OK);
    // Stops the test before the calls below would go through a null pointer, should success come
    // without an object.
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->GetColorPrimaries(), c.primaries);
    EXPECT_EQ(colour->GetTransferCharacteristics(), c.transfer);
    EXPECT_EQ(colour->GetMatrixCoefficients(), c.matrix);
  }
}

TEST_F(StillAvifReaderTest, AFileThatIsNoAvifFailsWithLibavifsReason) {
  const auto file = folder_.File("broken.avif");
  // The file exists and can be read, but its repeated byte forms no AVIF header, so the failure
  // has to come from libavif's parser.
  WriteFileBytes(file, Bytes(256, 0x42));
  EXPECT_EQ(Open(file), E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Error, L"avifDecoderParse() failed: "));
  // A missing file fails earlier, at opening, and the log carries the system's error number, 2 for
  // a file not found.
  EXPECT_EQ(Open(folder_.File("missing.avif")), E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Error, L"file open failed. err : 2"));
}

}  // namespace
