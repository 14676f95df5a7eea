#pragma once
// The length a channel box shows after its label: whole hours, minutes and
// seconds of the channel's chosen ranges.

#include <string>

#include "platform/win/Types.h"

// "  (1 hr 2 min 5 sec)" from an hour on, "  (59 sec)" below a minute,
// else "  (1 min 0 sec)".
std::wstring ChannelLengthText(INT milliseconds);
