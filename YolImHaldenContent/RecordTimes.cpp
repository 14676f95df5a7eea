#include "YolImHaldenContent/RecordTimes.h"

#include <algorithm>
#include <ctime>
#include <limits>

#include "YolImHaldenContent/ContentModelWalk.h"
#include "common/time/CivilDate.h"
#include "platform/com/ComPtr.h"

namespace {

std::optional<INT64> SecondsOf(const SYSTEMTIME& time) {
  if (time.wYear < 1900 || !civil::IsRecordedDate(time)) return std::nullopt;
  const std::optional<std::int64_t> ms = civil::MillisecondsSince1601(time);
  if (!ms) return std::nullopt;
  return *ms / 1000;
}

std::optional<LONG> Difference(const SYSTEMTIME& start, const SYSTEMTIME& end) {
  const std::optional<INT64> from = SecondsOf(start);
  const std::optional<INT64> to = SecondsOf(end);
  if (!from || !to) return std::nullopt;
  // Subtracted in 64 bits and clamped before narrowing, so that a huge span ends at the largest
  // LONG and does not wrap to a negative length.
  return static_cast<LONG>(std::clamp<INT64>(*to - *from, 0, std::numeric_limits<LONG>::max()));
}

[[nodiscard]] bool UtcToLocal(const SYSTEMTIME& utc, SYSTEMTIME& local) {
  std::tm parts{};
  parts.tm_year = utc.wYear - 1900;
  parts.tm_mon = utc.wMonth - 1;
  parts.tm_mday = utc.wDay;
  parts.tm_hour = utc.wHour;
  parts.tm_min = utc.wMinute;
  parts.tm_sec = utc.wSecond;
  const time_t seconds = timegm(&parts);
  std::tm out{};
  if (!civil::IsRecordedDate(utc) || !localtime_r(&seconds, &out)) return false;
  local = platform::ToSystemTime(out, utc.wMilliseconds);
  return true;
}

}  // namespace

HRESULT ContentRecordDate(IPaxContentParser* parser, SYSTEMTIME* date) {
  if (!date) return E_POINTER;
  platform::ComPtr<IHdpContent> content;
  HRESULT hr = parser->GetContent(content.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  hr = content->GetStartTime(date);
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  // The UTC time goes into its own variables, so a failed read or conversion leaves the date from
  // GetStartTime in place.
  if (auto content2 = FaceOf<IHdpContent2>(content.Get());
      content2 && SUCCEEDED(content2->GetStartTimeUTC(&utc)) && UtcToLocal(utc, local))
    *date = local;
  return hr;
}

std::optional<LONG> ContentRecordedSeconds(IPaxContentParser* parser) {
  platform::ComPtr<IHdpContent> content;
  if (FAILED(parser->GetContent(content.ReleaseAndGetAddressOf())) || !content) return std::nullopt;
  SYSTEMTIME start{};
  SYSTEMTIME end{};
  // A readable local pair is final: if one of its dates is invalid the answer is nullopt, and UTC
  // is not tried. Start and end are never mixed between the two pairs.
  if (SUCCEEDED(content->GetStartTime(&start)) && SUCCEEDED(content->GetEndTime(&end))) return Difference(start, end);
  auto content2 = FaceOf<IHdpContent2>(content.Get());
  if (content2 && SUCCEEDED(content2->GetStartTimeUTC(&start)) && SUCCEEDED(content2->GetEndTimeUTC(&end)))
    return Difference(start, end);
  return std::nullopt;
}
