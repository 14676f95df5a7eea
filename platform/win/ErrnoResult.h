#pragma once
// The one translation of a system error number into the HRESULT that a
// Windows caller would have seen for the same failure (a full disk is
// ERROR_DISK_FULL, not whatever Win32 code shares the errno's number).

#include "platform/com/Result.h"

namespace platform {

// Maps errno values to HRESULT_FROM_WIN32 of their Win32 equivalent; ENOMEM
// gives E_OUTOFMEMORY, 0 and numbers without an equivalent give E_FAIL.
[[nodiscard]] HRESULT HResultFromErrno(int error);

// A failed write in the writer's own code set: a full disk or an exhausted
// quota (ENOSPC, EDQUOT) gives diskFull, any other error writeFault.
[[nodiscard]] HRESULT WriteFailureFromErrno(int error, HRESULT diskFull, HRESULT writeFault);

// The Win32 error code a Windows call would have left for the errno, for
// log lines that report it; the errno itself where there is none.
int Win32ErrorFromErrno(int error);

}  // namespace platform
