// The clips the content window lists: hidden clips and clips without
// additional information are dropped, the type filter drops the rest, and
// a clip without a type counts as a video; the same on one thread and on
// several.

#include <gtest/gtest.h>

#include <algorithm>

#include "ClipDoubles.h"
#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/contentwnd/VisibleClips.h"

namespace {

// The two types are single bits, so a filter can join them with OR and let both through.
constexpr DWORD kVideo = 0x10000;
constexpr DWORD kStill = 0x20000;

enum class Kind { Video, Untyped, Hidden, Bare, Still };
constexpr Kind kKinds[] = {Kind::Video, Kind::Untyped, Kind::Hidden, Kind::Bare, Kind::Still};

// Builds a clip that fails or passes for exactly one reason: Hidden and Bare are of type video, so
// no video filter would drop them by type alone.
platform::ComPtr<IYolClipInfo> MakeClip(Kind kind, std::size_t index) {
  const std::wstring title = L"clip " + std::to_wstring(index);
  switch (kind) {
    case Kind::Video:
      return MakeSortClip({.title = title, .clipType = kVideo});
    case Kind::Untyped:
      return MakeSortClip({.title = title, .clipType = 0});
    case Kind::Hidden: {
      auto clip = MakeSortClip({.title = title, .clipType = kVideo});
      platform::QueryAs<IYolClipAdditionalInfo>(clip.Get())->SetHideFlag(1);
      return clip;
    }
    case Kind::Bare:
      return MakeSortClip({.title = title, .clipType = kVideo, .bare = true});
    case Kind::Still:
      return MakeSortClip({.title = title, .clipType = kStill});
  }
  return nullptr;
}

TEST(VisibleClips, KeepsTheListedClipsInOrderAndCountsTheNotHidden) {
  struct Case {
    DWORD filter;
    std::vector<Kind> listed;
  };
  // An untyped clip appears wherever kVideo is in the filter and is absent under kStill alone. A
  // filter of 0 lists nothing.
  const Case cases[] = {
      {kVideo, {Kind::Video, Kind::Untyped}},
      {kStill, {Kind::Still}},
      {kVideo | kStill, {Kind::Video, Kind::Untyped, Kind::Still}},
      {0, {}},
  };
  for (const std::size_t count : {std::size_t{5}, std::size_t{999}, std::size_t{1000}, std::size_t{3001}}) {
    ClipList clips;
    std::vector<Kind> kinds;
    for (std::size_t i = 0; i < count; ++i) {
      // Each run of five holds all five kinds, and the next run starts one kind later: 0..4 give
      // indexes 0, 2, 4, 1, 3, and 5..9 give 1, 3, 0, 2, 4.
      kinds.push_back(kKinds[(i * 7 + i / 5) % std::size(kKinds)]);
      clips.push_back(MakeClip(kinds.back(), i));
    }
    // The returned count ignores the type filter: five clips give 3 for each filter, even for 0,
    // where the list ends up empty.
    const auto notHidden = static_cast<std::size_t>(
        std::ranges::count_if(kinds, [](Kind kind) { return kind != Kind::Hidden && kind != Kind::Bare; }));
    for (const Case& c : cases) {
      ClipList expected;
      for (std::size_t i = 0; i < count; ++i)
        if (std::ranges::find(c.listed, kinds[i]) != c.listed.end()) expected.push_back(clips[i]);
      for (const std::size_t limit : {count, kVisibleClipsSingleThreadLimit}) {
        // KeepVisibleClips edits the list it is given, so each run needs a fresh copy.
        ClipList kept = clips;
        EXPECT_EQ(KeepVisibleClips(kept, c.filter, limit), notHidden) << count << " " << c.filter << " " << limit;
        EXPECT_EQ(kept, expected) << count << " " << c.filter << " " << limit;
      }
    }
  }
}

}  // namespace
