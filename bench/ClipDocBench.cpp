// Groups 50,000 clips recorded over ten years into calendar months and days
// with three holiday calendars, and restores a 10 % selection by check sum
// after a re-sort, each beside a plain loop over the same records in the
// same run: for grouping, every recording date read, the clips ordered by
// it with std::stable_sort and counted per month and per day in one pass
// (holidays left out); for the selection, every check sum read and looked
// up in the saved set. Ours and the plain loop take turns for five rounds;
// each side's figure is the median of its rounds with the fastest and
// slowest in brackets, the ratio the median of the rounds' ratios. Prints
// whether our medians meet the document's targets (grouping under 80 ms,
// restoring under 20 ms); fails only when a measurement could not be made.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "PlainRecords.h"
#include "YolFileBrowser/document/CClipDoc.h"
#include "common/clips/CClipInfoEntry.h"

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;

constexpr int kClips = 50000;
constexpr int kRuns = 5;

std::shared_ptr<ClipList> MakeClips() {
  std::mt19937 random(50000);
  auto clips = std::make_shared<ClipList>();
  clips->reserve(kClips);
  for (int i = 0; i < kClips; ++i) {
    ComPtr<IYolClipInfo> clip;
    if (FAILED(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()))) return nullptr;
    const auto filler = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
    const auto setter = platform::QueryAs<IYolClipInfoSetter>(clip.Get());
    setter->SetCheckSum(static_cast<LONG>(random()));
    if (random() % 50 != 0) {
      const SYSTEMTIME date{static_cast<WORD>(2015 + random() % 10),
                            static_cast<WORD>(1 + random() % 12),
                            0,
                            static_cast<WORD>(1 + random() % 28),
                            static_cast<WORD>(random() % 24),
                            static_cast<WORD>(random() % 60),
                            static_cast<WORD>(random() % 60),
                            0};
      bench::Require(filler->SetRecordDate(&date), "SetRecordDate");
    }
    clips->push_back(clip);
  }
  return clips;
}

bool WriteHolidays(const fs::path& folder) {
  const char* const calendars[] = {
      "DTSTART;VALUE=DATE:20000101\r\nRRULE:FREQ=YEARLY;BYMONTH=1;BYMONTHDAY=1\r\n",
      "DTSTART;VALUE=DATE:20000110\r\nRRULE:FREQ=YEARLY;BYMONTH=1;BYDAY=2MO\r\n",
      "DTSTART;VALUE=DATE:20000501\r\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=-1MO\r\n",
  };
  int n = 0;
  for (const char* event : calendars) {
    std::ofstream file(folder / ("holidays" + std::to_string(++n) + ".ics"));
    for (int year = 2015; year < 2025; ++year)
      file << "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:" << year << "0321\r\nEND:VEVENT\r\n";
    file << "BEGIN:VEVENT\r\n" << event << "END:VEVENT\r\n";
    if (!file) return false;
  }
  return true;
}

// Orders the clips by recording date (undated first) and counts them per
// month and per day; the number of months.
std::size_t PlainGrouping(const ClipList& clips) {
  std::vector<std::pair<std::int64_t, IYolClipInfo*>> dated(clips.size());
  for (std::size_t i = 0; i < clips.size(); ++i) {
    SYSTEMTIME d{};
    dated[i] = {SUCCEEDED(clips[i]->GetRecordDate(&d)) ? bench::DateKey(d) : -1, clips[i].Get()};
  }
  std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::int64_t, int>> months, days;
  for (const auto& [key, clip] : dated) {
    if (key < 0) continue;
    const std::int64_t day = key / (24 * 60 * 60'000), month = day / 32;
    if (months.empty() || months.back().first != month) months.emplace_back(month, 0);
    if (days.empty() || days.back().first != day) days.emplace_back(day, 0);
    ++months.back().second;
    ++days.back().second;
  }
  return months.size();
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("ClipDocBench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const auto clips = MakeClips();
  if (!clips || !WriteHolidays(folder)) {
    std::fprintf(stderr, "could not make the clips or the holiday files\n");
    return 1;
  }
  CClipDoc doc(nullptr, nullptr, nullptr, nullptr, folder);
  fs::remove_all(folder);

  std::printf("%d clips over ten years, three holiday files\n", kClips);
  const bench::RoundsTable table("ms", kRuns, 24);

  // Each round of ours groups the list as it came, unsorted.
  volatile LONG sink = 0;
  std::size_t plainMonths = 0;
  const bench::Rounds grouping = bench::Alternate(
      kRuns,
      [&] {
        doc.calendarGrouping = CClipDoc::kNoGrouping;
        doc.SetClipList(std::make_shared<ClipList>(*clips));
        doc.calendarGrouping = CClipDoc::kMonthsAscending;
        return bench::TimedMs([&] { doc.Sort(0); });
      },
      [&] { return bench::TimedMs([&] { plainMonths = PlainGrouping(*clips); }); });
  if (!doc.monthCounts || doc.monthCounts->size() != 120 || plainMonths != 120) {
    std::fprintf(stderr, "unexpected month table\n");
    return 1;
  }
  table.Row("group by month and day", grouping, "read dates + stable_sort + count months, days",
            bench::TargetNote(grouping.OurMedian(), 80));

  CClipDoc::SavedSelection saved;
  for (int i = 0; i < kClips; i += 10) doc.selection.insert(i);
  saved = doc.SaveSelection();
  doc.calendarGrouping = CClipDoc::kMonthsDescending;
  doc.Sort(0);
  const bench::Rounds restoring = bench::Alternate(
      kRuns,
      [&] {
        doc.selection.clear();
        return bench::TimedMs([&] { doc.RestoreSelection(saved); });
      },
      [&] {
        return bench::TimedMs([&] {
          for (const auto& clip : *doc.clips)
            if (saved.checkSums.contains(clip->GetCheckSum())) sink = sink + 1;
        });
      });
  if (doc.selection.size() < saved.checkSums.size()) {
    std::fprintf(stderr, "selection not restored\n");
    return 1;
  }
  table.Row("restore 10 % selection", restoring, "plain pass looking up every check sum",
            bench::TargetNote(restoring.OurMedian(), 20));
  return 0;
}
