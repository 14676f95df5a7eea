#pragma once
// What the timeline player asks of the display: a Direct3D 11 device of its
// own for a track, and whether a screen shows 10-bit colour.

#include "RovaLogger.h"
#include "platform/gfx/D3D11.h"

// The first driver type that gives a device (hardware, WARP, reference),
// with multithread protection on; the last failure when none does.
[[nodiscard]] HRESULT CreateTrackDevice(IRovaLogger* logger, ID3D11Device** out);

// True when some output shows HDR10 colour or 10 bits or more per colour;
// false when the outputs cannot be enumerated.
bool TenBitDisplayAvailable(IRovaLogger* logger);
