/*
 * Turns calendar times into the stores' fixed-width text and back, without any time zone
 * conversion. Parsing clears out first, then checks the length, the digits and separators, and
 * last the calendar ranges, and fills out only when all have passed.
 */
#include "YolFileBrowser/store/DateTimeText.h"

#include <string_view>

#include "common/log/JovLog.h"
#include "common/time/CivilDate.h"
#include "platform/text/Format.h"

namespace {

constexpr std::size_t kDateTimeTextLength = 19;

// The decimal number of the digits text[first, first + count), or -1 when
// any of them is not a digit.
int Number(std::wstring_view text, std::size_t first, std::size_t count) {
  // The caller has checked the length, so the digits lie inside text. At most four of them are
  // read, so the value cannot overflow, and as a minus sign is no digit, -1 can only mean a
  // refusal.
  int value = 0;
  for (const wchar_t c : text.substr(first, count)) {
    if (c < L'0' || c > L'9') return -1;
    value = value * 10 + (c - L'0');
  }
  return value;
}

bool HasSeparators(std::wstring_view text) {
  return text[4] == L'/' && text[7] == L'/' && text[10] == L' ' && text[13] == L':' && text[16] == L':';
}

}  // namespace

std::wstring FormatDateTimeText(const SYSTEMTIME* date) {
  if (!date) return {};
  return platform::FormatWide(L"%04d/%02d/%02d %02d:%02d:%02d", int{date->wYear}, int{date->wMonth}, int{date->wDay},
                              int{date->wHour}, int{date->wMinute}, int{date->wSecond});
}

std::wstring FormatDateTimeTextOrEmpty(const SYSTEMTIME* date) {
  // A zeroed SYSTEMTIME counts as no date here. FormatDateTimeText alone would write it as
  // 0000/00/00 00:00:00, which ParseDateTimeText refuses.
  if (!date || date->wYear == 0) return {};
  return FormatDateTimeText(date);
}

bool ParseDateTimeText(LPCWSTR text, SYSTEMTIME* out, IJovLogWriter* log) {
  if (!out) return false;
  *out = SYSTEMTIME{};
  const CJovLog logger(log);
  if (!text) {
    logger.Warn(L"datetime string is nullptr");
    return false;
  }
  const std::wstring_view view(text);
  if (view.empty()) return false;
  // The helpers below read up to position 18 without looking at the size, so this test has to come
  // first.
  if (view.size() != kDateTimeTextLength) {
    logger.Warn(L"datetime string is not the expected length : %s", text);
    return false;
  }
  const int fields[] = {Number(view, 0, 4),  Number(view, 5, 2),  Number(view, 8, 2),
                        Number(view, 11, 2), Number(view, 14, 2), Number(view, 17, 2)};
  bool digits = true;
  for (const int field : fields) digits = digits && field >= 0;
  if (!HasSeparators(view) || !digits) {
    logger.Warn(L"datetime string is bad format : %s", text);
    return false;
  }
  SYSTEMTIME date{};
  date.wYear = static_cast<WORD>(fields[0]);
  date.wMonth = static_cast<WORD>(fields[1]);
  date.wDay = static_cast<WORD>(fields[2]);
  date.wHour = static_cast<WORD>(fields[3]);
  date.wMinute = static_cast<WORD>(fields[4]);
  date.wSecond = static_cast<WORD>(fields[5]);
  // 2023/02/29 08:00:00 has the right form and gets this far, then is refused because that
  // February has 28 days.
  if (!ValidateDateTime(text, date, log)) return false;
  *out = date;
  return true;
}

bool ValidateDateTime(LPCWSTR text, const SYSTEMTIME& date, IJovLogWriter* log) {
  const wchar_t* reason = nullptr;
  // The month is tested before the day, because the length of the month is looked up with it. The
  // first field out of range gives the reason.
  if (date.wYear < 1601 || date.wYear > 9999)
    reason = L"year out of range";
  else if (date.wMonth < 1 || date.wMonth > 12)
    reason = L"month out of range";
  else if (date.wDay < 1 || date.wDay > civil::DaysInMonth(date.wYear, date.wMonth))
    reason = L"day out of range";
  else if (date.wHour >= 24)
    reason = L"hour out of range";
  else if (date.wMinute >= 60)
    reason = L"minute out of range";
  else if (date.wSecond >= 60)
    reason = L"second out of range";
  if (!reason) return true;
  CJovLog(log).Warn(L"invalid datetime (%s) : %s", reason, text ? text : L"");
  return false;
}
