#pragma once
// An encode-family logger for tests (ITeskLogger with ITeskLoggerV): keeps
// every line with its level.

#include <mutex>
#include <string>
#include <vector>

#include "TeskLogger.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class RecordingTeskLogger final : public platform::ComObject<ITeskLogger, ITeskLoggerV> {
 public:
  enum class Level { Info, Debug, Warn, Error };
  struct Line {
    Level level;
    std::wstring text;
    friend bool operator==(const Line&, const Line&) = default;
  };

  static platform::ComPtr<RecordingTeskLogger> Create();

  HRESULT InfoLog(const wchar_t* format, ...) override;
  HRESULT DebugLog(const wchar_t* format, ...) override;
  HRESULT WarnLog(const wchar_t* format, ...) override;
  HRESULT ErrorLog(const wchar_t* format, ...) override;
  HRESULT InfoLogV(const wchar_t* format, va_list args) override;
  HRESULT DebugLogV(const wchar_t* format, va_list args) override;
  HRESULT WarnLogV(const wchar_t* format, va_list args) override;
  HRESULT ErrorLogV(const wchar_t* format, va_list args) override;

  std::vector<Line> Lines() const;
  // The texts of the lines of one level, in order.
  std::vector<std::wstring> Texts(Level level) const;
  void Clear();

 private:
  HRESULT Record(Level level, const wchar_t* format, va_list args);

  mutable std::mutex lock_;
  std::vector<Line> lines_;
};
