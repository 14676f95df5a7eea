// The date text of the stores: what is read, what is refused with which
// warning, and how dates are written.

#include <gtest/gtest.h>

#include <string>

#include "YolFileBrowser/store/DateTimeText.h"
#include "support/RecordingLogWriter.h"

namespace {

using Level = RecordingLogWriter::Level;

// One row of the table below. A refused row carries kNone as its date because the test also checks
// what the parser leaves in the caller's variable when it says no.
struct DateCase {
  const wchar_t* text;
  // The date read, or nothing for a refusal.
  bool accepted;
  SYSTEMTIME date;
  // The warning of a refusal (empty: none).
  const wchar_t* warning;
};

// All fields zero, which is what a refusal must leave behind whatever the caller's variable held
// before.
constexpr SYSTEMTIME kNone{};

// The fields of a SYSTEMTIME run year, month, weekday, day, hour, minute, second, millisecond, so
// the 0 in third place is a weekday the parser does not work out: 1 May 2024 was a Wednesday,
// which would be 3. The rows sit on the edges of each range. 2000 has a 29 February because it
// divides by 400, while 2100 divides by 100 only and is refused. The warnings quote the whole
// text, but an empty text is refused without one.
const DateCase kDateCases[] = {
    {L"2024/05/01 09:30:05", true, {2024, 5, 0, 1, 9, 30, 5, 0}, L""},
    {L"2024/02/29 10:00:00", true, {2024, 2, 0, 29, 10, 0, 0, 0}, L""},
    {L"2000/02/29 00:00:00", true, {2000, 2, 0, 29, 0, 0, 0, 0}, L""},
    {L"1601/01/01 00:00:00", true, {1601, 1, 0, 1, 0, 0, 0, 0}, L""},
    {L"9999/12/31 23:59:59", true, {9999, 12, 0, 31, 23, 59, 59, 0}, L""},
    {L"2024/02/30 10:00:00", false, kNone, L"invalid datetime (day out of range) : 2024/02/30 10:00:00"},
    {L"2100/02/29 10:00:00", false, kNone, L"invalid datetime (day out of range) : 2100/02/29 10:00:00"},
    {L"2023/02/29 10:00:00", false, kNone, L"invalid datetime (day out of range) : 2023/02/29 10:00:00"},
    {L"2024/04/31 10:00:00", false, kNone, L"invalid datetime (day out of range) : 2024/04/31 10:00:00"},
    {L"2024/01/00 10:00:00", false, kNone, L"invalid datetime (day out of range) : 2024/01/00 10:00:00"},
    {L"1600/12/31 23:59:59", false, kNone, L"invalid datetime (year out of range) : 1600/12/31 23:59:59"},
    {L"0000/01/01 00:00:00", false, kNone, L"invalid datetime (year out of range) : 0000/01/01 00:00:00"},
    {L"2024/13/01 00:00:00", false, kNone, L"invalid datetime (month out of range) : 2024/13/01 00:00:00"},
    {L"2024/00/01 00:00:00", false, kNone, L"invalid datetime (month out of range) : 2024/00/01 00:00:00"},
    {L"2024/05/01 24:00:00", false, kNone, L"invalid datetime (hour out of range) : 2024/05/01 24:00:00"},
    {L"2024/05/01 23:60:00", false, kNone, L"invalid datetime (minute out of range) : 2024/05/01 23:60:00"},
    {L"2024/05/01 23:59:60", false, kNone, L"invalid datetime (second out of range) : 2024/05/01 23:59:60"},
    {L"2024-05-01 09:30:05", false, kNone, L"datetime string is bad format : 2024-05-01 09:30:05"},
    {L"2024/05/01T09:30:05", false, kNone, L"datetime string is bad format : 2024/05/01T09:30:05"},
    {L"2024/05/01 09.30:05", false, kNone, L"datetime string is bad format : 2024/05/01 09.30:05"},
    {L"2024/05/01 09:30+05", false, kNone, L"datetime string is bad format : 2024/05/01 09:30+05"},
    {L"20x4/05/01 09:30:05", false, kNone, L"datetime string is bad format : 20x4/05/01 09:30:05"},
    {L"2024/05/01  9:30:05", false, kNone, L"datetime string is bad format : 2024/05/01  9:30:05"},
    {L"2024/05/01 09:30", false, kNone, L"datetime string is not the expected length : 2024/05/01 09:30"},
    {L"2024/05/01 09:30:05.000", false, kNone, L"datetime string is not the expected length : 2024/05/01 09:30:05.000"},
    {L"", false, kNone, L""},
};

TEST(DateTimeTextTest, ParsesRealDatesAndRefusesTheRestWithTheReason) {
  for (const DateCase& c : kDateCases) {
    // Copies each wide character into a char, which keeps the text readable because the table
    // holds nothing but ASCII.
    SCOPED_TRACE(testing::Message() << "text " << std::string(c.text, c.text + std::wcslen(c.text)));
    const auto log = RecordingLogWriter::Create();
    // Starts with ones everywhere, so a field the parser forgets to write, such as the weekday or
    // the milliseconds, differs from the expected 0.
    SYSTEMTIME date{1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(ParseDateTimeText(c.text, &date, log.Get()), c.accepted);
    EXPECT_EQ(date, c.date);
    const auto lines = log->Lines();
    // An empty warning stands for two cases, an accepted date and the empty text, and in both the
    // log must stay empty.
    if (*c.warning) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].level, Level::Warn);
      EXPECT_EQ(lines[0].text, c.warning);
    } else {
      EXPECT_TRUE(lines.empty());
    }
    // Without a log the answer is the same.
    EXPECT_EQ(ParseDateTimeText(c.text, &date, nullptr), c.accepted);
  }
}

// Null and empty text are both refused, but only null leaves a warning, so the two must not be
// folded into one check.
TEST(DateTimeTextTest, ANullTextIsRefusedWithAWarning) {
  const auto log = RecordingLogWriter::Create();
  SYSTEMTIME date{1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_FALSE(ParseDateTimeText(nullptr, &date, log.Get()));
  EXPECT_EQ(date, kNone);
  EXPECT_EQ(log->Count(Level::Warn, L"datetime string is nullptr"), 1);
}

TEST(DateTimeTextTest, WritesTheFieldsWithoutMillisecondsOrWeekday) {
  // Weekday 3 and 999 milliseconds have no place in the text. The time stays at 05 seconds, cut
  // off and not rounded up to 06.
  const SYSTEMTIME date{2024, 5, 3, 1, 9, 30, 5, 999};
  EXPECT_EQ(FormatDateTimeText(&date), L"2024/05/01 09:30:05");
  EXPECT_EQ(FormatDateTimeTextOrEmpty(&date), L"2024/05/01 09:30:05");
  EXPECT_EQ(FormatDateTimeText(nullptr), L"");
  EXPECT_EQ(FormatDateTimeTextOrEmpty(nullptr), L"");
  // Year 0 is where the two writers differ: one pads it to 0000, the other gives an empty text as
  // it does for null. The parser refuses year 0000, so the padded text could not be read back.
  const SYSTEMTIME yearZero{0, 1, 0, 2, 3, 4, 5, 0};
  EXPECT_EQ(FormatDateTimeText(&yearZero), L"0000/01/02 03:04:05");
  EXPECT_EQ(FormatDateTimeTextOrEmpty(&yearZero), L"");
}

TEST(DateTimeTextTest, AWrittenDateReadsBackAsItWas) {
  // Weekday and milliseconds are 0 on purpose, since the text drops both and any other value would
  // not survive the round trip.
  const SYSTEMTIME date{2031, 12, 0, 31, 23, 59, 58, 0};
  SYSTEMTIME read{};
  ASSERT_TRUE(ParseDateTimeText(FormatDateTimeText(&date).c_str(), &read, nullptr));
  EXPECT_EQ(read, date);
}

}  // namespace
