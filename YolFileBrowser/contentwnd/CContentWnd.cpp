// The content window's life: what it is made with, its creation with the
// clip document, the views, the notification thread and the directory
// watcher, and its destruction.

#include "YolFileBrowser/contentwnd/CContentWnd.h"

#include <QPalette>

#include "YolBrowserPlugin.h"
#include "YolFileBrowser/importers/CImporterNotifyManager.h"
#include "YolFileBrowser/viewtable/ClipViewTable.h"
#include "YolFileBrowser/watcher/CDirectoryWatcher.h"
#include "platform/win/Module.h"
#include "platform/win/Thread.h"

namespace {

// Where the browser writes for itself: its stores, log, thumbnails and
// temporary files. A search folder may hold them, and the watcher must not
// take the browser's own writes for new recordings.
std::vector<std::wstring> BrowserOwnFolders(IYolProductBrowserSetting* product) {
  // Without product settings the list is empty; a folder that is null or blank is left out below,
  // so the watcher gets no empty path.
  if (!product) return {};
  std::vector<std::wstring> folders;
  for (const wchar_t* folder :
       {product->GetDataFolder(), product->GetTempFolder(), product->GetBrowserThumbnailFolder()})
    if (folder && *folder) folders.emplace_back(folder);
  return folders;
}

}  // namespace

// parts is moved from first, so log_ has to read parts_, which is declared before it and therefore
// already built.
CContentWnd::CContentWnd(ContentWndParts parts)
    : parts_(std::move(parts)), log_(parts_.log.Get()), tick_([] { return platform::GetTickCount(); }) {
  // The order is local, network, plug-ins. A missing network store takes no place, so the first
  // plug-in store is at index 2 with one and at index 1 without: positions don't identify a store.
  stores_.push_back(parts_.localStore);
  if (parts_.networkStore) stores_.push_back(parts_.networkStore);
  for (const auto& store : parts_.pluginStores) stores_.push_back(store);
  if (parts_.settings) networkClipDetection_ = parts_.settings->GetNetworkShareUseClipDetect();
  networkAvailable_ = parts_.networkStore && parts_.networkStore->IsOpen() != 0;
  // Qt paints the palette's Window colour behind a child widget only when auto-fill is on.
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, Qt::darkGray);
  setPalette(background);
  setFocusPolicy(Qt::StrongFocus);
}

CContentWnd::~CContentWnd() { Destroy(); }

// The order matters: the views are handed doc_, so the document is made before them, and the
// initial view can be shown only once the slots are filled.
BOOL CContentWnd::Create(QWidget* parent) {
  if (!parent) return FALSE;
  setParent(parent);
  setMinimumHeight(100);
  // A window given earlier through SetMainWindow is kept; otherwise the parent's top-level window
  // gets the frame's messages. The views take this handle, so it is settled before they are made.
  if (!mainWindow_) mainWindow_ = platform::ui::HandleOf(parent->window());
  StartImporterNotifyManager();
  ApplyIdleLogoutSetting();
  CreateClipDoc();
  CreateClipViews();
  ShowInitialView();
  watcher_ = std::make_unique<CDirectoryWatcher>(platform::ui::HandleOf(this), parts_.settings, parts_.log.Get(),
                                                 BrowserOwnFolders(Product()));
  RefreshTargetPanel();
  return TRUE;
}

// Runs once, whether called directly or from the destructor; later calls return at the flag. What
// produces work is stopped before what it uses is released: the watcher first, then each view's
// threads before its widget is deleted.
void CContentWnd::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  log_.Info(L"content wnd destruction start");
  watcher_.reset();
  for (CClipBaseView*& view : views_) {
    if (!view) continue;
    view->StopCheckThumbnailThread();
    view->StopAnalysisPluginThread();
    delete view->GetView();
    // view refers to the slot itself, so this empties the array entry and View() returns null from
    // here on.
    view = nullptr;
  }
  currentView_ = nullptr;
  doc_.reset();
  // The importers were given the notify manager's callback and run, so their checks end before the
  // manager is destroyed.
  for (const auto& importer : parts_.importers) importer->StopCheck();
  notifyManager_.reset();
  log_.Info(L"content wnd destruction succeeded");
}

void CContentWnd::StartImporterNotifyManager() {
  notifyManager_ = std::make_unique<CImporterNotifyManager>(parts_.log.Get(), platform::ui::HandleOf(this));
  // A failed start is only logged: the manager object stays and Create goes on.
  if (FAILED(notifyManager_->Start())) log_.Error(L"ImporterNotifyManager start failed");
}

void CContentWnd::ApplyIdleLogoutSetting() {
  if (!parts_.plugin || !parts_.settings) return;
  // The log-out interface is optional: a plug-in that doesn't offer it, or whose query fails,
  // leaves the idle log-out setting as it was.
  platform::ComPtr<IYolPluginLogoutSetting> logout;
  if (FAILED(parts_.plugin->QueryInterface(IID_IYolPluginLogoutSetting,
                                           reinterpret_cast<void**>(logout.ReleaseAndGetAddressOf()))) ||
      !logout)
    return;
  INT enabled = 0;
  INT seconds = 0;
  if (SUCCEEDED(logout->GetLogoutSetting(&enabled, &seconds))) parts_.settings->SetIdleLogout(enabled, seconds);
}

void CContentWnd::CreateClipDoc() {
  doc_ = std::make_shared<CClipDoc>(parts_.log.Get(), parts_.product.Get(), parts_.settings, parts_.columnTable.Get(),
                                    platform::ProgramFolder());
}

void CContentWnd::CreateClipViews() {
  // The index is the ViewSlot value, so the names must stay in the order of that enum.
  static constexpr std::string_view kNames[kViewSlotCount] = {
      "ClipListView",           "ClipIconView",          "ClipReportView",
      "ClipCalendarReportView", "ClipCalendarMonthView", "ClipCalendarDateView",
  };
  for (int slot = 0; slot < kViewSlotCount; ++slot) {
    const bool known =
        std::ranges::any_of(ClipViewKinds(), [&](const ClipViewKind& kind) { return kind.windowName == kNames[slot]; });
    // A view no table entry makes yet stays empty; its command stays disabled.
    if (!known) continue;
    CClipBaseView* view = CreateClipView(kNames[slot], this, parts_.product.Get(), doc_, parts_.settings,
                                         parts_.columnTable.Get(), parts_.log.Get(), mainWindow_);
    if (!view) {
      // A string_view promises no terminating null, so the name is copied into a std::string for
      // the format.
      log_.Error(L"CreateClipView() failed : %S", std::string(kNames[slot]).c_str());
      // This slot and the ones after it stay null, which Destroy skips.
      break;
    }
    views_[slot] = view;
  }
}
