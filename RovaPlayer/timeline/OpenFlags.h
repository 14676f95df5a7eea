#pragma once
// What the timeline player's open flags ask of the readers of a track and of
// the preview.

#include "platform/win/Types.h"

// The reader open flags for the files of track (0 to 3): every file is
// opened to retry the other codec reader, plus the decoder and reader bits
// the open flags give; the hardware decoder bits apply to their own track
// only.
UINT ReaderOpenFlags(UINT openFlags, INT track);

// The preview's creation flags: 0x1 to present in step with the display,
// 0x4 to have the Direct3D 11 renderer convert every frame.
INT PreviewCreationFlags(UINT openFlags);
