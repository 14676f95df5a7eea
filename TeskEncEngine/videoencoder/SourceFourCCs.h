#pragma once
// The source FourCCs the Quick Sync and Video for Windows back ends take:
// a frame in any other FourCC is refused before anything is converted.

#include "platform/win/Types.h"

bool IsTakenSourceFourCC(UINT fourCC);
