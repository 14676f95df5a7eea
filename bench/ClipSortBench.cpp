// Sorts 50,000 clip records in four modes (title, recording date, patient
// name, tags) with the clip sorter, and beside it, in the same run, a plain
// loop over the same records: it reads each clip's key through its
// interfaces, folds texts with towlower, and sorts with std::stable_sort,
// comparing texts with glibc's strverscmp (the order of GNU sort -s -f -V)
// and dates as numbers. For each mode the sorter and the plain loop take
// turns for five rounds, the sorter on a fresh copy of the list each round;
// each side's figure is the median of its rounds with the fastest and
// slowest in brackets, the ratio the median of the rounds' ratios. Prints
// whether the sorter's medians meet its targets (title under 150 ms,
// recording date under 60 ms).

#include <string.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "PlainRecords.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/clips/CClipMedicalInfo.h"
#include "platform/text/Utf.h"

namespace {

using platform::ComPtr;

constexpr int kClips = 50000;
constexpr int kRuns = 5;

struct Mode {
  ClipSortMode mode;
  const char* name;
  std::optional<double> targetMs;
};

ClipList MakeClips() {
  std::mt19937 random(50000);
  const wchar_t* const words[] = {L"Knee",      L"knee",        L"Shoulder", L"Hip",
                                  L"Endoscopy", L"Laparoscopy", L"手術",     L"Case"};
  auto word = [&] { return words[random() % std::size(words)]; };
  ClipList clips;
  clips.reserve(kClips);
  for (int i = 0; i < kClips; ++i) {
    ComPtr<IYolClipInfo> clip;
    bench::Require(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), "CreateClipInfoEntry");
    const auto filler = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
    const auto number = random() % 5000;
    bench::Require(filler->SetTitle((std::wstring(word()) + L" " + std::to_wstring(number)).c_str()), "SetTitle");
    bench::Require(filler->SetProjectPath((L"/media/clips/" + std::to_wstring(i) + L"/project.xml").c_str()),
                   "SetProjectPath");
    if (random() % 20 != 0) {
      const SYSTEMTIME date{static_cast<WORD>(2000 + random() % 25),
                            static_cast<WORD>(1 + random() % 12),
                            0,
                            static_cast<WORD>(1 + random() % 28),
                            static_cast<WORD>(random() % 24),
                            static_cast<WORD>(random() % 60),
                            static_cast<WORD>(random() % 60),
                            static_cast<WORD>(random() % 1000)};
      bench::Require(filler->SetRecordDate(&date), "SetRecordDate");
    }
    ComPtr<IYolClipMedicalInfo> medical;
    bench::Require(CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf()), "CreateClipMedicalInfo");
    bench::Require(
        medical->SetPatientName((std::wstring(word()) + L" Patient " + std::to_wstring(random() % 20000)).c_str()),
        "SetPatientName");
    filler->SetMedicalInfo(medical.Get());
    for (auto t = random() % 4; t > 0; --t) bench::Require(filler->AddTagText(0, word()), "AddTagText");
    clips.push_back(clip);
  }
  return clips;
}

// The key a plain loop reads for the mode: a folded text (with the project
// path after the title), or a number.
struct PlainKey {
  std::string text;
  std::string tie;
  std::int64_t number = 0;
};

std::string FoldedUtf8(const wchar_t* text) {
  return platform::WideToUtf8(bench::FoldedWithTowlower(text ? text : L""));
}

void ReadPlainKey(IYolClipInfo& clip, ClipSortMode mode, PlainKey& key) {
  switch (mode) {
    case 0:
      key.text = FoldedUtf8(clip.GetTitle());
      key.tie = FoldedUtf8(clip.GetProjectPath());
      break;
    case 2: {
      SYSTEMTIME date{};
      key.number = SUCCEEDED(clip.GetRecordDate(&date)) ? bench::DateKey(date) : -1;
      break;
    }
    case 36: {
      const auto medical = platform::QueryAs<IYolClipMedicalInfo>(&clip);
      key.text = FoldedUtf8(medical ? medical->GetPatientName() : nullptr);
      break;
    }
    default: {
      std::wstring joined;
      const auto tags = platform::QueryAs<IYolClipTagTextInfo>(&clip);
      for (ULONG i = 0; tags && i < tags->GetTagCount(); ++i) {
        if (i > 0) joined += L", ";
        if (const wchar_t* text = tags->GetTagText(i)) joined += text;
      }
      key.text = FoldedUtf8(joined.c_str());
    }
  }
}

// Milliseconds one plain sort of the clips took.
double PlainSortMs(const ClipList& clips, ClipSortMode mode) {
  return bench::TimedMs([&] {
    std::vector<std::pair<PlainKey, IYolClipInfo*>> keyed(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
      ReadPlainKey(*clips[i], mode, keyed[i].first);
      keyed[i].second = clips[i].Get();
    }
    if (mode == 2) {
      std::stable_sort(keyed.begin(), keyed.end(),
                       [](const auto& a, const auto& b) { return a.first.number < b.first.number; });
    } else {
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const int order = strverscmp(a.first.text.c_str(), b.first.text.c_str());
        return order != 0 ? order < 0 : strverscmp(a.first.tie.c_str(), b.first.tie.c_str()) < 0;
      });
    }
  });
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");
  const ClipList clips = MakeClips();
  const Mode modes[] = {
      {0, "title", 150.0},
      {2, "recording date", 60.0},
      {36, "patient name", std::nullopt},
      {88, "tags", std::nullopt},
  };
  std::printf("%d clips\n", kClips);
  const bench::RoundsTable table("ms", kRuns, 22);
  for (const Mode& mode : modes) {
    const bench::Rounds rounds = bench::Alternate(
        kRuns,
        [&] {
          ClipList copy = clips;
          return bench::TimedMs([&] { bench::Require(SortClipList(copy, mode.mode), "SortClipList"); });
        },
        [&] { return PlainSortMs(clips, mode.mode); });
    table.Row(std::to_string(mode.mode) + " " + mode.name, rounds,
              mode.mode == 2 ? "read + stable_sort of numbers" : "read + towlower + stable_sort by strverscmp",
              mode.targetMs ? bench::TargetNote(rounds.OurMedian(), *mode.targetMs) : std::string());
  }
  return 0;
}
