#pragma once
// Runs an analysis plug-in program on one movie: started directly (no
// shell) with the movie as its one argument (a path that begins with '-' is
// handed on as "./-..." so that it never reads as an option), output
// discarded, waited for until it ends or the stop event is set. A stopped plug-in gets SIGTERM,
// then SIGKILL after the grace time, and is always reaped.

#include <chrono>
#include <string>

#include "JovLogWriter.h"
#include "platform/com/Result.h"
#include "platform/win/Event.h"

// 0 for exit code 0; HRESULT_FROM_WIN32 of a positive exit code; E_ABORT
// when stopped; E_FAIL for a plug-in ended by a signal; the errno result
// when it cannot start.
HRESULT ExecuteProcessWithStopControl(const std::wstring& program, const std::wstring& argument, platform::Event* stop,
                                      IJovLogWriter* log,
                                      std::chrono::milliseconds grace = std::chrono::milliseconds(5000));
