#include "YolFileBrowser/CClipListPanel.h"

CClipListPanel::CClipListPanel(IYolProductBrowserSetting*, std::shared_ptr<CBrowserSetting> settings, IYolColumnTable*)
    : settings_(std::move(settings)) {
  setMinimumHeight(32);
}

void CClipListPanel::ApplySortSelection() { settings_->SetSortType(settings_->GetSortType()); }
