/*
 * Runs one thread over a fixed clip snapshot. StartWorker fills the queue before the thread
 * exists; StopWorker joins before it frees the event the thread holds by raw pointer.
 */
#include "YolFileBrowser/views/ClipWorkerThread.h"

#include "platform/smb/ShareCallStop.h"

ClipWorkerThread::ClipWorkerThread(IJovLogWriter* log, std::wstring stopName)
    : log_(log), stopName_(std::move(stopName)) {}

int ClipWorkerThread::StartWorker(std::vector<platform::ComPtr<IYolClipInfo>> clips, std::function<void()> work) {
  // stop_ doubles as the running flag, and stays set until StopWorker even if the work has
  // returned.
  if (stop_) return 1;
  clips_ = std::move(clips);
  queue_.Fill(static_cast<int>(clips_.size()));
  stop_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  // A share call of the work gives up once the worker is stopped, even while
  // its server has stalled.
  thread_ = std::thread([stop = stop_.get(), work = std::move(work)] {
    const platform::smb::ShareCallStop shareCallsStop(stop);
    work();
  });
  return 0;
}

void ClipWorkerThread::StopWorker() {
  log_.Debug(L"%s() begin", stopName_.c_str());
  if (stop_) {
    stop_->Set();
    // The event alone does not wake a Take blocked on the queue; without this the join could hang.
    queue_.Stop();
    thread_.join();
    stop_.reset();
  }
  queue_.Stop();
  log_.Debug(L"%s() end", stopName_.c_str());
}

IYolClipInfo* ClipWorkerThread::ClipAt(int index) const {
  return index >= 0 && static_cast<size_t>(index) < clips_.size() ? clips_[static_cast<size_t>(index)].Get() : nullptr;
}
