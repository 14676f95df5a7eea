#pragma once
// The millisecond clock of the strokes' automatic fading: the multimedia
// timer's count, wrapping after 49.7 days. Tests put a clock of their own in
// its place.

#include "platform/win/Types.h"

using AnnoClockFunction = DWORD (*)();

DWORD AnnoTimeNow();
// Null puts the system clock back.
void SetAnnoClock(AnnoClockFunction clock);
