#pragma once
// The process's diagnostic channel, the stand-in for OutputDebugString: the
// platform layer reports its own failures (a library that cannot be loaded,
// a missing export) here. Lines go to standard error unless a sink is set.

#include <functional>
#include <string>

namespace platform {

using DebugOutputSink = std::function<void(const std::wstring& line)>;

// Replaces the sink; an empty sink restores standard error. Returns the old one.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

// Writes one formatted line (wide format with the Windows meaning of %s/%S).
void DebugOutput(const wchar_t* format, ...);

}  // namespace platform
