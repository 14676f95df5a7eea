#pragma once
// The settings' deinterlace and pause-field choices given to every track
// slot of the player's preview.

#include "RovaTimeLineFilePlayer.h"

void ApplyTrackPictureSettings(IRovaPlayerPreviewControl& preview, INT deinterlaceType, INT pauseFieldType);

// The player's mode with the pause-on-seek bit set or cleared.
INT ModeWithPauseOnSeek(INT mode, bool pauseAfterSeek);
