// The GIF reader over files made by ffmpeg: frame counts, the rate taken
// from the first frame's delay, and every frame's pixels held against
// ffmpeg's own decode, in order and after a jump back.

#include <string>

#include "RovaReader/stills/CStillGdiplusReader.h"
#include "StillFormatFixture.h"

namespace {

using Level = RecordingLogger::Level;

// The generated pictures, the splitting of ffmpeg's output and ReadBgra all rest on this size. The
// test that writes 64x48 out in its own command has to change with it.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

bool MakeGif(const std::filesystem::path& file, const std::string& rate, int frames) {
  return Make({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
               "testsrc=size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":rate=" + rate, "-frames:v",
               std::to_string(frames), file.string()});
}

// Sets the first frame's delay as the file stores it.
void SetFirstDelay(const std::filesystem::path& file, int hundredths) {
  // The first match belongs to the first frame, so later delays stay as encoded. The delay is
  // stored low byte first: 300 would be written as 0x2c 0x01.
  Bytes bytes = ReadFileBytes(file);
  const BYTE control[]{0x21, 0xf9, 0x04};
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(control), std::end(control));
  ASSERT_NE(at, bytes.end());
  at[4] = static_cast<BYTE>(hundredths & 0xff);
  at[5] = static_cast<BYTE>(hundredths >> 8);
  WriteFileBytes(file, bytes);
}

// Passthrough makes ffmpeg give each stored frame once, where a constant output rate could repeat
// or drop some. The output has no separators, so it is cut every 64 * 48 * 4 = 12288 bytes.
std::vector<Bytes> FfmpegFrames(const std::filesystem::path& file) {
  const Bytes all = Output({"ffmpeg", "-v", "error", "-i", file.string(), "-fps_mode", "passthrough", "-f", "rawvideo",
                            "-pix_fmt", "bgra", "-"});
  const std::size_t size = std::size_t{kWidth} * kHeight * 4;
  std::vector<Bytes> frames;
  for (std::size_t at = 0; at + size <= all.size(); at += size)
    frames.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                        all.begin() + static_cast<std::ptrdiff_t>(at + size));
  return frames;
}

class StillGifReaderTest : public StillFormatTest {
 protected:
  StillGifReaderTest() : StillFormatTest(&CStillGdiplusReader::CreateInstance) {}

  // BGRA is a single plane, here 48 rows of 256 bytes.
  Bytes ReadBgra(INT index) { return Read(index, VideoFourCC_BGRA, {{kWidth * 4, kHeight}}); }
};

TEST_F(StillGifReaderTest, TakesTheRateFromTheFirstDelayAndMatchesFfmpegsFrames) {
  struct Case {
    const char* name;
    const char* rate;
    int frames;
    int firstDelay;  // hundredths of a second written over the encoder's; -1 keeps it
    UINT64 expectedRate;
    const wchar_t* period;
  };
  // The expected rates are whole frames per second and at least 1. GIF counts delays in
  // hundredths, so 30 fps is stored as 3, or 30 ms, and 1000 / 30 gives 33; 2000 ms would give 0
  // and is held at 1. A single picture has no period line and takes 30000/1001.
  const Case cases[] = {
      {"25fps", "25", 6, -1, RovaMakePair(25, 1), L"Display period is 40ms per frame"},
      {"30fps", "30", 6, -1, RovaMakePair(33, 1), L"Display period is 30ms per frame"},
      {"slow", "1/2", 3, -1, RovaMakePair(1, 1), L"Display period is 2000ms per frame"},
      // A delay of 0 is shown as 100 ms, as browsers show it.
      {"untimed", "25", 4, 0, RovaMakePair(10, 1), L"Display period is 100ms per frame"},
      {"still", "25", 1, -1, RovaMakePair(30000, 1001), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    const auto file = folder_.File(std::string(c.name) + ".gif");
    ASSERT_TRUE(MakeGif(file, c.rate, c.frames));
    // The delay has to be changed before Open, which takes the rate from it.
    if (c.firstDelay >= 0) SetFirstDelay(file, c.firstDelay);
    ASSERT_EQ(Open(file), S_OK);
    EXPECT_EQ(VideoCode(), static_cast<UINT>(RovaVideo_Gif));
    EXPECT_EQ(Frames(), c.frames);
    const auto info = Info();
    EXPECT_EQ(info->GetFourCC(), static_cast<UINT>(VideoFourCC_BGRA));
    EXPECT_EQ(info->GetSize(), RovaMakePair(kWidth, kHeight));
    EXPECT_EQ(info->GetFrameRate(), c.expectedRate);
    if (c.period) {
      EXPECT_TRUE(logger_->Contains(Level::Info, c.period));
    }
    // The animation message must appear for several frames and must be absent for one.
    EXPECT_EQ(logger_->Contains(Level::Info, L"Animation format file detected."), c.frames > 1);

    const std::vector<Bytes> expected = FfmpegFrames(file);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(c.frames));
    // Colours may differ by 1 a byte between the two decoders.
    for (int frame = 0; frame < c.frames; ++frame)
      EXPECT_LE(LargestDifference8(ReadBgra(frame), expected[static_cast<std::size_t>(frame)]), 1) << frame;
    // Back to a frame before the current one: decoded again from the first.
    EXPECT_LE(LargestDifference8(ReadBgra(c.frames / 2), expected[static_cast<std::size_t>(c.frames / 2)]), 1);
    // Frames count from 0, so the index equal to the count is the first one past the end.
    EXPECT_EQ(TryRead(c.frames, 0), E_FAIL);
  }
}

// RovaOpen_StillSequence makes each file one frame of a numbered run. This name has no number, so
// the run is one file long and the other three images of the animation cannot be reached.
TEST_F(StillGifReaderTest, WithNumberedRunsAnAnimationShowsItsFirstFrame) {
  const auto file = folder_.File("clip.gif");
  ASSERT_TRUE(MakeGif(file, "25", 4));
  ASSERT_EQ(Open(file, RovaOpen_StillSequence), S_OK);
  EXPECT_EQ(Frames(), 1);
  EXPECT_EQ(TryRead(1, 0), E_FAIL);
  // Using at(0) throws if ffmpeg gave no frame, where an index would read outside the vector.
  EXPECT_LE(LargestDifference8(ReadBgra(0), FfmpegFrames(file).at(0)), 1);
}

TEST_F(StillGifReaderTest, AnotherStillFormatOpensAsItsOnePicture) {
  const auto file = folder_.File("picture.gif");
  // The muxer and codec are named because the .gif ending would otherwise make ffmpeg write a GIF.
  // The reader has to go by the content and report PNG.
  ASSERT_TRUE(Make({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", "-f",
                    "image2", "-c:v", "png", "-pix_fmt", "rgb24", file.string()}));
  ASSERT_EQ(Open(file), S_OK) << LogText();
  EXPECT_EQ(VideoCode(), static_cast<UINT>(RovaVideo_Png));
  EXPECT_EQ(Frames(), 1);
  EXPECT_EQ(Info()->GetFrameRate(), RovaMakePair(30000, 1001));
  const Bytes expected =
      Output({"ffmpeg", "-v", "error", "-i", file.string(), "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
  EXPECT_LE(LargestDifference8(ReadBgra(0), expected), 1);
}

TEST_F(StillGifReaderTest, AFileOfNoStillFormatDoesNotOpen) {
  const auto file = folder_.File("noise.gif");
  WriteFileBytes(file, Bytes(200, 0x5a));
  EXPECT_EQ(Open(file), E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Error, L"file open failed : "));
  // Even after a failed open the count is answered with S_OK, and is 0.
  EXPECT_EQ(Frames(), 0);
}

}  // namespace
