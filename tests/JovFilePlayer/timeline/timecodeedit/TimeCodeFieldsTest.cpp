// The time-code edit's text rules: display form, fields read back and the
// frame count of a time code.

#include <gtest/gtest.h>

#include "JovFilePlayer/timeline/timecodeedit/TimeCodeFields.h"

namespace {

// Pairs are counted from the last digit, so an odd count leaves one digit in front: 123 becomes
// 1:23. The drop-frame semicolon stands just before the frames pair, so 123456 without frames
// keeps its colons although dropFrame is set.
TEST(TimeCodeFields, DigitsAreShownInPairsFromTheRight) {
  const struct {
    const wchar_t* digits;
    bool showFrames, dropFrame;
    const wchar_t* shown;
  } cases[] = {
      {L"1", true, false, L"1"},
      {L"12", true, true, L"12"},
      {L"123", true, false, L"1:23"},
      {L"123", true, true, L"1;23"},
      {L"12345678", true, true, L"12:34:56;78"},
      {L"12345678", true, false, L"12:34:56:78"},
      {L"123456", false, true, L"12:34:56"},
      {L"100000209", true, false, L"1:00:00:02:09"},
      {L"", true, true, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatTimeCodeDigits(c.digits, c.showFrames, c.dropFrame), c.shown) << c.digits;
}

// The last pair is frames when they are shown and seconds when not, so 1:23 is 1 s 23 frames or 1
// min 23 s. A piece is read up to its first foreign character: x4 gives 0, 5y gives 5.
TEST(TimeCodeFields, FieldsAreReadFromTheRightAndMissingOrForeignPiecesAreZero) {
  const struct {
    const wchar_t* text;
    bool showFrames;
    TIME_CODE code;
  } cases[] = {
      {L"12:34:56;08", true, {1, 30, 12, 34, 56, 8}},
      {L"12:34:56", false, {1, 30, 12, 34, 56, 0}},
      {L"1:23", true, {1, 30, 0, 0, 1, 23}},
      {L"1:23", false, {1, 30, 0, 1, 23, 0}},
      // Only the first eight (six) characters count.
      {L"1234567890", true, {1, 30, 12, 34, 56, 78}},
      {L"1234567890", false, {1, 30, 12, 34, 56, 0}},
      {L"12:x4:5y;08", true, {1, 30, 12, 0, 5, 8}},
      {L"", true, {1, 30, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const TIME_CODE code = ParseTimeCodeFields(c.text, 30, c.showFrames, true);
    EXPECT_EQ(
        std::make_tuple(code.dropFrame, code.fps, code.hours, code.minutes, code.seconds, code.frames),
        std::make_tuple(c.code.dropFrame, c.code.fps, c.code.hours, c.code.minutes, c.code.seconds, c.code.frames))
        << c.text << (c.showFrames ? " with frames" : "");
  }
}

// At 30 fps two numbers go each minute but the tenth: 10 min is 18000 - 2 * 9 = 17982, an hour
// 108000 - 2 * 54 = 107892. Four go at 60 and eight at 120; at 25 the flag changes nothing. Hours
// of -1 with 10 minutes are -3000 s, hence -90000.
TEST(TimeCodeFields, ADropFrameCodeSkipsTheDroppedNumbersOfEachMinuteButTheTenth) {
  const struct {
    TIME_CODE code;
    INT64 frame;
  } cases[] = {
      {{1, 30, 0, 1, 0, 2}, 1800},   {{1, 30, 0, 10, 0, 0}, 17982},   {{1, 30, 0, 0, 59, 29}, 1799},
      {{1, 30, 0, 1, 0, 0}, 1798},   {{0, 30, 0, 1, 0, 0}, 1800},     {{1, 60, 0, 1, 0, 4}, 3600},
      {{1, 120, 0, 1, 0, 8}, 7200},  {{1, 25, 0, 1, 0, 0}, 1500},     {{0, 30, 1, 0, 0, 0}, 108000},
      {{1, 30, 1, 0, 0, 0}, 107892}, {{0, 30, -1, 10, 0, 0}, -90000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TimeCodeToFrame(c.code), c.frame) << c.code.hours << ":" << c.code.minutes << ":" << c.code.seconds << "."
                                                << c.code.frames << " at " << c.code.fps;
}

TEST(TimeCodeFields, FramesBecomeTheDigitsOfTheirTimeCode) {
  EXPECT_EQ(TimeCodeDigitsOf(1798, 30000, 1001, true, true), L"00005928");
  EXPECT_EQ(TimeCodeDigitsOf(1800, 30000, 1001, true, true), L"00010002");
  EXPECT_EQ(TimeCodeDigitsOf(1800, 30000, 1001, false, false), L"000100");
  // Frames outside what eight digits can show are held to the nearest end, so a negative frame
  // gives zeros and a huge one the last time code, not a wrapped one.
  EXPECT_EQ(TimeCodeDigitsOf(-5, 30000, 1001, true, true), L"00000000");
  EXPECT_EQ(TimeCodeDigitsOf(INT64{1} << 40, 30000, 1001, true, true), L"99595929");
  EXPECT_EQ(TimeCodeDigitsOf(INT64{1} << 40, 25, 1, false, false), L"995959");
  EXPECT_EQ(NominalFps(30000, 1001), 30);
  EXPECT_EQ(NominalFps(120000, 1001), 120);
  // A zero scale gives 0 rather than a division by zero.
  EXPECT_EQ(NominalFps(25, 0), 0);
  EXPECT_EQ(WithoutSeparators(L"1:2;3"), L"123");
}

}  // namespace
