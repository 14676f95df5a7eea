// The reader of the common still formats over files made by ffmpeg and
// ImageMagick: formats and frame counts, numbered runs, size limits, and
// pixels held against ffmpeg's own decode.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RovaReader.h"
#include "RovaReader/bridge/ReaderFactories.h"
#include "RovaReader/stills/CStillWicReader.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using Bytes = std::vector<BYTE>;
using Level = RecordingLogger::Level;

// Returns a bool so that callers can wrap it in ASSERT_TRUE and stop at once; the EXPECT_EQ here
// only records the failure, with what the tool wrote to its error output. arguments must hold at
// least the program name.
bool Make(const std::vector<std::string>& arguments) {
  const ProgramResult result = RunProgram(arguments);
  EXPECT_EQ(result.exitCode, 0) << arguments[0] << ": " << result.errors;
  return result.exitCode == 0;
}

// One picture of ffmpeg's test pattern written as file in pixelFormat.
bool MakeStill(const std::filesystem::path& file, int width, int height, const std::string& pixelFormat,
               const std::vector<std::string>& options = {}) {
  // ffmpeg applies output options to the next output file it is given, so the extra options have
  // to come before the file name, which goes last.
  std::vector<std::string> arguments{
      "ffmpeg",    "-v",    "error",    "-y",
      "-f",        "lavfi", "-i",       "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height),
      "-frames:v", "1",     "-pix_fmt", pixelFormat};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(file.string());
  return Make(arguments);
}

// A plain picture of one colour.
bool MakeColour(const std::filesystem::path& file, int width, int height, const std::string& colour) {
  return Make({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
               // In RGB from the start: a YUV source would round the size to even.
               "color=c=" + colour + ":size=" + std::to_string(width) + "x" + std::to_string(height) + ",format=rgb24",
               "-frames:v", "1", "-pix_fmt", "rgb24", file.string()});
}

// Returns the first frame as raw samples from ffmpeg's standard output, rows packed with no
// padding, the same layout Plane gives. A failed run is recorded as a test failure and whatever
// was written is still returned.
Bytes FfmpegDecode(const std::filesystem::path& file, const std::string& pixelFormat, const std::string& filters = "") {
  std::vector<std::string> arguments{"ffmpeg", "-v", "error", "-i", file.string(), "-frames:v", "1"};
  if (!filters.empty()) {
    arguments.push_back("-vf");
    arguments.push_back(filters);
  }
  // The pixel format has to follow "-pix_fmt" directly, so that option is last in this list.
  for (const char* tail : {"-f", "rawvideo", "-pix_fmt"}) arguments.push_back(tail);
  arguments.push_back(pixelFormat);
  arguments.push_back("-");
  const ProgramResult result = RunProgram(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return {result.output.begin(), result.output.end()};
}

// The largest difference between two pictures of samples of one width.
template <typename Sample>
int LargestDifference(const Bytes& a, const Bytes& b) {
  // A size mismatch fails the test here; the loop then compares only the part both pictures have,
  // so it never reads past the shorter one. Two empty pictures give 0.
  EXPECT_EQ(a.size(), b.size());
  int largest = 0;
  for (std::size_t i = 0; i + sizeof(Sample) <= std::min(a.size(), b.size()); i += sizeof(Sample)) {
    Sample x;
    Sample y;
    // The bytes are copied out instead of being read through a cast pointer, which would break the
    // aliasing rules for 16-bit samples.
    std::memcpy(&x, &a[i], sizeof(Sample));
    std::memcpy(&y, &b[i], sizeof(Sample));
    // Widening to int first keeps the difference signed: 3 and 5 give 2, not a wrapped unsigned
    // value. The braces reject at compile time a sample type that int cannot hold.
    largest = std::max(largest, std::abs(int{x} - int{y}));
  }
  return largest;
}

// Gives each test its own folder, logger and unopened reader. Tests go through Open first, then
// NewFrame or Read, which take the picture's format from the open reader.
class StillWicReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logger_ = RecordingLogger::Create();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a null
    // reader.
    ASSERT_EQ(CStillWicReader::CreateInstance(reader_.ReleaseAndGetAddressOf(), logger_.Get()), S_OK);
  }

  // Hands the result back unchecked, because some tests expect the open to fail. Tests of numbered
  // runs pass RovaOpen_StillSequence in place of the default.
  HRESULT Open(const std::filesystem::path& file, UINT flags = RovaOpen_Still) {
    return reader_->Open(platform::Utf8ToWide(file.string()).c_str(), flags, nullptr, nullptr);
  }

  // Needs an open reader, since the frame is created from the format the reader reports. Each call
  // makes a new frame, so pixels of an earlier read cannot pass for a later one.
  platform::ComPtr<IRovaVideoFrame> NewFrame() {
    platform::ComPtr<IRovaVideoInfo> format;
    EXPECT_EQ(reader_->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    platform::ComPtr<IRovaVideoFrame> frame;
    EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
    return frame;
  }

  // Plane plane of a frame, rows packed without padding.
  static Bytes Plane(IRovaVideoFrame* frame, INT plane, INT rowBytes, INT rows) {
    // Copies rowBytes from each row and steps by the stride, which leaves out any padding at the
    // row ends. For a BGRA row 101 pixels wide rowBytes is 404, whatever the stride is.
    const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
    BYTE* pointer = nullptr;
    INT stride = 0;
    EXPECT_EQ(memory->GetPlanePointer(plane, &pointer), S_OK);
    EXPECT_EQ(memory->GetPlaneLayout(plane, nullptr, &stride, nullptr), S_OK);
    Bytes packed;
    for (INT y = 0; y < rows; ++y) packed.insert(packed.end(), pointer + y * stride, pointer + y * stride + rowBytes);
    return packed;
  }

  // Frame index in fourCC, as packed rows of its first plane.
  Bytes Read(INT index, UINT fourCC, INT bytesPerPixel) {
    // The checks are non-fatal because a function that returns a value cannot use ASSERT. After a
    // failure the bytes that come back may be empty, which the size check in LargestDifference
    // then reports as well.
    const auto frame = NewFrame();
    EXPECT_EQ(reader_->GetVideoBuffer(index, fourCC, frame.Get(), 0), S_OK);
    platform::ComPtr<IRovaVideoInfo> format;
    if (frame->GetVideoInfo(format.ReleaseAndGetAddressOf()) != S_OK) {
      ADD_FAILURE() << "the frame has no format";
      return {};
    }
    // Width and height come from the frame after the read, not from the reader, so the copy
    // follows the format the frame now has.
    return Plane(frame.Get(), 0, format->GetWidth() * bytesPerPixel, format->GetHeight());
  }

  // Members are destroyed in reverse order, so the reader is released before the logger it was
  // given and before the folder with its files.
  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogger> logger_;
  platform::ComPtr<IRovaFileReader> reader_;
};

// One row of the format test: how ffmpeg writes the file, then what the reader must report.
// formatCode is the stream's video format, fourCC the format GetVideoInfo gives, and
// unknownPixelFormat tells whether the warning must appear.
struct FormatCase {
  const char* file;
  const char* pixelFormat;
  std::vector<std::string> options;
  UINT formatCode;
  UINT fourCC;
  bool unknownPixelFormat;
};

TEST_F(StillWicReaderTest, ReportsEachFormatAndMatchesFfmpegsPixels) {
  // Sources with 16 bits per channel must be reported as A64L and the others as BGRA. Palette and
  // grey pictures also come out as BGRA, but with the unknown pixel format warning.
  const FormatCase cases[] = {
      {"rgb.png", "rgb24", {}, RovaVideo_Png, VideoFourCC_BGRA, false},
      {"rgba.png", "rgba", {}, RovaVideo_Png, VideoFourCC_BGRA, false},
      {"deep.png", "rgba64be", {}, RovaVideo_Png, VideoFourCC_A64L, false},
      {"deep-rgb.png", "rgb48be", {}, RovaVideo_Png, VideoFourCC_A64L, false},
      {"palette.png", "pal8", {}, RovaVideo_Png, VideoFourCC_BGRA, true},
      {"grey.png", "gray", {}, RovaVideo_Png, VideoFourCC_BGRA, true},
      {"odd.jpg", "yuvj420p", {"-q:v", "2"}, RovaVideo_Jpeg, VideoFourCC_BGRA, false},
      {"picture.bmp", "bgr24", {}, RovaVideo_Bitmap, VideoFourCC_BGRA, false},
      {"picture32.bmp", "bgra", {}, RovaVideo_Bitmap, VideoFourCC_BGRA, false},
      {"lzw.tif", "rgb24", {"-compression_algo", "lzw"}, RovaVideo_Tiff, VideoFourCC_BGRA, false},
      {"deep.tif", "rgb48le", {}, RovaVideo_Tiff, VideoFourCC_A64L, false},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.file);
    const auto file = folder_.File(c.file);
    // Both sides are odd, so a reader that rounded the size or assumed an even width would fail
    // the size check or shift the rows.
    ASSERT_TRUE(MakeStill(file, 101, 75, c.pixelFormat, c.options));
    ASSERT_EQ(Open(file), S_OK);
    RovaStreamFormat format{};
    ASSERT_EQ(reader_->GetStreamFormat(&format), S_OK);
    EXPECT_EQ(format.video, c.formatCode);
    EXPECT_EQ(format.audio, static_cast<UINT>(RovaAudio_None));
    EXPECT_EQ(format.container, static_cast<UINT>(RovaContainer_Still));
    platform::ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(reader_->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(info->GetFourCC(), c.fourCC);
    EXPECT_EQ(info->GetSize(), RovaMakePair(101, 75));
    EXPECT_EQ(info->GetFrameRate(), RovaMakePair(30000, 1001));
    // Compared for equality, so a warning that is missing and one that should not be there both
    // fail.
    EXPECT_EQ(logger_->Contains(Level::Warn, L"unknown pixel format"), c.unknownPixelFormat);
    INT frames = 0;
    EXPECT_EQ(reader_->GetTotalFrames(&frames), S_OK);
    EXPECT_EQ(frames, 1);

    // A difference of 1 leaves room for rounding, as when JPEG's YUV becomes RGB or 16 bits become
    // 8. Deep pictures are read here too, which tests their conversion to BGRA.
    EXPECT_LE(LargestDifference<std::uint8_t>(Read(0, VideoFourCC_BGRA, 4), FfmpegDecode(file, "bgra")), 1);
    // An 8-bit comparison says little about the low byte of a deep sample, so these pictures are
    // compared again at 16 bits, 8 bytes per pixel.
    if (c.fourCC == VideoFourCC_A64L) {
      EXPECT_LE(LargestDifference<std::uint16_t>(Read(0, VideoFourCC_A64L, 8), FfmpegDecode(file, "bgra64le")), 1);
    }
    // A new logger for each case keeps the warning recorded for palette.png from being found when
    // odd.jpg is checked. The reader is made again because it was given the old logger.
    logger_ = RecordingLogger::Create();
    ASSERT_EQ(CStillWicReader::CreateInstance(reader_.ReleaseAndGetAddressOf(), logger_.Get()), S_OK);
  }
}

TEST_F(StillWicReaderTest, AMultiPageTiffShowsItsFirstPage) {
  const auto first = folder_.File("first.png");
  const auto second = folder_.File("second.png");
  ASSERT_TRUE(MakeColour(first, 32, 24, "red"));
  ASSERT_TRUE(MakeColour(second, 32, 24, "blue"));
  const auto pages = folder_.File("pages.tif");
  // ImageMagick writes the pages in the order of its arguments, so the red picture is page one.
  ASSERT_TRUE(Make({"convert", first.string(), second.string(), pages.string()}));
  // Opened with the run flag on purpose: even then the pages must not count as frames, and
  // pages.tif has no number that could start a run.
  ASSERT_EQ(Open(pages, RovaOpen_StillSequence), S_OK);
  INT frames = 0;
  EXPECT_EQ(reader_->GetTotalFrames(&frames), S_OK);
  EXPECT_EQ(frames, 1);
  // Red and blue differ by 255 in two channels, so showing the second page could not pass the
  // limit of 1.
  EXPECT_LE(LargestDifference<std::uint8_t>(Read(0, VideoFourCC_BGRA, 4), FfmpegDecode(first, "bgra")), 1);
}

TEST_F(StillWicReaderTest, OddPicturesInSubsampledFormatsKeepChromaOutOfTheLumaPlane) {
  const auto file = folder_.File("odd.png");
  ASSERT_TRUE(MakeStill(file, 101, 75, "rgb24"));
  ASSERT_EQ(Open(file), S_OK);
  const auto frame = NewFrame();
  // NV12 stores one chroma pair for each 2 x 2 block of pixels, which does not divide 101 x 75
  // evenly. The frame must still report the full size.
  ASSERT_EQ(reader_->GetVideoBuffer(0, VideoFourCC_NV12, frame.Get(), 0), S_OK);
  platform::ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(format->GetSize(), RovaMakePair(101, 75));

  // The top-left 100 x 74 is ffmpeg's conversion of the same pixels.
  // The reader's format is full range, and so is the frame's.
  const Bytes reference = FfmpegDecode(file, "nv12", "crop=100:74:0:0,scale=out_range=full");
  const Bytes luma = Plane(frame.Get(), 0, 101, 75);
  Bytes cut;
  // Each luma row is 101 bytes; taking 100 from its start drops the last column, and stopping at
  // row 74 drops the last row, which matches the cropped reference.
  for (int y = 0; y < 74; ++y) cut.insert(cut.end(), luma.begin() + y * 101, luma.begin() + y * 101 + 100);
  // In NV12 the luma plane comes first: 100 * 74 = 7400 bytes, followed by 3700 bytes of chroma.
  const Bytes referenceLuma(reference.begin(), reference.begin() + 100 * 74);
  EXPECT_LE(LargestDifference<std::uint8_t>(cut, referenceLuma), 2);
  // RGB takes the whole picture.
  EXPECT_LE(LargestDifference<std::uint8_t>(Read(0, VideoFourCC_BGRA, 4), FfmpegDecode(file, "bgra")), 1);

  // Chroma filters differ at sharp edges; a picture of one colour shows
  // the chroma plane in its place.
  const auto flat = folder_.File("flat.png");
  ASSERT_TRUE(MakeColour(flat, 101, 75, "0x3366CC"));
  ASSERT_EQ(Open(flat), S_OK);
  const auto flatFrame = NewFrame();
  ASSERT_EQ(reader_->GetVideoBuffer(0, VideoFourCC_NV12, flatFrame.Get(), 0), S_OK);
  const Bytes flatReference = FfmpegDecode(flat, "nv12", "crop=100:74:0:0,scale=out_range=full");
  // The chroma plane has half the rows, 74 / 2 = 37, and 50 interleaved pairs of 2 bytes in each,
  // so it is compared with the last 3700 bytes of the reference.
  EXPECT_LE(LargestDifference<std::uint8_t>(Plane(flatFrame.Get(), 1, 100, 37),
                                            Bytes(flatReference.begin() + 100 * 74, flatReference.end())),
            1);
  // The column and row the converter cannot take are black.
  for (int y = 0; y < 75; ++y) EXPECT_EQ(luma[static_cast<std::size_t>(y) * 101 + 100], 16) << y;
  // Row 74 is the last one and starts at byte 74 * 101 = 7474 of the packed plane.
  for (int x = 0; x < 101; ++x) EXPECT_EQ(luma[74 * 101 + static_cast<std::size_t>(x)], 16) << x;
}

// Tests the smallest accepted size and one step below it in each direction. The 16001 x 10 picture
// is too wide and too low at once, and the message about the maximum is the one expected.
TEST_F(StillWicReaderTest, SizeLimitsAreInclusive) {
  const struct {
    int width;
    int height;
    HRESULT expected;
    const wchar_t* log;
  } cases[] = {
      {16, 16, S_OK, nullptr},
      {15, 16, E_FAIL, L"unsupported frame size. min size is (16, 16)"},
      {16, 15, E_FAIL, L"unsupported frame size. min size is (16, 16)"},
      {16001, 10, E_FAIL, L"unsupported frame size. max size is (16000, 16000)"},
  };
  for (const auto& c : cases) {
    // Every case writes over the same file, which ffmpeg's -y option allows.
    const auto file = folder_.File("size.png");
    ASSERT_TRUE(MakeColour(file, c.width, c.height, "green"));
    EXPECT_EQ(Open(file), c.expected) << c.width << "x" << c.height;
    if (c.log) {
      EXPECT_TRUE(logger_->Contains(Level::Warn, c.log)) << c.width << "x" << c.height;
      // A failed open leaves the reader closed.
      INT frames = -1;
      // frames starts at -1, so the 0 must come from the call. The 16 x 16 picture was open before
      // the first refusal; 0 instead of 1 shows that a failed open also drops the earlier file.
      EXPECT_EQ(reader_->GetTotalFrames(&frames), S_OK);
      EXPECT_EQ(frames, 0);
    }
  }
}

TEST_F(StillWicReaderTest, NumberedRunsStartAtTheOpenedFileAndEndAtAGap) {
  const char* colours[] = {"red", "green", "blue", "white", "black"};
  // Number 11 is left out, so a run opened at 7 holds 7, 8, 9 and 10 and must not jump the gap to
  // 12.
  const int numbers[] = {7, 8, 9, 10, 12};
  for (int i = 0; i < 5; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "shot_%04d.png", numbers[i]);
    ASSERT_TRUE(MakeColour(folder_.File(name), 32, 24, colours[i]));
  }
  // This file comes directly before the opened one; if the run were searched backwards too, the
  // count would be 5 and every index would shift by one.
  ASSERT_TRUE(MakeColour(folder_.File("shot_0006.png"), 32, 24, "yellow"));

  ASSERT_EQ(Open(folder_.File("shot_0007.png"), RovaOpen_StillSequence), S_OK);
  INT frames = 0;
  ASSERT_EQ(reader_->GetTotalFrames(&frames), S_OK);
  EXPECT_EQ(frames, 4);
  EXPECT_TRUE(logger_->Contains(Level::Info, L"sequence file detected. sequence count is : 4"));
  // Index 0 is the opened file, so index 3 is number 10. Flat RGB colours need no rounding, so the
  // bytes must be equal. The later frame is read first to show that order does not matter.
  EXPECT_EQ(Read(3, VideoFourCC_BGRA, 4), FfmpegDecode(folder_.File("shot_0010.png"), "bgra"));
  EXPECT_EQ(Read(1, VideoFourCC_BGRA, 4), FfmpegDecode(folder_.File("shot_0008.png"), "bgra"));

  const auto frame = NewFrame();
  // With 4 frames the last index is 3. An index past the end gives E_FAIL and a warning, while a
  // negative one is an invalid argument.
  EXPECT_EQ(reader_->GetVideoBuffer(4, 0, frame.Get(), 0), E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Warn, L"4 frame is out of duration. total duration is 4"));
  EXPECT_EQ(reader_->GetVideoBuffer(-1, 0, frame.Get(), 0), E_INVALIDARG);
  // The most negative INT has no positive counterpart, so it catches a range check that negates
  // the index.
  EXPECT_EQ(reader_->GetVideoBuffer(std::numeric_limits<INT>::min(), 0, frame.Get(), 0), E_INVALIDARG);

  // Without the run flag the same name is one still.
  ASSERT_EQ(Open(folder_.File("shot_0007.png"), RovaOpen_Still), S_OK);
  ASSERT_EQ(reader_->GetTotalFrames(&frames), S_OK);
  EXPECT_EQ(frames, 1);
}

// The next name is made by counting on, not by keeping two digits: after run_99 comes run_100, so
// the run has 2 frames.
TEST_F(StillWicReaderTest, ARunGoesOnPastItsFieldWidth) {
  ASSERT_TRUE(MakeColour(folder_.File("run_99.png"), 32, 24, "red"));
  ASSERT_TRUE(MakeColour(folder_.File("run_100.png"), 32, 24, "blue"));
  ASSERT_EQ(Open(folder_.File("run_99.png"), RovaOpen_StillSequence), S_OK);
  INT frames = 0;
  ASSERT_EQ(reader_->GetTotalFrames(&frames), S_OK);
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(Read(1, VideoFourCC_BGRA, 4), FfmpegDecode(folder_.File("run_100.png"), "bgra"));
}

// Open counts all three files although the second is 48 pixels wide; the size is held against the
// first file only when a frame is read.
TEST_F(StillWicReaderTest, ALaterFileOfAnotherSizeFailsItsFrameOnly) {
  ASSERT_TRUE(MakeColour(folder_.File("cam1.png"), 32, 24, "red"));
  ASSERT_TRUE(MakeColour(folder_.File("cam2.png"), 48, 24, "blue"));
  ASSERT_TRUE(MakeColour(folder_.File("cam3.png"), 32, 24, "green"));
  ASSERT_EQ(Open(folder_.File("cam1.png"), RovaOpen_StillSequence), S_OK);
  const auto frame = NewFrame();
  EXPECT_EQ(reader_->GetVideoBuffer(1, 0, frame.Get(), 0), E_FAIL);
  // The same frame is used again after the failed read, so that failure must not leave the frame
  // or the reader unusable.
  EXPECT_EQ(reader_->GetVideoBuffer(2, 0, frame.Get(), 0), S_OK);
  EXPECT_EQ(Read(2, VideoFourCC_BGRA, 4), FfmpegDecode(folder_.File("cam3.png"), "bgra"));
}

TEST_F(StillWicReaderTest, ARunWithAMissingMiddleFileFailsThatFrame) {
  ASSERT_TRUE(MakeColour(folder_.File("gap1.png"), 32, 24, "red"));
  ASSERT_TRUE(MakeColour(folder_.File("gap2.png"), 32, 24, "blue"));
  ASSERT_EQ(Open(folder_.File("gap1.png"), RovaOpen_StillSequence), S_OK);
  // The file has to go after Open. Removed earlier, it would end the run at one frame, and index 1
  // would be out of range instead of failing on the missing file.
  std::filesystem::remove(folder_.File("gap2.png"));
  const auto frame = NewFrame();
  EXPECT_TRUE(FAILED(reader_->GetVideoBuffer(1, 0, frame.Get(), 0)));
  EXPECT_TRUE(logger_->Contains(Level::Error, L"file open failed : "));
  // The reader stays open.
  EXPECT_EQ(reader_->GetVideoBuffer(0, 0, frame.Get(), 0), S_OK);
}

TEST_F(StillWicReaderTest, RefusesFilesItCannotDecode) {
  const auto text = folder_.File("not-a-picture.png");
  // The temporary stream is destroyed at the end of this statement, so the text is written out and
  // the file closed before Open reads it.
  std::ofstream(text) << "plain text, not a picture";
  EXPECT_TRUE(FAILED(Open(text)));
  EXPECT_TRUE(logger_->Contains(Level::Error, L"cannot decode file : "));
  EXPECT_TRUE(FAILED(Open(folder_.File("missing.png"))));
  // A format of another reader is not read here.
  const auto gif = folder_.File("moving.gif");
  // A valid picture this time, so the refusal must come from its format and not from damaged
  // content.
  ASSERT_TRUE(MakeStill(gif, 32, 24, "pal8"));
  EXPECT_TRUE(FAILED(Open(gif)));
}

TEST_F(StillWicReaderTest, HasNoSoundAndKeepsItsUserDataUntilClose) {
  const auto file = folder_.File("quiet.png");
  ASSERT_TRUE(MakeColour(file, 32, 24, "red"));
  ASSERT_EQ(Open(file), S_OK);
  INT64 length = -1;
  // S_FALSE is a success code, so having no sound is not an error here, and length must still be
  // set to 0. Asking for the audio format, in contrast, fails with E_INVALIDARG.
  EXPECT_EQ(reader_->GetAudioLength(&length), S_FALSE);
  EXPECT_EQ(length, 0);
  platform::ComPtr<IRovaAudioInfo> audio;
  EXPECT_EQ(reader_->GetAudioInfo(audio.ReleaseAndGetAddressOf()), E_INVALIDARG);
  INT delivered = -1;
  BYTE sample = 0x5a;
  EXPECT_EQ(reader_->GetAudioBuffer(0, &sample, 1, &delivered, 0), S_FALSE);
  EXPECT_EQ(delivered, 0);
  // The marker value put in before the call must still be there: with nothing delivered, the
  // buffer stays untouched.
  EXPECT_EQ(sample, 0x5a);
  EXPECT_EQ(platform::QueryAs<IRovaFileReader2>(reader_.Get())->IsActive(), 1);

  platform::ComPtr<IRovaUserData> userData;
  EXPECT_EQ(reader_->GetUserData(userData.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(userData);
  EXPECT_EQ(reader_->Close(), S_OK);
  // The user data belongs to the open file, so asking again after Close fails. The path, on the
  // other hand, can still be read and is an empty string, not null.
  EXPECT_EQ(reader_->GetUserData(userData.ReleaseAndGetAddressOf()), E_FAIL);
  const wchar_t* path = nullptr;
  EXPECT_EQ(reader_->GetPath(&path), S_OK);
  EXPECT_STREQ(path, L"");
}

TEST_F(StillWicReaderTest, TheEnginesTableMakesThisReader) {
  // A name that reads as a numbered pattern opens as the one file it is.
  const auto file = folder_.File("take%03d.jpg");
  // ffmpeg would take %03d in an output name as a pattern to fill in, so the picture is written
  // under a plain name and renamed.
  ASSERT_TRUE(MakeStill(folder_.File("take.jpg"), 64, 48, "yuvj420p"));
  std::filesystem::rename(folder_.File("take.jpg"), file);
  platform::ComPtr<IRovaFileReader> reader;
  // The table is indexed by the reader's kind, so its order must follow ReaderKind. The null
  // logger shows that a reader can be made without one.
  ASSERT_EQ(
      EngineReaderFactories()[static_cast<std::size_t>(ReaderKind::StillWic)](reader.ReleaseAndGetAddressOf(), nullptr),
      S_OK);
  ASSERT_EQ(reader->Open(platform::Utf8ToWide(file.string()).c_str(), RovaOpen_Still, nullptr, nullptr), S_OK);
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_Jpeg));
}

TEST_F(StillWicReaderTest, TheLibrarysBridgeOpensStillsOnlyWhenAllowed) {
  const auto file = folder_.File("bridge.png");
  ASSERT_TRUE(MakeStill(file, 64, 48, "rgb24"));
  const std::wstring path = platform::Utf8ToWide(file.string());
  // Declared before the COM pointers, so these are released first, while the library object still
  // exists.
  platform::Module library;
  ASSERT_EQ(library.Load(L"RovaReader.dll"), S_OK);
  // The type is taken from the declaration in the header, so the pointer follows any change of the
  // signature.
  const auto create = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  ASSERT_TRUE(create);
  platform::ComPtr<IRovaFileReader> bridge;
  ASSERT_EQ(create(bridge.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // Without the still flag the bridge must refuse the picture. The same object then opens it with
  // the flag, so a refusal does not spoil the bridge.
  EXPECT_TRUE(FAILED(bridge->Open(path.c_str(), 0, nullptr, nullptr)));
  ASSERT_EQ(bridge->Open(path.c_str(), RovaOpen_Still, nullptr, nullptr), S_OK);
  RovaStreamFormat format{};
  ASSERT_EQ(bridge->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_Png));
  platform::ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(bridge->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  platform::ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
  ASSERT_EQ(bridge->GetVideoBuffer(0, VideoFourCC_BGRA, frame.Get(), 0), S_OK);
  EXPECT_LE(LargestDifference<std::uint8_t>(Plane(frame.Get(), 0, 64 * 4, 48), FfmpegDecode(file, "bgra")), 1);
}

// A logger that, when the reader checks its first frame (inside Open, under
// the reader's lock), asks for the user data from another thread and waits a
// while for the answer: a reader that hands it out without its lock answers
// while Open is still running.
class UserDataProbe final : public platform::ComObject<IRovaLogger> {
 public:
  HRESULT InfoLog(const wchar_t* format, ...) noexcept override {
    // The text must equal the reader's log message exactly, or no thread is started. The joinable
    // check allows one asker at a time, because assigning to a std::thread that is still joinable
    // ends the program.
    if (std::wstring(format) != L"CheckDecoder()" || !reader || asker_.joinable()) return S_OK;
    asker_ = std::thread([this] {
      platform::ComPtr<IRovaUserData> userData;
      EXPECT_EQ(reader->GetUserData(userData.ReleaseAndGetAddressOf()), S_OK);
      // answered_ changes under lock_, so the waiting side cannot miss the notification between
      // testing the flag and going to sleep.
      std::lock_guard<std::mutex> hold(lock_);
      answered_ = true;
      changed_.notify_all();
    });
    std::unique_lock<std::mutex> hold(lock_);
    // The wait needs its time limit: Open cannot go on until this call returns, and a reader that
    // locks correctly does not answer before Open ends. In that case it lasts the full 500 ms and
    // gives false.
    answeredDuringOpen = changed_.wait_for(hold, std::chrono::milliseconds(500), [this] { return answered_; });
    return S_OK;
  }
  HRESULT DebugLog(const wchar_t*, ...) noexcept override { return S_OK; }
  HRESULT WarnLog(const wchar_t*, ...) noexcept override { return S_OK; }
  HRESULT ErrorLog(const wchar_t*, ...) noexcept override { return S_OK; }

  // Call it after Open has returned, since joining from inside the log call would block both
  // threads for good. It must run before the probe is destroyed, because destroying a joinable
  // std::thread ends the program.
  void Join() {
    if (asker_.joinable()) asker_.join();
  }

  // A plain pointer that holds no reference. The test sets it after the reader is created, since
  // the probe must exist first, and has to keep the reader alive until Join returns.
  IRovaFileReader* reader = nullptr;
  bool answeredDuringOpen = false;

 private:
  std::thread asker_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool answered_ = false;
};

TEST_F(StillWicReaderTest, UserDataWaitsForAnOpenInProgress) {
  const auto file = folder_.File("locked.png");
  ASSERT_TRUE(MakeColour(file, 32, 24, "red"));
  platform::ComPtr<UserDataProbe> probe(new UserDataProbe);
  platform::ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(CStillWicReader::CreateInstance(reader.ReleaseAndGetAddressOf(), probe.Get()), S_OK);
  probe->reader = reader.Get();
  EXPECT_EQ(reader->Open(platform::Utf8ToWide(file.string()).c_str(), RovaOpen_Still, nullptr, nullptr), S_OK);
  // Waits for the asker's own check of GetUserData, which must succeed once Open has let go of the
  // lock.
  probe->Join();
  EXPECT_FALSE(probe->answeredDuringOpen);
  // After Join the thread is no longer joinable, so the null pointer is what keeps a later
  // matching message from starting another one.
  probe->reader = nullptr;
}

}  // namespace
