#pragma once
// The process's diagnostic channel, the stand-in for OutputDebugString: the
// platform layer reports its own failures (a library that cannot be loaded,
// a missing export) here. Lines go to standard error unless a sink is set.
// Traces, the lines that tell what a library is doing rather than what went
// wrong, are for whoever debugs it: they reach a sink in every build and
// standard error only in a Debug build.

#include <functional>
#include <string>

#include "platform/text/Format.h"

namespace platform {

using DebugOutputSink = std::function<void(const std::wstring& line)>;

// Replaces the sink; an empty sink restores standard error. Returns the old one.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

// Writes one line.
void WriteDebugOutput(const std::wstring& line);

// Writes one formatted line (wide format with the Windows meaning of %s/%S).
template <typename... Args>
void DebugOutput(WideFormat<Args...> format, Args... args) {
  WriteDebugOutput(FormatWide<Args...>(format, args...));
}

// Writes one trace line.
void WriteDebugTrace(const std::wstring& line);

template <typename... Args>
void DebugTrace(WideFormat<Args...> format, Args... args) {
  WriteDebugTrace(FormatWide<Args...>(format, args...));
}

}  // namespace platform
