#pragma once
// The hand-over of a section's frames from the encode thread to the queue
// thread ("EncodeQueueThread"): a pool of 16 frames, each read frame's
// pixels swapped into a free one and queued with its index, the queue
// thread running the pipeline over each in order and giving it back. At
// most 16 frames are in flight; the reading side waits for a free one.
//
// Threads: QueueFrame from the encode thread; the processor runs on the
// queue thread; CreateEncodeQueueThread and StopEncodeQueueThread from the
// encode thread. The pool and the queue are guarded by one lock, held only
// while an entry moves.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "RovaTool.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CEncodeFrameQueue {
 public:
  using Processor = std::function<HRESULT(IRovaVideoFrame*)>;

  explicit CEncodeFrameQueue(const CTeskLog& log) : log_(log) {}
  ~CEncodeFrameQueue() { StopEncodeQueueThread(); }
  CEncodeFrameQueue(const CEncodeFrameQueue&) = delete;
  CEncodeFrameQueue& operator=(const CEncodeFrameQueue&) = delete;

  // The pool of frames in format and the queue thread over process.
  [[nodiscard]] HRESULT CreateEncodeQueueThread(IRovaVideoInfo* format, IRovaLogger* mediaLogger, Processor process);
  // Moves frame's pixels into a free pool frame (frame gets that frame's
  // buffer back) and queues it with index under the index key. E_ABORT
  // when stop is set, the queue's failure once the pipeline failed.
  [[nodiscard]] HRESULT QueueFrame(IRovaVideoFrame* frame, INT index, platform::Event& stop);
  // Lets the queue thread finish every queued frame and end.
  void StopEncodeQueueThread();
  // The first failure of the pipeline, S_OK while there is none.
  [[nodiscard]] HRESULT Error() const { return error_.load(); }

 private:
  void Run();

  const CTeskLog& log_;
  Processor process_;
  std::mutex lock_;
  std::condition_variable queued_;  // a frame was queued, or the thread is to end
  // A frame went back to the pool.
  platform::Event freed_{platform::Event::ResetMode::Automatic};
  std::deque<platform::ComPtr<IRovaVideoFrame>> free_;
  std::deque<platform::ComPtr<IRovaVideoFrame>> queue_;
  bool ending_ = false;
  std::atomic<HRESULT> error_{S_OK};
  std::thread thread_;
};
