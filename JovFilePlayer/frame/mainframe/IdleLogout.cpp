/*
 * Compares the milliseconds since the last activity with a time-out in seconds; exactly reaching
 * it is not yet due.
 */
#include "JovFilePlayer/frame/mainframe/IdleLogout.h"

ULONGLONG IdleTimeoutMs(INT timeoutSeconds) {
  return timeoutSeconds > 0 ? static_cast<ULONGLONG>(timeoutSeconds) * 1000u : 0;
}

bool IdleLogoutDue(ULONGLONG now, ULONGLONG lastActivity, INT timeoutSeconds) {
  return timeoutSeconds >= 1 && now - lastActivity > IdleTimeoutMs(timeoutSeconds);
}
