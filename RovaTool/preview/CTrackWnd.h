#pragma once
// One track's window in the preview: a child present target of the preview
// window that owns the track's renderer, its image overlay window and the
// render thread "TrackPreviewThread", which draws the frame the preview
// thread queued and then signals the preview thread. Mouse input on it goes
// on to the parent window in the parent's coordinates. Made, set up, closed
// and destroyed on the UI thread; QueueFrame may come from any thread.

#include <QPointer>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "RovaTool/preview/CImageOverlayWnd.h"
#include "RovaTool/preview/TrackRendererChoice.h"
#include "platform/gfx/PresentTarget.h"

class CTrackWnd {
 public:
  CTrackWnd(IRovaLogger* logger, TrackRendererCreators creators);
  ~CTrackWnd();
  CTrackWnd(const CTrackWnd&) = delete;
  CTrackWnd& operator=(const CTrackWnd&) = delete;

  // The window, its renderer, the overlay window and the render thread.
  [[nodiscard]] HRESULT RegisterWindowClass(HWND parent, IRovaVideoInfo* trackFormat, ID3D11Device* device,
                                            INT deinterlaceCode, INT pauseFieldCode, INT flags);
  // The window and its renderer.
  [[nodiscard]] HRESULT CreateTrackWindow(HWND parent, IRovaVideoInfo* trackFormat, ID3D11Device* device,
                                          INT deinterlaceCode, INT pauseFieldCode, INT flags);
  // frame may be null. done is signalled once the frame is drawn, or at once
  // (S_FALSE) when the window is closed.
  [[nodiscard]] HRESULT QueueFrame(IRovaVideoFrame* frame, INT repeated, INT inset, platform::Event* done);
  void StopThread();
  // Stops drawing and lets go of the window, overlay and renderer; the
  // preview's frames after it are not drawn.
  void Close();

  IRovaRenderer* Renderer() const noexcept { return renderer_.Get(); }
  HWND Handle() const;
  CImageOverlayWnd* Overlay() const { return overlay_.get(); }

  // How many track windows live.
  static LONG LiveWindows();

 private:
  struct QueuedFrame {
    platform::ComPtr<IRovaVideoFrame> frame;
    INT repeated = 0;
    INT inset = 0;
    platform::Event* done = nullptr;
  };

  void Run();

  const CRovaLog log_;
  const TrackRendererCreators creators_;
  QPointer<platform::gfx::PresentTarget> window_;
  platform::ComPtr<IRovaRenderer> renderer_;
  std::unique_ptr<CImageOverlayWnd> overlay_;
  bool counted_ = false;

  platform::Event stop_{platform::Event::ResetMode::Manual};
  platform::Event frameReady_{platform::Event::ResetMode::Automatic};
  std::thread worker_;
  std::atomic<bool> started_{false};

  std::mutex queueLock_;
  bool closed_ = false;
  QueuedFrame queued_;
};
