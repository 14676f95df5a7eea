#pragma once
// The clip information pane below the content window. Until its page is
// built it keeps what it was initialised with.

#include <QWidget>
#include <memory>

#include "YolColumnTable.h"
#include "YolFileBrowser/CBrowserSetting.h"
#include "YolProductSetting.h"

class CClipPropView final : public QWidget {
 public:
  CClipPropView() = default;

  void Initialize(INT maxClipsPerPage, IYolColumnTable* columnTable, IYolProductBrowserSetting* product,
                  std::shared_ptr<CBrowserSetting> settings, QWidget* frame);
  INT MaxClipsPerPage() const { return maxClipsPerPage_; }

 private:
  INT maxClipsPerPage_ = 0;
};
