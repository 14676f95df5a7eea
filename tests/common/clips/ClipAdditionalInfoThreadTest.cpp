// One additional-information object used from eight threads at once, as the
// views' workers, the importers and the UI thread do: every value read back
// is one that was written whole, and the lists end with what the threads
// left in them.

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ClipTestObjects.h"

namespace {

// Eight workers run the same 300 rounds against one shared object, and what they write follows
// from thread number and round, so a reader can recompute which values belong together without
// knowing who wrote them. During the rounds a worker judges mainly whether a value is whole, since
// another thread may have replaced it meanwhile; exact totals wait until the threads are joined.
// The second test writes from its own thread and sets seven readers on the search text alone.
constexpr int kThreads = 8;
constexpr int kRounds = 300;
constexpr DWORD kLabels[] = {kClipLabel1, kClipLabel2, kClipLabel3, kClipLabel4, kClipLabel5};

// Every text of an entry follows from its numbers, so a torn entry shows.
std::wstring StillPath(LONG channel, LONG time) {
  return L"/stills/" + std::to_wstring(channel) + L"/" + std::to_wstring(time) + L".jpg";
}

// Faults go into the worker's own list, which no other thread reads before the join, so recording
// one needs no lock that could order the threads and hide a race.
struct Worker {
  int id;
  IYolClipAdditionalInfo* info;
  std::vector<std::string> faults;

  void Fault(const std::string& what) {
    if (faults.size() < 10) faults.push_back("thread " + std::to_string(id) + ": " + what);
  }

  void Run(const std::wstring& searchText) {
    const auto presets = QueryAs<IYolClipUserMovieInOutPresetInfo>(info);
    const auto user = QueryAs<IYolClipUserMovieChapterInfo>(info);
    const auto user2 = QueryAs<IYolClipUserMovieChapterInfo2>(info);
    const auto scenes = QueryAs<IYolClipSceneMovieChapterInfo>(info);
    const auto search = QueryAs<IYolClipChapterCommentForSearch>(info);
    const LONG preset = id % kClipInOutPresetCount;

    for (LONG round = 0; round < kRounds; ++round) {
      // Unique across threads while kRounds is at most 1000: thread 3 in round 12 uses 3012, and
      // thread 4 starts at 4000. The largest, 7299, also fits the WORD used for the date.
      const LONG track = id * 1000 + round;
      if (FAILED(presets->AddPresetInOut(preset, track, round, round + 1, track * 10LL, track * 10LL + 1,
                                         StillPath(track, round).c_str(), nullptr, L"overlay")))
        Fault("in/out not added");
      // Takes out what this thread added one round earlier: round 5 of thread 3 removes track 3004
      // with in 4 and out 5. No other thread uses that track, so the entry must still be there.
      if (round % 3 == 2 && presets->RemovePresetInOut(preset, track - 1, round - 1, round) != S_OK)
        Fault("own in/out not removed");
      CheckInOut(*presets, preset, static_cast<ULONG>(round));

      // Chapters without comments: the search text is rebuilt but stays the same.
      if (user->Add(StillPath(id, round).c_str(), id, round) != S_OK) Fault("user chapter not added");
      if (scenes->Add(StillPath(-1, track).c_str(), &track) != S_OK) Fault("scene chapter not added");
      CheckUserChapter(*user2, static_cast<ULONG>(round * 7 + id));
      LPCWSTR scenePath = nullptr;
      // Whichever thread's chapter sits at this index, its path must follow from the time returned
      // with it. A time of -1 is passed over.
      const LONG sceneTime = scenes->Get(static_cast<ULONG>(round), &scenePath);
      if (sceneTime != -1 && (!scenePath || std::wstring(scenePath) != StillPath(-1, sceneTime)))
        Fault("torn scene chapter");
      if (std::wstring(search->GetSearchText()) != searchText) Fault("search text changed");

      info->SetLabel(kLabels[(id + round) % 5]);
      const DWORD label = info->GetLabel();
      // Another worker may have set the label since, so only membership in the list can be
      // checked. Setting before reading rules out the label of a new object.
      if (std::find(std::begin(kLabels), std::end(kLabels), label) == std::end(kLabels)) Fault("torn label");
      // One number fills all eight fields, so a date mixed from two writes shows as fields that
      // differ. These need not be calendar dates (round 13 of thread 0 gives month 13), and the
      // test relies on their being accepted.
      const WORD stamp = static_cast<WORD>(track);
      const SYSTEMTIME date{stamp, stamp, stamp, stamp, stamp, stamp, stamp, stamp};
      if (info->SetRegisterDate(&date) != S_OK) Fault("registration date not set");
      SYSTEMTIME read{};
      if (info->GetRegisterDate(&read) != S_OK || read.wYear != read.wMilliseconds || read.wMonth != read.wSecond)
        Fault("torn registration date");
      if (info->SetComment(StillPath(id, round).c_str()) != S_OK) Fault("comment not set");
    }
  }

  void CheckInOut(IYolClipUserMovieInOutPresetInfo& presets, LONG preset, ULONG pick) {
    const LONG count = presets.GetPresetInOutCount(preset);
    if (count <= 0) return;
    LONG track = 0, in = 0, out = 0;
    LONGLONG in27 = 0, out27 = 0;
    wchar_t still[64];
    ULONG stillLength = 64;
    wchar_t overlay[16];
    ULONG overlayLength = 16;
    // The list may shrink between the count and the read.
    if (presets.GetPresetInOut(preset, pick % static_cast<ULONG>(count), &track, &in, &out, &in27, &out27, still,
                               &stillLength, nullptr, nullptr, overlay, &overlayLength) != S_OK)
      return;
    if (track == -1) return;  // the placeholder, before the first range arrived
    if (out != in + 1 || in27 != track * 10LL || out27 != in27 + 1 || std::wstring(still) != StillPath(track, in) ||
        std::wstring(overlay) != L"overlay")
      Fault("torn in/out entry");
  }

  void CheckUserChapter(IYolClipUserMovieChapterInfo2& user2, ULONG pick) {
    LPCWSTR path = nullptr;
    LONG channel = 0, time = 0;
    // An index past the current end is no fault: early in the run the list holds fewer than 300
    // chapters.
    if (user2.Get(pick % (static_cast<ULONG>(kRounds)), &path, &channel, &time, nullptr, nullptr) != S_OK) return;
    if (!path || std::wstring(path) != StillPath(channel, time)) Fault("torn user chapter");
  }
};

TEST(ClipAdditionalInfoThreads, EightThreadsSeeOnlyWholeValues) {
  const auto info = NewAdditionalInfo();
  const auto user2 = QueryAs<IYolClipUserMovieChapterInfo2>(info.Get());
  // The seed follows the StillPath rule for channel 99 and time 0, so CheckUserChapter accepts it
  // as well. It is the only chapter with a comment, which fixes the search text for the whole run.
  ASSERT_EQ(user2->Add(StillPath(99, 0).c_str(), 99, 0, -1, L"a comment long enough to need its own storage"), S_OK);
  const std::wstring searchText = QueryAs<IYolClipChapterCommentForSearch>(info.Get())->GetSearchText();

  std::vector<Worker> workers;
  // The vector is filled before the first thread starts, because the threads hold references into
  // it and a later push_back could move its elements.
  for (int id = 0; id < kThreads; ++id) workers.push_back(Worker{id, info.Get(), {}});
  std::vector<std::thread> threads;
  for (Worker& worker : workers) threads.emplace_back([&worker, &searchText] { worker.Run(searchText); });
  for (std::thread& thread : threads) thread.join();

  for (const Worker& worker : workers)
    for (const std::string& fault : worker.faults) ADD_FAILURE() << fault;

  EXPECT_EQ(QueryAs<IYolClipUserMovieChapterInfo>(info.Get())->GetCount(), 1u + kThreads * kRounds);
  EXPECT_EQ(QueryAs<IYolClipSceneMovieChapterInfo>(info.Get())->GetCount(), static_cast<ULONG>(kThreads * kRounds));
  EXPECT_EQ(std::wstring(QueryAs<IYolClipChapterCommentForSearch>(info.Get())->GetSearchText()), searchText);
  // Each thread removes one of every three ranges it adds; presets 0 and 1 have two threads.
  const auto presets = QueryAs<IYolClipUserMovieInOutPresetInfo>(info.Get());
  for (LONG preset = 0; preset < kClipInOutPresetCount; ++preset) {
    // With six presets, threads 6 and 7 wrap around to presets 0 and 1. A thread keeps 300 - 100 =
    // 200 ranges, so those two presets end with 400 and the others with 200.
    const LONG threadsOnPreset = preset < kThreads - kClipInOutPresetCount ? 2 : 1;
    EXPECT_EQ(presets->GetPresetInOutCount(preset), threadsOnPreset * (kRounds - kRounds / 3)) << preset;
  }
  std::set<std::wstring> comments;
  // Whichever thread wrote last overall, that was also its own final write, so the comment must
  // carry round 299.
  for (int id = 0; id < kThreads; ++id) comments.insert(StillPath(id, kRounds - 1));
  EXPECT_TRUE(comments.count(info->GetComment())) << "the last comment is one thread's last";
}

// Readers copy the search text while a writer keeps changing chapters
// without comments, so each change rebuilds a text that stays the same.
TEST(ClipAdditionalInfoThreads, SearchTextReadersNeverSeeARebuild) {
  const auto info = NewAdditionalInfo();
  const std::wstring comment(2000, L'c');
  ASSERT_EQ(QueryAs<IYolClipUserMovieChapterInfo2>(info.Get())->Add(L"a.jpg", 0, 0, -1, comment.c_str()), S_OK);
  const std::wstring expected = comment + L" ";
  const auto scenes = QueryAs<IYolClipSceneMovieChapterInfo>(info.Get());
  const auto search = QueryAs<IYolClipChapterCommentForSearch>(info.Get());

  std::atomic<bool> writing{true};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < kThreads - 1; ++i)
    readers.emplace_back([&] {
      while (writing)
        if (std::wstring(search->GetSearchText()) != expected) ++torn;
    });
  int refused = 0;
  for (LONG time = 0; time < 5000; ++time)
    if (scenes->Add(nullptr, &time) != S_OK || scenes->Remove(nullptr, &time) != S_FALSE) ++refused;
  // Must come before the joins, since the readers loop until it is cleared. An ASSERT between
  // starting and joining them could return early and destroy joinable threads, which ends the
  // process.
  writing = false;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(torn, 0);
}

}  // namespace
