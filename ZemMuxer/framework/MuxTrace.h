#pragma once
// The multiplexer's debug traces: each goes to the debug output's traces as
// "(thread id): text", the text cut to the 4096 characters of the trace
// buffer.

#include <string>

#include "platform/text/Format.h"

void WriteMuxTrace(const std::wstring& text);

template <typename... Args>
void MuxTrace(platform::WideFormat<Args...> format, Args... args) {
  WriteMuxTrace(platform::FormatWide<Args...>(format, args...));
}
