/*
 * Turns the rule text stored with an event into day keys. GetEventDays has ParseRuleParams
 * translate the name and value pairs into typed parameters, shortens the run of months to the
 * UNTIL date and passes the rest to ExpandRule, which appends the keys month by month. When it
 * returns a failure, days has not been touched. The frequency only has to be a known one; which
 * days result depends on the interval and on which BY parts are present.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "YolFileBrowser/viewrules/CIcsParser.h"
#include "YolFileBrowser/viewrules/IcsText.h"
#include "common/time/CivilDate.h"

namespace {

// Keys stay within an int up to this year.
constexpr int kLastExpandedYear = 99999;

// Only a is raised to upper case, so b has to be given in upper case, as the literals in
// ParseRuleParams are.
bool SameNameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const wchar_t x = a[i] >= L'a' && a[i] <= L'z' ? static_cast<wchar_t>(a[i] - 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

int FrequencyOf(std::wstring_view value) {
  constexpr std::array<std::wstring_view, 4> kFrequencies{L"DAILY", L"WEEKLY", L"MONTHLY", L"YEARLY"};
  for (std::size_t i = 0; i < kFrequencies.size(); ++i)
    if (value == kFrequencies[i]) return static_cast<int>(i);
  return -1;
}

// 0 Sunday to 6 Saturday, or -1.
int GetDayOfWeekIndex(std::wstring_view code) {
  constexpr std::array<std::wstring_view, 7> kDays{L"SU", L"MO", L"TU", L"WE", L"TH", L"FR", L"SA"};
  for (std::size_t i = 0; i < kDays.size(); ++i)
    if (code == kDays[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Goes on after a part it cannot read and reports the failure at the end. A repeated part replaces
// the earlier value. An unknown FREQ value is no failure here: it leaves -1, which GetEventDays
// turns down.
HRESULT CIcsParser::ParseRuleParams(const _CALENDER_EVENT& event, RuleParams& params) {
  HRESULT result = S_OK;
  for (const auto& [name, value] : event.ruleParts) {
    bool understood = true;
    if (SameNameIgnoringCase(name, L"FREQ")) {
      params.frequency = FrequencyOf(value);
    } else if (SameNameIgnoringCase(name, L"UNTIL")) {
      // yyyymmddThhmmss; the time of day is checked, not used.
      const std::wstring_view text(value);
      // "20241231T235959" passes with 8 digits, the T and 6 digits; a trailing "Z" would make 16
      // characters and fail. Checking the 8 digits together is what allows the three pieces to be
      // dereferenced below.
      understood = text.size() == 15 && text[8] == L'T' && IcsDigits(text.substr(0, 8)) && IcsDigits(text.substr(9));
      if (understood)
        params.until =
            Date{*IcsDigits(text.substr(0, 4)), *IcsDigits(text.substr(4, 2)), *IcsDigits(text.substr(6, 2))};
    } else if (SameNameIgnoringCase(name, L"BYMONTHDAY")) {
      std::vector<int> days;
      for (const std::wstring_view part : SplitIcsText(value, L",")) {
        const std::optional<int> day = IcsSignedNumber(part);
        // One unreadable entry refuses the whole list, not just itself.
        understood = understood && day.has_value();
        if (day) days.push_back(*day);
      }
      if (understood) params.byMonthDay = std::move(days);
    } else if (SameNameIgnoringCase(name, L"BYDAY")) {
      std::wstring_view text(value);
      _BYDAY_PARAM byDay;
      // "-1SU" gives ordinal -1 and weekday 0, "3MO" gives 3 and 1, and "TU" gives 0 and 2. In
      // "6MO" the digit is not taken off, so the weekday lookup fails and the part is refused.
      if (text.starts_with(L"-1")) {
        byDay.ordinal = -1;
        text.remove_prefix(2);
      } else if (!text.empty() && text.front() >= L'1' && text.front() <= L'5') {
        byDay.ordinal = text.front() - L'0';
        text.remove_prefix(1);
      }
      byDay.weekday = GetDayOfWeekIndex(text);
      understood = byDay.weekday >= 0;
      if (understood) params.byDay = byDay;
    } else if (SameNameIgnoringCase(name, L"INTERVAL")) {
      const std::optional<int> interval = IcsSignedNumber(value);
      understood = interval.has_value();
      if (understood) params.interval = *interval;
    } else if (SameNameIgnoringCase(name, L"BYMONTH")) {
      const std::optional<int> month = value.size() <= 2 ? IcsSignedNumber(value) : std::nullopt;
      understood = month.has_value();
      if (understood) params.byMonth = *month;
    } else {
      understood = SameNameIgnoringCase(name, L"COUNT");
    }
    if (!understood) result = E_FAIL;
  }
  return result;
}

HRESULT CIcsParser::GetEventDays(const SYSTEMTIME& start, int monthCount, const std::shared_ptr<_CALENDER_EVENT>& event,
                                 std::vector<int>& days) const {
  if (!event || start.wMonth < 1 || start.wMonth > 12) return E_INVALIDARG;
  RuleParams params;
  if (const HRESULT hr = ParseRuleParams(*event, params); FAILED(hr)) return hr;
  // Also catches a rule without any FREQ part, including an event that has no rule at all.
  if (params.frequency < 0) return E_FAIL;
  const int year = start.wYear;
  const int month = start.wMonth;
  if (params.until) {
    // Months whose first day lies before the end date; later days of the
    // end month itself stay.
    const int untilKey = civil::DayKey(params.until->year, params.until->month, params.until->day);
    int kept = 0;
    for (; kept < monthCount; ++kept) {
      // Months are counted from 0 so that they carry into the year: from November (10), two months
      // on gives 12, which is month 1 of the next year.
      const int index = month - 1 + kept;
      if (year + index / 12 > kLastExpandedYear || civil::DayKey(year + index / 12, index % 12 + 1, 1) >= untilKey)
        break;
    }
    // With UNTIL 20250115 January 2025 is kept, since 20250101 is smaller; with UNTIL 20250101 it
    // is dropped.
    monthCount = kept;
  }
  ExpandRule(year, month, monthCount, event->start, params, days);
  return S_OK;
}

void CIcsParser::ExpandRule(int year, int month, int monthCount, const Date& start, const RuleParams& params,
                            std::vector<int>& days) {
  const bool anyBy = params.byMonth || params.byDay || params.byMonthDay;
  for (int i = 0; i < monthCount; ++i) {
    const int index = month - 1 + i;
    const int y = year + index / 12;
    const int m = index % 12 + 1;
    // Later months can only lie in the same or later years, so the walk ends here.
    if (y > kLastExpandedYear) return;
    if (params.interval != 0) {
      // With an interval, only a rule without BY parts yields days. For a start in 2020 and
      // interval 2, 2024 gives -4 % 2 = 0 and is taken, while 2023 gives -1 and is not.
      if (!anyBy && m == start.month && (std::int64_t{start.year} - y) % params.interval == 0)
        days.push_back(civil::DayKey(y, m, start.day));
      continue;
    }
    if (!params.byMonth) {
      // Without BY parts the start date recurs each year. An event whose start was never read has
      // month 0, which matches no month, so it yields nothing.
      if (!anyBy && m == start.month) days.push_back(civil::DayKey(y, m, start.day));
      continue;
    }
    // BYMONTH needs BYDAY beside it; without a weekday the rule adds no days.
    if (!params.byDay || m != *params.byMonth) continue;
    // The day of the month on which the weekday first falls. For Monday (1) in a month that begins
    // on Thursday (4): (1 - 4 + 7) % 7 + 1 = 5. Adding 7 keeps the remainder from going negative.
    const int first = (params.byDay->weekday - civil::WeekdayOf(y, m, 1) + 7) % 7 + 1;
    const int length = civil::DaysInMonth(y, m);
    const int ordinal = params.byDay->ordinal;
    if (ordinal >= 1) {
      // A fifth weekday that the month lacks gives a key past its end,
      // which marks no day.
      days.push_back(civil::DayKey(y, m, first + 7 * (ordinal - 1)));
    } else if (ordinal == -1) {
      // Steps by weeks while the month lasts: from 5 in a month of 31 days it goes to 12, 19 and
      // 26, and stops because 33 is too late.
      int last = first;
      while (last + 7 <= length) last += 7;
      days.push_back(civil::DayKey(y, m, last));
    } else if (params.byMonthDay) {
      // Takes the first such weekday that the list also names: with first = 5 and a list of 8 to
      // 14, day 5 is passed over and 12 is added.
      for (int day = first; day <= first + 28; day += 7) {
        if (std::find(params.byMonthDay->begin(), params.byMonthDay->end(), day) != params.byMonthDay->end()) {
          days.push_back(civil::DayKey(y, m, day));
          break;
        }
      }
    } else {
      // With neither an ordinal nor a day list, each such weekday of the month is added.
      for (int day = first; day <= length; day += 7) days.push_back(civil::DayKey(y, m, day));
    }
  }
}
