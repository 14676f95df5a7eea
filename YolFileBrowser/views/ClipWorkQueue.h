#pragma once
// The clip indexes a view's background thread works through, front first,
// with the index and title of the clip in hand. The view moves painted clips
// to the front; the thread waits for more work once the queue is drained,
// until it is stopped. Thread-safe.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

class CClipWorkQueue {
 public:
  // Queues 0 .. count - 1 and clears the stop.
  void Fill(int count);
  // Ends every wait and empties the queue.
  void Stop();
  bool Stopped() const;
  // Moves the index to the front (queues it when absent), unless it is the
  // index in hand.
  void Prioritize(int index);
  // The next index, made the current one; none once stopped. Waits for work
  // while the queue is empty.
  std::optional<int> Take();
  // Waits up to the time; true when stopped meanwhile.
  bool WaitForStop(std::chrono::milliseconds time) const;

  void SetWorking(const std::wstring& title);
  // No clip in hand.
  void Idle();
  int Current() const;
  std::wstring WorkingTitle() const;

 private:
  mutable std::mutex lock_;
  mutable std::condition_variable wake_;
  std::deque<int> queue_;
  int current_ = -1;
  std::wstring title_;
  bool stopped_ = false;
};
