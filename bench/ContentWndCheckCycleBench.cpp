// One update of the content window's clip list after an importer report, at
// 10,000 and 50,000 clips: collect the importer's visible clips, filter them
// by an empty, a one-word and a three-word OR keyword text, sort the result
// by recording date and hand it over as the view's shared list. Beside it,
// in the same run, a plain loop over the same records does the same work on
// as many threads as ours (two to four, each over a run of neighbouring
// clips): it reads the same fields, folds each character with towlower
// while searching for the words, and sorts the matches by recording date
// with std::stable_sort. The two take turns, the first changing each run,
// and each side's median run counts. Prints both figures, the ratio and whether the cycle stays under
// 50 ms at 50,000 clips; fails only when a measurement could not be made.

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "PlainRecords.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/contentwnd/FreeWordFilter.h"
#include "YolFileBrowser/contentwnd/VisibleClips.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"
#include "common/clips/CClipAdditionalInfo.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/clips/CClipMedicalInfo.h"
#include "platform/text/Format.h"

namespace {

using platform::ComPtr;

constexpr int kRuns = 7;
constexpr double kTargetMs = 50.0;
constexpr ClipSortMode kByRecordingDate = 2;
// The browser's default clip-type filter: every type.
constexpr DWORD kAllClipTypes = 0xFFFFFFFF;

const wchar_t* const kWords[] = {L"Knee",        L"Shoulder", L"Hip",  L"Endoscopy",
                                 L"Laparoscopy", L"手術",     L"Case", L"Spine"};

ClipList MakeClips(int count) {
  std::mt19937 random(static_cast<unsigned>(count));
  auto word = [&] { return std::wstring(kWords[random() % std::size(kWords)]); };
  ClipList clips;
  for (int i = 0; i < count; ++i) {
    ComPtr<IYolClipInfo> clip;
    bench::Require(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf()), "CreateClipInfoEntry");
    const auto filler = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
    const std::wstring path = L"/media/clips/" + std::to_wstring(i) + L"/movie.mp4";
    bench::Require(filler->SetTitle((word() + L" " + std::to_wstring(random() % 5000)).c_str()), "SetTitle");
    bench::Require(filler->SetProjectPath(path.c_str()), "SetProjectPath");
    bench::Require(filler->AddChannelMovie(0, path.c_str(), 10), "AddChannelMovie");
    const SYSTEMTIME date{static_cast<WORD>(2000 + random() % 25),
                          static_cast<WORD>(1 + random() % 12),
                          0,
                          static_cast<WORD>(1 + random() % 28),
                          static_cast<WORD>(random() % 24),
                          static_cast<WORD>(random() % 60),
                          static_cast<WORD>(random() % 60),
                          0};
    bench::Require(filler->SetRecordDate(&date), "SetRecordDate");
    ComPtr<IYolClipAdditionalInfo> additional;
    bench::Require(CreateClipAdditionalInfo(additional.ReleaseAndGetAddressOf()), "CreateClipAdditionalInfo");
    bench::Require(additional->SetComment((word() + L" follow-up").c_str()), "SetComment");
    bench::Require(filler->SetAdditionalInfo(additional.Get()), "SetAdditionalInfo");
    ComPtr<IYolClipMedicalInfo> medical;
    bench::Require(CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf()), "CreateClipMedicalInfo");
    bench::Require(medical->SetPatientName((L"Patient " + std::to_wstring(random() % 20000)).c_str()),
                   "SetPatientName");
    filler->SetMedicalInfo(medical.Get());
    bench::Require(filler->AddTagText(0, word().c_str()), "AddTagText");
    clips.push_back(clip);
  }
  return clips;
}

// The window's collection: the importer's clips taken one by one (here a
// copy of its list), then those the window lists.
ClipList Collect(const ClipList& importerClips) {
  ClipList collected(importerClips);
  KeepVisibleClips(collected, kAllClipTypes);
  return collected;
}

double Cycle(const ClipList& importerClips, const std::wstring& text, std::size_t& shownCount) {
  const KeywordFieldOptions options{true, {L"Male", L"Female", L"Other"}};
  return bench::TimedMs([&] {
    const ClipList collected = Collect(importerClips);
    auto shown = std::make_shared<ClipList>(FilterClipsByKeywords(collected, ParseFreeWord(text), options));
    bench::Require(SortClipList(*shown, kByRecordingDate), "SortClipList");
    const std::shared_ptr<const ClipList> handedOver = std::move(shown);
    shownCount = handedOver->size();
  });
}

// ---- The peer: a plain loop over the same records ----

// True when any of the words is in one of the fields the bench clips fill.
bool AnyWordIn(IYolClipInfo& clip, IYolClipAdditionalInfo& additional, const std::vector<std::wstring>& words) {
  const auto found = [&](const wchar_t* text) {
    if (!text) return false;
    for (const std::wstring& word : words)
      if (bench::ContainsFolded(text, word)) return true;
    return false;
  };
  if (words.empty() || found(clip.GetTitle())) return true;
  SYSTEMTIME date{};
  if (SUCCEEDED(clip.GetRecordDate(&date)) &&
      found(platform::FormatWide(L"%04d/%02d/%02d %02d:%02d:%02d", int{date.wYear}, int{date.wMonth}, int{date.wDay},
                                 int{date.wHour}, int{date.wMinute}, int{date.wSecond})
                .c_str()))
    return true;
  if (clip.GetMovieFileCount() != 0 && found(clip.GetMovieFilePath(0))) return true;
  if (found(additional.GetComment())) return true;
  if (const auto medical = platform::QueryAs<IYolClipMedicalInfo>(&clip); medical && found(medical->GetPatientName()))
    return true;
  const auto tags = platform::QueryAs<IYolClipTagTextInfo>(&clip);
  for (ULONG i = 0; tags && i < tags->GetTagCount(); ++i)
    if (found(tags->GetTagText(i))) return true;
  return false;
}

std::int64_t RecordDateKey(IYolClipInfo& clip) {
  SYSTEMTIME date{};
  return SUCCEEDED(clip.GetRecordDate(&date)) ? bench::DateKey(date) : -1;
}

// The threads ours runs on for a list of this length.
std::size_t ThreadsFor(std::size_t clips) {
  return clips <= kKeywordSingleThreadLimit ? 1 : std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
}

double PlainLoop(const ClipList& importerClips, std::vector<std::wstring> words, std::size_t& shownCount) {
  for (std::wstring& word : words) word = bench::FoldedWithTowlower(word);
  using Match = std::pair<std::int64_t, IYolClipInfo*>;
  const std::size_t threads = ThreadsFor(importerClips.size());
  return bench::TimedMs([&] {
    std::vector<std::vector<Match>> runs(threads);
    const auto filter = [&](std::size_t run) {
      const std::size_t first = importerClips.size() * run / threads;
      const std::size_t last = importerClips.size() * (run + 1) / threads;
      for (std::size_t i = first; i < last; ++i) {
        IYolClipInfo* clip = importerClips[i].Get();
        const auto additional = platform::QueryAs<IYolClipAdditionalInfo>(clip);
        if (additional && additional->GetHideFlag() == 0 && AnyWordIn(*clip, *additional, words))
          runs[run].emplace_back(RecordDateKey(*clip), clip);
      }
    };
    std::vector<std::thread> workers;
    for (std::size_t run = 1; run < threads; ++run) workers.emplace_back(filter, run);
    filter(0);
    for (std::thread& worker : workers) worker.join();
    std::vector<Match> shown;
    for (const auto& run : runs) shown.insert(shown.end(), run.begin(), run.end());
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    shownCount = shown.size();
  });
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "C.UTF-8");
  struct Filter {
    const char* name;
    std::wstring text;
    std::vector<std::wstring> words;
  };
  const Filter filters[] = {
      {"empty", L"", {}},
      {"one word", L"knee", {L"knee"}},
      {"three-word OR", L"knee | hip | spine", {L"knee", L"hip", L"spine"}},
  };
  bool measured = true;
  bool withinTarget = true;
  std::printf("median of %d alternating runs; both sides run on %zu threads above %zu clips\n", kRuns,
              ThreadsFor(kKeywordSingleThreadLimit + 1), kKeywordSingleThreadLimit);
  const bench::RoundsTable table("ms", kRuns, 42);
  for (const int count : {10000, 50000}) {
    const ClipList clips = MakeClips(count);
    for (const Filter& filter : filters) {
      std::size_t shown = 0, plainShown = 0;
      const bench::Rounds rounds = bench::Alternate(
          kRuns, [&] { return Cycle(clips, filter.text, shown); },
          [&] { return PlainLoop(clips, filter.words, plainShown); });
      const double ours = rounds.OurMedian();
      // Both find the same clips: the words are in the fields both search.
      measured = measured && !rounds.Failed() && shown == plainShown;
      if (count == 50000) withinTarget = withinTarget && ours < kTargetMs;
      table.Row(std::to_string(count) + " clips, " + filter.name + " (" + std::to_string(shown) + " shown)", rounds,
                "plain towlower search on the same threads + stable_sort",
                count == 50000 ? bench::TargetNote(ours, kTargetMs) : std::string());
    }
  }
  std::printf("target under %.0f ms at 50000 clips: %s\n", kTargetMs, withinTarget ? "met" : "MISSED");
  return measured ? 0 : 1;
}
