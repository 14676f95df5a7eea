#pragma once
// One thread that runs the parses of a check one after the other. A thread
// started for each file would cost the check more than the parse: at the
// check's low priority the system takes milliseconds to run a new thread on
// a busy machine, while a thread that waits for its next job is woken at
// once.
//
// Threads: jobs are handed over by one thread (the check thread); the
// destructor lets the jobs posted end and joins the thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class CParseWorkerThread {
 public:
  // Starts the thread under that name; throws std::system_error when the
  // system makes no thread.
  explicit CParseWorkerThread(std::wstring name);
  ~CParseWorkerThread();
  CParseWorkerThread(const CParseWorkerThread&) = delete;
  CParseWorkerThread& operator=(const CParseWorkerThread&) = delete;

  // Runs job on the thread once the jobs posted before it have ended.
  void Post(std::function<void()> job);
  // Takes back the jobs that have not begun; how many there were. The
  // thread begins none of them.
  std::size_t DropWaiting();

 private:
  void Loop(const std::wstring& name);

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool quit_ = false;
  std::thread thread_;
};
