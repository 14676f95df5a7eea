// The still-image writer, held against the tools that read its files:
// ffprobe and ffmpeg for sizes and pixels, ImageMagick's identify for depth
// and JPEG quality and sampling, tiffinfo for TIFF compression.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "RovaFileReader.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// Raw-buffer calls pass this for the three settings after the field order and again for the three
// after the size, so both groups carry the same values.
constexpr INT kUnspecified = 2;

// A BGRA picture whose every pixel differs from its neighbours.
std::vector<BYTE> BgraPattern(int width, int height) {
  std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      // One step right adds 7 to blue and 3 to red; one step down adds 1 to blue, 5 to green and 2
      // to red. Pixel (1, 0) is therefore 7, 3, 3 and pixel (0, 1) is 1, 8, 2, so a shifted row or
      // swapped channels show up in a comparison. The casts wrap modulo 256 in larger pictures.
      p[0] = static_cast<BYTE>(x * 7 + y);
      p[1] = static_cast<BYTE>(y * 5 + 3);
      p[2] = static_cast<BYTE>(x * 3 + y * 2);
      // Full opacity, so files with and without an alpha channel decode to the same bgra bytes.
      p[3] = 255;
    }
  return pixels;
}

// A non-zero exit code fails the test but does not stop it: the output is still returned, and the
// caller's comparison then runs on whatever the tool printed.
std::string RunTool(const std::vector<std::string>& arguments) {
  const ProgramResult result = RunProgram(arguments);
  EXPECT_EQ(result.exitCode, 0) << arguments[0] << ": " << result.errors;
  return result.output;
}

// identify prints just what the format asks for, with no newline at the end, so callers compare
// against bare text.
std::string Identify(const std::filesystem::path& file, const std::string& format) {
  return RunTool({"identify", "-format", format, file.string()});
}

// The first picture of file in pixelFormat, as ffmpeg decodes it.
std::vector<BYTE> FfmpegDecode(const std::filesystem::path& file, const std::string& pixelFormat) {
  // rawvideo on standard output is bare pixels with no header or row padding, so the result can be
  // compared directly with a tightly packed buffer.
  const std::string raw = RunTool(
      {"ffmpeg", "-v", "error", "-i", file.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", pixelFormat, "-"});
  return {raw.begin(), raw.end()};
}

// GoogleTest builds a new fixture for each test, so no test sees another's files or log lines.
// Derived tests write through SaveBgra or call encoder_ directly when they need another pixel
// format or display ratio.
class ImageEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logger_ = RecordingLogger::Create();
    ASSERT_EQ(CreateRovaImageEncoder(encoder_.ReleaseAndGetAddressOf(), logger_.Get()), S_OK);
  }

  // Writes a BGRA picture with square pixels.
  HRESULT SaveBgra(const std::vector<BYTE>& pixels, int width, int height, INT type,
                   const RovaImageEncodeParam* parameters, const std::filesystem::path& path,
                   const UINT64* size = nullptr, UINT64* written = nullptr, INT fieldOrder = 2, INT interpolation = 0) {
    // The display ratio is the picture's own width to height, which means square pixels and no
    // rescaling. The default field order 2 and interpolation 0 leave the rows as they are. The
    // const_cast is needed because the encoder takes a mutable pointer. The wide path is a
    // temporary that lives until the call returns.
    return encoder_->SaveFileFromRawVideoBuffer(
        VideoFourCC_BGRA, const_cast<BYTE*>(pixels.data()), width, width * 4, height,
        RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)), fieldOrder, kUnspecified, kUnspecified,
        kUnspecified, 1, type, interpolation, parameters, platform::Utf8ToWide(path.string()).c_str(), size,
        kUnspecified, kUnspecified, kUnspecified, 1, written);
  }

  // Members are destroyed in reverse order: the encoder reference goes first, then the logger, and
  // the folder last.
  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogger> logger_;
  platform::ComPtr<IRovaImageEncoder> encoder_;
};

// One file to write and what the other tools should report about it. With hasParameters false the
// encoder gets a null pointer and the parameters here are not used.
struct FileCase {
  const char* name;
  INT type;
  bool hasParameters;
  // The two numbers depend on the type. For PNG the first keeps alpha and the second asks for 16
  // bits; for TIFF {1, 1} gives LZW and 16 bits; for JPEG the first is the quality and the second
  // affects the chroma sampling.
  RovaImageEncodeParam parameters;
  const char* codec;       // ffprobe's codec name
  const char* identified;  // identify "%m %z" (format, depth)
  const char* detail;      // identify property to check, or empty
  const char* detailValue;
};

class ImageEncoderFileTest : public ImageEncoderTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ImageEncoderFileTest, PeersReadTheFileWithItsSizeDepthAndSettings) {
  const FileCase& c = GetParam();
  const std::filesystem::path file = folder_.File(std::string("still.") + c.name);
  // Both sides are odd, so a JPEG with 2x2 sampling has to round its chroma up to 17x9 and still
  // report 33x17.
  const auto pixels = BgraPattern(33, 17);
  ASSERT_EQ(SaveBgra(pixels, 33, 17, c.type, c.hasParameters ? &c.parameters : nullptr, file), S_OK);

  // csv=p=0 drops the section name, which leaves one line such as "png,33,17".
  EXPECT_EQ(RunTool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0",
                     file.string()}),
            std::string(c.codec) + ",33,17\n");
  EXPECT_EQ(Identify(file, "%m %z"), c.identified);
  // An empty detail, as in the bmp case, means that there is no further property to check.
  if (*c.detail) {
    EXPECT_EQ(Identify(file, c.detail), c.detailValue);
  }
}

// A JPEG without options gets quality 85 with chroma halved both ways (2x2). A quality of 120,
// beyond the top of the 0 to 100 scale, also comes out as 85, while 40 is kept.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageEncoderFileTest,
    ::testing::Values(
        FileCase{"bmp", RovaImage_Bmp, false, {}, "bmp", "BMP3 8", "", ""},
        FileCase{"jpg", RovaImage_Jpeg, false, {}, "mjpeg", "JPEG 8", "%Q %[jpeg:sampling-factor]", "85 2x2,1x1,1x1"},
        FileCase{"q120.jpg",
                 RovaImage_Jpeg,
                 true,
                 {120, 0},
                 "mjpeg",
                 "JPEG 8",
                 "%Q %[jpeg:sampling-factor]",
                 "85 1x1,1x1,1x1"},
        FileCase{"q40.jpg",
                 RovaImage_Jpeg,
                 true,
                 {40, 1},
                 "mjpeg",
                 "JPEG 8",
                 "%Q %[jpeg:sampling-factor]",
                 "40 2x1,1x1,1x1"},
        FileCase{"tif", RovaImage_Tiff, false, {}, "tiff", "TIFF 8", "%C", "None"},
        FileCase{"lzw16.tif", RovaImage_Tiff, true, {1, 1}, "tiff", "TIFF 16", "%C", "LZW"},
        // A PNG keeps its alpha channel without options or when the options ask for it.
        FileCase{"png", RovaImage_Png, false, {}, "png", "PNG 8", "%[channels]", "srgba"},
        FileCase{"alpha.png", RovaImage_Png, true, {1, 0}, "png", "PNG 8", "%[channels]", "srgba"},
        FileCase{"opaque.png", RovaImage_Png, true, {0, 0}, "png", "PNG 8", "%[channels]", "srgb"},
        FileCase{"16.png", RovaImage_Png, true, {0, 1}, "png", "PNG 16", "%[channels]", "srgb"},
        FileCase{"alpha16.png", RovaImage_Png, true, {1, 1}, "png", "PNG 16", "%[channels]", "srgba"}),
    [](const ::testing::TestParamInfo<FileCase>& param) {
      // GoogleTest allows only letters, digits and underscores in these names, so "q120.jpg"
      // becomes "q120_jpg". The names must also stay unique after the replacement.
      std::string name = param.param.name;
      for (char& ch : name)
        if (ch == '.') ch = '_';
      return name;
    });

// Asks a second reader about the {1, 1} options. The report holds other tags as well, so the test
// searches for the lines it needs and prints the whole report on failure.
TEST_F(ImageEncoderTest, TiffInfoSeesLzwAndSixteenBitSamples) {
  const std::filesystem::path file = folder_.File("deep.tif");
  const RovaImageEncodeParam parameters{1, 1};
  ASSERT_EQ(SaveBgra(BgraPattern(20, 20), 20, 20, RovaImage_Tiff, &parameters, file), S_OK);
  const std::string info = RunTool({"tiffinfo", file.string()});
  EXPECT_NE(info.find("Bits/Sample: 16"), std::string::npos) << info;
  EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
  EXPECT_NE(info.find("Image Width: 20 Image Length: 20"), std::string::npos) << info;
}

TEST_F(ImageEncoderTest, LosslessFilesHoldTheSourcePixels) {
  const auto pixels = BgraPattern(31, 9);
  for (const auto& [type, name] :
       {std::pair{RovaImage_Png, "p.png"}, std::pair{RovaImage_Tiff, "t.tif"}, std::pair{RovaImage_Bmp, "b.bmp"}}) {
    const std::filesystem::path file = folder_.File(name);
    // With no target size and square pixels nothing is resampled, which an exact comparison of the
    // pixels depends on.
    ASSERT_EQ(SaveBgra(pixels, 31, 9, type, nullptr, file), S_OK);
    EXPECT_EQ(FfmpegDecode(file, "bgra"), pixels) << name;
  }
}

TEST_F(ImageEncoderTest, SixteenBitPngKeepsSixteenBitSamples) {
  // A64L: B, G, R, A little-endian 16-bit samples whose low bytes matter.
  constexpr int kWidth = 16;
  constexpr int kHeight = 16;
  std::vector<std::uint16_t> samples(kWidth * kHeight * 4);
  // Multiplying by 257 puts the same byte in both halves, as widening an 8-bit sample does, and
  // adding 3 makes the halves differ: i = 1 gives 0x0104, not 0x0101. A path through 8 bits would
  // lose that. Alpha is 0xffff because the file is written without an alpha channel and reads back
  // as opaque.
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = (i % 4 == 3) ? 0xffff : static_cast<std::uint16_t>(i * 257 + 3);
  const std::filesystem::path file = folder_.File("deep.png");
  const RovaImageEncodeParam parameters{0, 1};
  // A row is kWidth * 8 bytes, four samples of two bytes per pixel. The 1:1 ratio matches the
  // 16x16 picture, so it is not rescaled.
  ASSERT_EQ(encoder_->SaveFileFromRawVideoBuffer(VideoFourCC_A64L, reinterpret_cast<BYTE*>(samples.data()), kWidth,
                                                 kWidth * 8, kHeight, RovaMakePair(1, 1), 2, kUnspecified, kUnspecified,
                                                 kUnspecified, 1, RovaImage_Png, 0, &parameters,
                                                 platform::Utf8ToWide(file.string()).c_str(), nullptr, kUnspecified,
                                                 kUnspecified, kUnspecified, 1, nullptr),
            S_OK);
  // ImageMagick reads the samples exactly (ffmpeg's conversion to bgra64
  // rounds), in R, G, B, A order.
  const std::string raw = RunTool({"convert", file.string(), "-endian", "LSB", "-depth", "16", "rgba:-"});
  // Must hold before the memcpy, which copies raw.size() bytes into a vector of exactly this size.
  ASSERT_EQ(raw.size(), samples.size() * 2);
  std::vector<std::uint16_t> read(samples.size());
  std::memcpy(read.data(), raw.data(), raw.size());
  // Exchanges red and blue to get back to the B, G, R, A order of the source.
  for (std::size_t i = 0; i < read.size(); i += 4) std::swap(read[i], read[i + 2]);
  EXPECT_EQ(read, samples);
}

// A picture size, the display ratio claimed for it and the size it should be written at. With
// hasSize false the encoder gets null instead of size.
struct FitCase {
  int width;
  int height;
  UINT64 ratio;
  bool hasSize;
  UINT64 size;
  int expectedWidth;
  int expectedHeight;
};

TEST_F(ImageEncoderTest, FitsThePictureToItsDisplayRatio) {
  // One side shrinks until the ratio holds, within the given size or else the picture's own.
  // 1440x1080 at 16:9 keeps its width and gets 1440 * 9 / 16 = 810 rows; 720x480 at 4:3 keeps its
  // height and gets 480 * 4 / 3 = 640 columns. In a 1920x1080 box a 4:3 picture is limited by the
  // height, hence 1440x1080.
  const FitCase cases[] = {
      {1440, 1080, RovaMakePair(16, 9), false, 0, 1440, 810},
      {1440, 1080, RovaMakePair(4, 3), true, RovaMakePair(1920, 1080), 1440, 1080},
      {720, 480, RovaMakePair(4, 3), false, 0, 640, 480},
      {64, 64, RovaMakePair(1, 2), false, 0, 32, 64},
  };
  for (const FitCase& c : cases) {
    std::vector<BYTE> pixels(static_cast<std::size_t>(c.width) * c.height * 4, 0x80);
    const std::filesystem::path file = folder_.File("fit.bmp");
    UINT64 written = 0;
    ASSERT_EQ(encoder_->SaveFileFromRawVideoBuffer(
                  VideoFourCC_BGRA, pixels.data(), c.width, c.width * 4, c.height, c.ratio, 2, kUnspecified,
                  kUnspecified, kUnspecified, 1, RovaImage_Bmp, 0, nullptr, platform::Utf8ToWide(file.string()).c_str(),
                  c.hasSize ? &c.size : nullptr, kUnspecified, kUnspecified, kUnspecified, 1, &written),
              S_OK);
    // The size reported to the caller and the size in the file are checked separately, since they
    // could disagree.
    EXPECT_EQ(written, RovaMakePair(static_cast<UINT>(c.expectedWidth), static_cast<UINT>(c.expectedHeight)));
    EXPECT_EQ(Identify(file, "%w %h"), std::to_string(c.expectedWidth) + " " + std::to_string(c.expectedHeight));
  }
}

TEST_F(ImageEncoderTest, RefusesAnUndefinedShapeWithoutWriting) {
  const auto pixels = BgraPattern(16, 16);
  const std::filesystem::path file = folder_.File("shape.png");
  // A zero on either side defines no shape. The last ratio is well formed but so narrow that a
  // picture 16 rows high would be far less than one pixel wide.
  for (const UINT64 ratio :
       {RovaMakePair(0, 0), RovaMakePair(0, 9), RovaMakePair(16, 0), RovaMakePair(1, 4000000000u)}) {
    EXPECT_EQ(encoder_->SaveFileFromRawVideoBuffer(
                  VideoFourCC_BGRA, const_cast<BYTE*>(pixels.data()), 16, 64, 16, ratio, 2, 2, 2, 2, 1, RovaImage_Png,
                  0, nullptr, platform::Utf8ToWide(file.string()).c_str(), nullptr, 2, 2, 2, 1, nullptr),
              E_INVALIDARG);
  }
  // One check after the loop covers the four calls, as none of them may create the file.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(ImageEncoderTest, UnknownTypesAreRefusedBeforeAnyFolderIsMade) {
  const auto pixels = BgraPattern(16, 16);
  // There are two kinds of refusal: 4 and 5 give E_INVALIDARG, while 6 and -1 give E_NOTIMPL. Both
  // log the same message with the number.
  const struct {
    INT type;
    HRESULT expected;
  } cases[] = {{4, E_INVALIDARG}, {5, E_INVALIDARG}, {6, E_NOTIMPL}, {-1, E_NOTIMPL}};
  for (const auto& c : cases) {
    // The folder "new" does not exist yet, so finding it afterwards would mean that folders were
    // made before the type was checked.
    const std::filesystem::path file = folder_.File("new/still.img");
    EXPECT_EQ(SaveBgra(pixels, 16, 16, c.type, nullptr, file), c.expected) << c.type;
    EXPECT_FALSE(std::filesystem::exists(folder_.File("new"))) << c.type;
    EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Error, L"unknown image type : " + std::to_wstring(c.type)));
  }
}

TEST_F(ImageEncoderTest, MakesMissingFoldersAndFailsWhereNoneCanBeMade) {
  const auto pixels = BgraPattern(16, 16);
  const std::filesystem::path nested = folder_.File("a/b/c/still.png");
  EXPECT_EQ(SaveBgra(pixels, 16, 16, RovaImage_Png, nullptr, nested), S_OK);
  EXPECT_TRUE(std::filesystem::is_regular_file(nested));

  // A regular file now stands where the next path needs a folder, so creating that folder fails
  // whatever the permissions are. The temporary stream closes the file at the end of the
  // statement.
  std::ofstream(folder_.File("plain")) << "x";
  EXPECT_EQ(SaveBgra(pixels, 16, 16, RovaImage_Png, nullptr, folder_.File("plain/still.png")), E_FAIL);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Error, L"directory not found : "));
}

TEST_F(ImageEncoderTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const std::filesystem::path file = folder_.File("kept.bmp");
  std::ofstream(file) << "old picture";
  // A file-size limit makes the write fail part-way, as a full disk would.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &original), 0);
  rlimit limited = original;
  // The 64x64 picture needs at least 64 * 64 * 3 = 12288 bytes, so writing stops after it has
  // begun. Only the soft limit is lowered, because an unprivileged process could not raise the
  // hard limit again.
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const HRESULT hr = SaveBgra(BgraPattern(64, 64), 64, 64, RovaImage_Bmp, nullptr, file);
  // Both settings apply to the whole process, so they are put back before any check can leave the
  // test. The limit goes first, while the signal is still ignored: by default SIGXFSZ ends the
  // process.
  setrlimit(RLIMIT_FSIZE, &original);
  std::signal(SIGXFSZ, previous);

  EXPECT_TRUE(FAILED(hr));
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old picture");
  // The one entry left is kept.bmp itself; a leftover temporary file would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1);
}

TEST_F(ImageEncoderTest, ASuccessfulWriteReplacesTheOldFile) {
  const std::filesystem::path file = folder_.File("replaced.png");
  std::ofstream(file) << "old picture";
  ASSERT_EQ(SaveBgra(BgraPattern(16, 16), 16, 16, RovaImage_Png, nullptr, file), S_OK);
  EXPECT_EQ(Identify(file, "%m %w %h"), "PNG 16 16");
  // Replacing must not leave a second file beside the picture either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1);
}

// Rows of one grey level each: row y holds 10 * y.
std::vector<BYTE> RowLevels(int width, int height) {
  std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      BYTE* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      // Six rows hold 5, 15, 25, 35, 45 and 55. Levels fit in a byte up to row 25, which holds
      // 255.
      p[0] = p[1] = p[2] = static_cast<BYTE>(10 * y + 5);
      p[3] = 255;
    }
  return pixels;
}

// Takes the blue byte of the first pixel in each row. This stands for the whole row only because
// RowLevels makes rows flat and grey; the buffer must have no row padding.
std::vector<int> FirstColumnLevels(const std::vector<BYTE>& bgra, int width, int height) {
  std::vector<int> levels;
  for (int y = 0; y < height; ++y) levels.push_back(bgra[static_cast<std::size_t>(y) * width * 4]);
  return levels;
}

TEST_F(ImageEncoderTest, RebuildsInterlacedRowsFromOneField) {
  constexpr int kWidth = 16;
  constexpr int kHeight = 6;
  const auto pixels = RowLevels(kWidth, kHeight);
  // The levels rise evenly, so an inner row rebuilt from its neighbours keeps its value: 5 and 25
  // average to 15. The difference shows in the edge rows, which have one neighbour. Copying turns
  // the last row from 55 into 45 or the first from 5 into 15; blending gives (5 + 15) / 2 = 10 and
  // (45 + 55) / 2 = 50.
  const struct {
    INT fieldOrder;
    INT interpolation;
    std::vector<int> levels;
  } cases[] = {
      {0, 1, {5, 15, 25, 35, 45, 45}},   // odd rows from their neighbours, last row copied
      {1, 2, {15, 15, 25, 35, 45, 55}},  // row 0 copied, even rows from their neighbours
      {0, 3, {10, 15, 25, 35, 45, 50}},  // every row blended with its neighbours
      {2, 1, {5, 15, 25, 35, 45, 55}},   // progressive: unchanged
      {0, 0, {5, 15, 25, 35, 45, 55}},   // no interpolation
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = folder_.File("fields.png");
    // PNG is lossless and the pixels are square, so neither compression nor scaling disturbs the
    // row levels.
    ASSERT_EQ(SaveBgra(pixels, kWidth, kHeight, RovaImage_Png, nullptr, file, nullptr, nullptr, c.fieldOrder,
                       c.interpolation),
              S_OK);
    EXPECT_EQ(FirstColumnLevels(FfmpegDecode(file, "bgra"), kWidth, kHeight), c.levels)
        << c.fieldOrder << "/" << c.interpolation;
  }
}

// Here size, display ratio and field order are not passed as arguments but come from the format
// attached to the frame.
TEST_F(ImageEncoderTest, WritesAFrameWithItsOwnFormat) {
  platform::ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(format->SetFourCC(VideoFourCC_NV12), S_OK);
  format->SetSize(RovaMakePair(64, 48));
  ASSERT_EQ(format->SetDisplayAspectRatio(RovaMakePair(16, 9)), S_OK);
  format->SetFieldOrder(2);
  platform::ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  platform::ComPtr<IRovaVideoFrameFiller> filler;
  ASSERT_EQ(CreateRovaVideoFrameFiller(filler.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(filler->FillFrame(frame.Get(), nullptr), S_OK);

  const std::filesystem::path file = folder_.File("frame.png");
  UINT64 written = 0;
  ASSERT_EQ(
      encoder_->SaveFileFromVideoFrame(frame.Get(), RovaImage_Png, 0, nullptr,
                                       platform::Utf8ToWide(file.string()).c_str(), nullptr, 1, 1, 1, 1, &written),
      S_OK);
  // No size was given, so the 64x48 picture keeps its width and 16:9 leaves 64 * 9 / 16 = 36 rows.
  EXPECT_EQ(written, RovaMakePair(64, 36));
  const std::vector<BYTE> decoded = FfmpegDecode(file, "bgra");
  // Must hold before the loop, which reads the buffer in steps of four bytes. The loop allows a
  // sum of 3 over blue, green and red, room for a rounding step in each channel.
  ASSERT_EQ(decoded.size(), std::size_t{64} * 36 * 4);
  // Video black is black in the file.
  for (std::size_t i = 0; i < decoded.size(); i += 4) ASSERT_LE(decoded[i] + decoded[i + 1] + decoded[i + 2], 3);
}

}  // namespace
