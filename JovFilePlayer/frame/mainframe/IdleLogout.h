#pragma once
// The idle logout's rule: due once the time since the last keyboard or
// mouse activity exceeds the time-out, worked out in 64 bits so that no
// setting and no clock value wraps.

#include "platform/win/Types.h"

ULONGLONG IdleTimeoutMs(INT timeoutSeconds);

// Never due for a time-out below one second.
bool IdleLogoutDue(ULONGLONG now, ULONGLONG lastActivity, INT timeoutSeconds);
