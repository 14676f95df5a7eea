// The preview of the timeline player: its creation with the playback
// engine, the window operations, the layout and the per-track settings.

#include <algorithm>

#include "RovaPlayer/timeline/CTimeLineFilePlayer.h"
#include "RovaPlayer/timeline/OpenFlags.h"
#include "platform/com/Boundary.h"

namespace {

constexpr INT kQueueDepth = 64;

}  // namespace

template <typename Control>
platform::ComPtr<Control> CTimeLineFilePlayer::PreviewControl() noexcept {
  platform::ComPtr<Control> control;
  if (preview_)
    (void)preview_->QueryInterface(platform::IidOf<Control>(),
                                   reinterpret_cast<void**>(control.ReleaseAndGetAddressOf()));
  return control;
}

template <typename Control>
HRESULT CTimeLineFilePlayer::SetTrackPreviewValue(INT track, INT value) {
  CAutoLock lock(&PlayerLock());
  if (!preview_ || !IsBuiltTrack(track)) return E_INVALIDARG;
  auto control = PreviewControl<Control>();
  if (!control) return E_NOINTERFACE;
  const HRESULT hr = control->Set(track, value);
  if (FAILED(hr)) return hr;
  (void)tracks_[static_cast<size_t>(track)].reader->ReleaseCachedFrame();  // S_OK
  (void)RefreshDisplay(1);  // the setting holds whether or not a picture is redrawn
  return S_OK;
}

HRESULT CTimeLineFilePlayer::CreatePreview() noexcept try {
  CAutoLock lock(&PlayerLock());
  if (!outputFormat_) return E_FAIL;
  if (preview_) return S_FALSE;
  platform::ComPtr<IRovaPreview> preview;
  HRESULT hr = makePreview_(preview.ReleaseAndGetAddressOf(), PreviewCreationFlags(openFlags_), logger_);
  if (FAILED(hr)) return hr;
  preview_ = preview;
  // The preview refuses only a track past its four slots, which are these.
  if (auto aspect = PreviewControl<IRovaPreviewAspectControl>())
    for (INT track = 0; track < kTrackSlots; ++track) (void)aspect->Set(track, aspect_[static_cast<size_t>(track)]);
  if (auto field = PreviewControl<IRovaPreviewFieldControl>()) {
    for (INT track = 0; track < kTrackSlots; ++track)
      (void)field->SetA(track, deinterlace_[static_cast<size_t>(track)]);
    for (INT track = 0; track < kTrackSlots; ++track) (void)field->SetB(track, pauseField_[static_cast<size_t>(track)]);
  }

  const INT trackCount = static_cast<INT>(tracks_.size());
  // The thread that renders a position reads one of its tracks itself.
  hr = CreateRovaThreadPool(workers_.ReleaseAndGetAddressOf(), std::max(trackCount - 1, 0), logger_);
  if (SUCCEEDED(hr)) {
    audioBlocks_ = std::make_unique<TimelineAudioBlocks>(logger_);
    hr = audioBlocks_->Initialize();
  }

  std::vector<platform::ComPtr<IRovaVideoInfo>> formats;
  std::vector<RovaPreviewTrackParam> params;
  for (size_t track = 0; SUCCEEDED(hr) && track < tracks_.size(); ++track) {
    platform::ComPtr<IRovaVideoInfo> format;
    if (IRovaVideoInfo* own = tracks_[track].reader->TrackFormat()) hr = own->Clone(format.ReleaseAndGetAddressOf());
    formats.push_back(format);
    params.push_back(RovaPreviewTrackParam{format.Get(), slots_[track].device.Get()});
  }
  if (SUCCEEDED(hr))
    hr = makeOutput_
             ? CreatePlaybackEngine(engine_.ReleaseAndGetAddressOf(), preview_.Get(), params, logger_, makeOutput_)
             : CreatePlaybackEngine(engine_.ReleaseAndGetAddressOf(), preview_.Get(), params, logger_);
  // A new preview starts with no peak held from an earlier one.
  if (SUCCEEDED(hr)) ResetHolds();
  if (SUCCEEDED(hr)) hr = engine_->SetQueueDepth(kQueueDepth);
  if (SUCCEEDED(hr)) hr = engine_->Start();
  if (SUCCEEDED(hr)) hr = SetEngine(engine_.Get());
  if (SUCCEEDED(hr)) {
    UINT64 rate = outputFormat_->GetFrameRate();
    SetOutputFrameRate(static_cast<UINT>(RovaPairFirst(rate)), static_cast<UINT>(RovaPairSecond(rate)));
    // The engine made the preview's window, the one thing the parent needs.
    if (parent_) (void)preview_->SetParentWindow(parent_);
    // A watch thread that cannot start leaves nothing running behind it.
    hr = StartWatchThreads();
  }
  if (FAILED(hr)) Close();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::Close() noexcept try {
  // The watch threads take the main lock to notify: they end before it is
  // taken here.
  StopWatchThreads();
  CAutoLock lock(&PlayerLock());
  (void)CFilePlayerBase::Stop();       // S_OK
  (void)SetEngine(nullptr);            // S_OK
  if (engine_) (void)engine_->Stop();  // E_FAIL for an engine that never started
  // The preview lets go of the engine, its frame source, when its windows
  // go: the engine must not end there, under the preview's lock, as the
  // engine takes its own lock before the preview's.
  if (preview_) preview_->DestroyWindows();
  engine_ = nullptr;
  preview_ = nullptr;
  workers_ = nullptr;
  DropTracks();
  minimumTrackCount_ = 0;
  selection_.clear();
  audioBlocks_.reset();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CTimeLineFilePlayer::DropTracks() {
  for (auto& slot : slots_) {
    slot.files.clear();
    slot.device = nullptr;
  }
  tracks_.clear();
}

HRESULT CTimeLineFilePlayer::SetParentWindow(HWND parent) noexcept try {
  CAutoLock lock(&PlayerLock());
  parent_ = parent;
  // A preview without a window yet takes the parent kept here once it has one.
  if (preview_) (void)preview_->SetParentWindow(parent);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::SetPreviewPosition(INT x, INT y, INT width, INT height) noexcept try {
  CAutoLock lock(&PlayerLock());
  if (!preview_) return E_INVALIDARG;
  previewRect_ = RECT{x, y, x + width, y + height};
  return preview_->SetWindowPosition(x, y, width, height, 1);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::GetPreviewWindowRect(RECT* rect) noexcept try {
  CAutoLock lock(&PlayerLock());
  if (!preview_) return E_FAIL;
  return preview_->GetWindowRect(rect);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::TrackFromPoint(INT x, INT y, INT* track) noexcept {
  if (!preview_) return E_FAIL;
  return preview_->TrackFromPoint(x, y, track);
}

HRESULT CTimeLineFilePlayer::SetLayout(INT code) noexcept try {
  CAutoLock lock(&PlayerLock());
  const INT trackCount = static_cast<INT>(tracks_.size());
  if (code != ROVA_PREVIEW_LAYOUT_EQUAL_SPLIT) {
    const INT group = code & ~0xF;
    const bool known = (group == 0 || group == 16 || group == 32) && (code & 0xF) < 4;
    if (!known)
      code = 0;
    else if ((code & 0xF) >= trackCount)
      code = group;
  }
  layout_ = code;
  (void)RefreshDisplay(1);  // the layout holds whether or not a picture is redrawn
  if (preview_) preview_->SetLayout(code);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CTimeLineFilePlayer::GetLayout() noexcept { return layout_; }

HRESULT CTimeLineFilePlayer::Set3DMode(INT track, INT mode) noexcept try {
  return SetTrackPreviewValue<IRovaPreview3DControl>(track, mode);
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CTimeLineFilePlayer::Get3DMode(INT track) noexcept {
  auto control = PreviewControl<IRovaPreview3DControl>();
  if (!control || !IsBuiltTrack(track)) return -1;
  return control->Get(track);
}

HRESULT CTimeLineFilePlayer::SetTrackRotation(INT track, INT degrees) noexcept try {
  return SetTrackPreviewValue<IRovaPreviewRotationControl>(track, degrees);
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CTimeLineFilePlayer::GetTrackRotation(INT track) noexcept {
  auto control = PreviewControl<IRovaPreviewRotationControl>();
  if (!control || !IsBuiltTrack(track)) return 0;
  return control->Get(track);
}

HRESULT CTimeLineFilePlayer::SetTrackAspect(INT track, INT mode) noexcept {
  if (track < 0 || track >= kTrackSlots) return E_INVALIDARG;
  aspect_[static_cast<size_t>(track)] = mode;
  // The track is one of the preview's slots; a preview without a window has
  // no position to keep the new aspect in.
  if (auto control = PreviewControl<IRovaPreviewAspectControl>()) {
    (void)control->Set(track, mode);
    (void)preview_->SetWindowPosition(previewRect_.left, previewRect_.top, previewRect_.right - previewRect_.left,
                                      previewRect_.bottom - previewRect_.top, 1);
  }
  return S_OK;
}

HRESULT CTimeLineFilePlayer::SetTrackDeinterlace(INT track, INT code) noexcept {
  if (track < 0 || track >= kTrackSlots) return E_INVALIDARG;
  deinterlace_[static_cast<size_t>(track)] = code;
  if (auto control = PreviewControl<IRovaPreviewFieldControl>()) (void)control->SetA(track, code);  // one of its slots
  return S_OK;
}

HRESULT CTimeLineFilePlayer::SetTrackPauseField(INT track, INT code) noexcept {
  if (track < 0 || track >= kTrackSlots) return E_INVALIDARG;
  pauseField_[static_cast<size_t>(track)] = code;
  if (auto control = PreviewControl<IRovaPreviewFieldControl>()) (void)control->SetB(track, code);  // one of its slots
  return S_OK;
}
