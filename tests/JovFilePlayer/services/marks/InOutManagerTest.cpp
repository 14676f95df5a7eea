// The in/out model: its tracks, the two orders of a track's ranges, presets,
// sorting, thumbnail paths and what bad input does.

#include "InOutFixture.h"
#include "platform/text/Path.h"

namespace {

using InOutManagerTest = InOutFixture;

// Leaves listIndex at its initial -1, which marks a range that has no old place to return to.
IN_OUT_W_IMAGE_INFO_PTR Range(INT in, INT out) {
  auto range = std::make_shared<_IN_OUT_W_IMAGE_INFO>();
  range->in = in;
  range->out = out;
  return range;
}

TEST_F(InOutManagerTest, TracksTakeTheTrackTagsAsIdsAndTheTimelineRate) {
  EXPECT_EQ(model_->GetTrackCount(), 2);
  EXPECT_EQ(model_->GetFrameRateNum(), 30000);
  EXPECT_EQ(model_->GetFrameRateDen(), 1001);
  EXPECT_EQ(model_->GetRecordStart27MHz(), INT64{27000000} * 3600);
  // Each preset has track entries of its own, so the IDs are checked in all of them and not just
  // in the one shown first.
  for (INT preset = 0; preset < CInOutManager::kPresetCount; ++preset) {
    model_->SelectPreset(preset);
    EXPECT_EQ(model_->GetTrackInOut(0)->trackID, 7);
    EXPECT_EQ(model_->GetTrackInOut(1)->trackID, 9);
  }
}

TEST_F(InOutManagerTest, WithoutARateOrTracksTheModelIsEmpty) {
  player_->videoInfo = nullptr;
  player_->tracks.clear();
  // The model built by the fixture already holds the old tracks and rate, so the changed player
  // needs a new one.
  model_ = MakeModel();
  EXPECT_EQ(model_->GetTrackCount(), 0);
  EXPECT_EQ(model_->GetFrameRateNum(), 0);
  EXPECT_EQ(model_->GetFrameRateDen(), 0);
  EXPECT_EQ(std::make_shared<CInOutManager>(nullptr, nullptr, L"", nullptr, 0)->GetTrackCount(), 0);
}

TEST_F(InOutManagerTest, NewRangesGoAfterEqualInPointsAndReturningOnesToTheirOldPlace) {
  KeepUserOrder(true);
  const auto a = Range(100, 200), b = Range(100, 150), c = Range(50, 60), d = Range(-1, 30);
  for (const auto& range : {a, b, c, d}) {
    ASSERT_EQ(model_->AddInOut(0, range), S_OK);
    EXPECT_TRUE(SUCCEEDED(model_->SortTrack(0, 0)));
  }
  // Adding a gives {a}; b has the same IN and goes behind it; c at 50 goes before both, and d at
  // -1 before c.
  EXPECT_EQ(ListObjects(), (std::vector{d, c, a, b}));
  const Frames time = TimeOrder();
  ASSERT_EQ(time.size(), 4u);
  EXPECT_EQ(time[0], (std::pair{-1, 30}));
  EXPECT_EQ(time[1], (std::pair{50, 60}));
  // Ranges a and b share IN 100, and the time order promises nothing here about which of them
  // comes first.
  EXPECT_EQ(time[2].first, 100);
  EXPECT_EQ(time[3].first, 100);

  // Removal stores the place the range had, 2 in {d, c, a, b}, in the range itself; adding it
  // again reads that place back. This is what lets an undone deletion restore the user's order.
  ASSERT_EQ(model_->RemoveInOut(0, a), S_OK);
  EXPECT_EQ(a->listIndex, 2);
  EXPECT_EQ(b->listIndex, -1) << "other ranges keep theirs";
  // Its IN point would put it at 2 as well; move it elsewhere first.
  ASSERT_EQ(model_->MoveInOut(0, 0, 3), S_OK);
  EXPECT_EQ(ListObjects(), (std::vector{c, b, d}));
  ASSERT_EQ(model_->AddInOut(0, a), S_OK);
  EXPECT_EQ(ListObjects(), (std::vector{c, b, a, d}));
  EXPECT_EQ(model_->GetInOutCount(0), 4);
  EXPECT_EQ(TimeOrder().size(), 4u);
}

// The target is a gap in the list as it stood before the range was taken out, so it may equal the
// count. With {1, 2, 3}, moving 0 to 3 gives {2, 3, 1}, and 0 to 2 gives {2, 1, 3}. Moving 1 to 1
// or to 2 names a gap beside the range itself and changes nothing.
TEST_F(InOutManagerTest, MoveCountsTheTargetBeforeTheMove) {
  struct Move {
    INT from, to;
    Frames expected;
  };
  const Move moves[] = {
      {0, 3, {{2, 3}, {3, 4}, {1, 2}}}, {2, 0, {{3, 4}, {1, 2}, {2, 3}}}, {0, 2, {{2, 3}, {1, 2}, {3, 4}}},
      {1, 1, {{1, 2}, {2, 3}, {3, 4}}}, {1, 2, {{1, 2}, {2, 3}, {3, 4}}},
  };
  KeepUserOrder(true);
  for (const Move& move : moves) {
    model_ = MakeModel();
    for (INT i = 1; i <= 3; ++i) model_->AddInOut(0, Range(i, i + 1));
    const auto timeBefore = TimeOrder();
    EXPECT_EQ(model_->MoveInOut(0, move.from, move.to), S_OK);
    EXPECT_EQ(ListOrder(), move.expected) << move.from << " -> " << move.to;
    EXPECT_EQ(TimeOrder(), timeBefore);
  }
}

TEST_F(InOutManagerTest, BadInputReadsZeroChangesNothingOrIsRefused) {
  const auto kept = Range(10, 20);
  model_->AddInOut(0, kept);
  const auto stranger = Range(1, 2);

  // An unknown track is not an error for reads and edits: they return S_OK and do nothing, so a
  // caller must look at the pointer and not just at the result. Sorting does fail, and the sort
  // queries answer with key 0, ascending.
  for (const INT track : {-1, 2, 1000}) {
    EXPECT_EQ(model_->GetInOutCount(track), 0);
    IN_OUT_W_IMAGE_INFO_PTR out = stranger;
    EXPECT_EQ(model_->GetInOut(track, 0, out), S_OK);
    EXPECT_EQ(model_->GetInOutInTimeOrder(track, 0, out), S_OK);
    EXPECT_EQ(out, stranger) << "left untouched";
    EXPECT_EQ(model_->AddInOut(track, Range(1, 2)), S_OK);
    EXPECT_EQ(model_->RemoveInOut(track, kept), S_OK);
    EXPECT_EQ(model_->MoveInOut(track, 0, 1), S_OK);
    EXPECT_EQ(model_->SortTrack(0, track), E_FAIL);
    EXPECT_EQ(model_->GetSortKey(track), 0);
    EXPECT_EQ(model_->IsSortAscending(track), 1);
    EXPECT_EQ(model_->GetTrackInOut(track), nullptr);
  }
  // The track holds one range, so position 0 is the valid one and 1 is already past the end. Here
  // the result does report the error.
  for (const INT position : {-1, 1, 5}) {
    IN_OUT_W_IMAGE_INFO_PTR out = stranger;
    EXPECT_EQ(model_->GetInOut(0, position, out), E_INVALIDARG);
    EXPECT_EQ(model_->GetInOutInTimeOrder(0, position, out), E_INVALIDARG);
    EXPECT_EQ(out, stranger);
  }
  // With one range a move may go to 0 or 1, so target 2 is refused, as is source 1.
  for (const auto& [from, to] : {std::pair{-1, 0}, {1, 0}, {0, 2}, {0, -1}})
    EXPECT_EQ(model_->MoveInOut(0, from, to), E_INVALIDARG) << from << " -> " << to;
  EXPECT_EQ(model_->SortTrack(6, 0), E_FAIL);
  EXPECT_EQ(model_->SortTrack(-1, 0), E_FAIL);
  // Removing a range the track does not hold succeeds and must not write a list index into it.
  EXPECT_EQ(model_->RemoveInOut(0, stranger), S_OK);
  EXPECT_EQ(stranger->listIndex, -1);

  // IN at or after OUT is kept as given.
  const auto backwards = Range(50, 40);
  model_->AddInOut(0, backwards);
  EXPECT_EQ(ListOrder(), (Frames{{10, 20}, {50, 40}}));
  EXPECT_EQ(ListOrder(1), Frames{});
}

TEST_F(InOutManagerTest, PresetsAreIndependentAndOnlyValidOnesArePosted) {
  model_->AddInOut(1, Range(5, 6));
  // Presets run from 0 to 5, so 6 and -1 are ignored: the current preset stays and no message is
  // posted.
  model_->SelectPreset(6);
  model_->SelectPreset(-1);
  EXPECT_EQ(model_->GetCurrentPreset(), 0);
  EXPECT_TRUE(TakeInOutMessages().empty());

  model_->SelectPreset(1);
  EXPECT_EQ(model_->GetInOutCount(1), 0);
  model_->AddInOut(1, Range(7, 8));
  model_->SelectPreset(5);
  EXPECT_EQ(model_->GetCurrentPreset(), 5);
  // Two messages for the two valid selections, 1 and 5; both carry 0 and do not name the preset.
  EXPECT_EQ(TakeInOutMessages(), (std::vector<WPARAM>{0, 0}));
  model_->SelectPreset(0);
  EXPECT_EQ(ListOrder(1), (Frames{{5, 6}}));
  model_->SelectPreset(1);
  EXPECT_EQ(ListOrder(1), (Frames{{7, 8}}));
}

TEST_F(InOutManagerTest, SortingFollowsTheTrackKeyUnlessTheUserOrderIsKept) {
  struct Sorting {
    INT key, ascending;
    Frames expected;
  };
  // The ranges 30-90, 10-100 and 20-25 have OUT points 90, 100 and 25 and lengths 60, 90 and 5.
  // Key 0 goes by IN, and key 3 is expected to give the IN order too.
  const Sorting sortings[] = {
      {0, 1, {{10, 100}, {20, 25}, {30, 90}}}, {0, 0, {{30, 90}, {20, 25}, {10, 100}}},
      {1, 1, {{20, 25}, {30, 90}, {10, 100}}}, {2, 0, {{10, 100}, {30, 90}, {20, 25}}},
      {2, 1, {{20, 25}, {30, 90}, {10, 100}}}, {3, 1, {{10, 100}, {20, 25}, {30, 90}}},
  };
  for (const bool keep : {false, true}) {
    KeepUserOrder(keep);
    for (const Sorting& sorting : sortings) {
      model_ = MakeModel();
      for (const auto& [in, out] : Frames{{30, 90}, {10, 100}, {20, 25}}) model_->AddInOut(0, Range(in, out));
      // The order right after adding is what a kept user order must still show after the sort.
      const Frames added = ListOrder();
      {
        // Track settings are written under the model's lock, in a scope that ends before SortTrack
        // is called.
        CAutoLock held(&model_->GetLock());
        model_->GetTrackInOut(0)->sortKey = sorting.key;
        model_->GetTrackInOut(0)->sortAscending = sorting.ascending;
      }
      EXPECT_EQ(model_->SortTrack(0, 0), S_OK);
      // With the user order kept, SortTrack still returns S_OK but leaves the list alone. The time
      // order ignores both the key and the switch.
      EXPECT_EQ(ListOrder(), keep ? added : sorting.expected) << sorting.key << "/" << sorting.ascending;
      EXPECT_EQ(TimeOrder(), (Frames{{10, 100}, {20, 25}, {30, 90}}));
      EXPECT_EQ(model_->GetSortKey(0), sorting.key);
      EXPECT_EQ(model_->IsSortAscending(0), sorting.ascending);
    }
  }
}

TEST_F(InOutManagerTest, SortingAnotherPresetLeavesTheShownOneAlone) {
  model_->AddInOut(0, 0, Range(30, 40));
  model_->AddInOut(0, 0, Range(10, 20));
  model_->AddInOut(2, 0, Range(30, 40));
  model_->AddInOut(2, 0, Range(10, 20));
  {
    // Only the shown preset 0 gets key 1, descending. If sorting preset 2 touched preset 0 or
    // borrowed its key, 30-40 would come first in one of the lists below.
    CAutoLock held(&model_->GetLock());
    model_->GetTrackInOut(0)->sortKey = 1;
    model_->GetTrackInOut(0)->sortAscending = 0;
  }
  EXPECT_EQ(model_->SortTrack(2, 0), S_OK);
  EXPECT_EQ(ListOrder(), (Frames{{10, 20}, {30, 40}}));
  model_->SelectPreset(2);
  EXPECT_EQ(ListOrder(), (Frames{{10, 20}, {30, 40}}));
}

TEST_F(InOutManagerTest, ThumbnailPathsNameTheContentTrackAndFrame) {
  std::wstring path;
  EXPECT_EQ(model_->GetThumbnailPath(0, 500, path), S_OK);
  const std::wstring folder = product_->thumbnailFolder + L"/InOutThumbnail/山田 clip_0a1b2c3d/";
  // The frame is written as eight hex digits, so 500 becomes 000001f4 and -1 becomes ffffffff. The
  // number before it is the track index, not the track ID 7 or 9.
  EXPECT_EQ(path, folder + L"山田 clip_0a1b2c3d_0_000001f4.jpg");
  EXPECT_EQ(model_->GetThumbnailPath(1, -1, path), S_OK);
  EXPECT_EQ(path, folder + L"山田 clip_0a1b2c3d_1_ffffffff.jpg");
  EXPECT_EQ(model_->GetThumbnailPath(0, 0x7fffffff, path), S_OK);
  EXPECT_EQ(path, folder + L"山田 clip_0a1b2c3d_0_7fffffff.jpg");
}

// Anything else would put thumbnails wherever the player was started.
TEST_F(InOutManagerTest, WithoutAnAbsoluteThumbnailFolderThereIsNoThumbnailPath) {
  for (const std::wstring folder : {L"", L"thumbnails"}) {
    product_->thumbnailFolder = folder;
    // Filled beforehand to show that a failure clears the path, so a caller that ignores the
    // result gets no old path.
    std::wstring path = L"left over";
    EXPECT_EQ(model_->GetThumbnailPath(0, 500, path), E_FAIL) << folder;
    EXPECT_EQ(path, L"") << folder;
  }
}

}  // namespace
