#pragma once
// Mask rectangles put on the readers of the timeline's tracks. A rectangle
// is applied in order and clipped to the reader's picture, whatever the
// preset holds, since a reader refuses to deliver a frame with a mask it
// cannot paint; the preset itself keeps what was stored.
//
// Threads: the UI thread (the readers' mask controls lock themselves).

#include <optional>
#include <vector>

#include "JovFilePlayer/services/maskpreset/MaskPreset.h"
#include "RovaReaderControls.h"
#include "RovaTimeLineFilePlayer.h"

// The mask of rect over the whole file: its edges put in order and clipped
// to a picture of size, as a filled rectangle; none when nothing of it is
// left.
std::optional<MASK_INFO> MaskOfRect(const RECT& rect, SIZE picture);

// Clears the reader's masks and adds those of rects (none when null) on its
// picture. S_FALSE for a reader without a mask control, which is skipped;
// the first failure of the control otherwise.
[[nodiscard]] HRESULT ApplyMasksToReader(IRovaFileReader* reader, const std::vector<RECT>* rects);

// Applies track n's rectangles of preset (none when null) to every file of
// every track n below the player's track count.
void ApplyPresetToTracks(IRovaTimeLineFilePlayer* player, const MASK_PREST* preset);
