// Time codes of the import-API readers: the label arithmetic, drop-frame
// kept across minute boundaries, and MXF files whose start time code (as
// ffprobe reports it) the readers, the older one too, stamp on each picture.

#include <gtest/gtest.h>

#include <cstdio>

#include "RovaReader/import/CMCNewFileFrameReader.h"
#include "RovaReader/import/CMCNewFileTimeReader.h"
#include "RovaReader/import/CMCOldFileReader.h"
#include "RovaReader/import/ImportTimecode.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// The separator before the frames shows the drop-frame flag, so one string comparison checks the
// flag along with the digits. %02d pads but does not cut: frame 119 at base 120 prints as three
// digits.
std::string Label(const RovaTimeCode& code) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d%c%02d", code.hours, code.minutes, code.seconds,
                code.flags & ROVA_TIMECODE_DROP_FRAME ? ';' : ':', code.frames);
  return text;
}

// The values follow the field order of RovaTimeCode: flags, base, hours, minutes, seconds, frames.
// The flag is set whatever the base is, which lets a case pair drop-frame with base 25.
RovaTimeCode Code(bool drop, INT base, INT h, INT m, INT s, INT f) {
  return {drop ? ROVA_TIMECODE_DROP_FRAME : 0u, base, h, m, s, f};
}

TEST(ImportTimecodeTest, AddingFramesKeepsTheCountingOfTheStartCode) {
  struct Case {
    RovaTimeCode start;
    INT64 frames;
    const char* expected;
  };
  // Ten drop-frame minutes at base 30 hold 10 * 1800 - 9 * 2 = 17982 pictures, since nine of the
  // ten minutes skip two labels. The skip grows with the base: four labels at 60, eight at 120.
  // From 00:01:59;28 three frames pass ;29 and 00:02:00;02 and end on 00:02:00;03. The hours run
  // on to 24 instead of wrapping to 0.
  const Case cases[] = {
      {Code(false, 30, 10, 0, 0, 0), 1800, "10:01:00:00"},
      {Code(false, 25, 0, 0, 59, 24), 1, "00:01:00:00"},
      // Drop-frame labels skip ;00 and ;01 at each minute but every tenth.
      {Code(true, 30, 10, 0, 0, 0), 1800, "10:01:00;02"},
      {Code(true, 30, 0, 1, 0, 2), 0, "00:01:00;02"},
      {Code(true, 30, 0, 0, 59, 29), 1, "00:01:00;02"},
      {Code(true, 30, 0, 9, 59, 29), 1, "00:10:00;00"},
      {Code(true, 30, 0, 1, 59, 28), 3, "00:02:00;03"},
      {Code(true, 30, 0, 0, 0, 0), 17982, "00:10:00;00"},
      {Code(true, 60, 0, 0, 59, 59), 1, "00:01:00;04"},
      {Code(true, 120, 0, 0, 59, 119), 1, "00:01:00;08"},
      // No dropping exists at other bases: the code counts every label.
      {Code(true, 25, 0, 0, 59, 24), 1, "00:01:00:00"},
      {Code(false, 30, 23, 59, 59, 29), 1, "24:00:00:00"},
  };
  for (const Case& c : cases) {
    const RovaTimeCode got = AddFramesToTimecode(c.start, c.frames);
    EXPECT_EQ(Label(got), c.expected) << Label(c.start) << " + " << c.frames;
    // Label does not print the base, so a changed one would go unnoticed in the comparison above.
    EXPECT_EQ(got.timeBase, c.start.timeBase);
  }
}

TEST(ImportTimecodeTest, PresentedAndStreamFramesMapBothWays) {
  // A stream at 29.5 pictures a second presented at 30000/1001.
  const UINT64 nominal = RovaMakePair(30000, 1001);
  // Numerator and denominator: 59 / 2 = 29.5. Presented frame 300 lies at 300 * 1001 / 30000 =
  // 10.01 s, which is 295.295 stream pictures and gives 295. Back again, picture 295 lies at 10 s,
  // or 299.7 presented frames, and has to come out as 300, so cutting off the fraction would fail
  // here.
  const RovaExactFrameRate exact{59, 2};
  EXPECT_EQ(StreamFrameOfPresented(300, nominal, exact), 295);
  EXPECT_EQ(PresentedFrameOfStream(295, nominal, exact), 300);
  EXPECT_EQ(StreamFrameOfPresented(0, nominal, exact), 0);
}

// startCode is both handed to ffmpeg and compared with what ffprobe reads back, so it has to be
// spelled as ffprobe prints it, with ';' before the frames for drop-frame.
struct MxfCase {
  const char* name;
  const char* startCode;
  // The labels of pictures 0 to 3.
  const char* labels[4];
};

class ImportTimecodeMxfTest : public testing::TestWithParam<MxfCase> {};

// googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of MxfCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const MxfCase& file, std::ostream* out) { *out << file.name; }

TEST_P(ImportTimecodeMxfTest, PicturesCarryTheStartCodeFfprobeShowsCountedOn) {
  TemporaryFolder folder;
  const std::string path = folder.File(std::string(GetParam().name) + ".mxf").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30000/1001:duration=1", "-c:v",
                              "mpeg2video", "-g", "15", "-timecode", GetParam().startCode, path}));
  // Checks the premise first: if the file did not carry the code, the label mismatches below would
  // say nothing about the readers.
  ASSERT_EQ(TimecodeTag(path), GetParam().startCode);
  const struct {
    const char* name;
    HRESULT (*create)(IRovaFileReader**, IRovaLogger*);
    UINT flags;
    // For a file without audio: the new readers' last step reads the time
    // code, the older reader's finds no sound.
    HRESULT opened;
    bool byTime;
  } readers[] = {
      {"frame addressed", &CMCNewFileFrameReader::CreateInstance, 0, S_OK, true},
      {"time addressed", &CMCNewFileTimeReader::CreateInstance, RovaOpen_TimeAddressed, S_OK, true},
      {"older import", &CMCOldFileReader::CreateInstance, 0, S_FALSE, false},
  };
  for (const auto& made : readers) {
    SCOPED_TRACE(made.name);
    const UINT flags = made.flags;
    ComPtr<IRovaFileReader> reader;
    ASSERT_EQ(made.create(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
    const std::wstring wide = platform::Utf8ToWide(path);
    // Compared with the exact code, because S_FALSE would also pass a SUCCEEDED test.
    ASSERT_EQ(reader->Open(wide.c_str(), flags, nullptr, nullptr), made.opened);
    ComPtr<IRovaVideoInfo> info;
    ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IRovaVideoFrame> frame;
    ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
    // The order jumps ahead, back to the start and back by one, so a label counted from the number
    // of reads instead of the picture's index would come out wrong.
    for (const INT index : {3, 0, 2, 1}) {
      ASSERT_EQ(reader->GetVideoBuffer(index, 0, frame.Get(), 0), S_OK);
      EXPECT_EQ(Label(frame->GetTimeCode()), GetParam().labels[index]) << index;
      // 30000/1001 pictures a second are counted on base 30, in the drop-frame and the non-drop
      // files alike.
      EXPECT_EQ(frame->GetTimeCode().timeBase, 30);
    }
    if (!made.byTime) continue;
    const auto timed = platform::QueryAs<IRovaFileReader6>(reader.Get());
    ASSERT_TRUE(timed);
    // One picture lasts 27,000,000 * 1001 / 30000 = 900900 ticks. The time asked for lies 1000
    // ticks after the start of picture 2 and still has to find that picture.
    ASSERT_EQ(timed->GetVideoBufferByTime(2 * 900900 + 1000, 0, frame.Get(), 0, nullptr), S_OK);
    EXPECT_EQ(Label(frame->GetTimeCode()), GetParam().labels[2]);
  }
}

// Each start code lies two pictures before a minute, so pictures 2 and 3 fall behind the boundary:
// labels are skipped in "drop", but not in "nondrop" or at the tenth minute. The name becomes part
// of the file name and of the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    StartCodes, ImportTimecodeMxfTest,
    testing::Values(MxfCase{"drop", "10:00:59;28", {"10:00:59;28", "10:00:59;29", "10:01:00;02", "10:01:00;03"}},
                    MxfCase{"nondrop", "10:00:59:28", {"10:00:59:28", "10:00:59:29", "10:01:00:00", "10:01:00:01"}},
                    MxfCase{"tenth", "10:09:59;28", {"10:09:59;28", "10:09:59;29", "10:10:00;00", "10:10:00;01"}}),
    [](const testing::TestParamInfo<MxfCase>& param) { return std::string(param.param.name); });

TEST(ImportTimecodeMxfFileTest, AnMp4HasNoStartCode) {
  TemporaryFolder folder;
  const std::string path = folder.File("plain.mp4").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30000/1001:duration=1", "-c:v",
                              "libx264", "-pix_fmt", "yuv420p", path}));
  ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(CMCNewFileFrameReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
  const std::wstring wide = platform::Utf8ToWide(path);
  // A video-only file that is not MXF opens with S_FALSE.
  ASSERT_EQ(reader->Open(wide.c_str(), 0, nullptr, nullptr), S_FALSE);
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
  ASSERT_EQ(reader->GetVideoBuffer(5, 0, frame.Get(), 0), S_OK);
  // The absence of a code is told by the flag, not by the digits: a label of zeros could also be a
  // real start code.
  EXPECT_TRUE(frame->GetTimeCode().flags & ROVA_TIMECODE_NONE);
}

}  // namespace
