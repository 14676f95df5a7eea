/*
 * Hands jobs from Post to a single thread through a queue guarded by lock_. A job runs with that
 * lock released, so Post and DropWaiting do not wait for a parse under way.
 */
#include "YolImMovieFile/ParseWorkerThread.h"

#include <utility>

#include "platform/win/Thread.h"

CParseWorkerThread::CParseWorkerThread(std::wstring name) : thread_([this, name = std::move(name)] { Loop(name); }) {}

CParseWorkerThread::~CParseWorkerThread() {
  {
    std::lock_guard<std::mutex> held(lock_);
    quit_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CParseWorkerThread::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> held(lock_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

std::size_t CParseWorkerThread::DropWaiting() {
  std::lock_guard<std::mutex> held(lock_);
  return std::exchange(jobs_, {}).size();
}

void CParseWorkerThread::Loop(const std::wstring& name) {
  platform::SetCurrentThreadName(name);
  std::unique_lock<std::mutex> held(lock_);
  for (;;) {
    wake_.wait(held, [&] { return !jobs_.empty() || quit_; });
    // The queue is empty here only when quitting, so jobs still queued at destruction run first.
    if (jobs_.empty()) return;
    const std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    held.unlock();
    job();
    held.lock();
  }
}
