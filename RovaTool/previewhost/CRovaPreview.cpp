/*
 * Hosts the preview: builds the window and its track windows, places them by layout code and runs
 * the thread that feeds them. CreatePreviewParentWindow comes before StartThread, which hands the
 * stored source, the track count and the address of layout_ to the thread; the thread then calls
 * back into tracks_ for each frame. Building, teardown and the calls that reach a renderer hold
 * lock_, which nested calls take again, so it has to be re-enterable. Track count, layout and
 * per-track settings are atomics and are read without it.
 */
#include "RovaTool/previewhost/CRovaPreview.h"

#include <QImage>
#include <cstdint>

#include "platform/com/Boundary.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/ui/MessageBridge.h"

namespace {

// CreateTrackRenderer reads 10 as neither 0 nor marked with bit 0x100, so it tries the Direct3D 11
// renderer first.
constexpr INT kDefaultDeinterlaceCode = 10;
constexpr INT kDefaultPauseFieldCode = 1;

// Going through uint32 keeps a negative low half from sign-extending over the high one: Pack32(10,
// -20) is 0x0000000AFFFFFFEC.
std::uint64_t Pack32(INT high, INT low) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) | static_cast<std::uint32_t>(low);
}

}  // namespace

HRESULT CRovaPreview::Create(IRovaPreview** out, INT flags, IRovaLogger* logger) {
  return Create(out, flags, logger, LibraryRendererCreators());
}

HRESULT CRovaPreview::Create(IRovaPreview** out, INT flags, IRovaLogger* logger, TrackRendererCreators renderers) {
  return platform::CreateComObject<CRovaPreview, IRovaPreview>(
      out,
      [](CRovaPreview& preview) {
        preview.log_.Info(L"CRovaPreview::RegisterParentWindowClass()");
        return S_OK;
      },
      flags, logger, std::move(renderers));
}

PLATFORM_EXPORT HRESULT CreateRovaPreview(IRovaPreview** out, INT flags, IRovaLogger* logger) {
  return CRovaPreview::Create(out, flags, logger);
}

CRovaPreview::CRovaPreview(INT flags, IRovaLogger* logger, TrackRendererCreators renderers)
    : log_(logger),
      flags_(flags),
      renderers_(std::move(renderers)),
      thread_([this](INT track, IRovaVideoFrame* frame, INT repeated, INT inset, platform::Event* done) {
        // The index is not checked here. It holds because the thread is started with
        // tracks_.size() and DestroyWindows joins it before clearing tracks_.
        return tracks_[static_cast<std::size_t>(track)]->QueueFrame(frame, repeated, inset, done);
      }) {
  for (INT i = 0; i < kPreviewMaxTracks; ++i) {
    deinterlace_[static_cast<std::size_t>(i)] = kDefaultDeinterlaceCode;
    pauseField_[static_cast<std::size_t>(i)] = kDefaultPauseFieldCode;
  }
}

CRovaPreview::~CRovaPreview() { DestroyWindows(); }

// The faces are members of the preview and pass their counting on to it, so a face pointer keeps
// the whole preview alive.
void* CRovaPreview::FindInterface(REFIID iid) noexcept {
  if (iid == IID_IRovaPreviewAspectControl) return static_cast<IRovaPreviewAspectControl*>(&aspectFace_);
  if (iid == IID_IRovaPreview3DControl) return static_cast<IRovaPreview3DControl*>(&threeDFace_);
  if (iid == IID_IRovaPreviewRotationControl) return static_cast<IRovaPreviewRotationControl*>(&rotationFace_);
  return ComObject::FindInterface(iid);
}

HRESULT CRovaPreview::SetParentWindow(HWND parent) noexcept try {
  CAutoLock hold(&lock_);
  if (!window_) return E_FAIL;
  platform::ui::SendMessage(window_->Handle(), PWM_SETPARENT, reinterpret_cast<WPARAM>(parent), 0);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaPreview::GetWindowRect(RECT* rect) noexcept try {
  if (!rect) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!window_) return E_FAIL;
  *rect = window_->ScreenRect();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Leaves both outputs untouched on failure, which is why GetTrackRect can rely on its zeros.
bool CRovaPreview::WindowSize(LONG* width, LONG* height) {
  RECT rect{};
  if (FAILED(GetWindowRect(&rect))) return false;
  *width = rect.right - rect.left;
  *height = rect.bottom - rect.top;
  return true;
}

HRESULT CRovaPreview::GetTrackRect(INT capacity, RECT* rects, INT* count) noexcept try {
  LONG width = 0;
  LONG height = 0;
  // Without a window every track is an empty rectangle.
  (void)WindowSize(&width, &height);
  return GetPreviewTrackRects(layout_, trackCount_, width, height, capacity, rects, count);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaPreview::TrackFromPoint(INT x, INT y, INT* track) noexcept try {
  if (!track) return E_POINTER;
  LONG width = 0;
  LONG height = 0;
  if (!WindowSize(&width, &height)) return E_FAIL;
  *track = 0;
  // The point is relative to the window's top left corner, since only the window's size is passed
  // on, not its place.
  return PreviewTrackFromPoint(layout_, trackCount_, width, height, {x, y}, track);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaPreview::SetWindowPosition(INT x, INT y, INT width, INT height, INT keepAspect) noexcept try {
  CAutoLock hold(&lock_);
  if (!window_) return E_FAIL;
  // The aspect comes from the first track format found at creation; without one the rectangle is
  // used as given.
  if (keepAspect && referenceFormat_) {
    const UINT64 ratio = referenceFormat_->GetDisplayAspectRatio();
    KeepPreviewAspect(RovaPairFirst(ratio), RovaPairSecond(ratio), &x, &y, &width, &height);
  }
  platform::ui::PostMessage(window_->Handle(), PWM_SETPOSITION, static_cast<WPARAM>(Pack32(x, y)),
                            static_cast<LPARAM>(Pack32(width, height)));
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaPreview::CreatePreviewParentWindow(INT count, RovaPreviewTrackParam* params,
                                                IRovaPreviewVideoCallback* source, void* data) noexcept {
  return platform::GuardResult([&]() -> HRESULT {
    CAutoLock hold(&lock_);
    // Runs before the arguments are checked, so even a refused call leaves the earlier windows
    // gone.
    DestroyWindows();
    log_.Info(L"CRovaPreview::CreatePreviewParentWindow()");
    // The preview thread and the per-track settings have room for four.
    if (count < 0 || count > kPreviewMaxTracks) return E_INVALIDARG;
    if (count > 0 && !params) return E_POINTER;
    // QPointer does not own the window; DestroyWindows deletes it. Both callbacks capture this, so
    // the window must not outlive the preview.
    window_ = new CPreviewWnd({[this] { PlaceTracks(); }, [this] { FillTracksBlack(); }});
    // Stops at the first format present. With formats {none, B, none}, B becomes the reference and
    // tracks 0 and 2 get clones of it.
    for (INT i = 0; i < count && !referenceFormat_; ++i) referenceFormat_ = platform::ComPtr(params[i].format);
    if (!referenceFormat_) {
      log_.Error(L"no track videoinfo found");
      // The window stays, without tracks or source. A thread started now only waits for its stop.
      return S_OK;
    }
    for (INT i = 0; i < count; ++i) {
      RovaPreviewTrackParam& param = params[i];
      // The clone belongs to the caller's record.
      if (!param.format) {
        const HRESULT hr = referenceFormat_->Clone(&param.format);
        if (FAILED(hr)) return hr;
      }
      auto track = std::make_unique<CTrackWnd>(log_.Get(), renderers_);
      const auto slot = static_cast<std::size_t>(i);
      const HRESULT hr = track->RegisterWindowClass(window_->Handle(), param.format, param.device, deinterlace_[slot],
                                                    pauseField_[slot], flags_);
      if (FAILED(hr)) return hr;
      tracks_.push_back(std::move(track));
      trackCount_ = static_cast<INT>(tracks_.size());
    }
    source_ = platform::ComPtr(source);
    data_ = data;
    return S_OK;
  });
}

HRESULT CRovaPreview::DestroyWindows() noexcept try {
  CAutoLock hold(&lock_);
  // The thread goes first because its callback uses tracks_. The track windows go next, while
  // their parent still exists, as deleting a QWidget deletes its children. Layout and per-track
  // settings are kept for the next windows.
  StopThread();
  trackCount_ = 0;
  tracks_.clear();
  // Deleting the widget also nulls the QPointer, so later calls find no window and return E_FAIL.
  delete window_.data();
  source_ = nullptr;
  data_ = nullptr;
  referenceFormat_ = nullptr;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaPreview::StartThread() noexcept try {
  // The thread gets the address of layout_, not its value, so a new layout applies from the next
  // tuple. A thread already running gives E_INVALIDARG.
  return thread_.Start(source_.Get(), data_, static_cast<INT>(tracks_.size()), &layout_);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaPreview::StopThread() noexcept try {
  // Stop joins only after the current tuple's draws are done, so the black asked for next is not
  // covered by a late frame of that tuple.
  thread_.Stop();
  if (window_) platform::ui::PostMessage(window_->Handle(), PWM_FILLBLACK, 0, 0);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaPreview::SetLayout(INT code) noexcept try {
  layout_.exchange(NormalizePreviewLayout(code, trackCount_));
  PlaceTracks();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CRovaPreview::GetLayout() noexcept { return layout_; }

void CRovaPreview::PlaceTracks() {
  const INT code = layout_;
  LONG width = 0;
  LONG height = 0;
  if (!WindowSize(&width, &height)) return;
  const std::vector<RECT> rects = PreviewLayoutRects(code, trackCount_, width, height);
  // Keeps rects[i] below within range when the two counts differ.
  if (rects.size() != tracks_.size()) return;
  const INT main = PreviewMainTrack(code, trackCount_);
  const bool mainWithSmall = code >= 0 && code <= 3;
  // Both code ranges must match those in CPreviewThread::ShowOneTuple: a track hidden here is
  // queued no frame there. If track 1 is the main one under code 33, the others are hidden.
  const bool single = code >= 32 && code <= 35;
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    QWidget* widget = platform::ui::WidgetOf(tracks_[i]->Handle());
    if (!widget) continue;
    const RECT& rect = rects[i];
    const bool isMain = static_cast<INT>(i) == main;
    if (single && !isMain) {
      widget->hide();
      continue;
    }
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    widget->show();
    // The small pictures lie over the main one.
    if (mainWithSmall && isMain)
      widget->lower();
    else
      widget->raise();
  }
}

// Reached through the window's fillBlack callback, so that StopThread can ask for it by message
// from another thread.
void CRovaPreview::FillTracksBlack() {
  QImage black(1, 1, QImage::Format_RGB32);
  black.fill(Qt::black);
  // A track whose window is gone has nothing to paint.
  for (const auto& track : tracks_) (void)platform::gfx::PresentToWindow(track->Handle(), black, false);
}

// The pointer carries no reference of its own. Callers hold lock_ while using it, since
// DestroyWindows frees the track windows under that lock.
IRovaRenderer* CRovaPreview::RendererOf(INT track) noexcept {
  if (track < 0 || track >= static_cast<INT>(tracks_.size())) return nullptr;
  return tracks_[static_cast<std::size_t>(track)]->Renderer();
}

// Accepts any of the four slots, even before windows exist; CreatePreviewParentWindow reads the
// stored code when it makes the track. GetA returns this code even if the renderer refused it.
HRESULT CRovaPreview::SetA(INT track, INT code) noexcept {
  if (!IsSlot(track)) return E_FAIL;
  deinterlace_[static_cast<std::size_t>(track)] = code;
  CAutoLock hold(&lock_);
  // A renderer without deinterlacing refuses the code; it stays for the next renderer.
  if (IRovaRenderer* renderer = RendererOf(track)) (void)renderer->SetDeinterlaceMode(code);
  return S_OK;
}

INT CRovaPreview::GetA(INT track) noexcept {
  return IsSlot(track) ? deinterlace_[static_cast<std::size_t>(track)].load() : -1;
}

HRESULT CRovaPreview::SetB(INT track, INT code) noexcept {
  if (!IsSlot(track)) return E_FAIL;
  pauseField_[static_cast<std::size_t>(track)] = code;
  CAutoLock hold(&lock_);
  // A renderer without pause fields refuses the code; it stays for the next renderer.
  if (IRovaRenderer* renderer = RendererOf(track)) (void)renderer->SetPauseFieldMode(code);
  return S_OK;
}

INT CRovaPreview::GetB(INT track) noexcept {
  return IsSlot(track) ? pauseField_[static_cast<std::size_t>(track)].load() : -1;
}

HRESULT CRovaPreview::AspectFace::Set(INT track, INT value) noexcept {
  if (!IsSlot(track)) return E_FAIL;
  preview_.aspect_[static_cast<std::size_t>(track)] = value;
  return S_OK;
}

INT CRovaPreview::AspectFace::Get(INT track) noexcept {
  return IsSlot(track) ? preview_.aspect_[static_cast<std::size_t>(track)].load() : -1;
}

// Unlike SetA this needs a live track: with two tracks, track 2 gives E_INVALIDARG here but S_OK
// there. RendererOf checks the index again under the lock, as the tracks may have gone since the
// first check. The mode is not stored for later renderers.
HRESULT CRovaPreview::ThreeDFace::Set(INT track, INT mode) noexcept {
  if (track < 0 || track >= preview_.trackCount_) return E_INVALIDARG;
  CAutoLock hold(&preview_.lock_);
  IRovaRenderer* renderer = preview_.RendererOf(track);
  return renderer ? renderer->Set3DMode(mode) : E_NOINTERFACE;
}

INT CRovaPreview::ThreeDFace::Get(INT track) noexcept {
  CAutoLock hold(&preview_.lock_);
  IRovaRenderer* renderer = preview_.RendererOf(track);
  return renderer ? renderer->Get3DMode() : -1;
}

HRESULT CRovaPreview::RotationFace::Set(INT track, INT degrees) noexcept {
  if (track < 0 || track >= preview_.trackCount_) return E_INVALIDARG;
  CAutoLock hold(&preview_.lock_);
  IRovaRenderer* renderer = preview_.RendererOf(track);
  return renderer ? renderer->SetRotation(degrees) : E_NOINTERFACE;
}

// Answers 0 without a renderer, where the other getters answer -1, so 0 does not prove that the
// track exists.
INT CRovaPreview::RotationFace::Get(INT track) noexcept {
  CAutoLock hold(&preview_.lock_);
  IRovaRenderer* renderer = preview_.RendererOf(track);
  return renderer ? renderer->GetRotation() : 0;
}
