#pragma once
// Removal of the JPEG thumbnail of an IN or OUT frame, which the seek bar
// wrote and the in/out list shows.

#include "JovFilePlayer/services/marks/CInOutManager.h"

// Deletes the thumbnail of the track's frame unless a range of any preset of
// that track still has the frame as IN or OUT point: the file is named by
// track and frame only, so those ranges show it too. A missing file is no error.
// A thumbnail that cannot be deleted is only left behind: callers go on.
[[nodiscard]] HRESULT DeleteInOutThumbnail(CInOutManager& model, INT track, INT frame);
