#pragma once
// A privacy mask's rectangle as every picture it covers takes it: the
// player's preview, the encode path and the still exporters. A rectangle is
// kept as the user or a preset file gave it (its corners in any order, its
// edges past the picture); each path puts it in order and clips it to the
// picture it paints here, so all of them cover the same pixels.

#include <optional>

#include "platform/win/Records.h"

// rect with left <= right and top <= bottom, clipped to a picture of size
// (right and bottom just outside); none when nothing of it is left.
std::optional<RECT> MaskRectOnPicture(const RECT& rect, SIZE picture);
