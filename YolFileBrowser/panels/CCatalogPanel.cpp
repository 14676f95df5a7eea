/*
 * Wraps the preset tree view in a docking bar and forwards the frame's requests to it. The view
 * comes into being in OnInitDialogBar; before that view_ is null, and the forwarding methods do
 * nothing or return an empty result. The drive list and the last named selection are also kept
 * here, so they can be set or read without a view. Drives, conditions and selections go straight
 * to the view, while clip filtering and item messages go through its finder.
 */
#include "YolFileBrowser/panels/CCatalogPanel.h"

#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/finder/CCollapseFinderItem.h"
#include "YolFileBrowser/finder/CFinderFrameView.h"
#include "YolFileBrowser/presetpanel/CCatalogPanelView.h"
#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "platform/ui/MessageBridge.h"

CCatalogPanel::CCatalogPanel(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
                             IYolColumnTable* columnTable, IYolCatalogInfoManager* localStore,
                             IYolCatalogInfoManager* networkStore, const CatalogStoreList& pluginStores,
                             const ImporterList& importers, IUnknown* plugin, IJovLogWriter* log)
    : product_(product),
      settings_(std::move(settings)),
      columnTable_(columnTable),
      localStore_(localStore),
      networkStore_(networkStore),
      pluginStores_(pluginStores),
      importers_(importers),
      plugin_(plugin),
      log_(log) {
  setMinimumWidth(200);
}

CCatalogPanel::~CCatalogPanel() = default;

BOOL CCatalogPanel::OnInitDialogBar() {
  CatalogPanelParts parts;
  parts.product = product_;
  parts.settings = settings_;
  parts.columnTable = columnTable_;
  parts.localStore = localStore_;
  parts.networkStore = networkStore_;
  // Handed over by address, not copied: the view works on the frame's own list, as this panel does
  // through its reference.
  parts.pluginStores = &pluginStores_;
  parts.importers = importers_;
  parts.withPlugin = plugin_ != nullptr;
  parts.pluginProvidesStores = !pluginStores_.empty();
  parts.volumes = std::shared_ptr<VolumeProvider>(CreateUdevVolumeProvider());
  parts.log = log_;
  view_ = new CCatalogPanelView(std::move(parts), this);
  view_->setGeometry(rect());
  // Replays drives that arrived before the view existed; SetRemovableDrives could only store them
  // then.
  view_->SetRemovableDrives(removableDrives_);
  return TRUE;
}

void CCatalogPanel::resizeEvent(QResizeEvent* event) {
  CInitDialogBar::resizeEvent(event);
  if (view_) view_->setGeometry(rect());
}

// The content window learns of the panel even when there is no view yet, but the view's handles
// and drop handler are set only if it exists, so this has to run after OnInitDialogBar to link
// both sides. A null content clears the handle and makes drops do nothing.
void CCatalogPanel::SetContentWnd(CContentWnd* content) {
  if (content) content->SetCatalogPanel(this);
  if (!view_) return;
  const HWND contentWindow = content ? platform::ui::HandleOf(content) : nullptr;
  view_->SetContentWindow(contentWindow);
  view_->SetMainWindow(platform::ui::HandleOf(window()));
  view_->SetFolderDropHandler([contentWindow](const DropFileList& files) {
    // Sent rather than posted, because WPARAM carries the address of the caller's list, which need
    // not outlive this call.
    if (contentWindow) platform::ui::SendMessage(contentWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(&files), 0);
  });
}

void CCatalogPanel::SetRemovableDrives(const std::vector<std::wstring>& drives) {
  removableDrives_ = drives;
  if (view_) view_->SetRemovableDrives(drives);
}

void CCatalogPanel::UpdateCatalogTree(const GUID* storeClassId, const wchar_t* presetName) {
  // Only a request with both store and name is remembered; one that lacks either clears the
  // selection, yet still reaches the view as it came.
  if (storeClassId && presetName)
    selection_ = CatalogTreeSelection{*storeClassId, presetName};
  else
    selection_.reset();
  if (view_) view_->UpdateCatalogTree(storeClassId, presetName);
}

void CCatalogPanel::ApplyFinderCondition(IYolCatalogInfoCondition* conditions) {
  if (view_) view_->ApplyFinderCondition(conditions);
}

void CCatalogPanel::ClearFinderConditions() {
  if (!view_ || !view_->Finder()) return;
  view_->Finder()->BaseView()->ClearConditions();
  platform::ui::PostMessage(platform::ui::HandleOf(view_), WM_UPDATE_CONDITION_LIST, 0, 0);
}

void CCatalogPanel::FilterFinderClips(ClipList& clips) {
  if (!view_ || !view_->Finder()) return;
  // The finder filters its own list type in place, so the clips are copied in and the survivors
  // copied back; without a finder they stay as they were.
  FinderClipList list(clips.begin(), clips.end());
  view_->Finder()->BaseView()->FilterClips(list);
  clips.assign(list.begin(), list.end());
}

void CCatalogPanel::PostToFinderItems(UINT message) {
  if (!view_ || !view_->Finder()) return;
  for (CCollapseFinderItem* header : view_->Finder()->BaseView()->Headers())
    platform::ui::PostMessage(platform::ui::HandleOf(&header->ItemView()), message, 0, 0);
}

std::wstring CCatalogPanel::GetNeighbourPresetName(const std::wstring& name) const {
  return view_ ? view_->GetNeighbourPresetName(name) : std::wstring();
}
