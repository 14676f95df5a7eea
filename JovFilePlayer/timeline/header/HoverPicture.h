#pragma once
// One hover picture: the player's frame of a track at a timeline frame in
// the track's own format, scaled into a 32-bit picture of the given size
// (letterboxed on black) by the stretcher's raw stretch. Any thread; the
// stretcher serves one call at a time.

#include <QImage>
#include <QSize>
#include <memory>

#include "RovaStretch.h"
#include "RovaTimeLineFilePlayer.h"

// Null when the player has no frame there or the scaling fails.
std::shared_ptr<const QImage> RenderHoverPicture(IRovaTimeLineFilePlayer* player, IRovaStretch* stretcher, INT track,
                                                 INT frame, QSize size);
