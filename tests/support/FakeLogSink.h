#pragma once
// A host logger for the adapter tests: the application's log writer
// (IJovLogWriter with IJovLogWriterV) or an encode-family logger
// (ITeskLogger with ITeskLoggerV). It records each line with its level, can
// be told to answer a given result, and counts calls that
// overlap another call in progress.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JovLogWriter.h"
#include "TeskLogger.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Format.h"

enum class SinkLevel { Info, Debug, Warn, Error };

struct SinkLine {
  SinkLevel level;
  std::wstring text;
  friend bool operator==(const SinkLine&, const SinkLine&) = default;
};

// The counter of calls in progress, shared by every sink of one test.
struct OverlapDetector {
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
};

// Logger and LoggerV are the variadic interface and, when the sink offers
// it, its va_list twin.
template <typename Logger, typename... LoggerV>
class FakeLogSink final : public platform::ComObject<Logger, LoggerV...> {
 public:
  static platform::ComPtr<FakeLogSink> Create() { return platform::ComPtr<FakeLogSink>(new FakeLogSink()); }

  void AnswerWith(HRESULT result) { result_ = result; }
  void ShareOverlapDetector(OverlapDetector* detector) { detector_ = detector; }

  std::vector<SinkLine> Lines() const {
    std::lock_guard<std::mutex> held(lock_);
    return lines_;
  }
  ULONG References() {
    this->AddRef();
    return this->Release();
  }

  HRESULT InfoLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    const HRESULT hr = Record(SinkLevel::Info, format, args);
    va_end(args);
    return hr;
  }
  HRESULT DebugLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    const HRESULT hr = Record(SinkLevel::Debug, format, args);
    va_end(args);
    return hr;
  }
  HRESULT WarnLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    const HRESULT hr = Record(SinkLevel::Warn, format, args);
    va_end(args);
    return hr;
  }
  HRESULT ErrorLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    const HRESULT hr = Record(SinkLevel::Error, format, args);
    va_end(args);
    return hr;
  }

  HRESULT InfoLogV(const wchar_t* format, va_list args) noexcept { return Record(SinkLevel::Info, format, args); }
  HRESULT DebugLogV(const wchar_t* format, va_list args) noexcept { return Record(SinkLevel::Debug, format, args); }
  HRESULT WarnLogV(const wchar_t* format, va_list args) noexcept { return Record(SinkLevel::Warn, format, args); }
  HRESULT ErrorLogV(const wchar_t* format, va_list args) noexcept { return Record(SinkLevel::Error, format, args); }

 private:
  FakeLogSink() = default;

  HRESULT Record(SinkLevel level, const wchar_t* format, va_list args) {
    if (detector_) {
      if (detector_->inside.fetch_add(1) != 0) ++detector_->overlaps;
      // Long enough for another thread to arrive while this call is in
      // progress. Only a watched sink waits: on a loaded machine each yield
      // may give the processor away for a whole time slice.
      for (int i = 0; i < 100; ++i) std::this_thread::yield();
      --detector_->inside;
    }
    std::lock_guard<std::mutex> held(lock_);
    lines_.push_back({level, platform::FormatWideV(format, args)});
    return result_;
  }

  HRESULT result_ = S_OK;
  OverlapDetector* detector_ = nullptr;
  mutable std::mutex lock_;
  std::vector<SinkLine> lines_;
};

using FakeLogWriter = FakeLogSink<IJovLogWriter, IJovLogWriterV>;
using FakeLogWriterWithoutV = FakeLogSink<IJovLogWriter>;
using FakeTeskLogger = FakeLogSink<ITeskLogger, ITeskLoggerV>;
using FakeTeskLoggerWithoutV = FakeLogSink<ITeskLogger>;
