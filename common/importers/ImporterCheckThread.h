#pragma once
// An importer's check thread and the manual-reset event that asks it to
// stop. Each start makes a fresh, unset event; a stop sets it, joins the
// thread and lets the event go, so a stop without a running check does
// nothing.
//
// Threads: started and stopped by the importer's caller; a stop may come from
// another thread as soon as the body runs, even before Start has returned.
// The running body reads the stop event; its share calls give up when the
// event is set.

#include <functional>
#include <memory>
#include <mutex>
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
  [[nodiscard]] HRESULT Start(std::function<void()> body);
  void Stop();

  // The running check's stop event, or null.
  platform::Event* StopEvent() const { return stop_.get(); }
  bool Stopping() const { return stop_ && stop_->Wait(0) == WAIT_OBJECT_0; }

 private:
  void StopLocked();

  // Held by Start and Stop throughout, so that a stop sees the thread that
  // a start is still storing; the body never takes it.
  std::mutex lock_;
  std::unique_ptr<platform::Event> stop_;
  std::thread thread_;
};
