/*
 * Passes clip indexes from the view to one worker under a single mutex. Take and WaitForStop sleep
 * on the same condition variable, which Stop and Prioritize signal. A stop lasts until the next
 * Fill.
 */
#include "YolFileBrowser/views/ClipWorkQueue.h"

#include <algorithm>

void CClipWorkQueue::Fill(int count) {
  std::lock_guard<std::mutex> held(lock_);
  queue_.clear();
  for (int i = 0; i < count; ++i) queue_.push_back(i);
  stopped_ = false;
  current_ = -1;
  title_.clear();
}

void CClipWorkQueue::Stop() {
  {
    std::lock_guard<std::mutex> held(lock_);
    stopped_ = true;
    queue_.clear();
  }
  wake_.notify_all();
}

bool CClipWorkQueue::Stopped() const {
  std::lock_guard<std::mutex> held(lock_);
  return stopped_;
}

void CClipWorkQueue::Prioritize(int index) {
  {
    std::lock_guard<std::mutex> held(lock_);
    // The clip in hand is not queued again, so a repaint does not make it run twice.
    if (index == current_) return;
    if (const auto found = std::find(queue_.begin(), queue_.end(), index); found != queue_.end()) queue_.erase(found);
    queue_.push_front(index);
  }
  wake_.notify_all();
}

std::optional<int> CClipWorkQueue::Take() {
  std::unique_lock<std::mutex> held(lock_);
  // Cleared before the wait, so that a sleeping worker reports no clip in hand.
  current_ = -1;
  title_.clear();
  wake_.wait(held, [&] { return stopped_ || !queue_.empty(); });
  // Stop wins even if Prioritize has queued an index since.
  if (stopped_) return std::nullopt;
  current_ = queue_.front();
  queue_.pop_front();
  return current_;
}

bool CClipWorkQueue::WaitForStop(std::chrono::milliseconds time) const {
  std::unique_lock<std::mutex> held(lock_);
  // The predicate keeps a Prioritize signal from ending the pause early.
  return wake_.wait_for(held, time, [&] { return stopped_; });
}

void CClipWorkQueue::SetWorking(const std::wstring& title) {
  std::lock_guard<std::mutex> held(lock_);
  // A blank stands in for an empty title, because an empty string means idle.
  title_ = title.empty() ? L" " : title;
}

void CClipWorkQueue::Idle() {
  std::lock_guard<std::mutex> held(lock_);
  current_ = -1;
  title_.clear();
}

int CClipWorkQueue::Current() const {
  std::lock_guard<std::mutex> held(lock_);
  return current_;
}

std::wstring CClipWorkQueue::WorkingTitle() const {
  std::lock_guard<std::mutex> held(lock_);
  return title_;
}
