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
    job_ = std::move(job);
  }
  wake_.notify_one();
}

void CParseWorkerThread::Loop(const std::wstring& name) {
  platform::SetCurrentThreadName(name);
  std::unique_lock<std::mutex> held(lock_);
  for (;;) {
    wake_.wait(held, [&] { return job_ || quit_; });
    if (!job_) return;
    const std::function<void()> job = std::exchange(job_, nullptr);
    held.unlock();
    job();
    held.lock();
  }
}
