#pragma once
// The codec SDK's bitrate code for a bitrate in bits per second: the
// smallest step at or above it, 25 above 320 kbit/s.

#include "platform/win/Types.h"

INT AacBitrateCode(INT bitsPerSecond);
