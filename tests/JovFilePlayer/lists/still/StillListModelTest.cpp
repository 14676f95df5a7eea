// The still list's model without a window, over the real marker manager:
// view modes, labels, check boxes, sorting, deleting user markers, comments
// and the jump of the player.

#include <QCoreApplication>
#include <filesystem>

#include "JovFilePlayer/lists/still/CStillListModel.h"
#include "JovFilePlayer/lists/still/StillListColumns.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "StillListFixture.h"
#include "platform/text/Path.h"

namespace {

class StillListModelTest : public StillListFixture {
 protected:
  // The language is fixed because the tests compare label texts, and the destructor puts it back
  // since it is set outside this object. At 25 frames a second frame 50 is exactly two seconds,
  // which the time code label relies on.
  StillListModelTest() {
    SetPlayerLanguage(false);
    list_ = std::make_unique<CStillListModel>(log_.Get(), product_.Get(), settings_.Get());
    list_->SetMarkerManager(markers_.Get());
    list_->SetFrameRate(25, 1);
  }
  ~StillListModelTest() override { ResetPlayerLanguage(); }

  // Reads through the model's rows and not the manager's markers, so it shows the count and order
  // the list itself has.
  std::vector<INT> Frames() {
    std::vector<INT> frames;
    for (int row = 0; row < list_->rowCount(); ++row) frames.push_back(list_->MarkerAt(row)->markerFrame);
    return frames;
  }

  std::unique_ptr<CStillListModel> list_;
};

TEST_F(StillListModelTest, ViewModesReReadTheMarkersAndAreStored) {
  AddUserMarker(0, 50);
  AddUserMarker(1, 25);
  // The manager already holds two markers here. The row count stays at zero until SetViewMode
  // reads them, and is then 2 in each mode.
  EXPECT_EQ(list_->rowCount(), 0) << "an owner-data list reads the count only when re-read";
  for (const INT mode : {kStillViewLargeIcons, kStillViewSmallIcons, kStillViewDetails, kStillViewMediumIcons}) {
    list_->SetViewMode(mode);
    EXPECT_EQ(list_->ViewMode(), mode);
    EXPECT_EQ(settings_->GetStillListViewType(), mode);
    EXPECT_EQ(list_->rowCount(), 2);
  }
  list_->StopThumbnailWorker();
  // This second model never gets a marker manager. Setting its view mode must cope with that: no
  // rows and no worker.
  CStillListModel unbound(log_.Get(), product_.Get(), settings_.Get());
  unbound.SetViewMode(kStillViewDetails);
  EXPECT_EQ(unbound.rowCount(), 0);
  EXPECT_FALSE(unbound.WorkerStarted());
}

TEST_F(StillListModelTest, LabelsFollowStillTextType) {
  const JOV_UI_STATE_MARKER_INFO_PTR marker = AddUserMarker(0, 50, false);
  // The returned marker is the manager's own record, so writing to it changes what the list shows.
  // Track -1 gives the label "Mixed".
  marker->trackNo = -1;
  list_->SetViewMode(kStillViewMediumIcons);
  list_->StopThumbnailWorker();
  // Type 0 says "no image" as the marker has no still file, type 3 turns frame 50 into two
  // seconds, and 9, which is no known type, gives an empty label.
  const std::pair<INT, const wchar_t*> cases[] = {
      {0, L"no image"}, {1, L"Mixed"}, {2, L"User"}, {3, L"00:00:02"}, {5, L"----/--/-- --:--:--"}, {9, L""}};
  for (const auto& [type, text] : cases) {
    // The view is not set again between the cases, so each label has to come from the setting as
    // it is at that moment.
    ASSERT_EQ(settings_->SetStillTextType(type), S_OK);
    EXPECT_EQ(list_->LabelText(0), text) << type;
    EXPECT_EQ(list_->data(list_->index(0), Qt::DisplayRole).toString().toStdWString(), text) << type;
  }
}

TEST_F(StillListModelTest, CheckBoxesShowByModeAndToggleTheSelection) {
  for (INT frame : {10, 20, 30, 40}) AddUserMarker(0, frame, false);
  // The setting is off when the view mode is set and turned on afterwards, so the details view
  // must go on showing no boxes until its next view change.
  ASSERT_EQ(settings_->SetUseStillListCheckBox(0), S_OK);
  list_->SetViewMode(kStillViewDetails);
  ASSERT_EQ(settings_->SetUseStillListCheckBox(1), S_OK);
  EXPECT_FALSE(list_->CheckBoxesShown()) << "the details view takes the setting at its view change";
  EXPECT_FALSE(list_->data(list_->index(0), Qt::CheckStateRole).isValid());
  list_->SetViewMode(kStillViewDetails);
  EXPECT_TRUE(list_->CheckBoxesShown());
  list_->SetViewMode(kStillViewLargeIcons);
  ASSERT_EQ(settings_->SetUseStillListCheckBox(0), S_OK);
  EXPECT_FALSE(list_->CheckBoxesShown()) << "icon views take it at each draw";
  ASSERT_EQ(settings_->SetUseStillListCheckBox(1), S_OK);
  list_->StopThumbnailWorker();

  const auto checks = [this] {
    std::vector<INT> values;
    for (int row = 0; row < list_->rowCount(); ++row) values.push_back(list_->MarkerAt(row)->checked);
    return values;
  };
  // The first argument is the clicked row, the second the selection. Row 1 belongs to it, so rows
  // 0 to 2 change together; row 3 below does not, and changes alone.
  list_->ToggleChecked(1, {0, 1, 2});
  EXPECT_EQ(checks(), (std::vector<INT>{1, 1, 1, 0})) << "a selected item takes the selection along";
  list_->ToggleChecked(3, {0, 1, 2});
  EXPECT_EQ(checks(), (std::vector<INT>{1, 1, 1, 1})) << "an unselected item goes alone";
  list_->ToggleChecked(0, {0});
  EXPECT_EQ(checks(), (std::vector<INT>{0, 1, 1, 1}));
  EXPECT_EQ(list_->data(list_->index(0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(list_->data(list_->index(1), Qt::CheckStateRole).toInt(), Qt::Checked);
  list_->CheckAll(0);
  EXPECT_EQ(checks(), (std::vector<INT>{0, 0, 0, 0}));
  list_->CheckAll(1);
  EXPECT_EQ(checks(), (std::vector<INT>{1, 1, 1, 1}));
}

TEST_F(StillListModelTest, HeaderClicksToggleTheDirectionOfTheirKey) {
  // Channel order and time order differ on purpose: tracks 0, 1, 2 hold frames 10, 30, 20, so the
  // frame list tells which key is in effect.
  AddUserMarker(1, 30, false);
  AddUserMarker(0, 10, false);
  AddUserMarker(2, 20, false);
  list_->SetViewMode(kStillViewDetails);
  list_->SortByHeader(kStillColumnChannel);
  EXPECT_EQ(list_->SortKey(), kStillColumnChannel);
  EXPECT_TRUE(list_->SortAscending()) << "a new key starts ascending";
  EXPECT_EQ(Frames(), (std::vector<INT>{10, 30, 20}));
  list_->SortByHeader(kStillColumnChannel);
  EXPECT_FALSE(list_->SortAscending());
  EXPECT_EQ(Frames(), (std::vector<INT>{20, 30, 10}));
  list_->SortByHeader(kStillColumnChannel);
  EXPECT_EQ(Frames(), (std::vector<INT>{10, 30, 20}));
  list_->SortByHeader(kStillColumnTimeCode);
  EXPECT_EQ(Frames(), (std::vector<INT>{10, 20, 30}));
  // The order is ascending already, so asking for it again must change nothing. Unlike a header
  // click, this call sets the direction and does not toggle it.
  list_->SetSortDirection(true);
  EXPECT_EQ(Frames(), (std::vector<INT>{10, 20, 30}));
  list_->SetSortDirection(false);
  EXPECT_EQ(Frames(), (std::vector<INT>{30, 20, 10}));
  EXPECT_TRUE(list_->WorkerStarted()) << "the worker runs again after the sort";
}

TEST_F(StillListModelTest, DeleteAsksAndKeepsClipMarkers) {
  const JOV_UI_STATE_MARKER_INFO_PTR user = AddUserMarker(0, 10);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_CLIP, 0, 0, 20, L"", 0, -1), S_OK);
  AddUserMarker(0, 30);
  list_->SetViewMode(kStillViewDetails);
  list_->StopThumbnailWorker();
  // The path is copied while the marker exists, because the file is checked again after the marker
  // has been deleted.
  const std::filesystem::path userFile = platform::PathFromWide(user->filePath);
  ASSERT_TRUE(std::filesystem::exists(userFile));
  // By frame the rows are user, clip, user. One user marker among the rows is enough, and the clip
  // alone is not.
  EXPECT_TRUE(list_->HasUserMarker({1, 0}));
  EXPECT_FALSE(list_->HasUserMarker({1}));

  boxes_.Answer(IDNO);
  // Answering no leaves all three markers in place and is logged as aborted.
  EXPECT_FALSE(list_->DeleteUserMarkers({0, 1, 2}, nullptr));
  EXPECT_EQ(markers_->GetMarkerCount(), 3);
  ASSERT_EQ(boxes_.Requests().size(), 1U);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Are you sure you want to delete the selected marks?");
  EXPECT_EQ(boxes_.Requests()[0].style, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"delete aborted"), 1);

  boxes_.Answer(IDYES);
  // The selection includes the clip marker in row 1, which is passed over while both user markers
  // go, along with the still file.
  EXPECT_TRUE(list_->DeleteUserMarkers({0, 1, 2}, nullptr));
  ASSERT_EQ(markers_->GetMarkerCount(), 1);
  EXPECT_EQ(Marker(0)->markerType, JOV_MARKER_TYPE_CLIP);
  EXPECT_FALSE(std::filesystem::exists(userFile));
  const std::vector<RecordedMessage> posted = MainMessages(WM_MARKER_LIST_CHANGED);
  // The record covers the whole test, so a single message means that the two deletions were
  // announced once and the refused attempt not at all.
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted[0].wParam, 0U);
}

TEST_F(StillListModelTest, CommentsJoinTheUserMarkersAndAreCutToTheField) {
  const JOV_UI_STATE_MARKER_INFO_PTR a = AddUserMarker(0, 10, false);
  const JOV_UI_STATE_MARKER_INFO_PTR b = AddUserMarker(0, 20, false);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_CLIP, 0, 0, 30, L"", 0, -1), S_OK);
  wcscpy(a->comment, L"a");
  wcscpy(b->comment, L"b");
  list_->SetViewMode(kStillViewDetails);
  list_->StopThumbnailWorker();

  // The starting text strings the comments together in row order with nothing between them, "a"
  // and "b" giving "ab".
  const CStillListModel::CommentEdit onlyUsers = list_->BeginCommentEdit({0, 1});
  EXPECT_EQ(onlyUsers.startText, L"ab");
  EXPECT_FALSE(onlyUsers.clipOrCustomSelected);
  // The clip in row 2 sets the flag but is no target, which leaves the one user marker to be
  // edited.
  const CStillListModel::CommentEdit withClip = list_->BeginCommentEdit({2, 1});
  EXPECT_TRUE(withClip.clipOrCustomSelected);
  EXPECT_EQ(withClip.targets.size(), 1U);

  // The text has 15 + 3000 = 3015 characters. The field takes 2047 of them and the terminating
  // zero, while the log line gives the length before the cut.
  const std::wstring secret = L"Patient Tanaka " + std::wstring(3000, L'x');
  list_->ApplyComment(onlyUsers, secret);
  for (const auto& marker : {a, b}) {
    EXPECT_EQ(wcsnlen(marker->comment, 2048), 2047U);
    EXPECT_EQ(std::wstring(marker->comment, 15), L"Patient Tanaka ");
  }
  EXPECT_FALSE(log_->Mentions(L"Tanaka")) << "comments reach the log by size only";
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"marker comment update : 2 markers, 3015 characters"), 1);
}

TEST_F(StillListModelTest, DoubleClickJumpsUnlessTheMarkerHasNoPosition) {
  AddUserMarker(0, -1, false);
  AddUserMarker(0, 42, false);
  list_->SetViewMode(kStillViewDetails);
  list_->StopThumbnailWorker();
  // An arbitrary value that is only carried through to the message's lParam, where it is compared.
  const HWND sender = reinterpret_cast<HWND>(0x4321);
  // Row 0 is the marker at frame -1, which has no position to jump to. The call returns false and
  // posts nothing, so the one message found below belongs to frame 42.
  EXPECT_FALSE(list_->PostJumpToRow(0, sender));
  EXPECT_TRUE(list_->PostJumpToRow(1, sender));
  const std::vector<RecordedMessage> posted = MainMessages(CStillListModel::kJumpToFrameMessage);
  ASSERT_EQ(posted.size(), 1U);
  EXPECT_EQ(posted[0].wParam, 42U);
  EXPECT_EQ(posted[0].lParam, reinterpret_cast<LPARAM>(sender));
}

}  // namespace
