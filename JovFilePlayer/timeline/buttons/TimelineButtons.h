#pragma once
// The timeline window's tool buttons: the two default tables (movie
// content and still-only content) with their product switches, and the
// merge of a stored order and shown flags with a default table. A row whose
// product switch is off does not exist in that product, so a stored entry
// for it is dropped at the next merge.

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"

// A button row: the stored entry (command id, shown) and what the customize
// page shows of it. The tables fill the ids; the page fills text and image.
struct _APP_CONDITION_TLBUTTON : CONDITION_TLBUTTON {
  INT textId = 0;
  std::wstring text;
  INT imageId = 0;
  // The first state of the image strip, as the customize page shows it.
  std::shared_ptr<QImage> image;
};
using APP_CONDITION_TLBUTTON_PTR = std::shared_ptr<_APP_CONDITION_TLBUTTON>;
using APP_CONDITION_TLBUTTON_LIST = std::vector<APP_CONDITION_TLBUTTON_PTR>;

// The command id of a separator; a table holds several.
inline constexpr UINT kTLButtonSeparator = 348;

// Append the rows of the movie table and of the still table in their
// order. 0.
HRESULT BuildTimelineButtons(IJovProductPlayerSetting* product, APP_CONDITION_TLBUTTON_LIST& rows);
HRESULT BuildOverlayToolButtons(IJovProductPlayerSetting* product, APP_CONDITION_TLBUTTON_LIST& rows);

// The stored entries in their order, each taking the first default row with
// its id that is still left, with the stored shown flag; then the defaults
// no entry took, in table order. Entries without a row are dropped, and an
// id stored twice keeps its first place (separators match one by one).
APP_CONDITION_TLBUTTON_LIST MergeTimelineButtons(const CONDITION_TLBUTTON_LIST& stored,
                                                 APP_CONDITION_TLBUTTON_LIST defaults);
