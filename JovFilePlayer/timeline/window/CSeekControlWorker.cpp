#include "JovFilePlayer/timeline/window/CSeekControlWorker.h"

#include <system_error>

#include "platform/win/Thread.h"

CSeekControlWorker::CSeekControlWorker(std::shared_ptr<TimelineClock> clock) : clock_(std::move(clock)) {}

CSeekControlWorker::~CSeekControlWorker() { Stop(); }

bool CSeekControlWorker::Start() {
  if (thread_.joinable()) return true;
  stop_.Reset();
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void CSeekControlWorker::Stop() {
  if (!thread_.joinable()) return;
  stop_.Set();
  thread_.join();
}

void CSeekControlWorker::SetPlayer(IRovaTimeLineFilePlayer* player) {
  const std::lock_guard<std::mutex> sending(sending_);
  CAutoLock hold(&lock_);
  queue_.clear();
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
}

void CSeekControlWorker::Request(INT frame) {
  CAutoLock hold(&lock_);
  queue_.push_back(frame);
  seek_.Set();
}

void CSeekControlWorker::Cancel() {
  CAutoLock hold(&lock_);
  queue_.clear();
}

void CSeekControlWorker::Run() {
  platform::SetCurrentThreadName(L"SeekControlThread");
  platform::Event* const both[] = {&stop_, &seek_};
  platform::Event* const stopOnly[] = {&stop_};
  ULONGLONG last = clock_->NowMs();
  for (;;) {
    if (clock_->WaitForAny(both, INFINITE) != WAIT_OBJECT_0 + 1) return;
    // The seek event stays set until the queue is drained: the rest of the
    // spacing is waited for on the stop event alone, so the worker sleeps
    // instead of going round while it is set.
    const ULONGLONG elapsed = clock_->NowMs() - last;
    if (elapsed < kSpacingMs && clock_->WaitForAny(stopOnly, static_cast<DWORD>(kSpacingMs - elapsed)) != WAIT_TIMEOUT)
      return;
    SendNewest();
    last = clock_->NowMs();
  }
}

void CSeekControlWorker::SendNewest() {
  const std::lock_guard<std::mutex> sending(sending_);
  INT frame = -1;
  platform::ComPtr<IRovaTimeLineFilePlayer> player;
  {
    CAutoLock hold(&lock_);
    if (!queue_.empty()) frame = queue_.back();
    queue_.clear();
    seek_.Reset();
    player = player_;
  }
  // A frame past the end is not sought: the player stays where it is.
  if (frame >= 0 && player) (void)player->SetCurrentFrame(frame, kSeekFlags);
}
