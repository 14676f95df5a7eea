#include "common/codecsdk/WriteBehind.h"

#include <utility>

#include "platform/win/Thread.h"

WriteBehind::WriteBehind(WriteBlock write, std::size_t blockSize, std::size_t blocks)
    : write_(std::move(write)), blockSize_(blockSize), blocks_(blocks < 1 ? 1 : blocks) {
  thread_ = std::thread([this] { Run(); });
}

WriteBehind::~WriteBehind() {
  (void)Drain();  // on the way out: the owner asked for the failure before
  {
    const std::lock_guard hold(mutex_);
    halting_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

std::vector<std::uint8_t> WriteBehind::Take() {
  std::unique_lock hold(mutex_);
  if (free_.empty() && made_ < blocks_) {
    ++made_;
    hold.unlock();
    return std::vector<std::uint8_t>(blockSize_);
  }
  changed_.wait(hold, [this] { return !free_.empty(); });
  std::vector<std::uint8_t> block = std::move(free_.back());
  free_.pop_back();
  return block;
}

void WriteBehind::Queue(std::vector<std::uint8_t> block, std::size_t filled) {
  {
    const std::lock_guard hold(mutex_);
    queue_.push_back({std::move(block), filled});
  }
  changed_.notify_all();
}

HRESULT WriteBehind::Drain() {
  std::unique_lock hold(mutex_);
  changed_.wait(hold, [this] { return queue_.empty() && !writing_; });
  return failure_;
}

HRESULT WriteBehind::Failure() const {
  const std::lock_guard hold(mutex_);
  return failure_;
}

void WriteBehind::Run() {
  platform::SetCurrentThreadName(L"WriteBehind");
  std::unique_lock hold(mutex_);
  for (;;) {
    changed_.wait(hold, [this] { return !queue_.empty() || halting_; });
    if (queue_.empty()) return;
    Entry entry = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    const bool write = SUCCEEDED(failure_);
    hold.unlock();
    const HRESULT written = write ? write_(entry.block.data(), entry.filled) : S_OK;
    hold.lock();
    if (FAILED(written) && SUCCEEDED(failure_)) failure_ = written;
    writing_ = false;
    free_.push_back(std::move(entry.block));
    changed_.notify_all();
  }
}
