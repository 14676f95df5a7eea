/*
 * Builds the rows that a button page edits and turns them back into the form that is stored.
 * Loading goes from the default table through names and thumbnails to a merge with the stored
 * list, so the decorated defaults supply what the stored entries lack. Rows are shared pointers,
 * which means decorating changes the row objects themselves even through a const list. Restoring
 * matches rows by controlId and reuses pictures instead of decoding them again.
 */
#include "JovFilePlayer/options/pages/ButtonCustomizeRows.h"

#include <QPainter>
#include <algorithm>
#include <utility>

#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/PngResource.h"

namespace {

constexpr int kThumbnailWidth = 48;
constexpr int kThumbnailHeight = 27;
constexpr int kStripStates = 4;

}  // namespace

APP_CONDITION_TLBUTTON_LIST DefaultButtonRows(IJovProductPlayerSetting* product, BOOL mainSet) {
  APP_CONDITION_TLBUTTON_LIST rows;
  if (mainSet)
    BuildTimelineButtons(product, rows);
  else
    BuildOverlayToolButtons(product, rows);
  return rows;
}

std::shared_ptr<QImage> MakeButtonThumbnail(const QImage& strip, float scaleX, float scaleY) {
  const int width = static_cast<int>(kThumbnailWidth * scaleX);
  const int height = static_cast<int>(kThumbnailHeight * scaleY);
  auto thumbnail = std::make_shared<QImage>(width, height, QImage::Format_ARGB32);
  thumbnail->fill(Qt::black);
  const int quarterWidth = strip.width() / kStripStates;
  const int stripHeight = strip.height();
  // A strip less than four pixels wide has a quarter of 0 and would divide by zero below, so the
  // plain black picture is returned.
  if (quarterWidth <= 0 || stripHeight <= 0) return thumbnail;
  QRect target;
  // Compares the aspect ratios by cross-multiplying, which avoids fractions; the 64-bit products
  // cannot overflow. With a 160 x 30 strip at scale 1, the quarter is 40 x 30 and 48 * 30 = 1440
  // is not less than 40 * 27 = 1080. The height therefore limits the picture: the fitted width is
  // 27 * 40 / 30 = 36, placed at x = (48 - 36) / 2 = 6.
  if (static_cast<long long>(width) * stripHeight < static_cast<long long>(quarterWidth) * height) {
    const int fitted = static_cast<int>(static_cast<long long>(width) * stripHeight / quarterWidth);
    target = QRect(0, (height - fitted) / 2, width, fitted);
  } else {
    const int fitted = static_cast<int>(static_cast<long long>(height) * quarterWidth / stripHeight);
    target = QRect((width - fitted) / 2, 0, fitted, height);
  }
  QPainter painter(thumbnail.get());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, strip, QRect(0, 0, quarterWidth, stripHeight));
  return thumbnail;
}

void DecorateButtonRows(const APP_CONDITION_TLBUTTON_LIST& rows, float scaleX, float scaleY) {
  for (const APP_CONDITION_TLBUTTON_PTR& row : rows) {
    row->text = LoadPlayerString(static_cast<UINT>(row->textId));
    // Rows without an image id, and rows whose strip fails to load, keep the image they had; the
    // text is set in either case.
    if (row->imageId == 0) continue;
    std::shared_ptr<QImage> strip;
    if (SUCCEEDED(LoadPngResourceAsImage(nullptr, static_cast<UINT>(row->imageId), strip)))
      row->image = MakeButtonThumbnail(*strip, scaleX, scaleY);
  }
}

APP_CONDITION_TLBUTTON_LIST LoadButtonRows(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, BOOL mainSet,
                                           float scaleX, float scaleY) {
  CONDITION_TLBUTTON_LIST stored;
  // A list that cannot be read leaves the default buttons.
  (void)settings->GetConditionTLButtonList(mainSet, stored);
  APP_CONDITION_TLBUTTON_LIST defaults = DefaultButtonRows(product, mainSet);
  DecorateButtonRows(defaults, scaleX, scaleY);
  return MergeTimelineButtons(stored, std::move(defaults));
}

APP_CONDITION_TLBUTTON_LIST RestoreDefaultButtonRows(IJovProductPlayerSetting* product, BOOL mainSet,
                                                     const APP_CONDITION_TLBUTTON_LIST& current) {
  APP_CONDITION_TLBUTTON_LIST defaults = DefaultButtonRows(product, mainSet);
  for (const APP_CONDITION_TLBUTTON_PTR& row : defaults) {
    const auto same = std::find_if(current.begin(), current.end(), [&row](const APP_CONDITION_TLBUTTON_PTR& shown) {
      return shown->controlId == row->controlId;
    });
    // A default row with no counterpart among the current ones stays undecorated.
    if (same == current.end()) continue;
    row->textId = (*same)->textId;
    row->text = (*same)->text;
    row->imageId = (*same)->imageId;
    row->image = (*same)->image;
  }
  return defaults;
}

bool MoveButtonRow(APP_CONDITION_TLBUTTON_LIST& rows, int index, int offset) {
  const int target = index + offset;
  const int count = static_cast<int>(rows.size());
  // Both ends are checked, because index -1 with offset +1 would otherwise give the valid target
  // 0.
  if (index < 0 || index >= count || target < 0 || target >= count) return false;
  std::swap(rows[static_cast<size_t>(index)], rows[static_cast<size_t>(target)]);
  return true;
}

CONDITION_TLBUTTON_LIST StoredButtonList(const APP_CONDITION_TLBUTTON_LIST& rows) {
  // Fresh entries are made, so later edits to the page's rows do not reach the list handed out
  // here.
  CONDITION_TLBUTTON_LIST list;
  for (const APP_CONDITION_TLBUTTON_PTR& row : rows)
    list.push_back(std::make_shared<CONDITION_TLBUTTON>(CONDITION_TLBUTTON{row->controlId, row->show}));
  return list;
}
