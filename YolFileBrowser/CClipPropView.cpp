/*
 * Keeps the page size given to Initialize; the other arguments are unused.
 */
#include "YolFileBrowser/CClipPropView.h"

void CClipPropView::Initialize(INT maxClipsPerPage, IYolColumnTable*, IYolProductBrowserSetting*,
                               std::shared_ptr<CBrowserSetting>, QWidget*) {
  maxClipsPerPage_ = maxClipsPerPage;
}
