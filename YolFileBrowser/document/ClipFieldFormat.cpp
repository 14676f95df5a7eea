/*
 * Turns one column of a clip into display text. FormatClipField asks MedicalField first, which
 * answers for the patient and surgery columns and applies the masks; other columns fall through to
 * the general switch. Optional data is reached by querying the clip for further interfaces, and a
 * clip without one gets an empty text or a placeholder, depending on the column. The small helpers
 * keep the placeholders for dates, counts and null strings the same across columns.
 */
#include "YolFileBrowser/document/ClipFieldFormat.h"

#include <optional>

#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "common/time/CivilDate.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Format.h"

namespace {

using platform::ComPtr;
using platform::FormatWide;
using platform::QueryAs;
using Medical = IYolClipMedicalInfo;
using MedicalText = LPCWSTR (Medical::*)();

constexpr const wchar_t* kNoDateTime = L"----/--/-- --:--:--";
constexpr const wchar_t* kNoDate = L"----/--/--";
constexpr const wchar_t* kNone = L"None";
constexpr const wchar_t* kUnknown = L"Unknown";

// Ties a column to the getter that reads it and to the column whose mask setting decides whether
// it may be shown. The two columns differ where several fields share one mask.
struct MedicalTextColumn {
  INT column;
  MedicalText getter;
  INT maskColumn;
};

// The kana name follows the mask of the name; the further surgeons,
// anesthesiologists and remarks follow the mask of the first one.
constexpr MedicalTextColumn kMedicalTexts[] = {
    {kColumnPatientID, &Medical::GetPatientID, kColumnPatientID},
    {kColumnPatientNameKana, &Medical::GetPatientNameKana, kColumnPatientName},
    {kColumnPatientName, &Medical::GetPatientName, kColumnPatientName},
    {kColumnDepartment, &Medical::GetDepartment, kColumnDepartment},
    {kColumnOrderID, &Medical::GetOrderID, kColumnOrderID},
    {kColumnDiseaseName, &Medical::GetDiseaseName, kColumnDiseaseName},
    {kColumnSurgicalItem, &Medical::GetSurgicalItem, kColumnSurgicalItem},
    {kColumnSurgicalSite, &Medical::GetSurgicalSite, kColumnSurgicalSite},
    {kColumnOperativeProcedure, &Medical::GetOperativeProcedure, kColumnOperativeProcedure},
    {kColumnSurgeonName1, &Medical::GetOperatingSurgeon1, kColumnSurgeonName1},
    {kColumnSurgeonName2, &Medical::GetOperatingSurgeon2, kColumnSurgeonName1},
    {kColumnSurgeonName3, &Medical::GetOperatingSurgeon3, kColumnSurgeonName1},
    {kColumnSurgeonName4, &Medical::GetOperatingSurgeon4, kColumnSurgeonName1},
    {kColumnSurgeonName5, &Medical::GetOperatingSurgeon5, kColumnSurgeonName1},
    {kColumnAnesthesiologist1, &Medical::GetAnesthesiologist1, kColumnAnesthesiologist1},
    {kColumnAnesthesiologist2, &Medical::GetAnesthesiologist2, kColumnAnesthesiologist1},
    {kColumnAnesthesiologist3, &Medical::GetAnesthesiologist3, kColumnAnesthesiologist1},
    {kColumnAnesthesiologist4, &Medical::GetAnesthesiologist4, kColumnAnesthesiologist1},
    {kColumnAnesthesiologist5, &Medical::GetAnesthesiologist5, kColumnAnesthesiologist1},
    {kColumnOperationRoom, &Medical::GetOperationRoom, kColumnOperationRoom},
    {kColumnRemark1, &Medical::GetRemark1, kColumnRemark1},
    {kColumnRemark2, &Medical::GetRemark2, kColumnRemark1},
    {kColumnRemark3, &Medical::GetRemark3, kColumnRemark1},
    {kColumnRemark4, &Medical::GetRemark4, kColumnRemark1},
    {kColumnRemark5, &Medical::GetRemark5, kColumnRemark1},
};

// Null becomes an empty string, since building a std::wstring from a null pointer is undefined.
std::wstring TextOf(LPCWSTR text) { return text ? std::wstring(text) : std::wstring(); }

// A shown date: a recorded date that is not the 1900-01-01 placeholder.
bool IsShownDate(const SYSTEMTIME& date) {
  return civil::IsRecordedDate(date) && !(date.wYear == 1900 && date.wMonth == 1 && date.wDay == 1);
}

// Callers fill date in the same call expression that passes it. That works because date is a
// reference: it is read only in here, after all arguments, the getter call included, have been
// evaluated.
std::optional<SYSTEMTIME> ShownDate(HRESULT hr, const SYSTEMTIME& date) {
  if (FAILED(hr) || !IsShownDate(date)) return std::nullopt;
  return date;
}

std::wstring DateTimeText(const std::optional<SYSTEMTIME>& date) {
  if (!date) return kNoDateTime;
  return FormatWide(L"%04d/%02d/%02d %02d:%02d:%02d", INT{date->wYear}, INT{date->wMonth}, INT{date->wDay},
                    INT{date->wHour}, INT{date->wMinute}, INT{date->wSecond});
}

// Zero reads "None" here; a column that should show the digit 0 must format the number itself, as
// the movie file count does.
std::wstring CountText(LONGLONG count) {
  if (count == 0) return kNone;
  return FormatWide(L"%I64d", count);
}

// A null entry still keeps its place: the texts "a", null and "b" give "a, , b". A count of zero
// gives an empty string.
std::wstring JoinTexts(ULONG count, const std::function<LPCWSTR(ULONG)>& textAt) {
  std::wstring joined;
  for (ULONG i = 0; i < count; ++i) {
    if (i > 0) joined += L", ";
    joined += TextOf(textAt(i));
  }
  return joined;
}

// Hours are not wrapped into days and may take more than two digits: 3725 seconds give 01:02:05,
// and 360000 give 100:00:00.
std::wstring DurationText(ULONG seconds) {
  return FormatWide(L"%02d:%02d:%02d", static_cast<INT>(seconds / 3600), static_cast<INT>(seconds / 60 % 60),
                    static_cast<INT>(seconds % 60));
}

std::wstring FileNameOf(LPCWSTR path) {
  const std::wstring text = TextOf(path);
  // Accepts both kinds of separator, so "/clips/a.dat" gives "a.dat". A path without a separator
  // is returned whole, and one that ends in a separator gives an empty name.
  const std::size_t slash = text.find_last_of(L"/\\");
  return slash == std::wstring::npos ? text : text.substr(slash + 1);
}

// The type is a set of bits and the first match wins: a clip with both the video and the audio bit
// reads "Videos".
std::wstring ClipTypeText(DWORD type) {
  if (type & kClipTypeVideo) return L"Videos";
  if (type & kClipTypeStillImage) return L"Still image";
  if (type & kClipTypeAudio) return L"Audio";
  return kUnknown;
}

std::wstring SexText(LONG sex) {
  switch (sex) {
    case 1:
      return L"Male";
    case 2:
      return L"Female";
    case 3:
      return L"Other";
    default:
      return {};
  }
}

int DayKeyOf(const SYSTEMTIME& date) { return civil::DayKey(date.wYear, date.wMonth, date.wDay); }

// Subtracts day keys that read as yyyymmdd and drops the last four digits, which counts a year
// only once the birthday is reached. Born 1980-03-11, on 2024-03-10: 20240310 - 19800311 = 439999,
// so 43; a day later the difference is 440000, so 44.
std::wstring AgeText(const ClipFieldOptions& options, IYolClipInfo& clip, Medical& medical) {
  SYSTEMTIME birth{};
  const std::optional<SYSTEMTIME> born = ShownDate(medical.GetDateOfBirth(&birth), birth);
  if (!born) return {};
  // Stays 0 when no reference date can be had. The difference is then far below zero, for example
  // -19800311 / 10000 = -1980, and the age comes out empty.
  int reference = 0;
  if (options.ageAtRecordDate) {
    SYSTEMTIME recorded{};
    if (SUCCEEDED(clip.GetRecordDate(&recorded))) reference = DayKeyOf(recorded);
  } else if (options.today) {
    reference = DayKeyOf(options.today());
  }
  const int age = (reference - DayKeyOf(*born)) / 10000;
  if (age < 0) return {};
  return FormatWide(L"%d", age);
}

// A clip without the multi-channel interface counts as one channel if it has any movie file, and
// as none otherwise, which the column shows as "None".
LONGLONG MultiChannelCount(IYolClipInfo& clip) {
  if (const auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(&clip)) return channels->GetChannelCount();
  return clip.GetMovieFileCount() > 0 ? 1 : 0;
}

LONGLONG MovieFileCount(IYolClipInfo& clip) {
  const auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(&clip);
  if (!channels) return clip.GetMovieFileCount();
  LONGLONG total = 0;
  const ULONG count = channels->GetChannelCount();
  for (ULONG channel = 0; channel < count; ++channel) {
    LONG files = 0;
    // A channel whose count cannot be read adds nothing, and the others still make up the total.
    if (SUCCEEDED(channels->GetMovieCount(channel, &files))) total += files;
  }
  return total;
}

// The medical columns; nullopt for any other column.
std::optional<std::wstring> MedicalField(const ClipFieldOptions& options, INT column, IYolClipInfo& clip,
                                         Medical* medical) {
  // The order of the checks matters: a clip without medical data gives an empty text even in a
  // masked column, while a masked field shows the mask text without its getter being called, so
  // the mask does not tell whether a value exists.
  for (const MedicalTextColumn& entry : kMedicalTexts) {
    if (entry.column != column) continue;
    if (!medical) return std::wstring();
    if (options.Masked(entry.maskColumn)) return std::wstring(kMaskText);
    return TextOf((medical->*entry.getter)());
  }
  switch (column) {
    case kColumnSex:
      if (!medical) return std::wstring();
      return options.Masked(kColumnSex) ? std::wstring(kMaskText) : SexText(medical->GetSex());
    case kColumnDateOfBirth: {
      if (!medical) return std::wstring();
      if (options.Masked(kColumnDateOfBirth)) return std::wstring(kMaskText);
      SYSTEMTIME birth{};
      const std::optional<SYSTEMTIME> born = ShownDate(medical->GetDateOfBirth(&birth), birth);
      if (!born) return std::wstring(kNoDate);
      return FormatWide(L"%04d/%02d/%02d", INT{born->wYear}, INT{born->wMonth}, INT{born->wDay});
    }
    case kColumnAge:
      if (!medical) return std::wstring();
      // The age follows the mask of the date of birth, because showing it would give away roughly
      // what that mask hides.
      return options.Masked(kColumnDateOfBirth) ? std::wstring(kMaskText) : AgeText(options, clip, *medical);
    default:
      // Nullopt means "not a medical column" and sends the caller on to its own switch; an empty
      // string is a finished answer and stops there.
      return std::nullopt;
  }
}

}  // namespace

std::wstring FormatClipField(const ClipFieldOptions& options, INT column, IYolClipInfo& clip) {
  // Holds the interface for the whole call; MedicalField gets only a bare pointer, null when the
  // clip has no medical data.
  const auto medical = QueryAs<Medical>(&clip);
  if (auto text = MedicalField(options, column, clip, medical.Get())) return std::move(*text);

  switch (column) {
    case kColumnTitle:
      return TextOf(clip.GetTitle());
    case kColumnRecDate: {
      SYSTEMTIME date{};
      return DateTimeText(ShownDate(clip.GetRecordDate(&date), date));
    }
    case kColumnDuration:
      return DurationText(static_cast<ULONG>(clip.GetDuration()));
    case kColumnChapter:
      return CountText(clip.GetChapterCount());
    case kColumnUserChapter: {
      const auto chapters = QueryAs<IYolClipUserMovieChapterInfo>(&clip);
      return chapters ? CountText(chapters->GetCount()) : std::wstring();
    }
    case kColumnCatalog:
      // The lambda is used only while JoinTexts runs, so capturing the clip by reference is
      // enough.
      return JoinTexts(clip.GetPresetCount(), [&clip](ULONG i) { return clip.GetPresetName(i); });
    case kColumnComment: {
      const auto additional = QueryAs<IYolClipAdditionalInfo>(&clip);
      return additional ? TextOf(additional->GetComment()) : std::wstring();
    }
    case kColumnPath:
      return TextOf(clip.GetProjectPath());
    case kColumnFileName:
      return FileNameOf(clip.GetProjectPath());
    case kColumnRegisterDate: {
      const auto additional = QueryAs<IYolClipAdditionalInfo>(&clip);
      SYSTEMTIME date{};
      // Clips that do not offer the interface get the same dashes as those without a usable date,
      // so the column looks alike for both.
      if (!additional) return kNoDateTime;
      return DateTimeText(ShownDate(additional->GetRegisterDate(&date), date));
    }
    case kColumnCheckSum:
      // The cast makes a negative check sum print as its 32-bit pattern: -1 gives 0xffffffff, and
      // 255 gives 0x000000ff.
      return FormatWide(L"0x%08x", static_cast<UINT>(clip.GetCheckSum()));
    case kColumnClipType:
      return ClipTypeText(clip.GetClipType());
    case kColumnFileSize: {
      const LONGLONG size = clip.GetFileSize();
      // Zero and negative sizes are both taken as not known, so an empty file reads "Unknown" as
      // well.
      return size > 0 ? FormatByteSize(size) : std::wstring(kUnknown);
    }
    case kColumnThreeD:
      return (clip.GetClipType() & kClipType3D) ? L"SbS" : L"";
    case kColumnMultiChannel:
      return CountText(MultiChannelCount(clip));
    case kColumnTagText: {
      const auto tags = QueryAs<IYolClipTagTextInfo>(&clip);
      if (!tags) return {};
      return JoinTexts(tags->GetTagCount(), [&tags](ULONG i) { return tags->GetTagText(i); });
    }
    case kColumnMovieFileCount:
      // Written without CountText, so a clip with no movie files shows 0 and not "None".
      return FormatWide(L"%I64d", MovieFileCount(clip));
    default:
      return {};
  }
}
