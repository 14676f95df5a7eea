#pragma once
// An engine logger for tests: keeps every line with its level.

#include <mutex>
#include <string>
#include <vector>

#include "RovaLogger.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class RecordingLogger final : public platform::ComObject<IRovaLogger, IRovaLoggerV> {
 public:
  enum class Level { Info, Debug, Warn, Error };
  struct Line {
    Level level;
    std::wstring text;
  };

  static platform::ComPtr<RecordingLogger> Create();

  HRESULT InfoLog(const wchar_t* format, ...) override;
  HRESULT DebugLog(const wchar_t* format, ...) override;
  HRESULT WarnLog(const wchar_t* format, ...) override;
  HRESULT ErrorLog(const wchar_t* format, ...) override;
  HRESULT InfoLogV(const wchar_t* format, va_list args) override;
  HRESULT DebugLogV(const wchar_t* format, va_list args) override;
  HRESULT WarnLogV(const wchar_t* format, va_list args) override;
  HRESULT ErrorLogV(const wchar_t* format, va_list args) override;

  std::vector<Line> Lines() const;
  // True when some line of that level contains the text.
  bool Contains(Level level, const std::wstring& text) const;
  // The current reference count, for tests that check who holds the logger.
  ULONG References();

 private:
  HRESULT Record(Level level, const wchar_t* format, va_list args);

  mutable std::mutex lock_;
  std::vector<Line> lines_;
};
