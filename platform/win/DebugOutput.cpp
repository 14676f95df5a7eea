#include "platform/win/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/text/Format.h"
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

void DebugOutput(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const std::wstring line = FormatWideV(format, args);
  va_end(args);
  std::lock_guard guard(SinkLock());
  if (Sink()) {
    Sink()(line);
  } else {
    std::fprintf(stderr, "%s\n", WideToUtf8(line).c_str());
  }
}

}  // namespace platform
