#pragma once
// An importer's check thread and the manual-reset event that asks it to
// stop. Each start makes a fresh, unset event; a stop sets it, joins the
// thread and lets the event go, so a stop without a running check does
// nothing.
//
// Threads: started and stopped by the importer's caller, one call at a time;
// the running body reads the stop event.

#include <functional>
#include <memory>
#include <thread>

#include "platform/win/Event.h"

class CImporterCheckThread {
 public:
  CImporterCheckThread() = default;
  CImporterCheckThread(const CImporterCheckThread&) = delete;
  CImporterCheckThread& operator=(const CImporterCheckThread&) = delete;
  ~CImporterCheckThread() { Stop(); }

  // Runs body on a new thread. When the system makes no thread, the error
  // as an HRESULT, and no check counts as started.
  HRESULT Start(std::function<void()> body);
  void Stop();

  // The running check's stop event, or null.
  platform::Event* StopEvent() const { return stop_.get(); }
  bool Stopping() const { return stop_ && stop_->Wait(0) == WAIT_OBJECT_0; }

 private:
  std::unique_ptr<platform::Event> stop_;
  std::thread thread_;
};
