// The still list's window offscreen over the real settings and marker
// manager: the four view modes with the worker's thumbnails, check box
// clicks, the double click's jump, the still menu with its key texts and
// its commands, and opening a still in the real still viewer frame.

#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <chrono>
#include <thread>

#include "JovFilePlayer/dialogs/input/CDlgCommentEdit.h"
#include "JovFilePlayer/frame/shortcuts/PlayerKBAccelerator.h"
#include "JovFilePlayer/lists/still/CStillListCtrl.h"
#include "JovFilePlayer/lists/still/StillListColumns.h"
#include "JovFilePlayer/lists/still/StillListGeometry.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "JovStillFrame.h"
#include "StillListFixture.h"
#include "common/text/FixedTextField.h"
#include "platform/ui/Services.h"
#include "support/Screenshot.h"
#include "support/ScriptedModalRunner.h"
#include "support/WaitFor.h"

namespace {

class StillListCtrlTest : public StillListFixture {
 protected:
  // Makes four markers whose indexes the tests rely on: user markers at 300 and 1800 with still
  // files, one at 5000 without a file, and a clip marker at 9000. The frame exists before the list
  // because Initialize takes it, and the list gets its markers only after it is initialized.
  StillListCtrlTest() {
    EXPECT_EQ(settings_->SetUseStillListCheckBox(1), S_OK);
    AddUserMarker(0, 300);
    AddUserMarker(1, 1800);
    AddUserMarker(0, 5000, false);
    EXPECT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_CLIP, 0, 0, 9000, L"", 0, -1), S_OK);
    EXPECT_EQ(CreatePlayerKBAccelerator(accelerator_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get()), S_OK);
    frame_ = static_cast<CStillFrame*>(CStillFrame::GetThisClass()->CreateObject());
    frame_->InitStillFrame(0, nullptr, nullptr, log_.Get(), product_.Get(), settings_.Get());
    EXPECT_EQ(frame_->CreateFrame(RECT{20, 20, 660, 500}, false), S_OK);
    frame_->SetMarkerManager(markers_.Get(), 1);
    list_ = std::make_unique<CStillListCtrl>();
    list_->resize(560, 420);
    list_->Initialize(log_.Get(), product_.Get(), settings_.Get(), accelerator_.Get(), frame_);
    list_->SetContent(markers_.Get(), 30000, 1001, 0);
    list_->show();
  }
  // The frame is deleted while the list still exists. A test may have deleted it already; the
  // QPointer is null then and the delete does nothing.
  ~StillListCtrlTest() override { delete frame_.data(); }

  // Until the worker's pass is over and its notices were taken.
  void SettleThumbnails() {
    // A finished worker is not enough: its notices may still be queued for this thread. They are
    // delivered first, and the repaint then draws them at once, so screenshots and item rectangles
    // taken afterwards are settled.
    WaitFor([this] { return !list_->Model()->WorkerRunning(); });
    QCoreApplication::processEvents();
    list_->viewport()->repaint();
  }

  platform::ComPtr<IJovKBAccelerator> accelerator_;
  QPointer<CStillFrame> frame_;
  std::unique_ptr<CStillListCtrl> list_;
};

TEST_F(StillListCtrlTest, FourViewModes) {
  const struct {
    INT mode;
    const char* step;
    bool details;
  } cases[] = {{kStillViewLargeIcons, "large icons", false},
               {kStillViewMediumIcons, "medium icons", false},
               {kStillViewSmallIcons, "small icons", false},
               {kStillViewDetails, "details", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(list_->SetViewMode(c.mode), 0);
    SettleThumbnails();
    EXPECT_EQ(list_->DetailsView()->isVisible(), c.details);
    // The grid is compared with the spacing function at a scale of 1, so the expected size follows
    // the layout code and needs no fixed pixels here.
    EXPECT_EQ(list_->gridSize(), StillIconSpacing(c.mode, 1.0F, 1.0F));
    EXPECT_EQ(list_->model()->rowCount(), 4);
    // The icon view and the details view each have to show all four markers, whichever of the two
    // is visible.
    EXPECT_EQ(list_->DetailsView()->model()->rowCount(), 4);
    EXPECT_EQ(settings_->GetStillListViewType(), c.mode);
    SaveScreenshot(*list_, c.step);
  }
  // Taking the markers away empties both views, and SetViewMode then returns 1, where it returned
  // 0 with content.
  list_->SetContent(nullptr, 30000, 1001, 0);
  EXPECT_EQ(list_->model()->rowCount(), 0);
  EXPECT_EQ(list_->DetailsView()->model()->rowCount(), 0);
  EXPECT_EQ(list_->SetViewMode(kStillViewMediumIcons), 1);
}

TEST_F(StillListCtrlTest, CheckBoxClicksToggleWithoutSelecting) {
  list_->SetViewMode(kStillViewMediumIcons);
  SettleThumbnails();
  const QModelIndex first = list_->model()->index(0, 0);
  // The click points come from the same geometry functions the list's layout is described by. The
  // box is a small square inside the thumbnail cell, so the centre of the cell lies beside it.
  const QRect cell = StillThumbnailCell(list_->visualRect(first), StillItemSize(kStillViewMediumIcons, 1.0F, 1.0F));
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, StillCheckBoxSquare(cell, 1.0F, 1.0F).center());
  EXPECT_EQ(Marker(0)->checked, 1);
  EXPECT_TRUE(list_->SelectedRows().empty()) << "the click does not select";
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(Marker(0)->checked, 1) << "a click beside the box selects";
  EXPECT_EQ(list_->SelectedRows(), (std::vector<int>{0}));
  // Clicks the very spot that toggled before: with the setting off the mark stays at 1, so the
  // setting is looked at on the click and not just when the list is made.
  ASSERT_EQ(settings_->SetUseStillListCheckBox(0), S_OK);
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, StillCheckBoxSquare(cell, 1.0F, 1.0F).center());
  EXPECT_EQ(Marker(0)->checked, 1) << "without check boxes nothing toggles";
  ASSERT_EQ(settings_->SetUseStillListCheckBox(1), S_OK);
  SaveScreenshot(*list_, "checked and selected");

  // Row 1 is the marker at frame 1800. Exactly one jump is expected, so the single clicks above
  // must not have posted any.
  QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, list_->visualRect(list_->model()->index(1, 0)).center());
  const std::vector<RecordedMessage> jumps = MainMessages(CStillListModel::kJumpToFrameMessage);
  ASSERT_EQ(jumps.size(), 1U);
  EXPECT_EQ(jumps[0].wParam, 1800U);
}

// Separators become \"-\" so that one comparison covers the texts, their order and the dividing
// lines. They also count in the action indexes used by the tests.
QStringList Texts(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

TEST_F(StillListCtrlTest, TheStillMenuFollowsTheSettingsAndRunsItsCommands) {
  list_->SetViewMode(kStillViewSmallIcons);
  SettleThumbnails();
  ASSERT_EQ(settings_->SetUseStillListCheckBox(0), S_OK);
  QMenu* menu = list_->OpenContextMenu(QPoint(10, 10));
  ASSERT_TRUE(menu);
  EXPECT_EQ(Texts(*menu), (QStringList{"&View", "S&ort", "-", "Select &all\tCtrl+A", "-", "&Show in viewer", "-",
                                       "&Delete\tDelete"}));
  QMenu* view = menu->actions()[0]->menu();
  // The submenu is not opened here, so its aboutToShow signal is sent by hand before its entries
  // and check marks are read.
  emit view->aboutToShow();
  EXPECT_EQ(Texts(*view), (QStringList{"La&rge icons", "&Medium icons", "Small ico&ns", "&Details"}));
  EXPECT_TRUE(view->actions()[2]->isChecked());
  QMenu* sort = menu->actions()[1]->menu();
  emit sort->aboutToShow();
  EXPECT_EQ(Texts(*sort),
            (QStringList{"File name", "Timecode", "Modified date", "-", "&Ascending order", "&Descending order"}));
  EXPECT_TRUE(sort->actions()[1]->isChecked()) << "sorted by time code";
  menu->close();

  ASSERT_EQ(settings_->SetUseStillListCheckBox(1), S_OK);
  // With these features the sort submenu grows from 6 actions to 10, and the check box setting
  // brings in the two check commands. Delete moves to index 9, counting the separators.
  product_->playerFeatures = {kFeatureMarkerTypes, kFeatureChannels};
  menu = list_->OpenContextMenu(QPoint(10, 10));
  EXPECT_EQ(Texts(*menu), (QStringList{"&View", "S&ort", "-", "Select &all\tCtrl+A", "&Check all", "&Uncheck all", "-",
                                       "&Show in viewer", "-", "&Delete\tDelete"}));
  EXPECT_EQ(menu->actions()[1]->menu()->actions().size(), 10);
  EXPECT_FALSE(menu->actions()[9]->isEnabled()) << "nothing selected";
  menu->close();

  EXPECT_TRUE(list_->OnCommand(CStillListCtrl::kCommandCheckAll));
  for (INT i = 0; i < 4; ++i) EXPECT_EQ(Marker(i)->checked, 1);
  // Descending order brings the clip marker at 9000 to index 0. From here on Marker(0) is no
  // longer the user marker at 300.
  EXPECT_TRUE(list_->OnCommand(CStillListCtrl::kCommandDescending));
  EXPECT_EQ(Marker(0)->markerFrame, 9000);
  EXPECT_TRUE(list_->OnCommand(CStillListCtrl::kCommandSelectAll));
  EXPECT_EQ(list_->SelectedRows().size(), 4U);
  EXPECT_TRUE(list_->OnCommand(CStillListCtrl::kCommandCopy));
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(copied);
  // All four rows are selected, but only the markers at 300 and 1800 have files to put on the
  // clipboard; the image travels beside the file addresses.
  EXPECT_EQ(copied->urls().size(), 2) << "the two stills with files";
  EXPECT_TRUE(copied->hasImage());

  // The answer has to be queued before the command, because the confirmation is asked for while
  // the delete runs. The three user markers go, which leaves one row.
  boxes_.Answer(IDYES);
  EXPECT_TRUE(list_->OnCommand(CStillListCtrl::kCommandDelete));
  EXPECT_EQ(list_->model()->rowCount(), 1) << "the clip marker stays";
  EXPECT_TRUE(list_->OnCommand(CStillListCtrl::kCommandDetails));
  EXPECT_EQ(list_->Model()->ViewMode(), kStillViewDetails);
}

TEST_F(StillListCtrlTest, ShowInViewerOpensTheFrameNormallyAtTheFirstSelectedMarker) {
  // Opens a fresh menu on each call, since the state of the item is worked out for the selection
  // at that moment. The item is found by its command number and not by position, and a missing
  // item counts as disabled.
  const auto showInViewer = [this] {
    QMenu* menu = list_->OpenContextMenu(QPoint(10, 10));
    EXPECT_TRUE(menu);
    if (!menu) return false;
    QAction* item = nullptr;
    for (QAction* action : menu->actions())
      if (action->data().toUInt() == CStillListCtrl::kCommandShowInViewer) item = action;
    const bool enabled = item && item->isEnabled();
    menu->close();
    return enabled;
  };
  EXPECT_FALSE(showInViewer()) << "nothing selected";
  // The command returns true even when there is nothing to show, so the frame staying hidden is
  // the real check.
  EXPECT_TRUE(list_->OnCommand(CStillListCtrl::kCommandShowInViewer));
  EXPECT_FALSE(frame_->isVisible());

  // Row 2 is selected before row 1, yet index 1 is shown: the first item is the one highest in the
  // list, not the one selected first.
  list_->selectionModel()->select(list_->model()->index(2, 0), QItemSelectionModel::Select);
  list_->selectionModel()->select(list_->model()->index(1, 0), QItemSelectionModel::Select);
  EXPECT_TRUE(showInViewer());
  // Being visible is not enough, as a minimized window counts as visible too; the command also has
  // to restore the frame.
  frame_->showMinimized();
  EXPECT_TRUE(list_->OnCommand(CStillListCtrl::kCommandShowInViewer));
  EXPECT_TRUE(frame_->isVisible());
  EXPECT_FALSE(frame_->isMinimized());
  EXPECT_EQ(frame_->ShownIndex(), 1) << "the first selected item";
  EXPECT_EQ(frame_->windowTitle(), QFileInfo(QString::fromWCharArray(Marker(1)->filePath)).fileName());

  // Destroys the frame behind the list's back. The menu item has to turn disabled although rows
  // are still selected, and the command must still return without touching the frame.
  delete frame_.data();
  EXPECT_FALSE(showInViewer()) << "the frame is gone";
  EXPECT_TRUE(list_->OnCommand(CStillListCtrl::kCommandShowInViewer));
}

TEST_F(StillListCtrlTest, EditingCommentsWritesTheSelectedUserMarkersAndWarnsAboutClips) {
  using namespace std::chrono_literals;
  product_->playerFeatures = {kFeatureMarkerComments};
  CopyToFixedField(Marker(0)->comment, L"a");
  CopyToFixedField(Marker(1)->comment, L"b");
  // Starts from an empty selection and selects in the order given, so that a case can name its
  // rows out of order, such as 0, 3, 1.
  const auto select = [this](std::initializer_list<int> rows) {
    list_->clearSelection();
    for (const int row : rows)
      list_->selectionModel()->select(list_->model()->index(row, 0), QItemSelectionModel::Select);
  };
  QMenu* menu = list_->OpenContextMenu(QPoint(10, 10));
  ASSERT_TRUE(menu);
  EXPECT_EQ(Texts(*menu), (QStringList{"&View", "S&ort", "-", "Select &all\tCtrl+A", "&Check all", "&Uncheck all", "-",
                                       "&Edit comment", "&Show in viewer", "-", "&Delete\tDelete"}));
  EXPECT_FALSE(menu->actions()[7]->isEnabled()) << "nothing selected";
  menu->close();

  struct Case {
    const char* name;
    std::initializer_list<int> rows;
    bool accept;
    bool warned;
    std::wstring shown;
    std::wstring first;
    std::wstring second;
  };
  // The cases run in order on the same markers: the cancelled one has to leave \"a\" and \"b\"
  // untouched, or the second would not be shown \"ab\" again. Rows 0, 3, 1 give that same text, so
  // it follows the list order and the clip marker adds nothing to it.
  const Case cases[] = {
      {"cancelled", {0, 1}, false, false, L"ab", L"a", L"b"},
      {"with the clip marker", {0, 3, 1}, true, true, L"ab", L"Befund: o.B.", L"Befund: o.B."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select(c.rows);
    const std::size_t boxesBefore = boxes_.Requests().size();
    // An answer is queued only where a warning is expected, and the count of requests below shows
    // that the cancelled case asked nothing.
    if (c.warned) boxes_.Answer(IDOK);
    std::wstring shown;
    // Takes the place of the modal loop: the callback gets the open dialog, notes the text it was
    // filled with, types the new one and closes it either way.
    ScriptedModalRunner runner(5s, [&](QDialog& dialog) {
      auto& comment = static_cast<CDlgCommentEdit&>(dialog);
      shown = comment.Edit().toPlainText().toStdWString();
      comment.Edit().setPlainText(QStringLiteral("Befund: o.B."));
      if (c.accept)
        dialog.accept();
      else
        dialog.reject();
    });
    // The runner lives only for this pass of the loop, so the usual one is put back before it goes
    // out of scope.
    platform::ui::ModalRunner* const usual = services_->modal;
    services_->modal = &runner;
    EXPECT_TRUE(list_->OnCommand(CStillListCtrl::kCommandEditComment));
    services_->modal = usual;
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(std::wstring(Marker(0)->comment), c.first);
    EXPECT_EQ(std::wstring(Marker(1)->comment), c.second);
    EXPECT_EQ(std::wstring(Marker(3)->comment), L"") << "the clip marker keeps its comment";
    ASSERT_EQ(boxes_.Requests().size(), boxesBefore + (c.warned ? 1U : 0U));
    if (c.warned) {
      EXPECT_EQ(boxes_.Requests().back().text, LoadPlayerString(348));
      // The warning icon is made of two bits that the stop and question icons each use one of, so
      // the masked value is compared as a whole; a test for non-zero would accept those as well.
      EXPECT_EQ(boxes_.Requests().back().style & MB_ICONWARNING, MB_ICONWARNING);
    }
  }
  // Looks for a single word of the typed comment, so a line holding just part of the text fails
  // too.
  for (const auto& line : log_->Lines())
    EXPECT_EQ(line.text.find(L"Befund"), std::wstring::npos) << "no patient text logged";
}

// Stands in for the system's drag loop and returns as if the files had been dropped as a copy.
// Everything is read inside Run, while the drag is under way; the list's dragging flag in
// particular is down again once DragSelectedStills returns.
class RecordingDrags final : public platform::ui::DragRunner {
 public:
  explicit RecordingDrags(const CStillListCtrl& list) : list_(list) {}
  Qt::DropAction Run(QDrag& drag, Qt::DropActions supported, Qt::DropAction) override {
    ++runs;
    urls = drag.mimeData()->urls();
    picture = drag.pixmap().size();
    hotSpot = drag.hotSpot();
    actions = supported;
    flaggedWhileRunning = list_.IsDraggingFiles();
    return Qt::CopyAction;
  }

  int runs = 0;
  QList<QUrl> urls;
  QSize picture;
  QPoint hotSpot;
  Qt::DropActions actions;
  bool flaggedWhileRunning = false;

 private:
  const CStillListCtrl& list_;
};

TEST_F(StillListCtrlTest, DraggingCarriesTheSelectedStillFilesAsACopy) {
  list_->SetViewMode(kStillViewMediumIcons);
  SettleThumbnails();
  RecordingDrags drags(*list_);
  platform::ui::DragRunner* const usual = services_->drags;
  services_->drags = &drags;
  list_->OnCommand(CStillListCtrl::kCommandSelectAll);
  list_->DragSelectedStills();
  ASSERT_EQ(drags.runs, 1);
  EXPECT_EQ(drags.urls.size(), 2) << "the two markers with still files";
  EXPECT_EQ(drags.actions, Qt::DropActions(Qt::CopyAction));
  EXPECT_TRUE(drags.flaggedWhileRunning);
  EXPECT_FALSE(list_->IsDraggingFiles());
  ASSERT_FALSE(drags.picture.isEmpty());
  // The pointer holds the picture at the middle of its width and nine tenths down, in whole
  // pixels: a height of 72 would give 648 / 10 = 64.
  EXPECT_EQ(drags.hotSpot, QPoint(drags.picture.width() / 2, drags.picture.height() * 9 / 10));

  list_->clearSelection();
  // Row 2 is a user marker without a file and row 3 the clip marker, so there is nothing to carry
  // and Run must not be called a second time.
  list_->selectionModel()->select(list_->model()->index(2, 0), QItemSelectionModel::Select);
  list_->selectionModel()->select(list_->model()->index(3, 0), QItemSelectionModel::Select);
  list_->DragSelectedStills();
  EXPECT_EQ(drags.runs, 1) << "no drag without a still file";
  // The recorder is a local object, so the services must not keep pointing to it after the test.
  services_->drags = usual;
}

}  // namespace
