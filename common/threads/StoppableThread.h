#pragma once
// A worker thread and the manual event that tells it to stop: Start hands
// the work the event, not set; Stop sets it and waits for the work to return.
// The owner's thread alone calls Start and Stop.

#include <thread>
#include <utility>

#include "platform/win/Event.h"

class StoppableThread {
 public:
  StoppableThread() = default;
  StoppableThread(const StoppableThread&) = delete;
  StoppableThread& operator=(const StoppableThread&) = delete;
  ~StoppableThread() { Stop(); }

  // Stops the work before, then runs work(stop) on a thread of its own.
  // Throws std::system_error when no thread can be made; nothing runs then.
  template <typename Work>
  void Start(Work work) {
    Stop();
    stop_.Reset();
    thread_ = std::thread([this, work = std::move(work)]() mutable { work(stop_); });
  }

  // Sets the event and waits for the work; nothing without a started one.
  void Stop() {
    if (!thread_.joinable()) return;
    stop_.Set();
    thread_.join();
  }

  // Started and not stopped yet; the work may have returned by itself.
  bool Started() const { return thread_.joinable(); }

 private:
  platform::Event stop_{platform::Event::ResetMode::Manual};
  std::thread thread_;
};
