#include "RovaTool/preview/CTrackWnd.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <system_error>

#include "RovaVideoFrame.h"
#include "platform/ui/InputMessage.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

namespace {

std::mutex liveLock;
LONG liveWindows = 0;

// The frame's user-data key that says whether the picture was decoded for
// the current position (0: the track is hidden).
constexpr INT kCurrentPictureKey = 1001;

// The cast through 16 bits keeps a negative coordinate from spilling into the other half: (-1, 2)
// gives 0x2FFFF, low word 0xFFFF and high word 2.
LPARAM PackWords(int low, int high) {
  const auto word = [](int value) { return static_cast<std::uint32_t>(static_cast<std::uint16_t>(value)); };
  return static_cast<LPARAM>(word(low) | (word(high) << 16));
}

// The present target of a track, whose mouse input the parent window gets
// too, at the parent's coordinates.
class TrackWidget final : public platform::gfx::PresentTarget {
 public:
  explicit TrackWidget(QWidget* parent) : PresentTarget(parent) {}

 protected:
  bool event(QEvent* event) override {
    ForwardMouse(*event);
    return PresentTarget::event(event);
  }

 private:
  void ForwardMouse(const QEvent& event) {
    const std::optional<MSG> message = platform::ui::InputMessageOf(*this, event);
    // The casts below rely on this check: past it, the event is taken to be either a wheel event
    // or another mouse event.
    if (!message || message->message < WM_MOUSEMOVE || message->message > WM_MOUSEHWHEEL || !parentWidget()) return;
    QPoint position;
    if (event.type() == QEvent::Wheel)
      position = static_cast<const QWheelEvent&>(event).position().toPoint();
    else
      position = static_cast<const QMouseEvent&>(event).position().toPoint();
    const QPoint inParent = mapToParent(position);
    platform::ui::PostMessage(platform::ui::HandleOf(parentWidget()), message->message, message->wParam,
                              PackWords(inParent.x(), inParent.y()));
  }
};

}  // namespace

CTrackWnd::CTrackWnd(IRovaLogger* logger, TrackRendererCreators creators)
    : log_(logger), creators_(std::move(creators)) {}

CTrackWnd::~CTrackWnd() {
  Close();
  if (counted_) {
    std::lock_guard lock(liveLock);
    --liveWindows;
  }
}

LONG CTrackWnd::LiveWindows() {
  std::lock_guard lock(liveLock);
  return liveWindows;
}

// The QPointer turns null when Qt deletes the widget along with its parent, and the handle is then
// null too.
HWND CTrackWnd::Handle() const { return window_ ? window_->Handle() : nullptr; }

HRESULT CTrackWnd::RegisterWindowClass(HWND parent, IRovaVideoInfo* trackFormat, ID3D11Device* device,
                                       INT deinterlaceCode, INT pauseFieldCode, INT flags) {
  log_.Info(L"CTrackWnd::RegisterWindowClass()");
  if (!counted_) {
    std::lock_guard lock(liveLock);
    ++liveWindows;
    counted_ = true;
  }
  HRESULT hr = CreateTrackWindow(parent, trackFormat, device, deinterlaceCode, pauseFieldCode, flags);
  if (FAILED(hr)) return hr;
  overlay_ = std::make_unique<CImageOverlayWnd>(log_.Get(), trackFormat);
  hr = overlay_->RegisterWindowClass(window_->Handle());
  if (FAILED(hr)) return hr;

  StopThread();
  started_ = false;
  stop_.Reset();
  try {
    worker_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // A render thread that cannot start must not leave its creator waiting.
    return E_FAIL;
  }
  started_.wait(false);
  return S_OK;
}

HRESULT CTrackWnd::CreateTrackWindow(HWND parent, IRovaVideoInfo* trackFormat, ID3D11Device* device,
                                     INT deinterlaceCode, INT pauseFieldCode, INT flags) {
  log_.Info(L"CTrackWnd::CreateTrackWindow()");
  QWidget* parentWidget = platform::ui::WidgetOf(parent);
  if (!parentWidget || !trackFormat) {
    log_.Error(L"CreateWindow() failed");
    return E_FAIL;
  }
  delete window_.data();
  window_ = new TrackWidget(parentWidget);
  window_->setGeometry(0, 0, 1, 1);
  window_->show();
  renderer_ = nullptr;
  return CreateTrackRenderer(creators_, log_,
                             {device, window_->Handle(), trackFormat, deinterlaceCode, pauseFieldCode, flags},
                             renderer_.ReleaseAndGetAddressOf());
}

HRESULT CTrackWnd::QueueFrame(IRovaVideoFrame* frame, INT repeated, INT inset, platform::Event* done) {
  platform::ComPtr<IRovaVideoFrame> shown(frame);
  if (shown) {
    platform::ComPtr<IRovaUserData> userData;
    UINT64 current = 0;
    if (SUCCEEDED(shown->GetUserData(userData.ReleaseAndGetAddressOf())) && userData &&
        SUCCEEDED(userData->GetValue(kCurrentPictureKey, &current)) && current == 0)
      shown = nullptr;
  }
  // The first overlay of the frame's list, null for an empty list; a frame
  // without a list leaves the overlay as it is.
  bool overlayGiven = false;
  const RovaImageOverlayParam* param = nullptr;
  platform::ComPtr<IRovaImageOverlay> first;
  if (shown) {
    if (const auto overlays = platform::QueryAs<IRovaVideoFrameOverlayControl>(shown.Get())) {
      overlayGiven = true;
      if (overlays->GetCount() > 0 && SUCCEEDED(overlays->GetAt(0, first.ReleaseAndGetAddressOf())) && first &&
          FAILED(first->GetParam(&param)))
        param = nullptr;
    }
  }
  platform::Event* skipped = nullptr;
  {
    std::lock_guard lock(queueLock_);
    if (closed_) {
      if (done) done->Set();
      return S_FALSE;
    }
    // Setting an overlay only queues it for the overlay's own thread.
    if (overlayGiven && overlay_) (void)overlay_->SetOverlay(param);
    // A frame replaced before it was drawn is not drawn; its waiter is told.
    skipped = queued_.done;
    queued_ = {std::move(shown), repeated, inset, done};
  }
  if (skipped) skipped->Set();
  frameReady_.Set();
  return S_OK;
}

void CTrackWnd::StopThread() {
  if (!worker_.joinable()) return;
  stop_.Set();
  worker_.join();
}

void CTrackWnd::Close() {
  {
    std::lock_guard lock(queueLock_);
    // From here on QueueFrame refuses frames, so nothing enters the slot after it is emptied
    // below.
    closed_ = true;
  }
  StopThread();
  QueuedFrame left;
  {
    std::lock_guard lock(queueLock_);
    left = std::exchange(queued_, {});
  }
  // A frame queued but not drawn must not keep its preview thread waiting.
  if (left.done) left.done->Set();
  overlay_.reset();
  delete window_.data();
  renderer_ = nullptr;
}

void CTrackWnd::Run() {
  platform::SetCurrentThreadName(L"TrackPreviewThread");
  started_ = true;
  started_.notify_one();
  platform::Event* events[]{&stop_, &frameReady_};
  while (platform::WaitForMultipleEvents(events, false, INFINITE) == WAIT_OBJECT_0 + 1) {
    QueuedFrame frame;
    {
      std::lock_guard lock(queueLock_);
      frame = std::exchange(queued_, {});
    }
    // A picture that cannot be drawn is passed over; the next one tries
    // again.
    (void)renderer_->RenderFrame(frame.frame.Get(), static_cast<UINT>(frame.repeated), static_cast<UINT>(frame.inset));
    if (frame.done) frame.done->Set();
  }
}
