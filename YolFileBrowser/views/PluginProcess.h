#pragma once
// Runs an analysis plug-in program on one movie: started directly (no
// shell) with the movie as its one argument (a path that begins with '-' is
// handed on as "./-..." so that it never reads as an option), output
// discarded, in a process
// group of its own with the environment and descriptors of ChildProcess.h,
// waited for until it ends, the stop event is set or the time limit passes.
// Then the whole group (the plug-in and whatever it started) gets SIGTERM,
// SIGKILL after the grace time, and the plug-in is always reaped.

#include <chrono>
#include <string>

#include "JovLogWriter.h"
#include "platform/com/Result.h"
#include "platform/win/Event.h"

// A plug-in reads one movie, and a recording runs a few hours at most: one
// still running after this long is taken to hang.
inline constexpr std::chrono::milliseconds kPluginTimeLimit = std::chrono::hours(4);

// 0 for exit code 0; HRESULT_FROM_WIN32 of a positive exit code; E_ABORT
// when stopped; HRESULT_FROM_WIN32(ERROR_TIMEOUT) when ended at the time
// limit; E_FAIL for a plug-in ended by a signal; the errno result when it
// cannot start.
HRESULT ExecuteProcessWithStopControl(const std::wstring& program, const std::wstring& argument, platform::Event* stop,
                                      IJovLogWriter* log,
                                      std::chrono::milliseconds grace = std::chrono::milliseconds(5000),
                                      std::chrono::milliseconds timeLimit = kPluginTimeLimit);
