// Runs 50,000 clips through the finder's filter chain (three text items, a
// recording-date range and an age range) beside a plain loop over the same
// records in the same run: it reads the same three texts through the clip's
// interfaces and searches each with std::search folding by towlower, checks
// the recording date against the same range and reckons the age from the
// date of birth. The two take turns; prints each side's median round with
// the spread, their ratio and whether the chain meets its target (under
// 40 ms); fails when the clips cannot be made or the two keep different
// clips.

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "PlainRecords.h"
#include "YolFileBrowser/finder/FinderFilters.h"
#include "common/clips/CClipAdditionalInfo.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/clips/CClipMedicalInfo.h"

namespace {

using platform::ComPtr;

constexpr int kClips = 50000;
constexpr int kRuns = 9;
// SYSTEMTIME puts the day of the week third, so this is Friday (5), 3 May 2024, 08:10. A fixed
// moment keeps the date range the same whenever the bench is run.
constexpr SYSTEMTIME kNow{2024, 5, 3, 8, 10, 0, 0, 0};

bool MakeClips(FinderClipList& clips) {
  static const wchar_t* const kSites[] = {L"Knee", L"Hip", L"Shoulder", L"Spine", L"Ankle"};
  static const wchar_t* const kSides[] = {L"left side", L"Right side", L"both sides"};
  static const wchar_t* const kNames[] = {L"Jane Roe", L"John Doe", L"Mary Major", L"Richard Miles"};
  std::mt19937 random(40);
  for (int i = 0; i < kClips; ++i) {
    ComPtr<IYolClipInfo> clip;
    ComPtr<IYolClipAdditionalInfo> additional;
    ComPtr<IYolClipMedicalInfo> medical;
    if (FAILED(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf())) ||
        FAILED(CreateClipAdditionalInfo(additional.ReleaseAndGetAddressOf())) ||
        FAILED(CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf())))
      return false;
    const auto filler = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
    if (FAILED(
            filler->SetTitle((std::wstring(kSites[random() % 5]) + L" arthroscopy " + std::to_wstring(i)).c_str())) ||
        FAILED(additional->SetComment(kSides[random() % 3])) || FAILED(medical->SetPatientName(kNames[random() % 4])))
      return false;
    const SYSTEMTIME recorded{static_cast<WORD>(2022 + random() % 3),
                              static_cast<WORD>(1 + random() % 12),
                              0,
                              static_cast<WORD>(1 + random() % 28),
                              static_cast<WORD>(random() % 24),
                              0,
                              0,
                              0};
    if (FAILED(filler->SetRecordDate(&recorded))) return false;
    const SYSTEMTIME born{static_cast<WORD>(1930 + random() % 90),
                          static_cast<WORD>(1 + random() % 12),
                          0,
                          static_cast<WORD>(1 + random() % 28),
                          0,
                          0,
                          0,
                          0};
    if (FAILED(medical->SetDateOfBirth(&born)) || FAILED(filler->SetAdditionalInfo(additional.Get()))) return false;
    filler->SetMedicalInfo(medical.Get());
    clips.push_back(clip);
  }
  return true;
}

// Days from 1 January 1601 (proleptic Gregorian).
std::int64_t DaysSince1601(int year, int month, int day) {
  // Years are counted from March, so a leap day falls at the end of its year and needs no special
  // case. For 3 May 2024: era 5, year of era 24, day of year 63, giving 739314; 1 January 1601
  // gives 584694, and the difference is 154620 days.
  const auto daysFromCivil = [](std::int64_t y, std::int64_t m, std::int64_t d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before that month: May is 2, so
    // 308 / 5 = 61.
    const std::int64_t dayOfYear = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  };
  return daysFromCivil(year, month, day) - daysFromCivil(1601, 1, 1);
}

// The texts must already be folded, which main does once outside the timed loop. Both age limits
// are inclusive.
struct PlainCondition {
  std::wstring title, comment, name;
  FinderDateRange range;
  int lowest = 0, highest = 0;
};

bool PlainKeeps(IYolClipInfo& clip, const PlainCondition& condition) {
  // Each companion is asked for only when the conditions before it held.
  if (!bench::ContainsFolded(clip.GetTitle(), condition.title)) return false;
  const auto additional = platform::QueryAs<IYolClipAdditionalInfo>(&clip);
  if (!additional || !bench::ContainsFolded(additional->GetComment(), condition.comment)) return false;
  const auto medical = platform::QueryAs<IYolClipMedicalInfo>(&clip);
  if (!medical || !bench::ContainsFolded(medical->GetPatientName(), condition.name)) return false;
  SYSTEMTIME recorded{}, born{};
  if (FAILED(clip.GetRecordDate(&recorded)) || FAILED(medical->GetDateOfBirth(&born))) return false;
  const std::int64_t ms = DaysSince1601(recorded.wYear, recorded.wMonth, recorded.wDay) * 86'400'000 +
                          ((recorded.wHour * 60 + recorded.wMinute) * 60 + recorded.wSecond) * std::int64_t{1000} +
                          recorded.wMilliseconds;
  if (ms < condition.range.from || ms >= condition.range.to) return false;
  const int age = ((recorded.wYear * 10000 + recorded.wMonth * 100 + recorded.wDay) -
                   (born.wYear * 10000 + born.wMonth * 100 + born.wDay)) /
                  10000;
  return age >= condition.lowest && age <= condition.highest;
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");
  FinderClipList clips;
  if (!MakeClips(clips)) {
    std::fprintf(stderr, "could not make the clips\n");
    return 1;
  }
  const std::wstring title = L"KNEE", comment = L"Side", name = L"o";
  const auto range = RecordDateRange(5, kNow, {}, {}, {});

  const PlainCondition condition{bench::FoldedWithTowlower(title),
                                 bench::FoldedWithTowlower(comment),
                                 bench::FoldedWithTowlower(name),
                                 *range,
                                 20,
                                 60};
  // The chain works on a copy of the list, made before its clock starts.
  FinderClipList list;
  std::size_t kept = 0;
  std::size_t plainKept = 0;
  const bench::Rounds rounds = bench::Alternate(
      kRuns,
      [&] {
        list = clips;
        return bench::TimedMs([&] {
          FilterByText(list, FinderTextField::Title, title);
          FilterByText(list, FinderTextField::Comment, comment);
          FilterByText(list, FinderTextField::PatientName, name);
          FilterByRecordDate(list, *range);
          FilterByAge(list, {20, 60, true, 20240508});
          kept = list.size();
        });
      },
      [&] {
        return bench::TimedMs([&] {
          plainKept = 0;
          for (const auto& clip : clips)
            if (PlainKeeps(*clip, condition)) ++plainKept;
        });
      });

  std::printf("%d clips; the chain kept %zu, the plain loop %zu\n", kClips, kept, plainKept);
  const bench::RoundsTable table("ms", kRuns, 30);
  table.Row("three texts, a date, an age", rounds, "plain loop: towlower search, date, age",
            bench::TargetNote(rounds.OurMedian(), 40));
  return kept == plainKept ? 0 : 1;
}
