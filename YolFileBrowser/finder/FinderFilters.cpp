/*
 * Prunes a clip list in place, one condition per pass. Most passes hand a predicate to
 * RemoveFailing, while FilterByText walks the list itself in blocks to speed up memory reads. Date
 * filtering takes two steps: RecordDateRange turns a range kind into a half-open span of
 * milliseconds, and FilterByRecordDate compares each clip's recording time with it. Ages are
 * worked out from decimal day keys by AgeInYears. The passes share no state, so what they do
 * depends only on their arguments and the clips.
 */
#include "YolFileBrowser/finder/FinderFilters.h"

#include <QChar>

#include "YolClipAdditionalInfo.h"
#include "YolClipMedicalInfo.h"
#include "common/time/CivilDate.h"

namespace {

constexpr std::int64_t kMillisecondsPerDay = 86400000;
constexpr std::int64_t kMillisecondsPerHour = 3600000;

// ASCII is folded by hand to spare the Qt lookup for the commonest letters. Folding maps one unit
// to one unit, so a folded text keeps its length and can be compared position by position.
wchar_t Fold(wchar_t c) {
  if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + (L'a' - L'A')) : c;
  return static_cast<wchar_t>(QChar::toCaseFolded(static_cast<char32_t>(c)));
}

std::wstring Folded(const std::wstring& text) {
  std::wstring folded(text.size(), L'\0');
  for (std::size_t i = 0; i < text.size(); ++i) folded[i] = Fold(text[i]);
  return folded;
}

// Whether the folded needle occurs in the field; an empty needle occurs
// everywhere, also in a missing field.
bool ContainsFolded(const wchar_t* field, const std::wstring& needle) {
  if (needle.empty()) return true;
  if (!field) return false;
  for (const wchar_t* start = field; *start; ++start) {
    std::size_t matched = 0;
    while (matched < needle.size() && start[matched] && Fold(start[matched]) == needle[matched]) ++matched;
    if (matched == needle.size()) return true;
  }
  return false;
}

// Runs keep over every clip and unlinks those it refuses; each node's
// reference goes with it.
template <typename Keep>
void RemoveFailing(FinderClipList& clips, Keep&& keep) {
  // erase returns the following node, so the iterator advances by itself only when a clip is kept.
  // An empty pointer in the list is removed without calling keep.
  for (auto it = clips.begin(); it != clips.end();) {
    if (*it && keep(it->Get()))
      ++it;
    else
      it = clips.erase(it);
  }
}

// A clip's field text, read in place; the companion that holds it stays
// referenced while it is searched. The finder runs on the thread that
// changes clip texts.
struct FieldText {
  platform::ComPtr<IYolClipAdditionalInfo> additional;
  platform::ComPtr<IYolClipMedicalInfo> medical;
  const wchar_t* text = nullptr;
};

// The text stays null when the clip lacks the field's interface, and ContainsFolded then finds
// nothing in it.
FieldText TextOf(IYolClipInfo* clip, FinderTextField field) {
  FieldText found;
  switch (field) {
    case FinderTextField::Title:
      found.text = clip->GetTitle();
      break;
    case FinderTextField::ProjectPath:
      found.text = clip->GetProjectPath();
      break;
    case FinderTextField::Comment:
      found.additional = platform::QueryAs<IYolClipAdditionalInfo>(clip);
      if (found.additional) found.text = found.additional->GetComment();
      break;
    case FinderTextField::PatientName:
    case FinderTextField::PatientId:
    case FinderTextField::Department:
      found.medical = platform::QueryAs<IYolClipMedicalInfo>(clip);
      if (!found.medical) break;
      if (field == FinderTextField::PatientName)
        found.text = found.medical->GetPatientName();
      else if (field == FinderTextField::PatientId)
        found.text = found.medical->GetPatientID();
      else
        found.text = found.medical->GetDepartment();
      break;
  }
  return found;
}

std::optional<std::int64_t> RecordedAt(IYolClipInfo* clip) {
  SYSTEMTIME date{};
  if (FAILED(clip->GetRecordDate(&date))) return std::nullopt;
  return civil::MillisecondsSince1601(date);
}

// Midnight at the start of the day, whatever time the argument holds; 2 January 1601 gives
// 86400000. The date must have passed IsDay.
std::int64_t DayStart(const SYSTEMTIME& date) {
  return (civil::DaysFromCivil(date.wYear, date.wMonth, date.wDay) - civil::DaysFromCivil(1601, 1, 1)) *
         kMillisecondsPerDay;
}

bool IsDay(const SYSTEMTIME& date) { return civil::IsCalendarDate(date.wYear, date.wMonth, date.wDay); }

// The same day and time months back; a day the earlier month lacks runs on
// into the month after it.
std::int64_t MonthsBack(const SYSTEMTIME& now, std::int64_t nowMs, int months) {
  // Counting months from year 0 makes the year borrow come out by itself. For 31 March 2024 and
  // one month back, 2024 * 12 + 2 - 1 = 24289 gives year 2024, month 2; 1 February plus 30 days is
  // 2 March, so the result lies 29 days before now.
  std::int64_t index = std::int64_t{now.wYear} * 12 + (now.wMonth - 1) - months;
  const std::int64_t year = index / 12;
  const int month = static_cast<int>(index % 12) + 1;
  const std::int64_t earlierDay = civil::DaysFromCivil(year, month, 1) + (now.wDay - 1);
  const std::int64_t today = civil::DaysFromCivil(now.wYear, now.wMonth, now.wDay);
  // Only whole days are subtracted, which keeps the time of day.
  return nowMs - (today - earlierDay) * kMillisecondsPerDay;
}

}  // namespace

void FilterByText(FinderClipList& clips, FinderTextField field, const std::wstring& text) {
  if (text.empty()) return;
  const std::wstring needle = Folded(text);
  // Clips go in blocks: every text of a block is found and its first
  // characters asked for before any is searched, so that the block's reads
  // from memory overlap instead of waiting for one another. Texts lie
  // scattered over the heap, and these reads are what a pass over many clips
  // waits on.
  constexpr std::size_t kBlock = 16;
  // Stored iterators stay valid because erasing from a std::list invalidates only the erased node,
  // and next already stands beyond the block.
  std::array<FinderClipList::iterator, kBlock> block;
  std::array<FieldText, kBlock> texts;
  for (auto next = clips.begin(); next != clips.end();) {
    std::size_t count = 0;
    for (; count < kBlock && next != clips.end(); ++count, ++next) {
      block[count] = next;
      texts[count] = *next ? TextOf(next->Get(), field) : FieldText{};
      if (texts[count].text) __builtin_prefetch(texts[count].text);
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (!*block[i] || !ContainsFolded(texts[i].text, needle)) clips.erase(block[i]);
      // Drops the companion references, which must not happen before the search because the text
      // is read in place.
      texts[i] = {};
    }
  }
}

void FilterByFavourite(FinderClipList& clips, bool favouritesOnly) {
  if (!favouritesOnly) return;
  RemoveFailing(clips, [](IYolClipInfo* clip) {
    const auto additional = platform::QueryAs<IYolClipAdditionalInfo>(clip);
    const DWORD word = additional ? additional->GetSpecialLabel() : 0;
    return (word & kClipSpecialLabelFavourite) != 0;
  });
}

void FilterByLabel(FinderClipList& clips, const FinderLabelRule& rule) {
  static constexpr std::array<DWORD, 5> kBits{kClipLabel1, kClipLabel2, kClipLabel3, kClipLabel4, kClipLabel5};
  // With labels 1 and 3 checked the mask holds those two bits: anyLabel accepts a clip with
  // either, the other mode needs both. With nothing checked, anyLabel refuses every clip and the
  // other mode keeps every clip.
  DWORD mask = 0;
  for (std::size_t i = 0; i < kBits.size(); ++i)
    if (rule.labels[i]) mask |= kBits[i];
  RemoveFailing(clips, [&](IYolClipInfo* clip) {
    const auto additional = platform::QueryAs<IYolClipAdditionalInfo>(clip);
    const DWORD word = additional ? additional->GetLabel() : 0;
    if (rule.anyLabel) return (word & mask) != 0 || (rule.noLabel && word == 0);
    // Here noLabel demands a wholly empty word, so combined with a checked label it matches no
    // clip.
    return (word & mask) == mask && (!rule.noLabel || word == 0);
  });
}

std::optional<FinderDateRange> RecordDateRange(INT kind, const SYSTEMTIME& now, const SYSTEMTIME& first,
                                               const SYSTEMTIME& last, const SYSTEMTIME& single) {
  // No value tells the caller not to filter at all, whereas the default range 0 to 0 lets no clip
  // through.
  if (kind < 1 || kind > 7) return std::nullopt;
  if (kind == 6) {
    if (!IsDay(first) || !IsDay(last)) return FinderDateRange{};
    // The end is midnight after the last day: 5 to 9 March runs up to, but not including, 10 March
    // 00:00. If last lies before first, the span is empty.
    return FinderDateRange{DayStart(first), DayStart(last) + kMillisecondsPerDay};
  }
  if (kind == 7) {
    if (!IsDay(single)) return FinderDateRange{};
    return FinderDateRange{DayStart(single), DayStart(single) + kMillisecondsPerDay};
  }
  // Kinds 6 and 7 have returned already, so an unusable clock affects only the ranges counted back
  // from now.
  const std::optional<std::int64_t> nowMs = civil::MillisecondsSince1601(now);
  if (!nowMs) return FinderDateRange{};
  switch (kind) {
    case 1:
      // These are rolling spans rather than calendar days: at 15:00 on 10 March the range starts
      // at 15:00 on 9 March. A clip stamped exactly now or later falls outside.
      return FinderDateRange{*nowMs - kMillisecondsPerDay, *nowMs};
    case 2:
      return FinderDateRange{*nowMs - 2 * kMillisecondsPerDay, *nowMs};
    case 3:
      return FinderDateRange{*nowMs - 7 * kMillisecondsPerDay, *nowMs};
    case 4:
      return FinderDateRange{MonthsBack(now, *nowMs, 1), *nowMs};
    // Only kind 5 gets here. From 29 February 2024, twelve months back is 1 March 2023.
    default:
      return FinderDateRange{MonthsBack(now, *nowMs, 12), *nowMs};
  }
}

void FilterByRecordDate(FinderClipList& clips, const FinderDateRange& range) {
  RemoveFailing(clips, [&](IYolClipInfo* clip) {
    const std::optional<std::int64_t> at = RecordedAt(clip);
    return at && range.from <= *at && *at < range.to;
  });
}

void FilterByTimeOfDay(FinderClipList& clips, INT window) {
  if (window < 1 || window > 3) return;
  RemoveFailing(clips, [&](IYolClipInfo* clip) {
    SYSTEMTIME date{};
    if (FAILED(clip->GetRecordDate(&date)) || !civil::IsRecordedDate(date)) return false;
    const std::int64_t t =
        ((std::int64_t{date.wHour} * 60 + date.wMinute) * 60 + date.wSecond) * 1000 + date.wMilliseconds;
    // Both ends count, so a clip at exactly 13:00:00.000 (46800000) belongs to morning and
    // afternoon, and one a millisecond later to afternoon alone.
    const std::int64_t nine = 9 * kMillisecondsPerHour, one = 13 * kMillisecondsPerHour,
                       seven = 19 * kMillisecondsPerHour;
    if (window == 1) return nine <= t && t <= one;
    if (window == 2) return one <= t && t <= seven;
    // Night crosses midnight, so either side of the day suffices; joining the tests with "and"
    // would match nothing.
    return t >= seven || t <= nine;
  });
}

void FilterBySex(FinderClipList& clips, LONG code) {
  // No code means "any sex": every call filters, so a caller without a condition must not call.
  RemoveFailing(clips, [&](IYolClipInfo* clip) {
    const auto medical = platform::QueryAs<IYolClipMedicalInfo>(clip);
    return medical && medical->GetSex() == code;
  });
}

std::optional<int> AgeInYears(int reference, const SYSTEMTIME& birth) {
  // A zero field or 1 January 1900 counts as an unknown birth date.
  if (birth.wYear == 0 || birth.wMonth == 0 || birth.wDay == 0) return std::nullopt;
  if (birth.wYear == 1900 && birth.wMonth == 1 && birth.wDay == 1) return std::nullopt;
  // Day keys subtract so that the ten-thousands give completed years. Born 19800310, on 20240309
  // the difference is 439999 and the age 43; a day later it is 440000 and 44.
  const int difference = reference - civil::DayKey(birth.wYear, birth.wMonth, birth.wDay);
  // Born after the reference day: a plain truncation would call that age 0.
  if (difference < 0) return std::nullopt;
  return difference / 10000;
}

void FilterByAge(FinderClipList& clips, const FinderAgeRule& rule) {
  RemoveFailing(clips, [&](IYolClipInfo* clip) {
    const auto medical = platform::QueryAs<IYolClipMedicalInfo>(clip);
    if (!medical) return false;
    int reference = rule.today;
    if (rule.atRecordDate) {
      SYSTEMTIME recorded{};
      if (FAILED(clip->GetRecordDate(&recorded)) || !civil::IsRecordedDate(recorded)) return false;
      reference = civil::DayKey(recorded.wYear, recorded.wMonth, recorded.wDay);
    }
    SYSTEMTIME birth{};
    if (FAILED(medical->GetDateOfBirth(&birth))) return false;
    const std::optional<int> age = AgeInYears(reference, birth);
    // Even with both bounds at -1 the age must be known, so the pass still removes clips without
    // one.
    return age && (rule.lowest == -1 || *age >= rule.lowest) && (rule.highest == -1 || *age <= rule.highest);
  });
}
