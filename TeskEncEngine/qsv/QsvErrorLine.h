#pragma once
// The error line the Quick Sync back ends print to standard output (never to
// the logger) where the runtime's sample code would:
// "\nReturn on error: error code <status>,\tTeskEncEngine/QSVEncTask\t<line>\n\n".

#include "platform/hw/Vpl.h"

void PrintQsvErrorLine(mfxStatus status, int line);
