#pragma once
// Where the track windows of a preview window of W x H go, by layout code:
//   0 to 3      the main track (the code, if there is such a track, else 0)
//               fills the window, the others are small pictures stacked
//               down the right edge over it;
//   16 to 19    the main track (code - 16) takes the left three quarters,
//               the others a column of thirds on the right;
//   32 to 35    one track (code - 32) alone, the others hidden;
//   0x10000000  an equal split: halves for two tracks, quarters for more.
// Rectangles are in the preview window's client coordinates.

#include <vector>

#include "platform/com/Result.h"
#include "platform/win/Records.h"
#include "platform/win/Types.h"

constexpr INT kPreviewLayoutEqualSplit = 0x10000000;
// The tracks one preview shows at most.
constexpr INT kPreviewMaxTracks = 4;

// The code a preview keeps for a requested one: a main or single track that
// does not exist falls back to the family's first code; unknown codes to 0.
INT NormalizePreviewLayout(INT code, INT trackCount);

// The main track of codes 0 to 3 and 16 to 19, the shown one of 32 to 35.
INT PreviewMainTrack(INT code, INT trackCount);

// The rectangle of every track; empty for a code outside the four families.
std::vector<RECT> PreviewLayoutRects(INT code, INT trackCount, LONG width, LONG height);

// Writes min(capacity, tracks) rectangles and their number (count may be
// null); S_FALSE when capacity is below the track count, E_FAIL for a code
// outside the four families.
[[nodiscard]] HRESULT GetPreviewTrackRects(INT code, INT trackCount, LONG width, LONG height, INT capacity, RECT* rects,
                                           INT* count);

// The track under a point. Small pictures lie over the main one; where
// nothing is hit in a column or split layout, E_FAIL.
[[nodiscard]] HRESULT PreviewTrackFromPoint(INT code, INT trackCount, LONG width, LONG height, POINT point, INT* track);

// Narrows the rectangle to the ratio ratioX:ratioY and centres it; a ratio
// with a 0 term leaves the rectangle as given.
void KeepPreviewAspect(INT ratioX, INT ratioY, INT* x, INT* y, INT* width, INT* height);
