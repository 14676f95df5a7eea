#pragma once
// The frames of a Matroska or WebM video stream with a pause in its time
// stamps. Block times are rounded to the file's timestamp scale (1 ms as a
// rule), so the pictures are placed on the frames of a rate rather than on
// the most frequent step of their raw times. The declared rate serves while
// it gives every picture outside a pause a frame of its own. A file copied
// from a recording with a pause declares the pictures' mean rate over it;
// its pictures are placed on the rate of their own steps instead, which is
// what the other containers' readers report for such a stream.

#include <span>

#include "RovaLogger.h"
#include "platform/codecsdk/formats/PictureGrid.h"
#include "platform/win/Types.h"

struct MkvPauseGrid {
  // The frames' rate, numerator and denominator as RovaMakePair packs them.
  UINT64 rate = 0;
  platform::codecsdk::PictureGrid grid;
};

// elapsed: the pictures' times in 100 ns units from the video's start, in
// presentation order. A declared rate without both parts places nothing.
MkvPauseGrid PlaceMkvPauses(std::span<const INT64> elapsed, UINT64 declaredRate, IRovaLogger* logger);
