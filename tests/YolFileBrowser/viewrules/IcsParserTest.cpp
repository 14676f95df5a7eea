// The holiday calendar reader: rules as a table of cases over small files,
// line ends, and files that try to be too large or malformed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "SettingsFiles.h"
#include "SortFixtureClips.h"
#include "YolFileBrowser/viewrules/CIcsParser.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Feeds small calendar texts to the parser through a real file and compares the days it works out.
// Most tests build an event with Event, and Days then loads it, expands its rules over a span of
// months and returns sorted day keys, where 1 January 2024 is 20240101. Other tests call Load,
// Events and GetEventDays directly to check arguments, caps and repeated loads. The recording log
// is shared by all parsers of one test, so its counts add up over them.
class IcsParserTest : public testing::Test {
 protected:
  // Each call replaces the same file, so a path from an earlier call leads to the newest text.
  std::wstring Write(const std::string& text) {
    const auto path = folder_.File("holidays.ics");
    WriteWholeFile(path, text);
    return platform::Utf8ToWide(path.string());
  }
  // One event from its lines, read through a file.
  static std::string Event(const std::string& lines) {
    // The lines are joined without a separator, so each one passed in must bring its own line end
    // or it would run into END:VEVENT.
    return "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nSUMMARY:Day\n" + lines + "END:VEVENT\nEND:VCALENDAR\n";
  }
  // The sorted day keys of every event of the file over the months from
  // start; an event without rule parts gives its start date's key.
  std::vector<int> Days(const std::string& text, SYSTEMTIME start, int months, HRESULT* result = nullptr) {
    CIcsParser parser(log_.Get());
    EXPECT_EQ(parser.Load(Write(text)), S_OK);
    std::vector<int> days;
    for (const auto& event : parser.Events()) {
      if (event->ruleParts.empty()) {
        days.push_back(event->start.year * 10000 + event->start.month * 100 + event->start.day);
        continue;
      }
      const HRESULT hr = parser.GetEventDays(start, months, event, days);
      if (result) *result = hr;
    }
    std::sort(days.begin(), days.end());
    return days;
  }

  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

// One rule and what it should give over 2024 and 2025. An empty list with S_OK means the rule was
// accepted but yields no day, while E_FAIL means it was turned down.
struct RuleCase {
  const char* name;
  std::string lines;
  std::vector<int> days;
  HRESULT result;
};

TEST_F(IcsParserTest, Rules) {
  // The nth weekday is the first one plus seven days for each further step: the first Monday of
  // January 2024 is the 1st, so the second is the 8th. For the fifth Monday of February 2024 that
  // is 5 + 28 = 33, hence the key 20240233. INTERVAL counts from the start year, so 2020 with 4
  // gives 2024 and not 2025. UNTIL is compared with the first of the month: 15 March keeps all of
  // March, 1 March drops it. A start that can't be read leaves the date at zero, and so its key at
  // 0.
  const RuleCase cases[] = {
      {"a single date", "DTSTART;VALUE=DATE:20240101\n", {20240101}, S_OK},
      {"second Monday of January",
       "DTSTART;VALUE=DATE:20000110\nRRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=2MO\n",
       {20240108, 20250113},
       S_OK},
      {"every Monday of January",
       "RRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=MO\n",
       {20240101, 20240108, 20240115, 20240122, 20240129, 20250106, 20250113, 20250120, 20250127},
       S_OK},
      {"last Monday of May", "RRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=-1MO\n", {20240527, 20250526}, S_OK},
      {"the Sunday between 8 and 14 May",
       "RRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=SU;BYMONTHDAY=8,9,10,11,12,13,14\n",
       {20240512, 20250511},
       S_OK},
      // February has four Mondays in both years; the fifth lies past its end.
      {"fifth Monday", "RRULE:FREQ=YEARLY;BYMONTH=2;BYDAY=5MO\n", {20240233, 20250231}, S_OK},
      {"every year from the start date, earlier years too",
       "DTSTART;VALUE=DATE:20301103\nRRULE:FREQ=YEARLY\n",
       {20241103, 20251103},
       S_OK},
      {"every fourth year", "DTSTART;VALUE=DATE:20200601\nRRULE:FREQ=YEARLY;INTERVAL=4\n", {20240601}, S_OK},
      {"COUNT is read and ignored",
       "DTSTART;VALUE=DATE:20241103\nRRULE:FREQ=YEARLY;COUNT=1\n",
       {20241103, 20251103},
       S_OK},
      {"UNTIL keeps the whole month it falls in",
       "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=MO;UNTIL=20240315T000000\n",
       {20240304, 20240311, 20240318, 20240325},
       S_OK},
      {"UNTIL on the first drops that month", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=MO;UNTIL=20240301T000000\n", {}, S_OK},
      {"UNTIL in UTC form", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=MO;UNTIL=20240315T000000Z\n", {}, E_FAIL},
      {"UNTIL as a date", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=MO;UNTIL=20240315\n", {}, E_FAIL},
      {"UNTIL with letters", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=MO;UNTIL=2024031XT000000\n", {}, E_FAIL},
      {"December", "RRULE:FREQ=YEARLY;BYMONTH=12;BYDAY=1SU\n", {20241201, 20251207}, S_OK},
      {"a three-character month", "RRULE:FREQ=YEARLY;BYMONTH=012;BYDAY=1SU\n", {}, E_FAIL},
      {"a month day without a weekday",
       "DTSTART;VALUE=DATE:20240101\nRRULE:FREQ=YEARLY;BYMONTH=1;BYMONTHDAY=1\n",
       {},
       S_OK},
      {"an hourly rule", "RRULE:FREQ=HOURLY;BYMONTH=1;BYDAY=MO\n", {}, E_FAIL},
      {"a WKST part", "RRULE:FREQ=YEARLY;WKST=SU;BYMONTH=1;BYDAY=MO\n", {}, E_FAIL},
      {"two weekdays", "RRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=MO,TU\n", {}, E_FAIL},
      {"a sixth Monday", "RRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=6MO\n", {}, E_FAIL},
      {"a lower-case weekday", "RRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=mo\n", {}, E_FAIL},
      {"part names in any case", "rrule:x\nRRULE:freq=YEARLY;bymonth=1;byday=2MO\n", {20240108, 20250113}, S_OK},
      {"a start with a time of day is not read", "DTSTART:20240101T090000\nRRULE:FREQ=YEARLY\n", {}, S_OK},
      {"a start that is no calendar date", "DTSTART;VALUE=DATE:20240230\n", {0}, S_OK},
      {"a start with letters", "DTSTART;VALUE=DATE:2024AB01\n", {0}, S_OK},
      {"a month-day list with letters", "RRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=SU;BYMONTHDAY=8,x\n", {}, E_FAIL},
  };
  for (const RuleCase& c : cases) {
    // Set before each case because a single date has no rule and leaves it untouched.
    HRESULT result = S_OK;
    EXPECT_EQ(Days(Event(c.lines), Date(2024, 1, 1), 24, &result), c.days) << c.name;
    EXPECT_EQ(result, c.result) << c.name;
  }
}

TEST_F(IcsParserTest, LineEndsAndFolding) {
  const std::string lf = Event("DTSTART;VALUE=DATE:20240101\nRRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=2MO\n");
  std::string crlf;
  // Builds the same calendar with CR LF ends, so both forms must give the same days.
  for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::vector<int> expected{20240108, 20250113};
  EXPECT_EQ(Days(lf, Date(2024, 1, 1), 24), expected);
  EXPECT_EQ(Days(crlf, Date(2024, 1, 1), 24), expected);
  // Without a final line end, and with an event that never ends.
  EXPECT_EQ(Days("BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20240505", Date(2024, 1, 1), 1), std::vector<int>{20240505});
}

TEST_F(IcsParserTest, StartMonthsAndYearsCarry) {
  // Four months from November 2024 run to February 2025, so the month count has to carry into the
  // next year. The first Monday of January 2025 is the 6th.
  EXPECT_EQ(Days(Event("RRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=1MO\n"), Date(2024, 11, 20), 4), std::vector<int>{20250106});
  CIcsParser parser(log_.Get());
  ASSERT_EQ(parser.Load(Write(Event("RRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=MO\n"))), S_OK);
  std::vector<int> days;
  // Month 13 is refused, not carried over as a running count past December is.
  EXPECT_EQ(parser.GetEventDays(Date(2024, 13, 1), 12, parser.Events()[0], days), E_INVALIDARG);
  EXPECT_EQ(parser.GetEventDays(Date(2024, 1, 1), 12, nullptr, days), E_INVALIDARG);
  // A negative span is no error; it covers no months.
  EXPECT_EQ(parser.GetEventDays(Date(2024, 1, 1), -5, parser.Events()[0], days), S_OK);
  // Checked after all three calls, so the refused ones may not have added days either.
  EXPECT_TRUE(days.empty());
}

TEST_F(IcsParserTest, HostileFiles) {
  // A line over the limit is skipped and logged; the lines after it count.
  const std::string longLine = "RRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=MO;X-NOTE=" + std::string(2000, 'x') + "\n";
  // Had the long line been read, its January Mondays would be in the result; only the first Monday
  // of February is.
  EXPECT_EQ(Days(Event(longLine + "RRULE:FREQ=YEARLY;BYMONTH=2;BYDAY=1MO\n"), Date(2024, 1, 1), 12),
            std::vector<int>{20240205});
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"too long"), 1);

  // Events past the cap are not taken.
  std::string many;
  // Goes five events past the cap; the single warning below shows that the surplus is reported
  // once and not for each event.
  for (std::size_t i = 0; i < CIcsParser::kMaxEvents + 5; ++i)
    many += "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20240101\nEND:VEVENT\n";
  CIcsParser parser(log_.Get());
  ASSERT_EQ(parser.Load(Write(many)), S_OK);
  EXPECT_EQ(parser.Events().size(), CIcsParser::kMaxEvents);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"events past"), 1);

  // Rule parts past the cap: the line that would pass it is skipped.
  std::string rules;
  // Each line adds one part, so the loop fills the event exactly to its cap and the BYMONTH line
  // would be the first one over it.
  for (std::size_t i = 0; i < CIcsParser::kMaxRuleParts; ++i) rules += "RRULE:FREQ=YEARLY\n";
  CIcsParser capped(log_.Get());
  ASSERT_EQ(capped.Load(Write(Event(rules + "RRULE:BYMONTH=1\n"))), S_OK);
  EXPECT_EQ(capped.Events()[0]->ruleParts.size(), CIcsParser::kMaxRuleParts);

  // A file over the size limit, a folder and a missing file are refused.
  CIcsParser refusing(log_.Get());
  // One byte over the limit, and made of line ends alone, so no long line or bad content can be
  // the reason for the refusal.
  WriteWholeFile(folder_.File("big.ics"), std::string(CIcsParser::kMaxFileBytes + 1, '\n'));
  EXPECT_EQ(refusing.Load(platform::Utf8ToWide(folder_.File("big.ics").string())), E_FAIL);
  EXPECT_EQ(refusing.Load(platform::Utf8ToWide(folder_.Path().string())), E_FAIL);
  EXPECT_EQ(refusing.Load(platform::Utf8ToWide(folder_.File("none.ics").string())), E_FAIL);
  EXPECT_TRUE(refusing.Events().empty());
}

TEST_F(IcsParserTest, LoadingAgainReplacesTheEvents) {
  CIcsParser parser(log_.Get());
  // The first file's event never ends; the second file's lines are not its.
  ASSERT_EQ(parser.Load(Write("BEGIN:VEVENT\nDTSTART;VALUE=DATE:20240101\n")), S_OK);
  // The May date comes before any BEGIN:VEVENT. If the open event of the first load were still
  // current, that date would land in it.
  ASSERT_EQ(parser.Load(Write("DTSTART;VALUE=DATE:20240505\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20240606\nEND:VEVENT\n")),
            S_OK);
  ASSERT_EQ(parser.Events().size(), 1U);
  // June is the date inside the event, so the stray May line was not used.
  EXPECT_EQ(parser.Events()[0]->start.month, 6);
}

TEST_F(IcsParserTest, SkippedLinesAreLoggedUpToACountThenCounted) {
  std::string lines;
  // All forty lines fail in the same way, more than are logged one by one.
  for (int i = 0; i < 40; ++i) lines += "DTSTART:bad\n";
  CIcsParser parser(log_.Get());
  ASSERT_EQ(parser.Load(Write(Event(lines))), S_OK);
  // The first 16 are logged singly, then one closing line gives the total of 40, so a bad file
  // can't flood the log.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"start date not read"), 16);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"40 lines skipped"), 1);
}

}  // namespace
