// The still list's commands and its still menu. Copy comes from the main
// window's Edit menu and shortcuts, not from this menu.

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>

#include "JovFilePlayer/dialogs/input/CDlgCommentEdit.h"
#include "JovFilePlayer/lists/still/CStillListCtrl.h"
#include "JovFilePlayer/lists/still/StillListColumns.h"
#include "JovFilePlayer/lists/still/StillTransfer.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "JovGuiCommon.h"
#include "JovStillFrame.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr UINT kStringConfirm = 175;
constexpr UINT kStringClipComments = 348;

// The position in this array is the view mode itself: OnCommand passes it to SetViewMode and
// OnUpdateCommand compares it with ViewMode(), so large icons is 0 and details is 3. The View menu
// lists the commands in this order too, and moving an entry would change the mode it selects.
constexpr UINT kViewCommands[] = {CStillListCtrl::kCommandLargeIcons, CStillListCtrl::kCommandMediumIcons,
                                  CStillListCtrl::kCommandSmallIcons, CStillListCtrl::kCommandDetails};
// By sort key 0 to 6.
constexpr UINT kSortCommands[] = {CStillListCtrl::kCommandSortChecked,  CStillListCtrl::kCommandSortFileName,
                                  CStillListCtrl::kCommandSortChannel,  CStillListCtrl::kCommandSortType,
                                  CStillListCtrl::kCommandSortTimeCode, CStillListCtrl::kCommandSortComment,
                                  CStillListCtrl::kCommandSortDate};

// Gives the position of the ID in the table, or -1 when it is not there, which lets the callers
// try one table after the other. Channel sort (22917) gives -1 in kViewCommands and 2 in
// kSortCommands. Position 0 is a real match, so callers test for >= 0.
template <std::size_t N>
int IndexOf(const UINT (&ids)[N], UINT id) {
  for (std::size_t i = 0; i < N; ++i)
    if (ids[i] == id) return static_cast<int>(i);
  return -1;
}

QString Text(UINT id) { return QString::fromStdWString(LoadPlayerString(id)); }

}  // namespace

// Returns true for a command taken here and false to leave it to others. Column commands go first,
// ahead of the manager check, so the column chooser works while no content is bound; the remaining
// commands need a manager.
bool CStillListCtrl::OnCommand(UINT id) {
  if (OnColumnCommand(id)) return true;
  if (!model_ || !model_->Manager()) return false;
  if (const int mode = IndexOf(kViewCommands, id); mode >= 0) {
    SetViewMode(mode);
    return true;
  }
  if (const int key = IndexOf(kSortCommands, id); key >= 0) {
    model_->SortBy(key, true);
    // The arrow is read back from the model's sort key and direction, so this has to follow the
    // sort.
    UpdateSortArrows();
    return true;
  }
  switch (id) {
    case kCommandAscending:
    case kCommandDescending:
      model_->SetSortDirection(id == kCommandAscending);
      UpdateSortArrows();
      return true;
    case kCommandCheckAll:
    case kCommandUncheckAll:
      model_->CheckAll(id == kCommandCheckAll ? 1 : 0);
      return true;
    case kCommandSelectAll:
      // The table is a view of its own laid over the list, so the selection has to be made in the
      // one that is showing the items.
      if (ShowsDetails())
        details_->selectAll();
      else
        selectAll();
      return true;
    case kCommandCopy: {
      std::vector<JOV_UI_STATE_MARKER_INFO_PTR> selected;
      for (const int row : SelectedRows()) selected.push_back(model_->MarkerAt(row));
      std::unique_ptr<QMimeData> copied = MakeStillClipboardData(selected);
      // A null result leaves the clipboard as it was. The clipboard takes ownership of the data,
      // hence the release.
      if (copied) QGuiApplication::clipboard()->setMimeData(copied.release());
      return true;
    }
    case kCommandEditComment:
      EditComment();
      return true;
    case kCommandShowInViewer:
      ShowInViewer();
      return true;
    case kCommandDelete:
      // The worker is stopped before markers are deleted, so that it is not at work on them
      // meanwhile. The current view mode is then applied again whether or not the user agreed,
      // since the worker has been stopped in both cases.
      StopThumbnailWorker();
      (void)model_->DeleteUserMarkers(SelectedRows(), platform::ui::HandleOf(this));  // false when the user said no
      SetViewMode(model_->ViewMode());
      return true;
    default:
      return false;
  }
}

// Fills in the check mark or the enabled state for a menu entry. It asks for the model only, not
// for a bound manager. IDs that reach the default, such as select all and copy, return false with
// the state untouched.
bool CStillListCtrl::OnUpdateCommand(UINT id, platform::ui::CommandState& state) {
  if (!model_) return false;
  if (const int mode = IndexOf(kViewCommands, id); mode >= 0) {
    state.checked = model_->ViewMode() == mode;
    return true;
  }
  if (const int key = IndexOf(kSortCommands, id); key >= 0) {
    state.checked = model_->SortKey() == key;
    return true;
  }
  switch (id) {
    case kCommandAscending:
    case kCommandDescending:
      // Comparing the two truth values serves both entries: with a descending sort, "descending"
      // gives false == false and is checked, while "ascending" gives false == true and is not.
      // Exactly one of the two carries the mark.
      state.checked = model_->SortAscending() == (id == kCommandAscending);
      return true;
    case kCommandEditComment:
    case kCommandDelete:
      state.enabled = model_->HasUserMarker(SelectedRows());
      return true;
    case kCommandShowInViewer:
      // The pointer turns null when the frame is destroyed, which greys the entry out from then
      // on.
      state.enabled = stillFrame_ && !SelectedRows().empty();
      return true;
    default:
      return false;
  }
}

// Tests the frame and the selection again, because a command can arrive without its menu state
// having been updated. The row number is handed over as the marker index, so list rows and the
// frame's markers must be numbered alike.
void CStillListCtrl::ShowInViewer() {
  const std::vector<int> selected = SelectedRows();
  if (!stillFrame_ || selected.empty()) return;
  stillFrame_->showNormal();
  stillFrame_->raise();
  stillFrame_->activateWindow();
  stillFrame_->SetMarkerIndex(selected.front());
}

// The edit record from BeginCommentEdit supplies the dialog's start text and goes back to
// ApplyComment with the new text, so both steps work on the same selection. Cancel applies
// nothing.
void CStillListCtrl::EditComment() {
  const CStillListModel::CommentEdit edit = model_->BeginCommentEdit(SelectedRows());
  // This is a warning only: the dialog still opens after it.
  if (edit.clipOrCustomSelected) {
    const std::wstring warning = LoadPlayerString(kStringClipComments);
    // The text is passed as an argument, not as the format, so a percent sign in the string does
    // no harm.
    log_.Info(L"%s", warning.c_str());
    ShowCenteredMessageBox(platform::ui::HandleOf(this), warning, LoadPlayerString(kStringConfirm),
                           MB_OK | MB_ICONWARNING);
  }
  CDlgCommentEdit dialog(this, edit.startText);
  if (dialog.DoModal() == IDOK)
    model_->ApplyComment(edit, dialog.GetComment());
  else
    log_.Info(L"cancel edit commnet");
  viewport()->update();
}

void CStillListCtrl::startDrag(Qt::DropActions) { DragSelectedStills(); }

// Serves both views, as each one's startDrag ends here. Rows without a marker or with an empty
// file path are skipped, so the drag may hold fewer files than there are selected rows: of ten
// rows with two lacking a file, eight are taken.
void CStillListCtrl::DragSelectedStills() {
  if (!model_ || !model_->Manager()) return;
  std::vector<JOV_UI_STATE_MARKER_INFO_PTR> taking;
  std::vector<std::shared_ptr<const QImage>> thumbnails;
  for (const int row : SelectedRows()) {
    const JOV_UI_STATE_MARKER_INFO_PTR marker = model_->MarkerAt(row);
    if (!marker || marker->filePath[0] == L'\0') continue;
    taking.push_back(marker);
    // Thumbnails stop at the picture limit while the files go on, so the picture is given the full
    // file count separately.
    if (thumbnails.size() < static_cast<std::size_t>(kStillDragPictures))
      thumbnails.push_back(model_->Store().Thumbnail(marker));
  }
  if (taking.empty()) return;
  auto files = std::make_unique<QMimeData>();
  files->setUrls(StillFileUrls(taking));
  const QImage picture = MakeStillDragPicture(thumbnails, static_cast<int>(taking.size()), font(), scaleX_);
  CDragImageDropSource source(std::make_shared<QPixmap>(QPixmap::fromImage(picture)));
  // Set only around the drag call, so code that runs during it can tell the list's own drag
  // through IsDraggingFiles.
  draggingFiles_ = true;
  // The point lies within the picture, half way across and nine tenths down: a 200 by 100 picture
  // gives (100, 90).
  source.DoDragDrop(this, std::move(files), QPoint(picture.width() / 2, picture.height() * 9 / 10), Qt::CopyAction,
                    Qt::CopyAction);
  draggingFiles_ = false;
}

void CStillListCtrl::contextMenuEvent(QContextMenuEvent* event) { OpenContextMenu(event->globalPos()); }

// Builds the menu anew at each call, so that settings, features and command states are current.
// The popup does not wait for a choice, so the menu must outlive this call: it is a child of the
// list and is deleted when the next one opens. The column chooser uses the same pointer, so
// opening either menu closes the other.
QMenu* CStillListCtrl::OpenContextMenu(QPoint global) {
  if (!model_ || !model_->Manager()) return nullptr;
  delete menu_.data();
  menu_ = new QMenu(this);
  const bool checkBoxes = settings_ && settings_->GetUseStillListCheckBox() != 0;
  // With no product settings each feature counts as off, and the entries that depend on it are
  // left out.
  const auto feature = [this](INT id) { return product_ && product_->IsPlayerFeatureEnabled(id); };

  QMenu* view = menu_->addMenu(QStringLiteral("&View"));
  for (const UINT id : kViewCommands) view->addAction(commands_.Add(id, Text(id)));
  // Each submenu is updated by itself once its entries are in; the main menu gets its own update
  // further down.
  commands_.UpdateBeforeShowing(*view);

  QMenu* sort = menu_->addMenu(QStringLiteral("S&ort"));
  // Entries that do not apply are left out rather than greyed. Type and comments hang on the same
  // feature, and the check status follows the check box setting.
  const struct {
    UINT id;
    const char* text;
    bool shown;
  } sorts[] = {{kCommandSortChecked, "Check status", checkBoxes},
               {kCommandSortFileName, "File name", true},
               {kCommandSortChannel, "Channel", feature(kFeatureChannels)},
               {kCommandSortType, "Type", feature(kFeatureMarkerTypes)},
               {kCommandSortTimeCode, "Timecode", true},
               {kCommandSortComment, "Comments", feature(kFeatureMarkerTypes)},
               {kCommandSortDate, "Modified date", true}};
  for (const auto& item : sorts)
    if (item.shown) sort->addAction(commands_.Add(item.id, QString::fromUtf8(item.text)));
  sort->addSeparator();
  sort->addAction(commands_.Add(kCommandAscending, QStringLiteral("&Ascending order")));
  sort->addAction(commands_.Add(kCommandDescending, QStringLiteral("&Descending order")));
  commands_.UpdateBeforeShowing(*sort);

  menu_->addSeparator();
  menu_->addAction(commands_.Add(kCommandSelectAll, QStringLiteral("Select &all")));
  if (checkBoxes) {
    menu_->addAction(commands_.Add(kCommandCheckAll, QStringLiteral("&Check all")));
    menu_->addAction(commands_.Add(kCommandUncheckAll, QStringLiteral("&Uncheck all")));
  }
  menu_->addSeparator();
  if (feature(kFeatureMarkerComments))
    menu_->addAction(commands_.Add(kCommandEditComment, QStringLiteral("&Edit comment")));
  menu_->addAction(commands_.Add(kCommandShowInViewer, QStringLiteral("&Show in viewer")));
  menu_->addSeparator();
  menu_->addAction(commands_.Add(kCommandDelete, QStringLiteral("&Delete")));
  commands_.UpdateBeforeShowing(*menu_);
  // Comes last, when the entries it gives key texts to are all in the menu.
  if (accelerator_) accelerator_->UpdateMenuText(menu_);
  menu_->popup(global);
  return menu_;
}
