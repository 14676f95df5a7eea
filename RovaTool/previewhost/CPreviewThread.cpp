#include "RovaTool/previewhost/CPreviewThread.h"

#include <system_error>
#include <vector>

#include "RovaTool/previewhost/PreviewLayout.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Thread.h"

CPreviewThread::CPreviewThread(QueueFrame queueFrame) : queueFrame_(std::move(queueFrame)) {}

CPreviewThread::~CPreviewThread() { Stop(); }

HRESULT CPreviewThread::Start(IRovaPreviewVideoCallback* source, void* data, INT trackCount,
                              const std::atomic<INT>* layout) {
  if (thread_.joinable() || !layout || trackCount < 0 || trackCount > kPreviewMaxTracks) return E_INVALIDARG;
  source_ = source;
  data_ = data;
  trackCount_ = trackCount;
  layout_ = layout;
  started_ = false;
  try {
    stop_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
    thread_ = std::thread(&CPreviewThread::Run, this);
  } catch (const std::exception&) {
    // Without its thread the preview would show nothing while reporting success.
    stop_.reset();
    return E_FAIL;
  }
  started_.wait(false);
  return S_OK;
}

void CPreviewThread::Stop() {
  if (!stop_) return;
  stop_->Set();
  if (thread_.joinable()) thread_.join();
  stop_.reset();
}

void CPreviewThread::Run() {
  platform::SetCurrentThreadName(L"PreviewThread");
  started_ = true;
  started_.notify_one();
  // One event per track slot for the whole run, reset for each tuple.
  platform::Event drawn[kPreviewMaxTracks] = {
      platform::Event(platform::Event::ResetMode::Manual), platform::Event(platform::Event::ResetMode::Manual),
      platform::Event(platform::Event::ResetMode::Manual), platform::Event(platform::Event::ResetMode::Manual)};
  // Nothing is shown without a source, and none comes before the stop.
  if (!source_) {
    stop_->Wait();
    return;
  }
  // The source's pull sleeps until it has something to show, or for a
  // frame's time; one it refuses is asked again at once.
  while (stop_->Wait(0) == WAIT_TIMEOUT) ShowOneTuple(drawn);
}

void CPreviewThread::ShowOneTuple(platform::Event (&drawn)[kPreviewMaxTracks]) {
  const INT code = layout_->load();
  platform::ComPtr<IRovaVideoFrameTuple> tuple;
  INT repeated = 0;
  if (FAILED(source_->GetVideoFrame(tuple.ReleaseAndGetAddressOf(), 1, &repeated, data_))) return;

  const INT main = PreviewMainTrack(code, trackCount_);
  const bool mainWithSmall = code >= 0 && code <= 3;
  const bool single = code >= 32 && code <= 35;
  std::vector<platform::Event*> waits;
  for (INT i = 0; i < trackCount_; ++i) {
    if (single && i != main) continue;
    const INT inset = mainWithSmall && i != main ? 2 : 0;
    platform::ComPtr<IRovaVideoFrame> frame;
    // A track the tuple holds no frame for is queued without one.
    if (tuple) (void)tuple->GetAt(i, frame.ReleaseAndGetAddressOf());
    drawn[i].Reset();
    waits.push_back(&drawn[i]);
    // A track that refuses the frame will never signal: nothing to wait for.
    if (FAILED(queueFrame_(i, frame.Get(), repeated, inset, &drawn[i]))) drawn[i].Set();
  }
  // One after the other: a wait on all of them would wake at each track's
  // draw, where this wakes only for a track still drawing when the ones
  // before it are done. Nothing resets them meanwhile.
  for (platform::Event* wait : waits) wait->Wait();
  source_->FrameShown();
}
