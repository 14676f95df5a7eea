#include "platform/win/DebugOutput.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/text/Utf.h"

namespace platform {
namespace {

std::mutex& SinkLock() {
  static std::mutex lock;
  return lock;
}

DebugOutputSink& Sink() {
  static DebugOutputSink sink;
  return sink;
}

}  // namespace

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) {
  std::lock_guard guard(SinkLock());
  return std::exchange(Sink(), std::move(sink));
}

namespace {

void Write(const std::wstring& line, bool onStandardError) {
  std::lock_guard guard(SinkLock());
  if (Sink()) {
    Sink()(line);
  } else if (onStandardError) {
    std::fprintf(stderr, "%s\n", WideToUtf8(line).c_str());
  }
}

#ifdef NDEBUG
constexpr bool kTracesOnStandardError = false;
#else
constexpr bool kTracesOnStandardError = true;
#endif

}  // namespace

void WriteDebugOutput(const std::wstring& line) { Write(line, true); }

void WriteDebugTrace(const std::wstring& line) { Write(line, kTracesOnStandardError); }

}  // namespace platform
