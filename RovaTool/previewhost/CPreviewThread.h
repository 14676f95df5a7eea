#pragma once
// The preview's "PreviewThread": pulls frame tuples from the frame source and
// hands each track its frame, then waits until every track has drawn before
// it reports the tuple shown and pulls the next, so the tracks of one tuple
// appear together and no track runs ahead.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "RovaPreview.h"
#include "RovaTool/previewhost/PreviewLayout.h"
#include "platform/win/Event.h"

class CPreviewThread {
 public:
  // Queues a frame (may be null) on track window track; done is signalled
  // once it is drawn.
  using QueueFrame =
      std::function<HRESULT(INT track, IRovaVideoFrame* frame, INT repeated, INT inset, platform::Event* done)>;

  explicit CPreviewThread(QueueFrame queueFrame);
  ~CPreviewThread();
  CPreviewThread(const CPreviewThread&) = delete;
  CPreviewThread& operator=(const CPreviewThread&) = delete;

  // Runs until Stop with the source, trackCount tracks and the layout code
  // the preview keeps; returns once the thread runs. E_FAIL when it cannot
  // start.
  [[nodiscard]] HRESULT Start(IRovaPreviewVideoCallback* source, void* data, INT trackCount,
                              const std::atomic<INT>* layout);
  void Stop();

 private:
  void Run();
  // Nothing when the source refuses the pull.
  void ShowOneTuple(platform::Event (&drawn)[kPreviewMaxTracks]);

  const QueueFrame queueFrame_;
  IRovaPreviewVideoCallback* source_ = nullptr;
  void* data_ = nullptr;
  INT trackCount_ = 0;
  const std::atomic<INT>* layout_ = nullptr;

  std::unique_ptr<platform::Event> stop_;
  std::thread thread_;
  std::atomic<bool> started_{false};
};
