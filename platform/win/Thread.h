#pragma once
// Thread names and monotonic time.

#include <string>

#include "platform/win/Types.h"

namespace platform {

// Names the calling thread as the Windows system names it ("PlaybackThread").
// The kernel keeps 15 characters; the whole name is returned for the log.
std::wstring SetCurrentThreadName(const std::wstring& name);

// Lowers the calling thread, alone, to the lowest priority
// (THREAD_PRIORITY_LOWEST): background work yields to playback and the UI.
void SetCurrentThreadLowestPriority();

// Milliseconds since an unspecified start, never going back (GetTickCount64).
ULONGLONG GetTickCount64();
// The same in 32 bits, wrapping after 49.7 days (GetTickCount).
DWORD GetTickCount();

}  // namespace platform
