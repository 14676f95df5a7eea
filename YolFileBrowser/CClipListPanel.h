#pragma once
// The list bar above the clip views. Until its boxes are built it keeps the
// content window and applies the stored sort type as its "Sort by" choice.

#include <memory>

#include "YolColumnTable.h"
#include "YolFileBrowser/CBrowserSetting.h"
#include "YolFileBrowser/CInitDialogBar.h"
#include "YolProductSetting.h"

class CContentWnd;

class CClipListPanel final : public CInitDialogBar {
 public:
  CClipListPanel(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
                 IYolColumnTable* columnTable);

  void SetContentWnd(CContentWnd* content) { content_ = content; }
  // Stores the "Sort by" choice as the settings' sort type.
  void ApplySortSelection();

 private:
  std::shared_ptr<CBrowserSetting> settings_;
  CContentWnd* content_ = nullptr;
};
