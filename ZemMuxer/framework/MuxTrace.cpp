/*
 * Sends a trace, cut to 4095 characters, to the debug output behind the calling thread's id in
 * hex.
 */
#include "ZemMuxer/framework/MuxTrace.h"

#include <unistd.h>

#include "platform/win/DebugOutput.h"

namespace {

constexpr std::size_t kTraceBufferChars = 4096;

}  // namespace

void WriteMuxTrace(const std::wstring& text) {
  const std::wstring kept = text.substr(0, kTraceBufferChars - 1);
  platform::DebugTrace(L"(%x): %s", static_cast<int>(::gettid()), kept.c_str());
}
