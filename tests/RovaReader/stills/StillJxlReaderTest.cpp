// The JPEG XL reader over files made by cjxl: 8- and 16-bit stills and
// animations held against djxl's decode,
// a library that cannot be loaded, and a file that ends before the image
// asked for.

#include <string>

#include "RovaReader/stills/CLibjxlReader.h"
#include "StillFormatFixture.h"

namespace {

using Level = RecordingLogger::Level;

// MakePng, FfmpegFrames and ReadBgra share this size; the alpha test writes 64x48 out in its own
// command and has to change with it.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

bool MakePng(const std::filesystem::path& file, const std::string& pixelFormat, const std::string& rate = "25",
             int frames = 1) {
  std::vector<std::string> arguments{
      "ffmpeg",    "-v",
      "error",     "-y",
      "-f",        "lavfi",
      "-i",        "testsrc=rate=" + rate + ":size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight),
      "-frames:v", std::to_string(frames),
      "-pix_fmt",  pixelFormat};
  // For several frames the animated PNG muxer is named, since the .png ending alone selects the
  // one for separate images. The option must stand before the file name, because ffmpeg applies
  // options to the output that follows them.
  if (frames > 1) arguments.insert(arguments.end(), {"-f", "apng"});
  arguments.push_back(file.string());
  return Make(arguments);
}

// Distance 0 is lossless, so the source PNG can serve as a reference too; effort 1 is the fastest.
bool MakeJxl(const std::filesystem::path& source, const std::filesystem::path& file) {
  return Make({"cjxl", "-d", "0", "-e", "1", source.string(), file.string()});
}

// Cuts ffmpeg's unbroken output into frames of 64 * 48 * 4 = 12288 bytes; a shorter tail is
// dropped, so callers check the count.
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

// Only the decoder's path is replaced, which ties the failure to that one library.
HRESULT MakeWithMissingLibrary(IRovaFileReader** out, IRovaLogger* logger) {
  JxlLibraryPaths paths = InstalledJxlLibraries();
  paths.decoder = "/nonexistent/libjxl.so.0";
  return platform::CreateComObject<CLibjxlReader>(out, platform::NoInit{}, logger, paths);
}

class StillJxlReaderTest : public StillFormatTest {
 protected:
  StillJxlReaderTest() : StillFormatTest(&CLibjxlReader::CreateInstance) {}

  Bytes ReadBgra(INT index) { return Read(index, VideoFourCC_BGRA, {{kWidth * 4, kHeight}}); }
};

TEST_F(StillJxlReaderTest, StillsReportTheirDepthAndMatchDjxl) {
  struct Case {
    const char* name;
    const char* pixelFormat;
    UINT fourCC;
    INT bitDepth;
    int bytesPerSample;
  };
  // The 16-bit case is read as A64L, four samples of 2 bytes a pixel, so a row is 64 * 4 * 2 = 512
  // bytes.
  const Case cases[] = {
      {"rgb8", "rgb24", VideoFourCC_BGRA, 8, 1},
      {"rgb16", "rgb48be", VideoFourCC_A64L, 16, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    const auto source = folder_.File(std::string(c.name) + ".png");
    const auto file = folder_.File(std::string(c.name) + ".jxl");
    const auto decoded = folder_.File(std::string(c.name) + ".ppm");
    ASSERT_TRUE(MakePng(source, c.pixelFormat));
    ASSERT_TRUE(MakeJxl(source, file));
    // djxl is asked for the case's own depth, so that its PPM has samples as wide as those read
    // from the reader.
    ASSERT_TRUE(Make({"djxl", file.string(), decoded.string(), "--bits_per_sample=" + std::to_string(c.bitDepth)}));
    ASSERT_EQ(Open(file), S_OK) << LogText();
    EXPECT_EQ(VideoCode(), static_cast<UINT>(RovaVideo_JpegXl));
    EXPECT_EQ(Frames(), 1);
    const auto info = Info();
    EXPECT_EQ(info->GetFourCC(), c.fourCC);
    EXPECT_EQ(info->GetBitDepth(), c.bitDepth);
    EXPECT_EQ(info->GetFrameRate(), RovaMakePair(30000, 1001));
    EXPECT_FALSE(logger_->Contains(Level::Warn, L"unknown bitdepth"));
    // The PPM carries no alpha, so the reference is filled in as opaque and the reader must return
    // opaque pixels as well.
    const Bytes expected = BgraFromNetpbm(ReadNetpbm(decoded));
    const Bytes read = Read(0, c.fourCC, {{kWidth * 4 * c.bytesPerSample, kHeight}});
    // The width of comparison matters: taken byte by byte, 0x00ff and 0x0100 would seem 255 apart,
    // though the samples differ by 1.
    EXPECT_LE(c.bytesPerSample == 2 ? LargestDifference16(read, expected) : LargestDifference8(read, expected), 1);
    // The same frame again comes from the picture already decoded.
    EXPECT_EQ(Read(0, c.fourCC, {{kWidth * 4 * c.bytesPerSample, kHeight}}), read);
  }
}

TEST_F(StillJxlReaderTest, ColoursWithAlphaComeMultipliedByIt) {
  const auto source = folder_.File("alpha.png");
  const auto file = folder_.File("alpha.jxl");
  // Half-transparent orange.
  ASSERT_TRUE(Make({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0xff8000@0.5:size=64x48,format=rgba",
                    "-frames:v", "1", "-pix_fmt", "rgba", source.string()}));
  ASSERT_TRUE(MakeJxl(source, file));
  ASSERT_EQ(Open(file), S_OK) << LogText();
  const Bytes read = ReadBgra(0);
  // The bytes are blue, green, red and alpha. Alpha 0.5 is about 128, so red 255 becomes 128,
  // green 128 becomes 128 * 128 / 255, about 64, and blue stays 0.
  EXPECT_EQ(read[0], 0);
  EXPECT_NEAR(read[1], 64, 1);
  EXPECT_NEAR(read[2], 128, 1);
  EXPECT_NEAR(read[3], 128, 1);
}

TEST_F(StillJxlReaderTest, AnAnimationShowsEachFrameAtItsRate) {
  const auto source = folder_.File("anim.png");
  const auto file = folder_.File("anim.jxl");
  ASSERT_TRUE(MakePng(source, "rgb24", "25", 5));
  ASSERT_TRUE(MakeJxl(source, file));
  ASSERT_EQ(Open(file), S_OK) << LogText();
  EXPECT_EQ(Frames(), 5);
  EXPECT_EQ(Info()->GetFrameRate(), RovaMakePair(25, 1));
  EXPECT_TRUE(logger_->Contains(Level::Info, L"Animation format file detected. The number of frames is 5."));
  // djxl's frames, through an animated PNG.
  const auto decoded = folder_.File("decoded.apng");
  ASSERT_TRUE(Make({"djxl", file.string(), decoded.string()}));
  const std::vector<Bytes> expected = FfmpegFrames(decoded);
  ASSERT_EQ(expected.size(), 5u);
  // The order covers a step forward, a skip over frame 2, a jump back to it, and the same frame
  // twice.
  for (const INT index : {0, 1, 3, 4, 2, 2}) {
    SCOPED_TRACE(index);
    EXPECT_LE(LargestDifference8(ReadBgra(index), expected[static_cast<std::size_t>(index)]), 1);
  }
  EXPECT_EQ(TryRead(5, 0), E_FAIL);
}

TEST_F(StillJxlReaderTest, AFileEndingBeforeTheImageAskedForGivesNoPicture) {
  // A numbered run of an animation of three images followed by a still: the
  // run's second frame asks the still for its second image.
  const auto animation = folder_.File("run_1.png");
  ASSERT_TRUE(MakePng(animation, "rgb24", "25", 3));
  ASSERT_TRUE(MakeJxl(animation, folder_.File("run_1.jxl")));
  const auto still = folder_.File("run_2.png");
  ASSERT_TRUE(MakePng(still, "rgb24"));
  ASSERT_TRUE(MakeJxl(still, folder_.File("run_2.jxl")));
  // In a numbered run each file counts as one frame, so the two files give two frames although the
  // first holds three images.
  ASSERT_EQ(Open(folder_.File("run_1.jxl"), RovaOpen_StillSequence), S_OK);
  EXPECT_EQ(Frames(), 2);
  // Index 1 selects run_2.jxl and also image 1 within it, but that file has only image 0.
  EXPECT_EQ(TryRead(1, 0), E_FAIL);
  // The reader goes on serving the frames that exist.
  EXPECT_LE(LargestDifference8(ReadBgra(0), FfmpegFrames(animation).at(0)), 1);
}

TEST_F(StillJxlReaderTest, ASizeOutOfBoundsIsRefusedBeforeAnythingIsSizedFromIt) {
  const auto source = folder_.File("narrow.png");
  const auto file = folder_.File("narrow.jxl");
  // The width is one below the least allowed and the height exactly at it, so the width alone
  // causes the refusal.
  ASSERT_TRUE(Make({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=15x16", "-frames:v", "1",
                    "-pix_fmt", "rgb24", source.string()}));
  ASSERT_TRUE(MakeJxl(source, file));
  EXPECT_EQ(Open(file), E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Warn, L"unsupported frame size. min size is (16, 16)"));
  // The missing message shows that Open gave up before it came to making the video info.
  EXPECT_FALSE(logger_->Contains(Level::Info, L"CreateVideoInfo()"));
}

TEST_F(StillJxlReaderTest, WithoutTheLibraryNoFileOpens) {
  const auto source = folder_.File("still.png");
  const auto file = folder_.File("still.jxl");
  ASSERT_TRUE(MakePng(source, "rgb24"));
  ASSERT_TRUE(MakeJxl(source, file));
  IRovaFileReader* raw = nullptr;
  // Making the reader succeeds without the library; the failure comes at Open. The fixture's
  // logger is passed on so that its message can be checked below.
  ASSERT_EQ(MakeWithMissingLibrary(&raw, logger_.Get()), S_OK);
  reader_ = platform::ComPtr<IRovaFileReader>(raw);
  // Gives up the reference that came with raw, leaving reader_ to hold the object. It must follow
  // the line above, or the reader could be destroyed before reader_ has it.
  raw->Release();
  EXPECT_EQ(Open(file), E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Error, L"LoadLibrary(/nonexistent/libjxl.so.0) failed"));
  EXPECT_EQ(Frames(), 0);
  // Asked again, the reader answers the same without a crash.
  EXPECT_EQ(Open(file), E_FAIL);
}

}  // namespace
