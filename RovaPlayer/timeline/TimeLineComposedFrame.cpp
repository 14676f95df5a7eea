// The composed picture: every track's picture laid out as the preview shows
// it, for the host to save or print.

#include <vector>

#include "RovaPlayer/timeline/CTimeLineFilePlayer.h"
#include "RovaPlayer/timeline/TrackPictureDraw.h"
#include "RovaStretch.h"
#include "common/media/RgbFourCC.h"
#include "platform/com/Boundary.h"

namespace {

// The three constants cut the layout codes into groups whose offset is a track: 0 to 3
// picture-in-picture, 16 to 19 a main picture beside the others, 32 to 35 one track alone. Code 18
// so means track 2 as main.
constexpr INT kPictureInPictureEnd = 4;
constexpr INT kMainPreview = 16;
constexpr INT kSingleTrack = 32;
constexpr INT kBorder = 2;
constexpr INT kStretchWhole = 2;

// A code outside the three groups gives track 0. The result can still exceed the tracks that were
// built, so the caller has to bound it.
INT MainTrackOf(INT layout) {
  if (layout >= 0 && layout < kPictureInPictureEnd) return layout;
  if (layout >= kMainPreview && layout < kMainPreview + 4) return layout - kMainPreview;
  if (layout >= kSingleTrack && layout < kSingleTrack + 4) return layout - kSingleTrack;
  return 0;
}

// Control is a preview interface with a per-track Get. A preview that does not offer it counts as
// the setting 0, so the picture is still drawn.
template <typename Control>
INT TrackSetting(IRovaPreview* preview, INT track) {
  platform::ComPtr<Control> control;
  if (FAILED(preview->QueryInterface(platform::IidOf<Control>(),
                                     reinterpret_cast<void**>(control.ReleaseAndGetAddressOf()))) ||
      !control)
    return 0;
  return control->Get(track);
}

}  // namespace

// Pushes exactly one entry per track, null where nothing could be read, so that an index into
// pictures is also a track number. The size is that of the tallest track format, the earlier track
// on a tie, even if that track's own picture then fails.
HRESULT CTimeLineFilePlayer::DecodeComposedTracks(INT frame, std::vector<platform::ComPtr<IRovaVideoFrame>>* pictures,
                                                  UINT64* size) {
  INT tallest = 0;
  bool any = false;
  for (const BuiltTrack& track : tracks_) {
    platform::ComPtr<IRovaVideoFrame> picture;
    IRovaVideoInfo* own = track.reader->TrackFormat();
    if (own) {
      if (own->GetHeight() > tallest) {
        tallest = own->GetHeight();
        *size = own->GetSize();
      }
      platform::ComPtr<IRovaVideoInfo> format;
      HRESULT hr = own->Clone(format.ReleaseAndGetAddressOf());
      if (SUCCEEDED(hr)) hr = format->SetFourCC(VideoFourCC_AYUV);
      if (SUCCEEDED(hr)) hr = CreateRovaSystemMemoryVideoFrame(picture.ReleaseAndGetAddressOf(), format.Get(), logger_);
      // Positions run in sixteenths of a frame: frame 10 is read at 160 with a step of one whole
      // frame. Widening before the product keeps large frame numbers from overflowing.
      if (SUCCEEDED(hr))
        hr = track.reader->ReadFrame(INT64{frame} * 16, VideoFourCC_AYUV, picture.Get(), 16, DecodeFlags());
      if (FAILED(hr)) picture = nullptr;
    }
    any = any || picture;
    pictures->push_back(picture);
  }
  return any ? S_OK : E_FAIL;
}

// Scales the preview's track rectangles from window pixels to a picture of the given size. In a
// 960 by 540 window and a 1920 by 1080 picture, a left edge of 480 becomes 1920 * 480 / 960 = 960.
// Multiplying first, in 64 bits, keeps the precision that dividing first would lose.
std::vector<RECT> CTimeLineFilePlayer::ComposedRectangles(UINT64 size) {
  const INT64 width = RovaPairFirst(size);
  const INT64 height = RovaPairSecond(size);
  std::vector<RECT> rectangles(tracks_.size(), RECT{0, 0, 0, 0});
  RECT window{};
  RECT tracks[kTrackSlots]{};
  INT count = 0;
  if (FAILED(preview_->GetWindowRect(&window))) return rectangles;
  // A layout the preview cannot lay out leaves the count 0: every track an
  // empty rectangle.
  (void)preview_->GetTrackRect(kTrackSlots, tracks, &count);
  // Both sides are rounded down to even, so a window 961 wide is scaled as 960.
  const INT64 w2 = (INT64{window.right} - window.left) / 2 * 2;
  const INT64 h2 = (INT64{window.bottom} - window.top) / 2 * 2;
  // A window under 2 pixels holds no track.
  if (w2 <= 0 || h2 <= 0) return rectangles;
  for (INT i = 0; i < count && i < static_cast<INT>(rectangles.size()); ++i) {
    const RECT& r = tracks[i];
    rectangles[static_cast<size_t>(i)] =
        RECT{static_cast<LONG>(width * r.left / w2), static_cast<LONG>(height * r.top / h2),
             static_cast<LONG>(width * r.right / w2), static_cast<LONG>(height * r.bottom / h2)};
  }
  return rectangles;
}

// Decodes every track, paints the main picture and then the others on one AYUV canvas, and
// converts that only if another format is wanted. The lock is held throughout, since Close and
// SetLayout change the tracks, preview and layout under it.
HRESULT CTimeLineFilePlayer::GetComposedFrame(INT frame, UINT fourCC, IRovaVideoFrame** out) noexcept try {
  if (!out) return E_POINTER;
  *out = nullptr;
  CAutoLock lock(&PlayerLock());
  if (tracks_.empty()) return E_INVALIDARG;
  // The track rectangles and each track's 3D mode and rotation come from
  // the preview.
  if (!preview_) return E_FAIL;
  const INT layout = layout_;
  INT main = MainTrackOf(layout);
  // Layout 18 with only two tracks built falls back to track 0, which keeps the indexing below in
  // range.
  if (main >= static_cast<INT>(tracks_.size())) main = 0;

  std::vector<platform::ComPtr<IRovaVideoFrame>> pictures;
  UINT64 size = 0;
  if (FAILED(DecodeComposedTracks(frame, &pictures, &size))) {
    log_.Warn(L"no video frame in any track");
    return E_FAIL;
  }
  platform::ComPtr<IRovaVideoInfo> composedFormat;
  // The canvas is described by a clone, so the player's own output format keeps its size and
  // FourCC.
  HRESULT hr = outputFormat_->Clone(composedFormat.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = composedFormat->SetFourCC(VideoFourCC_AYUV);
  if (SUCCEEDED(hr)) hr = composedFormat->SetSize(size);
  platform::ComPtr<IRovaVideoFrame> composed;
  if (SUCCEEDED(hr))
    hr = CreateRovaSystemMemoryVideoFrame(composed.ReleaseAndGetAddressOf(), composedFormat.Get(), logger_);
  if (FAILED(hr)) return hr;

  const std::vector<RECT> rectangles = ComposedRectangles(size);
  // Must come before any draw: whatever no track covers keeps this fill.
  hr = filler_->FillFrame(composed.Get(), nullptr);
  if (FAILED(hr)) return hr;
  const DrawContext context{log_, filler_.Get()};
  // A track whose draw fails leaves its rectangle black; the others are
  // still composed.
  const auto draw = [&](INT track, const RECT& target) {
    (void)DrawTrackPicture(context, pictures[static_cast<size_t>(track)].Get(),
                           TrackSetting<IRovaPreview3DControl>(preview_.Get(), track),
                           TrackSetting<IRovaPreviewRotationControl>(preview_.Get(), track), target, composed.Get());
  };
  // The main picture goes first because inset pictures lie over it and would otherwise be painted
  // out.
  draw(main, rectangles[static_cast<size_t>(main)]);
  if (layout < kSingleTrack || layout >= kSingleTrack + kTrackSlots) {
    const bool pictureInPicture = layout >= 0 && layout < kPictureInPictureEnd;
    for (INT track = 0; track < static_cast<INT>(tracks_.size()); ++track) {
      // Skipping a track without a picture also skips the fill below, so no blank inset hides the
      // main picture.
      if (track == main || !pictures[static_cast<size_t>(track)]) continue;
      RECT target = rectangles[static_cast<size_t>(track)];
      if (pictureInPicture) {
        (void)filler_->FillFrame(composed.Get(), &target);  // the frame was filled whole above
        // The inset was just filled whole; shrinking the picture by 2 on each side leaves that
        // fill as a frame. A target of 100,100 to 420,280 is drawn at 102,102 to 418,278.
        target = RECT{target.left + kBorder, target.top + kBorder, target.right - kBorder, target.bottom - kBorder};
      }
      draw(track, target);
    }
  }
  if (fourCC == VideoFourCC_AYUV) {
    *out = composed.Detach();
    return S_OK;
  }

  platform::ComPtr<IRovaVideoInfo> wanted;
  hr = composedFormat->Clone(wanted.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = wanted->SetFourCC(fourCC);
  // An RGB result gets a range info of its own, replacing what the clone took from the canvas.
  if (SUCCEEDED(hr) && IsRgbFourCC(fourCC)) {
    platform::ComPtr<IRovaVideoRangeInfo> range;
    hr = CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), nullptr);
    if (SUCCEEDED(hr)) hr = range->SetRange(1);
    if (SUCCEEDED(hr)) hr = wanted->SetRangeInfo(range.Get());
  }
  platform::ComPtr<IRovaVideoFrame> converted;
  if (SUCCEEDED(hr)) hr = CreateRovaSystemMemoryVideoFrame(converted.ReleaseAndGetAddressOf(), wanted.Get(), nullptr);
  platform::ComPtr<IRovaStretch> stretch;
  if (SUCCEEDED(hr)) hr = CreateRovaStretch(stretch.ReleaseAndGetAddressOf(), nullptr);
  // Both frames have the same size, so this step changes the format and not the scale.
  if (SUCCEEDED(hr)) hr = stretch->StretchFrame(composed.Get(), converted.Get(), kStretchWhole);
  if (FAILED(hr)) return hr;
  *out = converted.Detach();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}
