/*
 * Builds the HTML text that describes the selected clips and, separately, a checksum of which
 * clips are on show. BuildClipInformationPage puts the document head and body around
 * WriteClipInformation, which hands each shown clip to one PageWriter appending to the same
 * string. For each clip the writer emits general rows, then medical rows, then DICOM rows; the
 * last two need a product feature and the matching interface on the clip. Medical and DICOM values
 * are masked before the test for emptiness, and Row escapes all of them last. ClipIdentitySum
 * stands apart and chains Crc32Msb over the count, check sums and paths.
 */
#include "YolFileBrowser/document/ClipInfoPage.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "YolClipInfo.h"
#include "YolFileBrowser/document/ClipFieldFormat.h"
#include "common/time/CivilDate.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

using platform::ComPtr;
using platform::FormatWide;
using platform::QueryAs;

namespace {

constexpr INT kFeatureMedical = 4;
constexpr INT kFeatureSkipEmptyRows = 16;
constexpr INT kFeatureNoUserChapters = 20;
constexpr const wchar_t* kNoDateTime = L"----/--/-- --:--:--";
constexpr const wchar_t* kNoDate = L"----/--/--";
constexpr const wchar_t* kNone = L"None";
constexpr const wchar_t* kUnknown = L"Unknown";
constexpr const char* kSeparator = "<br><hr color=\"#ffffff\"><br>";

// Constructing a std::wstring from a null pointer is undefined, so a null text becomes an empty
// one here.
std::wstring TextOf(LPCWSTR text) { return text ? std::wstring(text) : std::wstring(); }

// The date comes by reference so that a caller can pass the reading call and the variable it fills
// in one argument list: the variable is looked at after the call has run. With a by-value
// parameter the copy could be made before the fill.
std::optional<SYSTEMTIME> ShownDate(HRESULT read, const SYSTEMTIME& date) {
  if (FAILED(read) || date.wYear == 0 || date.wMonth == 0 || date.wDay == 0) return std::nullopt;
  // 1 January 1900 counts as no date, just like a date with a zero year, month or day, so callers
  // show their placeholder for it.
  if (date.wYear == 1900 && date.wMonth == 1 && date.wDay == 1) return std::nullopt;
  return date;
}

std::wstring DateTimeText(const std::optional<SYSTEMTIME>& date) {
  if (!date) return kNoDateTime;
  return FormatWide(L"%04d/%02d/%02d %02d:%02d:%02d", INT{date->wYear}, INT{date->wMonth}, INT{date->wDay},
                    INT{date->wHour}, INT{date->wMinute}, INT{date->wSecond});
}

// Zero reads as "None". The movie file row formats its number itself and therefore shows 0.
std::wstring CountText(LONGLONG count) { return count == 0 ? std::wstring(kNone) : FormatWide(L"%I64d", count); }

// Separators go by position, not by content: three texts with a null in the middle give "A, , C".
// A count of zero gives an empty string.
std::wstring Joined(ULONG count, const std::function<LPCWSTR(ULONG)>& textAt) {
  std::wstring joined;
  for (ULONG i = 0; i < count; ++i) {
    if (i > 0) joined += L", ";
    joined += TextOf(textAt(i));
  }
  return joined;
}

int DayKeyOf(const SYSTEMTIME& date) { return civil::DayKey(date.wYear, date.wMonth, date.wDay); }

class PageWriter {
 public:
  // Both arguments are kept as references, so the context and the output string must outlive the
  // writer.
  PageWriter(const ClipInfoPageContext& context, std::string& out) : context_(context), out_(out) {}

  void Clip(IYolClipInfo& clip) {
    Out("<table border=\"1\" frame=\"void\" rules=\"none\">");
    Out("<tbody>");
    ClipRows(clip);
    WriteMedicalRows(clip);
    WriteDicomRows(clip);
    Out("</tbody>");
    Out("</table>");
  }

 private:
  // Narrow text is appended unchanged and must already be UTF-8; wide text is converted on the
  // way. Neither overload escapes, so text from a clip has to go through Row.
  void Out(std::string_view text) { out_ += text; }
  void Out(std::wstring_view text) { out_ += platform::WideToUtf8(text); }

  // Without a column table no column is valid, which leaves the clip's table without rows.
  bool Valid(INT column) const { return context_.columns && context_.columns->IsColumnValid(column); }
  // Without product settings each feature reads as off: no medical or DICOM rows, empty optional
  // rows kept, and user chapters shown where the clip has them.
  bool Feature(INT id) const { return context_.product && context_.product->IsFeatureEnabled(id); }
  // The general mask switch and the column's own flag must both be set.
  bool Masked(INT column) const {
    return context_.settings && context_.settings->GetUseMedicalInfoMask() &&
           context_.settings->GetMedicalInfoMask(column);
  }

  std::wstring Label(INT column) const {
    std::wstring caption;
    // A caption that cannot be made stays empty.
    if (context_.columns) (void)context_.columns->GetLabelCaption(column, &caption);
    return caption;
  }

  // Takes raw text and escapes it here, so a caller that escaped first would get doubled entities.
  // The column is not checked; that is up to the caller. The cells have no end tag, which HTML
  // 4.01 allows.
  void Row(const std::wstring& label, const std::wstring& value) {
    Out("<tr><td width=\"");
    Out(std::to_string(context_.labelWidth));
    Out("\">");
    Out(EscapeHtml(label));
    Out("<td style=\"word-break: break-all;\">");
    Out(EscapeHtml(value));
    Out("</tr>");
  }
  void ColumnRow(INT column, const std::wstring& value) {
    if (Valid(column)) Row(Label(column), value);
  }

  void ClipRows(IYolClipInfo& clip) {
    ColumnRow(kColumnTitle, TextOf(clip.GetTitle()));
    SYSTEMTIME date{};
    // The result is kept and passed on because a failed read must give the placeholder, whatever
    // the date variable holds.
    const HRESULT recorded = clip.GetRecordDate(&date);
    ColumnRow(kColumnRecDate, DateTimeText(ShownDate(recorded, date)));
    const LONG seconds = clip.GetDuration();
    // Hours are not wrapped at a day: 3725 seconds give 01:02:05 and 90000 seconds give 25:00:00.
    ColumnRow(kColumnDuration,
              FormatWide(L"%02d:%02d:%02d", INT{seconds / 3600}, INT{(seconds / 60) % 60}, INT{seconds % 60}));
    ColumnRow(kColumnChapter, CountText(clip.GetChapterCount()));
    if (!Feature(kFeatureNoUserChapters))
      if (const auto chapters = QueryAs<IYolClipUserMovieChapterInfo>(&clip))
        ColumnRow(kColumnUserChapter, CountText(chapters->GetCount()));
    ColumnRow(kColumnMovieFileCount, FormatWide(L"%I64d", MovieFiles(clip)));
    ColumnRow(kColumnCatalog, Joined(clip.GetPresetCount(), [&clip](ULONG i) { return clip.GetPresetName(i); }));
    // The comment and the registration date both come from this optional interface. A clip without
    // it still gets both rows, with an empty comment and the date placeholder.
    const auto additional = QueryAs<IYolClipAdditionalInfo>(&clip);
    ColumnRow(kColumnComment, additional ? TextOf(additional->GetComment()) : std::wstring());
    ColumnRow(kColumnPath, TextOf(clip.GetProjectPath()));
    const LONGLONG size = clip.GetFileSize();
    // A size of zero or below is treated as not known rather than shown as a number.
    ColumnRow(kColumnFileSize, size < 1 ? std::wstring(kUnknown) : FormatByteSize(size));
    SYSTEMTIME registered{};
    ColumnRow(kColumnRegisterDate,
              additional ? DateTimeText(ShownDate(additional->GetRegisterDate(&registered), registered)) : kNoDateTime);
    if (const auto tags = QueryAs<IYolClipTagTextInfo>(&clip))
      ColumnRow(kColumnTagText, Joined(tags->GetTagCount(), [&tags](ULONG i) { return tags->GetTagText(i); }));
  }

  // A clip with the multi-channel interface is counted by summing its channels, and its plain file
  // count is then not used. A channel whose count cannot be read adds nothing, so the total covers
  // the readable channels.
  static LONGLONG MovieFiles(IYolClipInfo& clip) {
    const auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(&clip);
    if (!channels) return clip.GetMovieFileCount();
    LONGLONG total = 0;
    for (ULONG channel = 0; channel < channels->GetChannelCount(); ++channel) {
      LONG count = 0;
      if (SUCCEEDED(channels->GetMovieCount(channel, &count))) total += count;
    }
    return total;
  }

  // A masked value reads as asterisks; with the skip flag an optional row whose text is empty is left out.
  void OptionalRow(INT column, INT mask, const std::wstring& value, bool skippable) {
    if (!Valid(column)) return;
    // Masking comes before the test for emptiness. A masked field without a value therefore keeps
    // its row, and the page does not give away that the value is missing.
    const std::wstring shown = Masked(mask) ? std::wstring(kMaskText) : value;
    if (skippable && Feature(kFeatureSkipEmptyRows) && shown.empty()) return;
    Row(Label(column), shown);
  }

  // Gives the age in whole years, or an empty text when the birth date is missing, the recording
  // date cannot be read or the result is negative. The reference day is the recording date if the
  // player setting asks for it, otherwise today. With neither at hand it stays 0, which makes the
  // age negative and the text empty.
  std::wstring AgeText(IYolClipInfo& clip, const std::optional<SYSTEMTIME>& birth) const {
    if (!birth) return {};
    IJovPlayerSetting* player = context_.settings ? context_.settings->GetPlayerSetting() : nullptr;
    int reference = 0;
    if (player && player->GetIsAgeAtRecordDate()) {
      SYSTEMTIME recorded{};
      if (FAILED(clip.GetRecordDate(&recorded))) return {};
      reference = DayKeyOf(recorded);
    } else if (context_.today) {
      reference = DayKeyOf(context_.today());
    }
    // Relies on day keys that read as yyyymmdd numbers. Born 19800310 and seen on 20240309, the
    // difference is 439999, which gives 43; a day later it is 440000, which gives 44.
    const int age = (reference - DayKeyOf(*birth)) / 10000;
    return age < 0 ? std::wstring() : FormatWide(L"%d", age);
  }

  void WriteMedicalRows(IYolClipInfo& clip) {
    using M = IYolClipMedicalInfo;
    if (!Feature(kFeatureMedical)) return;
    const auto medical = QueryAs<M>(&clip);
    if (!medical) return;
    M& m = *medical.Get();
    OptionalRow(kColumnPatientID, kColumnPatientID, TextOf(m.GetPatientID()), false);
    // The kana name is tied to the mask of the patient name, so masking the name hides both
    // spellings.
    OptionalRow(kColumnPatientNameKana, kColumnPatientName, TextOf(m.GetPatientNameKana()), true);
    OptionalRow(kColumnPatientName, kColumnPatientName, TextOf(m.GetPatientName()), false);
    const LONG sex = m.GetSex();
    OptionalRow(kColumnSex, kColumnSex,
                sex == 1   ? L"Male"
                : sex == 2 ? L"Female"
                : sex == 3 ? L"Other"
                           : std::wstring(kUnknown),
                false);
    // This one column decides over two rows: when it is not valid, neither the birth date nor the
    // age is written.
    if (Valid(kColumnDateOfBirth)) {
      SYSTEMTIME born{};
      const std::optional<SYSTEMTIME> birth = ShownDate(m.GetDateOfBirth(&born), born);
      OptionalRow(kColumnDateOfBirth, kColumnDateOfBirth,
                  birth ? FormatWide(L"%04d/%02d/%02d", INT{birth->wYear}, INT{birth->wMonth}, INT{birth->wDay})
                        : std::wstring(kNoDate),
                  false);
      // The age follows the birth date whatever its own column says.
      Row(Label(kColumnAge), Masked(kColumnDateOfBirth) ? std::wstring(kMaskText) : AgeText(clip, birth));
    }
    // The order here is the order of the rows on the page. A field added to this table is
    // skippable when empty and takes its mask from MaskOf, so one that shares another column's
    // mask needs a case there too.
    const std::pair<INT, LPCWSTR (M::*)()> texts[] = {
        {kColumnDepartment, &M::GetDepartment},
        {kColumnOrderID, &M::GetOrderID},
        {kColumnDiseaseName, &M::GetDiseaseName},
        {kColumnSurgicalItem, &M::GetSurgicalItem},
        {kColumnSurgicalSite, &M::GetSurgicalSite},
        {kColumnOperativeProcedure, &M::GetOperativeProcedure},
        {kColumnSurgeonName1, &M::GetOperatingSurgeon1},
        {kColumnSurgeonName2, &M::GetOperatingSurgeon2},
        {kColumnSurgeonName3, &M::GetOperatingSurgeon3},
        {kColumnSurgeonName4, &M::GetOperatingSurgeon4},
        {kColumnSurgeonName5, &M::GetOperatingSurgeon5},
        {kColumnAnesthesiologist1, &M::GetAnesthesiologist1},
        {kColumnAnesthesiologist2, &M::GetAnesthesiologist2},
        {kColumnAnesthesiologist3, &M::GetAnesthesiologist3},
        {kColumnAnesthesiologist4, &M::GetAnesthesiologist4},
        {kColumnAnesthesiologist5, &M::GetAnesthesiologist5},
        {kColumnOperationRoom, &M::GetOperationRoom},
        {kColumnRemark1, &M::GetRemark1},
        {kColumnRemark2, &M::GetRemark2},
        {kColumnRemark3, &M::GetRemark3},
        {kColumnRemark4, &M::GetRemark4},
        {kColumnRemark5, &M::GetRemark5},
    };
    for (const auto& [column, getter] : texts) OptionalRow(column, MaskOf(column), TextOf((m.*getter)()), true);
  }

  // The further surgeons, anesthesiologists and notes follow the mask of the first.
  static INT MaskOf(INT column) {
    switch (column) {
      case kColumnSurgeonName2:
      case kColumnSurgeonName3:
      case kColumnSurgeonName4:
      case kColumnSurgeonName5:
        return kColumnSurgeonName1;
      case kColumnAnesthesiologist2:
      case kColumnAnesthesiologist3:
      case kColumnAnesthesiologist4:
      case kColumnAnesthesiologist5:
        return kColumnAnesthesiologist1;
      case kColumnRemark2:
      case kColumnRemark3:
      case kColumnRemark4:
      case kColumnRemark5:
        return kColumnRemark1;
      default:
        return column;
    }
  }

  void WriteDicomRows(IYolClipInfo& clip) {
    if (!Feature(kFeatureMedical)) return;
    const auto dicom = QueryAs<IYolClipDicomInfo>(&clip);
    if (!dicom) return;
    // Rows are collected first because the heading is written only when at least one row remains.
    // A vector of pairs keeps their order and lets several steps repeat the same caption.
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    // Applies the same order as OptionalRow, mask first and then the skip of empty texts, but here
    // each column follows its own mask and can be skipped.
    const auto collect = [&](INT column, LPCWSTR value) {
      if (!Valid(column)) return;
      const std::wstring shown = Masked(column) ? std::wstring(kMaskText) : TextOf(value);
      if (Feature(kFeatureSkipEmptyRows) && shown.empty()) return;
      pairs.emplace_back(Label(column), shown);
    };
    const LONG steps = dicom->GetScheduledProcedureStepSequenceCount();
    for (LONG i = 0; i < steps; ++i) {
      ComPtr<IYolClipDicomScheduledProcedureStepSequence> step;
      // A step that cannot be fetched is passed over, and the remaining steps are still listed.
      if (FAILED(dicom->GetScheduledProcedureStepSequence(i, step.ReleaseAndGetAddressOf())) || !step) continue;
      collect(59, step->GetScheduledStationAETitle());
      collect(60, step->GetScheduledProcedureStepStartDate());
      collect(61, step->GetScheduledProcedureStepStartTime());
      collect(62, step->GetModality());
      collect(63, step->GetScheduledPerformingPhysicianName());
      collect(64, step->GetScheduledProcedureStepDescription());
      collect(65, step->GetScheduledStationName());
      collect(66, step->GetScheduledProcedureStepLocation());
      collect(67, step->GetScheduledProcedureStepID());
    }
    IYolClipDicomInfo& d = *dicom.Get();
    // The position in this array decides the column id: entry 0 belongs to column 68 and entry 15
    // to column 83. Inserting or reordering an entry shifts the captions and masks of those after
    // it.
    const std::array<LPCWSTR, 16> own = {
        d.GetRequestedProcedureID(),
        d.GetRequestedProcedureDescription(),
        d.GetStudyInstanceUID(),
        d.GetAccessionNumber(),
        d.GetRequestingPhysician(),
        d.GetReferringPhysicianName(),
        d.GetPatientName(),
        d.GetPatientID(),
        d.GetPatientBirthDate(),
        d.GetPatientSex(),
        d.GetPatientWeight(),
        d.GetPatientState(),
        d.GetPregnancyStatus(),
        d.GetMedicalAlerts(),
        d.GetAllergies(),
        d.GetSpecialNeeds(),
    };
    for (size_t i = 0; i < own.size(); ++i) collect(68 + static_cast<INT>(i), own[i]);
    if (pairs.empty()) return;
    Out("<tr><td><br></tr>");
    Out("<tr><td><b>");
    Out("[DICOM Information]");
    Out("</b></td></tr>");
    for (const auto& [label, value] : pairs) Row(label, value);
  }

  const ClipInfoPageContext& context_;
  std::string& out_;
};

}  // namespace

std::string WriteClipInformation(const ClipInfoPageContext& context, const ClipList& clips) {
  std::string out = "<font face=\"Segoe UI\" size=\"2\">";
  // The writer appends to the same string that this function extends directly, so the order of the
  // statements is the order in the page.
  PageWriter writer(context, out);
  const size_t shown = std::min<size_t>(clips.size(), context.pageLimit);
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) out += kSeparator;
    writer.Clip(*clips[i].Get());
  }
  // The number in the note is that of the first clip left out: with a limit of 1 and three clips
  // it is 2.
  if (clips.size() > context.pageLimit) {
    out += kSeparator;
    out += platform::WideToUtf8(
        EscapeHtml(FormatWide(L"Clip information after %d is omitted", static_cast<INT>(context.pageLimit) + 1)));
  }
  out += "</font>";
  return out;
}

std::string BuildClipInformationPage(const ClipInfoPageContext& context, const ClipList& clips) {
  // The charset named here has to match the UTF-8 that the writer produces.
  std::string page =
      "<?xml version=\"1.0\"?>"
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">"
      "<html lang=\"en\">"
      "<head><title>Clip Information</title>"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head>"
      "<body bgcolor=\"#434343\" text=\"#ffffff\" link=\"#0000ff\" vlink=\"#800080\" alink=\"#ff0000\">";
  page += WriteClipInformation(context, clips);
  page += "</body></html>";
  return page;
}

// Each byte enters at the top of the register and is shifted out bit by bit. The single byte 0x01
// with a start of 0 reaches the top bit after seven shifts, and the eighth yields 0x04C11DB7. As
// nothing is inverted at the end, passing a result back in as crc continues the sum as if the
// bytes had been joined.
std::uint32_t Crc32Msb(const void* bytes, size_t length, std::uint32_t crc) {
  const auto* data = static_cast<const std::uint8_t*>(bytes);
  for (size_t i = 0; i < length; ++i) {
    crc ^= static_cast<std::uint32_t>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// The count goes in separately because clips beyond the page limit are not in the list, yet their
// presence decides whether the omission note appears.
std::uint32_t ClipIdentitySum(const ClipList& shown, INT selectedCount) {
  // Fixes the byte order, least significant byte first, so the sum does not depend on how integers
  // lie in memory.
  const auto le32 = [](std::uint32_t value) {
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                       static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  };
  auto count = le32(static_cast<std::uint32_t>(selectedCount));
  std::uint32_t crc = Crc32Msb(count.data(), count.size());
  for (const auto& clip : shown) {
    const auto sum = le32(static_cast<std::uint32_t>(clip->GetCheckSum()));
    crc = Crc32Msb(sum.data(), sum.size(), crc);
    // The terminator keeps "ab" + "c" apart from "a" + "bc".
    const std::vector<std::uint8_t> path = platform::WideToUtf16LeBytes(TextOf(clip->GetProjectPath()));
    const std::uint8_t end[2] = {0, 0};
    crc = Crc32Msb(path.data(), path.size(), crc);
    crc = Crc32Msb(end, sizeof end, crc);
  }
  return crc;
}
