/*
 * Turns one marker into the strings the still list shows. StillMarkerText picks the text by column
 * ID, with helpers for the columns that depend on the marker type or need parsing, and
 * StillTooltipText calls it once for each line it shows, so cells and tooltips agree. The marker's
 * fixed-size character arrays are read through FieldText. No lock is taken here; the caller passes
 * in the file date it has read.
 */
#include "JovFilePlayer/lists/still/StillListText.h"

#include <cwchar>

#include "JovFilePlayer/lists/still/StillListColumns.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "platform/text/Format.h"

namespace {

std::wstring FieldText(const wchar_t* field, std::size_t capacity) {
  // wcsnlen stops at the array's end, so a field filled to its last character without a terminator
  // is still read correctly.
  return std::wstring(field, wcsnlen(field, capacity));
}

template <std::size_t N>
std::wstring FieldText(const wchar_t (&field)[N]) {
  return FieldText(field, N);
}

std::wstring FileNameOf(const _JOV_UI_STATE_MARKER_INFO& marker) {
  const std::wstring path = FieldText(marker.filePath);
  if (path.empty()) return L"no image";
  // Both separators count; a path with neither is shown whole.
  const std::size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring TypeOf(const _JOV_UI_STATE_MARKER_INFO& marker) {
  switch (marker.markerType) {
    case JOV_MARKER_TYPE_CLIP:
      return LoadPlayerString(145);
    case JOV_MARKER_TYPE_USER:
      return LoadPlayerString(146);
    case JOV_MARKER_TYPE_CUSTOM:
      return marker.markerName.empty() ? LoadPlayerString(364) : marker.markerName;
    default:
      return LoadPlayerString(147);
  }
}

std::wstring CommentOf(const _JOV_UI_STATE_MARKER_INFO& marker) {
  switch (marker.markerType) {
    case JOV_MARKER_TYPE_CLIP:
    case JOV_MARKER_TYPE_CUSTOM:
      return FieldText(marker.markComment);
    // A user marker keeps its text in another field than clip and custom markers.
    case JOV_MARKER_TYPE_USER:
      return FieldText(marker.comment);
    default:
      return {};
  }
}

std::wstring DateOf(const SYSTEMTIME& time) {
  if (time.wYear == 0) return L"----/--/-- --:--:--";
  return platform::FormatWide(L"%04d/%02d/%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                              time.wMinute, time.wSecond);
}

}  // namespace

std::wstring StillMarkerText(INT columnId, const _JOV_UI_STATE_MARKER_INFO& marker, const SYSTEMTIME& fileTime,
                             const TimeCodeDisplay& display, const StillListTimeBase& base) {
  switch (columnId) {
    case kStillColumnFileName:
      return FileNameOf(marker);
    case kStillColumnChannel:
      // Tracks are counted from 0 but shown from 1, so trackNo 0 reads "1"; -1 gets string 207
      // instead.
      return marker.trackNo == -1 ? LoadPlayerString(207) : platform::FormatWide(L"%d", marker.trackNo + 1);
    case kStillColumnType:
      return TypeOf(marker);
    case kStillColumnTimeCode:
      // A zero numerator is no usable rate, so the formatter is not asked.
      if (marker.markerFrame == -1 || base.numerator == 0) return L"no timecode";
      return display.Position(marker.markerFrame, base.origin, base.numerator, base.denominator);
    case kStillColumnComment:
      return CommentOf(marker);
    case kStillColumnModifiedDate:
      return DateOf(fileTime);
    default:
      return {};
  }
}

INT StillLabelColumn(INT stillTextType) {
  if (stillTextType < 0 || stillTextType > 5) return -1;
  // The setting leaves out the thumbnail column, hence the shift: 0 gives column 1, 5 gives column
  // 6.
  return stillTextType + 1;
}

std::wstring StillTooltipText(const _JOV_UI_STATE_MARKER_INFO& marker, const SYSTEMTIME& fileTime,
                              const TimeCodeDisplay& display, const StillListTimeBase& base, bool channelsOn,
                              bool typesOn) {
  const struct {
    UINT caption;
    INT column;
    bool shown;
  } lines[] = {{141, kStillColumnFileName, true},   {206, kStillColumnChannel, channelsOn},
               {142, kStillColumnType, typesOn},    {144, kStillColumnTimeCode, true},
               {138, kStillColumnComment, typesOn}, {143, kStillColumnModifiedDate, true}};
  std::wstring text;
  for (const auto& line : lines) {
    if (!line.shown) continue;
    text +=
        LoadPlayerString(line.caption) + L" : " + StillMarkerText(line.column, marker, fileTime, display, base) + L"\n";
  }
  return text;
}
