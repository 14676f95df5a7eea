// The in/out list's model without a window: cell texts, the total line,
// sorting, check boxes, deletes as undo steps and the messages it posts to
// the main window.

#include <QCoreApplication>
#include <tuple>

#include "InOutListFixture.h"
#include "JovFilePlayer/lists/inout/CInOutListModel.h"
#include "JovFilePlayer/lists/inout/InOutListColumns.h"
#include "JovFilePlayer/lists/inout/InOutListGeometry.h"
#include "JovFilePlayer/lists/inout/InOutListText.h"

namespace {

// The base constructor has made the player, settings and model before Bind runs. Tests that change
// the product's features or remake the model call Bind again to get a new list over the current
// state.
class InOutListModelTest : public InOutListFixture {
 protected:
  InOutListModelTest() { Bind(); }

  void Bind() {
    list_ = std::make_unique<CInOutListModel>(product_.Get(), settings_.Get());
    list_->SetInOutManager(model_);
    list_->SetTimelinePlayer(player_.Get());
    list_->SetFrameRate(30000, 1001);
    list_->SetColumns(DefaultInOutListColumns(product_.Get()));
  }

  std::wstring Cell(int row, INT column) { return list_->CellText(row, column); }

  std::unique_ptr<CInOutListModel> list_;
  // A made-up handle that the tests only compare with the lParam of the recorded messages.
  HWND sender_ = reinterpret_cast<HWND>(0x1234);
};

TEST_F(InOutListModelTest, CellTextsFollowTheRateAndTheDisplaySettings) {
  // The duration is OUT minus IN, with OUT not counted. In the first case 19782 - 1800 = 17982
  // frames, which is exactly ten minutes of drop-frame time; without drop-frame it is 599 full
  // seconds of 30 frames and 12 over, so 00:09:59:12. At 120 fps frame 119 shows as 119 / 2 = 59,
  // and at 240 fps as 119 / 4 = 29, both rounded down.
  const struct {
    const char* name;
    INT numerator, denominator;
    INT mode, dropFrame, counterFrame;
    INT origin, in, out;
    const wchar_t* inText;
    const wchar_t* durationText;
  } cases[] = {
      {"NTSC with drop-frame: \";\" and dropped numbers", 30000, 1001, 0, 1, 1, 0, 1800, 19782, L"00:01:00;02",
       L"00:10:00;00"},
      {"NTSC without drop-frame", 30000, 1001, 0, 0, 1, 0, 1800, 19782, L"00:01:00:00", L"00:09:59:12"},
      {"PAL has \":\" whatever the option", 25, 1, 0, 1, 1, 0, 1800, 3600, L"00:01:12:00", L"00:01:12:00"},
      {"no frame field", 25, 1, 0, 0, 0, 0, 1800, 3600, L"00:01:12", L"00:01:12"},
      {"absolute time adds the origin to IN, never to the duration", 25, 1, 1, 0, 1, 25 * 3600, 25, 50, L"01:00:01:00",
       L"00:00:01:00"},
      {"at 120 fps the frame field counts pairs", 120, 1, 0, 0, 1, 0, 119, 239, L"00:00:00:59", L"00:00:01:00"},
      {"above 120 fps it counts fours", 240, 1, 0, 0, 1, 0, 119, 359, L"00:00:00:29", L"00:00:01:00"},
      {"a rate without numerator shows nothing", 0, 1, 0, 0, 1, 0, 10, 20, L"", L""},
  };
  // One range serves every case: its frames are overwritten in place, without a command, and
  // SetTrack then targets the track again before the cells are read.
  const IN_OUT_W_IMAGE_INFO_PTR range = AddRange(0, 0, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    range->in = c.in;
    range->out = c.out;
    ASSERT_EQ(settings_->SetDisplayTimecodeMode(c.mode), S_OK);
    ASSERT_EQ(settings_->SetTcDropFrame(c.dropFrame), S_OK);
    ASSERT_EQ(settings_->SetRcCounterFrame(c.counterFrame), S_OK);
    list_->SetFrameRate(c.numerator, c.denominator);
    list_->SetTimeCodeOrigin(c.origin);
    list_->SetTrack(0);

    EXPECT_EQ(Cell(0, kInOutColumnIn), c.inText);
    EXPECT_EQ(Cell(0, kInOutColumnDuration), c.durationText);
  }
}

TEST_F(InOutListModelTest, TheOrdinalIsThePositionInTimeOrder) {
  product_->playerFeatures = {kFeatureKeepListOrder};
  AddRange(0, 500, 600);
  AddRange(0, 100, 200);
  AddRange(0, 300, 400);
  Bind();
  list_->SetTrack(0);
  // The user's order is the order of adding; the ordinal counts by IN point.
  ASSERT_EQ(ListOrder(), (Frames{{100, 200}, {300, 400}, {500, 600}}));
  // The target is a slot counted before the row is taken out, so slot 3 of three rows is the end.
  // The rows become 300, 500, 100, whose places in time are 2, 3 and 1.
  EXPECT_TRUE(SUCCEEDED(model_->MoveInOut(0, 0, 3)));
  list_->SetTrack(0);

  EXPECT_EQ(Cell(0, kInOutColumnOrdinal), L"2");
  EXPECT_EQ(Cell(1, kInOutColumnOrdinal), L"3");
  EXPECT_EQ(Cell(2, kInOutColumnOrdinal), L"1");
  EXPECT_EQ(Cell(3, kInOutColumnOrdinal), L"") << "past the rows";
}

TEST_F(InOutListModelTest, TheSummaryIsTheTotalDurationOrDashes) {
  ASSERT_EQ(settings_->SetRcCounterFrame(1), S_OK);
  ASSERT_EQ(settings_->SetTcDropFrame(1), S_OK);
  // Without a model there is no total, but the dashes keep the shape of a real time code: \";\"
  // before the frames at the drop-frame rate set by Bind, \":\" at 25 fps, and no last field when
  // the frame counter is off.
  list_->SetInOutManager(nullptr);
  EXPECT_EQ(list_->GetSummaryText(), L"--:--:--;--");
  list_->SetFrameRate(25, 1);
  EXPECT_EQ(list_->GetSummaryText(), L"--:--:--:--");
  ASSERT_EQ(settings_->SetRcCounterFrame(0), S_OK);
  EXPECT_EQ(list_->GetSummaryText(), L"--:--:--");

  list_->SetInOutManager(model_);
  // 25 + 50 = 75 frames, which is three seconds at 25 fps. The 5000 frames on track 1 would show
  // at once if other tracks were added in.
  AddRange(0, 0, 25);
  AddRange(0, 100, 150);
  AddRange(1, 0, 5000);
  list_->SetTrack(0);
  ASSERT_EQ(settings_->SetRcCounterFrame(1), S_OK);
  EXPECT_EQ(list_->GetSummaryText(), L"00:00:03:00") << "only the list's track counts";
}

TEST_F(InOutListModelTest, EverySortKeySortsBothWays) {
  AddRange(0, 100, 900);  // duration 800
  AddRange(0, 200, 300);  // 100
  AddRange(0, 50, 500);   // 450
  list_->SetTrack(0);
  // Key 0 sorts by IN, 1 by OUT and 2 by duration. The steps share one list, so each starts from
  // the key and direction the step before left behind. Toggling the current key turns the
  // direction round; in the steps that change the key the new one comes out ascending, even with
  // the toggle set after a descending sort.
  const struct {
    INT key;
    bool toggle;
    Frames expected;
  } steps[] = {
      {0, false, {{50, 500}, {100, 900}, {200, 300}}}, {0, true, {{200, 300}, {100, 900}, {50, 500}}},
      {0, true, {{50, 500}, {100, 900}, {200, 300}}},  {1, false, {{200, 300}, {50, 500}, {100, 900}}},
      {1, true, {{100, 900}, {50, 500}, {200, 300}}},  {2, true, {{200, 300}, {50, 500}, {100, 900}}},
      {2, true, {{100, 900}, {50, 500}, {200, 300}}},  {0, true, {{50, 500}, {100, 900}, {200, 300}}},
  };
  for (const auto& step : steps) {
    list_->SetSort(step.key, step.toggle);
    EXPECT_EQ(list_->SortKey(), step.key);
    EXPECT_EQ(ListOrder(), step.expected) << "key " << step.key << (step.toggle ? " toggled" : "");
  }
}

TEST_F(InOutListModelTest, TheUsersOrderIsNeverSorted) {
  product_->playerFeatures = {kFeatureKeepListOrder};
  Bind();
  AddRange(0, 500, 600);
  AddRange(0, 100, 200);
  // Puts 500 ahead of 100, an order that sorting by IN would turn round, so the later SetSort(0,
  // false) would be noticed if it moved anything.
  EXPECT_TRUE(SUCCEEDED(model_->MoveInOut(0, 1, 0)));
  list_->SetTrack(0);
  const Frames before = ListOrder();

  list_->SetSort(2, true);
  list_->SetSort(0, false);

  EXPECT_EQ(ListOrder(), before);
}

TEST_F(InOutListModelTest, DeletingSelectedRowsIsOneUndoStep) {
  AddRange(0, 100, 200);
  AddRange(0, 300, 400);
  AddRange(0, 500, 600);
  list_->SetTrack(0);
  const std::size_t before = UndoCount();

  // Both numbers are rows as they stood before the delete. Removing row 0 first and then looking
  // up row 2 would miss, since only two rows would be left by then.
  ASSERT_EQ(list_->DeleteRows({0, 2}), S_OK);

  EXPECT_EQ(ListOrder(), (Frames{{300, 400}}));
  EXPECT_EQ(UndoCount(), before + 1);
  EXPECT_TRUE(SUCCEEDED(model_->commandManager->Undo()));
  EXPECT_EQ(ListOrder(), (Frames{{100, 200}, {300, 400}, {500, 600}}));
  // An empty selection is answered with S_FALSE and puts nothing on the undo stack, so the count
  // is still the one the undo above returned to.
  EXPECT_EQ(list_->DeleteRows({}), S_FALSE);
  EXPECT_EQ(UndoCount(), before);
}

TEST_F(InOutListModelTest, RemovingAllIsOneUndoStepPerTrackWithRanges) {
  AddRange(0, 100, 200);
  AddRange(0, 300, 400);
  AddRange(2, 10, 20);
  // The list shows the empty track 1, yet RemoveAll clears the other tracks as well. Track 1 adds
  // no undo step of its own, which is why the count grows by two and not three.
  list_->SetTrack(1);
  const std::size_t before = UndoCount();

  ASSERT_EQ(list_->RemoveAll(), S_OK);

  EXPECT_EQ(UndoCount(), before + 2);
  for (INT track = 0; track < 3; ++track) EXPECT_EQ(model_->GetInOutCount(track), 0);
  // Undo takes the last step first: track 2 comes back while track 0 is still empty, so the tracks
  // were cleared in ascending order.
  EXPECT_TRUE(SUCCEEDED(model_->commandManager->Undo()));
  EXPECT_EQ(ListOrder(2), (Frames{{10, 20}}));
  EXPECT_EQ(ListOrder(0), Frames{});
  EXPECT_TRUE(SUCCEEDED(model_->commandManager->Undo()));
  EXPECT_EQ(ListOrder(0), (Frames{{100, 200}, {300, 400}}));
}

TEST_F(InOutListModelTest, CheckBoxesNeedBothSettingsAndFollowTheSelection) {
  for (const auto& [selectedExport, checkBox, on] : {std::tuple{0, 1, false}, {1, 0, false}, {1, 1, true}}) {
    ASSERT_EQ(settings_->SetUseMovieExportSelectedInOut(selectedExport), S_OK);
    ASSERT_EQ(settings_->SetUseMovieListCheckBox(checkBox), S_OK);
    list_->SetTrack(0);
    EXPECT_EQ(list_->CheckBoxesOn(), on);
  }
  // These pointers share the range objects with the model, so a toggle made through the list can
  // be read from them without another lookup.
  const auto a = AddRange(0, 100, 200);
  const auto b = AddRange(0, 300, 400);
  const auto c = AddRange(0, 500, 600);
  list_->SetTrack(0);
  EXPECT_EQ(list_->data(list_->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);

  // A click on a selected row's box checks every selected row...
  list_->ToggleChecked(0, {0, 2});
  EXPECT_EQ(std::tuple(a->checked, b->checked, c->checked), std::tuple(1, 0, 1));
  // ...one on a row outside the selection only that row.
  list_->ToggleChecked(1, {0, 2});
  EXPECT_EQ(std::tuple(a->checked, b->checked, c->checked), std::tuple(1, 1, 1));
  // Row 2 was checked by the first click, so this one clears it; rows 0 and 1 are outside the
  // selection given here and keep their marks.
  list_->ToggleChecked(2, {2});
  EXPECT_EQ(std::tuple(a->checked, b->checked, c->checked), std::tuple(1, 1, 0));
  list_->CheckAll(0);
  EXPECT_EQ(std::tuple(a->checked, b->checked, c->checked), std::tuple(0, 0, 0));
  EXPECT_EQ(list_->data(list_->index(2, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(InOutListModelTest, JumpsAndPlaysCarryTheirFramesAndTheSender) {
  ASSERT_EQ(settings_->SetPlayInOutPrerollSec(3), S_OK);
  // An IN of -1 stands for a range without an IN point. It sorts before the others and becomes row
  // 0, which is why jumping to row 0 and playing from its IN are refused.
  AddRange(0, -1, 4000);
  AddRange(0, 1000, 2000);
  AddRange(0, 3000, 3030);  // shorter than the preroll
  list_->SetTrack(0);

  EXPECT_TRUE(list_->PostJumpToRow(1, sender_));
  EXPECT_FALSE(list_->PostJumpToRow(0, sender_)) << "no IN point";
  EXPECT_TRUE(list_->PostPlayFromThumbnail(1, kInOutColumnIn, sender_));
  // 3 s at 30000/1001 are 89 frames.
  EXPECT_TRUE(list_->PostPlayFromThumbnail(1, kInOutColumnOut, sender_));
  // 3030 - 89 = 2941 would lie before the range, so playing starts at its IN, 3000. For row 1 the
  // start is 2000 - 89 = 1911, well inside the range.
  EXPECT_TRUE(list_->PostPlayFromThumbnail(2, kInOutColumnOut, sender_));
  EXPECT_FALSE(list_->PostPlayFromThumbnail(0, kInOutColumnIn, sender_));
  EXPECT_FALSE(list_->PostPlayFromThumbnail(1, kInOutColumnDuration, sender_));

  // The sizes also prove that the refused calls posted nothing: one jump out of two tries and
  // three plays out of five.
  const auto jumps = MainMessages(CInOutListModel::kJumpToFrameMessage);
  ASSERT_EQ(jumps.size(), 1u);
  EXPECT_EQ(jumps[0].wParam, 1000u);
  EXPECT_EQ(jumps[0].lParam, reinterpret_cast<LPARAM>(sender_));
  const auto plays = MainMessages(CInOutListModel::kPlaySectionMessage);
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(plays[0].wParam, 1000u);
  EXPECT_EQ(plays[1].wParam, 2000u - 89u);
  EXPECT_EQ(plays[2].wParam, 3000u) << "not before IN";
  EXPECT_EQ(plays[2].lParam, reinterpret_cast<LPARAM>(sender_));
}

TEST_F(InOutListModelTest, AnOverlayIsAskedForOnlyOverAFileOfTheTrack) {
  // The files cover 0 to 100 and 500 to 800, leaving a gap in which the range from 200 to 300 lies
  // completely.
  player_->tracks[1].files = {{0, 100, 0, {}}, {500, 800, 0, {}}};
  AddRange(1, 200, 300);  // between the files
  AddRange(1, 700, 900);  // over the second file's end
  AddRange(1, 90, 200);   // over the first file's end
  list_->SetTrack(1);
  ASSERT_EQ(ListOrder(1), (Frames{{90, 200}, {200, 300}, {700, 900}}));

  // The first row in the argument decides, not the lowest one: row 1 lies in the gap, so the call
  // is refused although row 0 is over a file. With {2, 1} row 2 comes first and its IN, 700, is
  // sent.
  EXPECT_FALSE(list_->PostSetOverlay({1, 0}));
  EXPECT_TRUE(list_->PostSetOverlay({2, 1}));
  EXPECT_TRUE(list_->PostSetOverlay({0}));
  EXPECT_FALSE(list_->PostSetOverlay({}));

  const auto overlays = MainMessages(CInOutListModel::kSetOverlayMessage);
  ASSERT_EQ(overlays.size(), 2u);
  // wParam carries the track and lParam the IN frame of the deciding row.
  EXPECT_EQ(overlays[0].wParam, 1u);
  EXPECT_EQ(overlays[0].lParam, 700);
  EXPECT_EQ(overlays[1].lParam, 90);
}

TEST_F(InOutListModelTest, WithoutAModelTheListIsEmpty) {
  AddRange(0, 100, 200);
  list_->SetTrack(0);
  ASSERT_EQ(list_->rowCount(), 1);
  list_->SetInOutManager(nullptr);

  // Targeting a track without a model returns 1 instead of 0 and leaves no rows, so a jump to the
  // former row 0 is refused too.
  EXPECT_EQ(list_->SetTrack(0), 1);
  EXPECT_EQ(list_->rowCount(), 0);
  EXPECT_FALSE(list_->PostJumpToRow(0, sender_));
}

TEST_F(InOutListModelTest, ThumbnailNoticesOfAnEarlierTargetingAreDropped) {
  AddRange(0, 100, 200);
  AddRange(0, 300, 400);
  list_->SetTrack(0);
  const UINT old = list_->Generation();
  // Targeting the same track again still begins a new generation, so a notice carrying the old
  // number is refused even though row 0 exists. A current number does not help a row past the end:
  // row 2 of two rows is refused as well.
  list_->SetTrack(0);

  EXPECT_FALSE(list_->TakeThumbnailNotice(0, old));
  EXPECT_FALSE(list_->TakeThumbnailNotice(2, list_->Generation()));
  EXPECT_TRUE(list_->TakeThumbnailNotice(1, list_->Generation()));
}

TEST_F(InOutListModelTest, ADraggedRowMovesWhereTheMarkShows) {
  // The lower half of row 0 and the upper half of row 2 are the gaps on either side of row 1, so
  // dropping row 1 there would change nothing and no mark is given. The empty lists and the -1 in
  // those cases are never compared, because the loop goes on to the next case.
  const struct {
    const char* name;
    int dragged, hovered;
    bool below;
    bool marked;
    Frames expected;
    int selected;
  } cases[] = {
      {"onto itself", 1, 1, false, false, {}, -1},
      {"onto itself, lower half", 1, 1, true, false, {}, -1},
      {"directly below it, from above", 1, 2, false, false, {}, -1},
      {"directly above it, from below", 1, 0, true, false, {}, -1},
      {"to the top", 2, 0, false, true, {{500, 600}, {100, 200}, {300, 400}}, 0},
      {"to the end", 0, 2, true, true, {{300, 400}, {500, 600}, {100, 200}}, 2},
      {"before the last", 0, 2, false, true, {{300, 400}, {100, 200}, {500, 600}}, 1},
  };
  product_->playerFeatures = {kFeatureKeepListOrder};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs the three ranges in their first order, so model and list are made anew. The
    // model comes first, since Bind hands the current one to the list.
    MakeModel();
    Bind();
    AddRange(0, 100, 200);
    AddRange(0, 300, 400);
    AddRange(0, 500, 600);
    list_->SetTrack(0);
    const std::optional<InOutInsertMark> mark = InsertMarkFor(c.dragged, c.hovered, c.below);
    ASSERT_EQ(mark.has_value(), c.marked);
    if (!mark) continue;
    const int target = DropTargetOf(*mark);
    ASSERT_EQ(list_->MoveRow(c.dragged, target), S_OK);
    EXPECT_EQ(ListOrder(), c.expected);
    // Taking the row out moves those below it up by one. Row 0 dropped before the last row
    // therefore ends at row 1, and dropped at the end it becomes row 2; a row moved up to the top
    // is simply row 0.
    EXPECT_EQ(RowAfterMove(c.dragged, target), c.selected);
  }
}

}  // namespace
