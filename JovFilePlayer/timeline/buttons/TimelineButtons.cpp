/*
 * Builds the default button rows of the timeline and of the overlay tools, and folds a stored
 * order back into such a list. The product is asked for its switches while a table is built, so
 * one function gives different rows per product. A feature switch decides whether a row exists or
 * which ids it gets, while a default switch only sets the first shown flag. The builders append
 * and do not clear the caller's list. The merge takes its defaults by value and moves the rows out
 * of them.
 */
#include "JovFilePlayer/timeline/buttons/TimelineButtons.h"

#include <algorithm>

namespace {

// Product features and default switches the tables read.
constexpr INT kFeatureLayoutButtons = 6;
constexpr INT kFeatureCompositeStill = 19;
constexpr INT kFeatureAnnotation = 20;
constexpr INT kFeatureChangeInOut = 33;
constexpr INT kDefaultLayoutButtons = 2;
constexpr INT kDefaultPlayPauseToggle = 4;

constexpr INT kSeparatorText = 256;
constexpr INT kSeparatorImage = 475;

void Append(APP_CONDITION_TLBUTTON_LIST& rows, UINT id, INT textId, INT imageId, bool shown) {
  auto row = std::make_shared<_APP_CONDITION_TLBUTTON>();
  row->controlId = id;
  row->show = shown ? 1 : 0;
  row->textId = textId;
  row->imageId = imageId;
  rows.push_back(std::move(row));
}

void AppendSeparator(APP_CONDITION_TLBUTTON_LIST& rows, bool shown) {
  Append(rows, kTLButtonSeparator, kSeparatorText, kSeparatorImage, shown);
}

// Five hidden separators end both tables, for the user to place.
void AppendSpareSeparators(APP_CONDITION_TLBUTTON_LIST& rows) {
  for (int i = 0; i < 5; ++i) AppendSeparator(rows, false);
}

// A null product counts as every switch off, so the tables still build, only without the rows that
// need a feature.
bool Feature(IJovProductPlayerSetting* product, INT id) { return product && product->IsPlayerFeatureEnabled(id); }
bool DefaultOn(IJovProductPlayerSetting* product, INT id) { return product && product->IsPlayerSubFeatureEnabled(id); }

// Either feature brings the first row, but only annotation brings the second: composite still
// alone gives one row, annotation gives both.
void AppendStillButtons(IJovProductPlayerSetting* product, APP_CONDITION_TLBUTTON_LIST& rows) {
  if (Feature(product, kFeatureCompositeStill) || Feature(product, kFeatureAnnotation))
    Append(rows, 22914, 282, 498, true);
  if (Feature(product, kFeatureAnnotation)) Append(rows, 22911, 243, 465, true);
}

}  // namespace

HRESULT BuildTimelineButtons(IJovProductPlayerSetting* product, APP_CONDITION_TLBUTTON_LIST& rows) {
  if (Feature(product, kFeatureLayoutButtons)) {
    const bool layouts = DefaultOn(product, kDefaultLayoutButtons);
    Append(rows, 343, 232, 436, layouts);
    Append(rows, 345, 233, 437, layouts);
    Append(rows, 344, 234, 439, layouts);
    Append(rows, 346, 235, 438, layouts);
    AppendSeparator(rows, layouts);
  }
  Append(rows, 327, 251, 495, true);
  AppendSeparator(rows, true);
  // One switch sets three rows against each other: on shows 22838 and hides 313 and 316, off does
  // the reverse. All three rows exist either way.
  const bool toggle = DefaultOn(product, kDefaultPlayPauseToggle);
  Append(rows, 22838, 116, 414, toggle);
  Append(rows, 313, 245, 414, !toggle);
  Append(rows, 328, 246, 416, true);
  Append(rows, 316, 236, 413, !toggle);
  Append(rows, 314, 237, 417, true);
  Append(rows, 317, 238, 392, true);
  Append(rows, 329, 117, 531, false);
  Append(rows, 330, 118, 530, false);
  Append(rows, 324, 239, 308, false);
  Append(rows, 323, 240, 494, false);
  Append(rows, 1012, 250, 496, false);
  Append(rows, 319, 241, 419, true);
  Append(rows, 320, 242, 418, true);
  AppendSeparator(rows, true);
  // Both branches add three rows and share 22941, shown only in the first. A stored entry for 321
  // finds no row while the feature is on, so the merge drops it.
  if (Feature(product, kFeatureChangeInOut)) {
    Append(rows, 22782, 128, 409, true);
    Append(rows, 22783, 129, 412, true);
    Append(rows, 22941, 115, 525, true);
  } else {
    Append(rows, 321, 247, 409, true);
    Append(rows, 322, 248, 412, true);
    Append(rows, 22941, 115, 525, false);
  }
  AppendSeparator(rows, true);
  Append(rows, 335, 249, 425, true);
  AppendStillButtons(product, rows);
  AppendSeparator(rows, true);
  Append(rows, 350, 244, 480, true);
  AppendSpareSeparators(rows);
  return S_OK;
}

HRESULT BuildOverlayToolButtons(IJovProductPlayerSetting* product, APP_CONDITION_TLBUTTON_LIST& rows) {
  AppendStillButtons(product, rows);
  AppendSpareSeparators(rows);
  return S_OK;
}

APP_CONDITION_TLBUTTON_LIST MergeTimelineButtons(const CONDITION_TLBUTTON_LIST& stored,
                                                 APP_CONDITION_TLBUTTON_LIST defaults) {
  APP_CONDITION_TLBUTTON_LIST merged;
  merged.reserve(defaults.size());
  for (const auto& entry : stored) {
    if (!entry) continue;
    const auto found = std::find_if(defaults.begin(), defaults.end(), [&](const APP_CONDITION_TLBUTTON_PTR& row) {
      return row && row->controlId == entry->controlId;
    });
    if (found == defaults.end()) continue;
    (*found)->show = entry->show ? 1 : 0;
    // The row is moved out and its emptied slot erased, so the next entry with this id can only
    // take a later row. Stored separators 348, 348 thus take the first and the second separator of
    // the table.
    merged.push_back(std::move(*found));
    defaults.erase(found);
  }
  // A button the stored order does not know lands behind all stored ones with its default flag.
  // With nothing stored, this loop alone returns the table as it was.
  for (auto& row : defaults)
    if (row) merged.push_back(std::move(row));
  return merged;
}
