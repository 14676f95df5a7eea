// The content window's message map and command routing: private messages
// to their handlers, menu commands with their enabling rules, and the clip
// commands that follow the keyboard focus into the properties pane.

#include <QApplication>

#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/contentwnd/ContentWndCommands.h"
#include "YolFileBrowser/contentwnd/ContentWndMessages.h"
#include "YolFileBrowser/finder/FinderMessages.h"
#include "YolFileBrowser/importers/ImporterMessages.h"
#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "YolFileBrowser/views/CClipThumbIconBaseView.h"
#include "YolFileBrowser/views/calendar/CClipCalendarMonthView.h"
#include "YolFileBrowser/watcher/CDirectoryWatcher.h"
#include "platform/ui/MessageBridge.h"

namespace {

// The clip commands the views carry out, which go to the window in front.
bool IsRoutedClipCommand(UINT id) {
  // The label commands are tested as a range, so their ids have to stay consecutive from
  // kCmdLabelNone to kCmdLabel5 with no unrelated id between them.
  return (id >= kCmdLabelNone && id <= kCmdLabel5) || id == kCmdFavorite || id == kCmdTitle || id == kCmdComment ||
         id == kCmd3D || id == kCmdEditCopy || id == kCmdSelectAll;
}

// A widget counts as inside itself, because the comparison comes before the first step to a
// parent. A null widget gives false.
bool IsInside(QWidget* widget, QWidget* ancestor) {
  for (; widget; widget = widget->parentWidget())
    if (widget == ancestor) return true;
  return false;
}

// The low word of a WM_COMMAND parameter is the command id and the high word is dropped:
// 0x00018003 gives 0x8003.
UINT CommandOf(WPARAM wParam) { return static_cast<UINT>(wParam & 0xFFFFu); }

}  // namespace

// Without a main window the message is dropped silently, so callers need no test of their own.
void CContentWnd::PostToMain(UINT message, WPARAM wParam) {
  if (mainWindow_) platform::ui::PostMessage(mainWindow_, message, wParam, 0);
}

// Posted messages are handled in order after the current handler has returned. Several handlers
// depend on this to finish their own state changes first.
void CContentWnd::PostToSelf(UINT message, WPARAM wParam, LPARAM lParam) {
  platform::ui::PostMessage(platform::ui::HandleOf(this), message, wParam, lParam);
}

// Pointers travel through wParam and lParam as plain integers, so whoever sends one has to keep
// the object alive until it is handled. Once destroyed_ is set every message gets 0, and those
// still in the queue no longer reach the window's members.
LRESULT CContentWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (destroyed_) return 0;
  switch (message) {
    case WM_CATALOG_SELECT_CHANGED:
      return OnCatalogSelectChanged(reinterpret_cast<IYolCatalogInfo*>(wParam));
    case WM_CLIP_LIST_REFRESH:
      // The event may be null: OnCatalogSelectChanged posts this message with 0 when nobody waits
      // for the refresh.
      return OnUpdateClipList(reinterpret_cast<platform::Event*>(wParam));
    case WM_CHECK_IMPORTER_CLIP_INFO_UPDATE:
      return OnCheckImporterClipInfoUpdate(wParam, reinterpret_cast<platform::Event*>(lParam));
    case WM_FINDER_CONDITION_REGISTER:
      return OnFinderConditionRegister(wParam, lParam);
    case WM_CHECK_IMPORTER_START:
      return OnCheckImporterStart(wParam);
    case WM_DIRECTORY_WATCHER_PERIODICAL_UPDATE:
      return OnDirectoryWatcherPeriodicalUpdate();
    case WM_CLIP_OPEN_PLAYER:
      return OnClipPlay(wParam, lParam);
    case WM_CLIP_COPY:
      return OnClipCopy(wParam, lParam);
    case WM_CLIP_CONVERT:
      return OnClipConvert(wParam, lParam);
    case WM_CLIP_DELETE:
      return OnClipDelete(wParam, lParam);
    case WM_CLIP_DVD_VIDEO:
      return OnClipDvdVideo(wParam, lParam);
    case WM_CLIP_OPEN_FOLDER:
      return OnClipOpenFolder(wParam, lParam);
    case WM_CHECK_CLIP_STATUS_UPDATE:
      return OnCheckClipStatusUpdate(wParam);
    case WM_QUERY_CLIP_DRAGGING:
      // The return value is the answer, so this query and the folder drop query have to be sent; a
      // posted one would lose it.
      return OnQueryContentBusy() ? TRUE : FALSE;
    case WM_QUERY_FOLDER_DROP:
      return OnQueryFolderDropEnable() ? TRUE : FALSE;
    case WM_CHECK_CLIP_DONE:
      return OnCheckClipDone();
    case WM_SHOW_CALENDAR_CLIP:
      return OnCalendarDayOpen(wParam);
    case WM_PLAYER_CLOSED:
      return OnPlayerFinished(wParam, lParam);
    case WM_LOGOUT_REQUEST:
      PostToMain(WM_LOGOUT_REQUEST);
      return 0;
    case WM_DROPFILES:
      return OnDropFiles(wParam, lParam);
    case WM_COMMAND:
      // Commands posted with PostToSelf come back in here. Whether the command was known is not
      // reported to the sender.
      OnCommand(CommandOf(wParam));
      return 0;
    default:
      return 0;
  }
}

// Three groups are tried in turn: clip commands that follow the active window, view switches, and
// the window's own commands. False means that the command was not carried out here.
bool CContentWnd::OnCommand(UINT id) {
  if (destroyed_) return false;
  if (IsRoutedClipCommand(id)) return RouteClipCommand(id);
  // ViewTypeOfCommand answers -1 for an id that does not stand for a view.
  if (ViewTypeOfCommand(id) != -1) {
    SwitchToView(id);
    return true;
  }
  switch (id) {
    case kCmdBrowserOptions:
      OnBrowserOptions();
      return true;
    case kCmdPlayerOptions:
      OnPlayerOptions();
      return true;
    case kCmdLaunchEditor:
      OnLaunchEditor();
      return true;
    case kCmdOpenInPlayer:
      OnClipPlay(0, 0);
      return true;
    case kCmdCopyClip:
      OnClipCopy(0, 0);
      return true;
    case kCmdConvertClip:
      OnClipConvert(0, 0);
      return true;
    case kCmdDeleteClip:
      // The setting is tested at execution too, because OnUpdateCommand looks only at the
      // selection's permissions. A switched-off delete still counts as handled.
      if (parts_.settings->GetDeleteButtonEnable() != 0) OnClipDelete(0, 0);
      return true;
    case kCmdRename:
      OnRenameFile();
      return true;
    case kCmdRedoAnalysis:
      OnRedoClipAnalysis();
      return true;
    case kCmdOpenClipFolder:
      OnClipOpenFolder(0, 0);
      return true;
    case kCmdCopyAllClips:
      // The order of the two posts matters: the selection has to be complete before OnClipCopy
      // reads the selected clips. Select-all goes through RouteClipCommand like any other.
      PostToSelf(WM_COMMAND, kCmdSelectAll);
      PostToSelf(WM_COMMAND, kCmdCopyClip);
      return true;
    case kCmdRefreshPresetView:
      RefreshPresetView(0);
      return true;
    case kCmdForceRefreshPresetView:
      // Only with clip detection on does the forced refresh differ from the ordinary one;
      // otherwise both pass 0.
      RefreshPresetView(clipDetection_ != 0 ? 1 : 0);
      return true;
    case kCmdAddPreset:
      OnAddPreset();
      return true;
    case kCmdDeletePreset:
      OnDeletePreset();
      return true;
    case kCmdEditPreset:
      OnEditPreset();
      return true;
    case kCmdRestartPresetAnalysis:
      OnRestartPresetAnalysis();
      return true;
    case kCmdOpenSearchFolder:
      OnOpenSearchFolder();
      return true;
    default:
      return false;
  }
}

// Fills in the state for commands that have an enabling rule here and returns true. False leaves
// state untouched.
bool CContentWnd::OnUpdateCommand(UINT id, platform::ui::CommandState& state) {
  if (destroyed_) return false;
  if (IsRoutedClipCommand(id)) return currentView_ && currentView_->QueryCommand(id, state);
  if (const INT viewType = ViewTypeOfCommand(id); viewType != -1) {
    // The check mark follows the stored view type, not currentView_, so the setting has to be
    // updated when the view is switched.
    state.enabled = ViewOfCommand(id) != nullptr;
    state.checked = parts_.settings->GetClipViewType() == viewType;
    return true;
  }
  // Without a document the default permissions apply, and the rules below need no null test for
  // them.
  const CClipDoc::Permissions allowed = doc_ ? doc_->GetSelectionPermissions() : CClipDoc::Permissions{};
  switch (id) {
    case kCmdOpenInPlayer:
      state.enabled = HasFocusedClip();
      return true;
    case kCmdCopyClip:
    case kCmdConvertClip:
      state.enabled = allowed.copyAndConvert;
      return true;
    case kCmdDeleteClip:
      state.enabled = allowed.remove;
      return true;
    case kCmdRename:
      // Renaming needs exactly one selected clip and the same permission as deleting; with none or
      // two selected it is disabled.
      state.enabled = doc_ && doc_->selection.size() == 1 && allowed.remove;
      return true;
    case kCmdRedoAnalysis:
      // Detection is off for a network share used for reference only, and there clips cannot be
      // sent for a new analysis.
      state.enabled = clipDetection_ != 0 && allowed.redoAnalysis;
      return true;
    case kCmdOpenClipFolder:
      state.enabled = allowed.openFolder;
      return true;
    case kCmdBrowserOptions:
    case kCmdPlayerOptions:
      state.enabled = true;
      return true;
    case kCmdLaunchEditor:
      state.enabled = OnUpdateLaunchEditor();
      return true;
    case kCmdRestartPresetAnalysis:
      state.enabled = selected_ != nullptr && clipDetection_ != 0;
      return true;
    default:
      return false;
  }
}

// Picks the receiver in three steps: another active top-level window, then the properties pane if
// it holds the focus, then the current view.
bool CContentWnd::RouteClipCommand(UINT id) {
  QWidget* main = window();
  QWidget* foreground = QApplication::activeWindow();
  if (foreground && foreground != main) {
    // A foreign window that takes no commands ends the routing with false. Passing the command on
    // would change clips behind the window the user is working in.
    auto* target = dynamic_cast<platform::ui::CommandTarget*>(foreground);
    return target && target->OnCommand(id);
  }
  // Only copy and select-all have a meaning inside the pane. Labels, favourite, title and the
  // others go to the view even while the pane has the focus.
  if (id == kCmdEditCopy || id == kCmdSelectAll) {
    QWidget* pane = platform::ui::WidgetOf(clipPropWnd_);
    QWidget* focus = QApplication::focusWidget();
    if (pane && focus && IsInside(focus, pane)) {
      // Climbs from the focused widget to the nearest one that takes commands, and its answer is
      // final. Falling back to the view would let select-all in a text field select clips.
      for (QWidget* widget = focus; widget; widget = widget->parentWidget())
        if (auto* target = dynamic_cast<platform::ui::CommandTarget*>(widget)) return target->OnCommand(id);
      return false;
    }
  }
  return currentView_ && currentView_->RunCommand(id);
}

bool CContentWnd::OnQueryContentBusy() const { return doc_ && doc_->dragging != 0; }

// Folders can be dropped only onto presets of the local or the network store. Every failure on the
// way to the store's class id counts as no.
bool CContentWnd::OnQueryFolderDropEnable() const {
  if (!selected_) return false;
  platform::ComPtr<IYolCatalogInfoManager> store;
  if (FAILED(selected_->GetCatalogInfoManager(store.ReleaseAndGetAddressOf())) || !store) return false;
  GUID id{};
  if (FAILED(store->GetCatalogInfoManagerClsId(&id))) return false;
  return id == CLSID_YolLocalCatalogInfoManager || id == CLSID_YolNetworkCatalogInfoManager;
}

// A call that succeeds but yields no clip still counts as having no focused clip.
bool CContentWnd::HasFocusedClip() const {
  platform::ComPtr<IYolClipInfo> clip;
  return doc_ && SUCCEEDED(doc_->GetFocusedClip(&clip)) && clip;
}

// Nothing here starts the work again. Callers that need the importers running post
// WM_CHECK_IMPORTER_START when they are done.
void CContentWnd::StopBackgroundWork() {
  StopViewThreads();
  for (const auto& importer : parts_.importers) importer->StopCheck();
}

void CContentWnd::ReloadLabelSettings() {
  // Labels that cannot be read keep the titles and colours they had; a
  // closed network store refuses the load and leaves the local labels.
  if (parts_.localLabels) (void)parts_.localLabels->LoadLabelInfo(*parts_.settings);
  // The two label sets load independently, so a failure of the local one does not hold back the
  // network one.
  if (parts_.networkLabels) (void)parts_.networkLabels->LoadLabelInfo(*parts_.settings);
}

void CContentWnd::RefreshFinderItems() {
  if (parts_.catalogPanel) parts_.catalogPanel->PostToFinderItems(kFinderLabelsChangedMessage);
}

void CContentWnd::RefreshTargetPanel() {
  if (parts_.targetPanel) parts_.targetPanel->UpdateButtonVisibility();
}
