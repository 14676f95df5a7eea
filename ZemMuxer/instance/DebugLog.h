#pragma once
// The muxer's optional debug log: an outside log-writer library, used only
// when the setting ZEM_DEBUG_LOG names its configuration file. The library
// is loaded by absolute path from the program folder; without it, or when
// it refuses to start, the log is off.

#include <memory>
#include <string>

#include "platform/win/Module.h"

class CLogWriter {
 public:
  // The log, or null when it is off.
  static std::shared_ptr<CLogWriter> Start();
  // Level 0 errors, 1 warnings, 3 details.
  void Write(int level, const std::wstring& text) const;

 private:
  using WriteFunction = int (*)(int level, const wchar_t* text);
  platform::Module module_;
  WriteFunction write_ = nullptr;
};
