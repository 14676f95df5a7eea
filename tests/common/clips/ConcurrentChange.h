#pragma once
// Starts a change of an object on another thread from inside a copy of that
// object and gives the change a while to finish. A copy that holds the
// object's lock keeps the change waiting until the copy is done, so the
// copy still carries the old value.

#include <chrono>
#include <functional>
#include <future>
#include <thread>

class ConcurrentChange {
 public:
  explicit ConcurrentChange(std::function<void()> change) : change_(std::move(change)) {}
  ConcurrentChange(const ConcurrentChange&) = delete;
  ConcurrentChange& operator=(const ConcurrentChange&) = delete;
  ~ConcurrentChange() { Join(); }

  // Called once from inside the copy.
  void StartAndWait() {
    std::packaged_task<void()> task(change_);
    done_ = task.get_future();
    thread_ = std::thread(std::move(task));
    // An unguarded copy lets the change through at once; the wait only
    // bounds how long a guarded copy is held up.
    done_.wait_for(std::chrono::milliseconds(500));
  }

  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::function<void()> change_;
  std::future<void> done_;
  std::thread thread_;
};
