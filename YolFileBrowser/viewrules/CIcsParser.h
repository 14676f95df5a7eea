#pragma once
// Reads one holiday calendar in iCalendar form and expands its events into
// the calendar days of a run of months, as day keys (year * 10000 + month *
// 100 + day). Only a subset is understood: VEVENT blocks with a DTSTART date
// (yyyymmdd) and RRULE parts FREQ, UNTIL (yyyymmddThhmmss), BYDAY (one
// weekday with an optional ordinal 1 to 5 or -1), BYMONTH, BYMONTHDAY,
// INTERVAL and COUNT (read and ignored). Any other rule part makes the
// event's rule yield no days. The file is read whole once and may be
// hostile: lines longer than kMaxLineBytes, events past kMaxEvents, rule
// parts past kMaxRuleParts and files over kMaxFileBytes are not taken, and a
// line that cannot be read is skipped with a log line.
//
// Threads: one thread at a time.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "JovLogWriter.h"
#include "common/log/JovLog.h"
#include "platform/win/Records.h"

class CIcsParser {
 public:
  static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;
  static constexpr std::size_t kMaxLineBytes = 1024;
  static constexpr std::size_t kMaxEvents = 10000;
  static constexpr std::size_t kMaxRuleParts = 32;

  struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
  };

  struct _CALENDER_EVENT {
    // All zero until a DTSTART line is understood.
    Date start;
    // The RRULE parts (name, value) in the order of the event's lines.
    std::vector<std::pair<std::wstring, std::wstring>> ruleParts;
  };

  explicit CIcsParser(IJovLogWriter* log);

  // Reads the file in place of any read before: E_FAIL when it cannot be
  // opened, is not a regular file or is too large; else S_OK, also for a
  // file without events.
  [[nodiscard]] HRESULT Load(const std::wstring& path);
  const std::vector<std::shared_ptr<_CALENDER_EVENT>>& Events() const { return events_; }

  // Appends to days the keys of the event's rule in monthCount months from
  // the year and month of start (never cleared, not sorted). The failure of
  // a rule part, E_FAIL for a rule without a known frequency, E_INVALIDARG
  // for a start month outside 1 to 12 or a null event.
  [[nodiscard]] HRESULT GetEventDays(const SYSTEMTIME& start, int monthCount,
                                     const std::shared_ptr<_CALENDER_EVENT>& event, std::vector<int>& days) const;

 private:
  struct _BYDAY_PARAM {
    // 1 to 5 for that occurrence, -1 for the last, 0 for every one.
    int ordinal = 0;
    // 0 Sunday to 6 Saturday.
    int weekday = 0;
  };

  struct RuleParams {
    std::optional<Date> until;
    std::optional<_BYDAY_PARAM> byDay;
    std::optional<int> byMonth;
    std::optional<std::vector<int>> byMonthDay;
    // -1 when absent or unknown.
    int frequency = -1;
    // 0 when absent.
    int interval = 0;
  };

  // Feeds one line of the file; false when it could not be taken.
  [[nodiscard]] bool TakeLine(const std::string& line, std::size_t lineNumber);
  [[nodiscard]] bool ParseRRule(const std::wstring& line, _CALENDER_EVENT& event) const;
  [[nodiscard]] bool ParseDtStart(const std::wstring& line, _CALENDER_EVENT& event) const;
  void SkipLine(std::size_t lineNumber, const wchar_t* reason);
  [[nodiscard]] static HRESULT ParseRuleParams(const _CALENDER_EVENT& event, RuleParams& params);
  static void ExpandRule(int year, int month, int monthCount, const Date& start, const RuleParams& params,
                         std::vector<int>& days);

  CJovLog log_;
  std::vector<std::shared_ptr<_CALENDER_EVENT>> events_;
  // The event whose lines are being read, null outside one.
  std::shared_ptr<_CALENDER_EVENT> open_;
  std::size_t skippedLines_ = 0;
  bool eventsCapped_ = false;
};
