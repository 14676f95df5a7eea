// The WebP reader over files made by cwebp, img2webp and webpmux: a still
// against dwebp's decode, animations against the frames they were made of
// at the rate of their durations, and frames that dispose to the
// background, read in order and after jumps back.

#include <string>

#include "RovaReader/stills/CLibwebpReader.h"
#include "StillFormatFixture.h"

namespace {

using Level = RecordingLogger::Level;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

bool MakePng(const std::filesystem::path& file, const std::string& source, int frame = 0) {
  return Make({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-vf",
               "select=eq(n\\," + std::to_string(frame) + ")", "-frames:v", "1", "-pix_fmt", "rgb24", file.string()});
}

std::string TestPattern() { return "testsrc=rate=10:size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight); }

// In RGB from the start, so the colour is exact.
std::string Colour(const std::string& colour, int width, int height) {
  return "color=c=" + colour + ":size=" + std::to_string(width) + "x" + std::to_string(height) + ",format=rgb24";
}

Bytes FfmpegBgra(const std::filesystem::path& file) {
  return Output({"ffmpeg", "-v", "error", "-i", file.string(), "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
}

class StillWebpReaderTest : public StillFormatTest {
 protected:
  StillWebpReaderTest() : StillFormatTest(&CLibwebpReader::CreateInstance) {}

  Bytes ReadBgra(INT index) { return Read(index, VideoFourCC_BGRA, {{kWidth * 4, kHeight}}); }

  // Frames of ffmpeg's test pattern as PNG files.
  std::vector<std::filesystem::path> PatternFrames(int count) {
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < count; ++i) {
      files.push_back(folder_.File("pattern" + std::to_string(i) + ".png"));
      EXPECT_TRUE(MakePng(files.back(), TestPattern(), i));
    }
    return files;
  }
};

TEST_F(StillWebpReaderTest, AStillMatchesDwebp) {
  const auto source = folder_.File("still.png");
  const auto file = folder_.File("still.webp");
  const auto decoded = folder_.File("still.pam");
  ASSERT_TRUE(MakePng(source, TestPattern()));
  ASSERT_TRUE(Make({"cwebp", "-quiet", "-q", "80", source.string(), "-o", file.string()}));
  ASSERT_TRUE(Make({"dwebp", "-quiet", file.string(), "-pam", "-o", decoded.string()}));
  ASSERT_EQ(Open(file), S_OK) << LogText();
  EXPECT_EQ(VideoCode(), static_cast<UINT>(RovaVideo_WebP));
  EXPECT_EQ(Frames(), 1);
  const auto info = Info();
  EXPECT_EQ(info->GetFourCC(), static_cast<UINT>(VideoFourCC_BGRA));
  EXPECT_EQ(info->GetSize(), RovaMakePair(kWidth, kHeight));
  EXPECT_EQ(info->GetFrameRate(), RovaMakePair(30000, 1001));
  EXPECT_LE(LargestDifference8(ReadBgra(0), BgraFromNetpbm(ReadNetpbm(decoded))), 1);
}

TEST_F(StillWebpReaderTest, AnimationsShowTheirFramesAtTheRateOfTheirDurations) {
  const std::vector<std::filesystem::path> sources = PatternFrames(4);
  struct Case {
    const char* duration;
    UINT64 rate;
  };
  // Frames without a duration are shown for 100 ms, as browsers show them.
  const Case cases[] = {{"100", RovaMakePair(10, 1)},
                        {"33", RovaMakePair(30, 1)},
                        {"2000", RovaMakePair(1, 1)},
                        {"0", RovaMakePair(10, 1)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.duration);
    Renew();
    const auto file = folder_.File(std::string("anim") + c.duration + ".webp");
    const auto made = folder_.File("made.webp");
    // img2webp refuses a duration of 0; webpmux sets it.
    std::vector<std::string> arguments{"img2webp", "-lossless", "-d", "100"};
    for (const auto& source : sources) arguments.push_back(source.string());
    arguments.insert(arguments.end(), {"-o", made.string()});
    ASSERT_TRUE(Make(arguments));
    ASSERT_TRUE(Make({"webpmux", "-duration", c.duration, made.string(), "-o", file.string()}));
    ASSERT_EQ(Open(file), S_OK) << LogText();
    EXPECT_EQ(Frames(), 4);
    EXPECT_EQ(Info()->GetFrameRate(), c.rate);
    EXPECT_TRUE(logger_->Contains(Level::Info, L"Animation format file detected. The number of frames is 4."));
    // In order, the same again, then back to the start and forward.
    for (const INT index : {0, 1, 2, 2, 3, 1, 0, 3}) {
      SCOPED_TRACE(index);
      EXPECT_LE(LargestDifference8(ReadBgra(index), FfmpegBgra(sources[static_cast<std::size_t>(index)])), 1);
    }
    EXPECT_EQ(TryRead(4, 0), E_FAIL);
  }
}

// Rectangles of one colour each, painted in order on transparent black.
struct Paint {
  int x;
  int y;
  int width;
  int height;
  BYTE blue;
  BYTE green;
  BYTE red;
};
Bytes Canvas(const std::vector<Paint>& paints) {
  Bytes canvas(std::size_t{kWidth} * kHeight * 4, 0);
  for (const Paint& paint : paints)
    for (int y = paint.y; y < paint.y + paint.height; ++y)
      for (int x = paint.x; x < paint.x + paint.width; ++x) {
        BYTE* pixel = &canvas[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4];
        pixel[0] = paint.blue;
        pixel[1] = paint.green;
        pixel[2] = paint.red;
        // Black paints transparent black: what a disposed area shows.
        pixel[3] = paint.blue == 0 && paint.green == 0 && paint.red == 0 ? 0 : 255;
      }
  return canvas;
}

TEST_F(StillWebpReaderTest, FramesDisposedToTheBackgroundLeaveItTransparent) {
  const Paint blueCanvas{0, 0, kWidth, kHeight, 255, 0, 0};
  const Paint redCorner{0, 0, 32, 24, 0, 0, 255};
  const Paint greenCorner{32, 24, 32, 24, 0, 255, 0};
  struct Frame {
    const char* colour;
    Paint paint;
    const char* options;  // webpmux's duration, offset, dispose and blend
  };
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    std::vector<std::vector<Paint>> shown;
    std::vector<INT> order;
  };
  const Case cases[] = {
      // The whole canvas disposed: the next frame starts from nothing.
      {"whole",
       {{"blue", blueCanvas, "+100+0+0+1-b"},
        {"red", redCorner, "+100+0+0+0-b"},
        {"lime", greenCorner, "+100+32+24+0+b"}},
       {{blueCanvas}, {redCorner}, {redCorner, greenCorner}},
       {2, 0, 1, 2, 1}},
      // Only the red corner is disposed; the blue around it stays.
      {"corner",
       {{"blue", blueCanvas, "+100+0+0+0-b"},
        {"red", redCorner, "+100+0+0+1+b"},
        {"lime", greenCorner, "+100+32+24+0+b"}},
       {{blueCanvas}, {blueCanvas, redCorner}, {blueCanvas, {0, 0, 32, 24, 0, 0, 0}, greenCorner}},
       {0, 1, 2, 1, 2}},
      // A first frame smaller than the canvas: going back to it leaves
      // nothing of the later frames.
      {"small-first",
       {{"red", redCorner, "+100+0+0+0-b"}, {"lime", greenCorner, "+100+32+24+0+b"}},
       {{redCorner}, {redCorner, greenCorner}},
       {1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    std::vector<std::string> arguments{"webpmux"};
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const Frame& frame = c.frames[i];
      const std::string stem = std::string(c.name) + std::to_string(i);
      const auto png = folder_.File(stem + ".png");
      const auto webp = folder_.File(stem + ".webp");
      ASSERT_TRUE(MakePng(png, Colour(frame.colour, frame.paint.width, frame.paint.height)));
      ASSERT_TRUE(Make({"cwebp", "-quiet", "-lossless", png.string(), "-o", webp.string()}));
      arguments.insert(arguments.end(), {"-frame", webp.string(), frame.options});
    }
    const auto file = folder_.File(std::string(c.name) + ".webp");
    arguments.insert(arguments.end(), {"-o", file.string()});
    ASSERT_TRUE(Make(arguments));
    ASSERT_EQ(Open(file), S_OK) << LogText();
    ASSERT_EQ(Frames(), static_cast<INT>(c.frames.size()));
    for (const INT index : c.order) {
      SCOPED_TRACE(index);
      EXPECT_EQ(LargestDifference8(ReadBgra(index), Canvas(c.shown[static_cast<std::size_t>(index)])), 0);
    }
  }
}

TEST_F(StillWebpReaderTest, AFileThatIsNoWebpDoesNotOpen) {
  const auto file = folder_.File("broken.webp");
  WriteFileBytes(file, Bytes(128, 0x17));
  EXPECT_EQ(Open(file), E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Error, L"Demux error"));
  EXPECT_EQ(Frames(), 0);
}

}  // namespace
