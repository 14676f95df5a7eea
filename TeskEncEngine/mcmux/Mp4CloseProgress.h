#pragma once
// The watcher of a fast-start MP4 finishing: while the SDK rewrites the
// file, a thread looks at the file's size every interval and, when it
// changed, reports it against the bytes pushed (tenths of a percent) to the
// caller's callback and sets the watchdog's text; once a minute it logs how
// far the rewrite is. Finish reports 1000 and ends the thread. A file that
// cannot be opened for reading gets no reports at all.

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "TeskMultiplexer.h"
#include "common/log/TeskLog.h"
#include "platform/win/Event.h"

class Mp4CloseProgress {
 public:
  using StatusSetter = std::function<void(const wchar_t*)>;

  Mp4CloseProgress(const CTeskLog& log, std::wstring path, INT64 totalBytes, TeskCloseProgressCallback callback,
                   void* context, StatusSetter status, DWORD intervalMs = 10000);
  ~Mp4CloseProgress();
  Mp4CloseProgress(const Mp4CloseProgress&) = delete;
  Mp4CloseProgress& operator=(const Mp4CloseProgress&) = delete;

  void Start();
  // Ends the thread; the last report (1000) has then been made.
  void Finish();

 private:
  void Watch();

  const CTeskLog& log_;
  const std::wstring path_;
  const INT64 totalBytes_;
  const TeskCloseProgressCallback callback_;
  void* const context_;
  const StatusSetter status_;
  const DWORD intervalMs_;
  platform::Event done_{platform::Event::ResetMode::Manual};
  std::thread thread_;
};
