/*
 * Circulates a fixed set of frames between free_ and queue_. QueueFrame takes a free frame, swaps
 * the caller's pixel buffer into it and queues it; Run takes it out, hands it to the processor and
 * returns it to free_. The condition variable queued_ wakes the queue thread, and the event freed_
 * wakes a reader that found no free frame. A processor failure is kept in error_, which makes
 * later QueueFrame calls fail.
 */
#include "JovExEncode/encoderun/CEncodeFrameQueue.h"

#include "JovExEncode/videopipeline/CFramePipeline.h"
#include "platform/win/Thread.h"

namespace {

constexpr int kPoolFrames = 16;
constexpr DWORD kSlowWaitMs = 60000;

}  // namespace

HRESULT CEncodeFrameQueue::CreateEncodeQueueThread(IRovaVideoInfo* format, IRovaLogger* mediaLogger,
                                                   Processor process) {
  // An earlier thread must be joined first: the pool is rebuilt below, and assigning to a
  // std::thread that is still joinable ends the program.
  StopEncodeQueueThread();
  {
    const std::lock_guard guard(lock_);
    free_.clear();
    queue_.clear();
    ending_ = false;
    for (int i = 0; i < kPoolFrames; ++i) {
      platform::ComPtr<IRovaVideoFrame> frame;
      if (const HRESULT hr = CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, mediaLogger);
          FAILED(hr))
        return hr;
      free_.push_back(frame);
    }
  }
  // Reset before the thread starts, because Run skips the processor while error_ holds a failure.
  error_ = S_OK;
  process_ = std::move(process);
  thread_ = std::thread(&CEncodeFrameQueue::Run, this);
  return S_OK;
}

HRESULT CEncodeFrameQueue::QueueFrame(IRovaVideoFrame* frame, INT index, platform::Event& stop) {
  platform::ComPtr<IRovaVideoFrame> pooled;
  // The order matters: stop is index 0, so WAIT_OBJECT_0 below means stop, also when both events
  // are set.
  platform::Event* const wakers[] = {&stop, &freed_};
  for (;;) {
    if (stop.Wait(0) == WAIT_OBJECT_0) return E_ABORT;
    // Checked on each round, so a reader that was waiting when the pipeline failed sees the
    // failure once a returned frame wakes it.
    if (FAILED(error_.load())) return error_.load();
    {
      const std::lock_guard guard(lock_);
      if (!free_.empty()) {
        pooled = free_.front();
        free_.pop_front();
        break;
      }
    }
    // A frame given back since the look has left the event set.
    const DWORD woken = platform::WaitForMultipleEvents(wakers, false, kSlowWaitMs);
    if (woken == WAIT_OBJECT_0) return E_ABORT;
    if (woken == WAIT_FAILED) return E_OUTOFMEMORY;  // the only way a wait on two events fails
    // A timeout is only logged; the loop then looks again and goes on waiting.
    if (woken == WAIT_TIMEOUT) log_.Error(L"QueueDecodeVideoFrame() get free buffer too slow");
  }
  // The pool frame takes the read frame's format and pixels; the read frame
  // takes the pool frame's buffer for its next picture. No pixel is copied.
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = frame->GetVideoInfo(format.ReleaseAndGetAddressOf());
  const auto reshaped = platform::QueryAs<IRovaVideoFrame2>(pooled.Get());
  const auto pooledMemory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(pooled.Get());
  const auto frameMemory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  if (SUCCEEDED(hr))
    hr = reshaped && pooledMemory && frameMemory ? reshaped->ChangeFormat(format.Get()) : E_NOINTERFACE;
  platform::ComPtr<IRovaBuffer> pixels, spare;
  if (SUCCEEDED(hr)) hr = frameMemory->GetBuffer(pixels.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = pooledMemory->ExchangeBuffer(pixels.Get(), spare.ReleaseAndGetAddressOf());
  // The spare buffer still has the length of an older picture, so it is set to the length of the
  // one just handed over before the reader's frame takes it.
  if (SUCCEEDED(hr) && spare) {
    hr = spare->SetLength(pixels->GetLength());
    if (SUCCEEDED(hr)) hr = frameMemory->ExchangeBuffer(spare.Get(), nullptr);
  }
  platform::ComPtr<IRovaUserData> data;
  if (SUCCEEDED(hr)) hr = pooled->GetUserData(data.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = data->SetValue(kFrameIndexKey, static_cast<UINT64>(index));
  {
    const std::lock_guard guard(lock_);
    // The pool frame goes back on failure too, or each failed call would leave the pool one frame
    // smaller.
    if (FAILED(hr)) {
      free_.push_back(pooled);
      return hr;
    }
    queue_.push_back(pooled);
  }
  queued_.notify_one();
  return S_OK;
}

void CEncodeFrameQueue::Run() {
  platform::SetCurrentThreadName(L"EncodeQueueThread");
  log_.Info(L"EncodeQueueThread() start");
  for (;;) {
    platform::ComPtr<IRovaVideoFrame> frame;
    {
      std::unique_lock hold(lock_);
      queued_.wait(hold, [this] { return !queue_.empty() || ending_; });
      // The end is taken only once the queue is empty, so frames queued before the stop are still
      // worked off.
      if (queue_.empty()) {
        log_.Info(L"encode queue thread stop command detected");
        break;
      }
      frame = queue_.front();
      queue_.pop_front();
    }
    // After a failure the rest of the queue is let go unencoded: the run
    // ends with that failure.
    if (SUCCEEDED(error_.load())) {
      const HRESULT hr = process_(frame.Get());
      if (FAILED(hr)) error_ = hr;
    }
    {
      const std::lock_guard guard(lock_);
      free_.push_back(frame);
    }
    // Set after the frame is back in free_: the event resets itself on waking one waiter, so
    // setting it earlier could wake the reader to an empty pool and lose the signal.
    freed_.Set();
  }
  log_.Info(L"EncodeQueueThread() end");
}

// Leaves error_ as it is, so Error() still tells the outcome after the thread has ended; the next
// create resets it.
void CEncodeFrameQueue::StopEncodeQueueThread() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard guard(lock_);
    ending_ = true;
  }
  queued_.notify_one();
  // Joined without the lock, which Run needs to take out and give back its remaining frames.
  thread_.join();
  const std::lock_guard guard(lock_);
  free_.clear();
  queue_.clear();
}
