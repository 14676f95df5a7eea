#pragma once
// The working rows of a button customize page: the default table of a set
// with names and pictures, the stored order merged into it, moves, and the
// defaults restored over the pictures already made.

#include <QImage>
#include <memory>

#include "JovFilePlayer/timeline/buttons/TimelineButtons.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"

// The default rows of the main set (mainSet TRUE) or of the still set, ids
// and shown flags only.
APP_CONDITION_TLBUTTON_LIST DefaultButtonRows(IJovProductPlayerSetting* product, BOOL mainSet);

// Gives every row its name and, when it has an image strip, its picture.
void DecorateButtonRows(const APP_CONDITION_TLBUTTON_LIST& rows, float scaleX, float scaleY);

// The normal state (the strip's first quarter) stretched into a black
// 48 x 27 picture at the scale, its aspect ratio kept and centred.
std::shared_ptr<QImage> MakeButtonThumbnail(const QImage& strip, float scaleX, float scaleY);

// The stored list of the set merged into its decorated defaults.
APP_CONDITION_TLBUTTON_LIST LoadButtonRows(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, BOOL mainSet,
                                           float scaleX, float scaleY);

// The default order and shown flags, each row taking the name and picture of
// the current row with its id, so nothing is loaded again.
APP_CONDITION_TLBUTTON_LIST RestoreDefaultButtonRows(IJovProductPlayerSetting* product, BOOL mainSet,
                                                     const APP_CONDITION_TLBUTTON_LIST& current);

// Swaps row index with its neighbour by offset (-1 up, +1 down); false, and
// nothing changed, when there is no such neighbour.
[[nodiscard]] bool MoveButtonRow(APP_CONDITION_TLBUTTON_LIST& rows, int index, int offset);

// The rows as the stored list: ids and shown flags in order.
CONDITION_TLBUTTON_LIST StoredButtonList(const APP_CONDITION_TLBUTTON_LIST& rows);
