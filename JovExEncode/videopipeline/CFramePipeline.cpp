/*
 * Carries a queued frame through overlays, deinterlacing, crop and scaling by moving one borrowed
 * pointer from work frame to work frame, passing over the steps that do not apply. Prepare has to
 * succeed for a section before its frames go through ProcessQueuedFrame, since it makes the work
 * frames, the crop and the overlay groups those steps read. The filler and the crop converter are
 * made at first use and kept across sections, as is the count of frames handed over.
 */
#include "JovExEncode/videopipeline/CFramePipeline.h"

#include "JovExEncode/videopipeline/CropPlacement.h"
#include "TeskSourceStream.h"
#include "common/codecsdk/UccFrameLayout.h"

namespace {

using platform::codecsdk::UccFrame;
using platform::codecsdk::UccFrameDescriptor;

constexpr INT kProgressive = 2;
constexpr INT kFirstTiming = 10;
constexpr INT kSecondTiming = 30;
// The scaler's method that blends both fields: deterministic, and no line
// of the picture is dropped.
constexpr INT kBlendFields = 3;

// The index stored in the frame's user data, or -1 when the data or the key is missing. It selects
// what the compositors draw and names the frame in the log.
INT FrameIndexOf(IRovaVideoFrame* frame) {
  platform::ComPtr<IRovaUserData> data;
  UINT64 value = 0;
  if (FAILED(frame->GetUserData(data.ReleaseAndGetAddressOf())) || !data ||
      FAILED(data->GetValue(kFrameIndexKey, &value)))
    return -1;
  return static_cast<INT>(value);
}

platform::ComPtr<IRovaVideoInfo> FormatOf(IRovaVideoFrame* frame) {
  platform::ComPtr<IRovaVideoInfo> format;
  (void)frame->GetVideoInfo(format.ReleaseAndGetAddressOf());  // the frame's own record, always there
  return format;
}

// frame's picture bound for the converter, cut to rect.
[[nodiscard]] bool BindRect(UccFrame& bound, IRovaVideoFrame* frame, IRovaVideoInfo* format, const PixelRect& rect) {
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  if (!memory || !memory->GetBufferPointer()) return false;
  UccFrameDescriptor descriptor;
  // Only the first plane's stride is given; the other entries stay 0.
  const INT strides[4] = {format->GetStride(), 0, 0, 0};
  const auto width = static_cast<UINT>(format->GetWidth()), height = static_cast<UINT>(format->GetHeight());
  if (FillUccFrameDescriptor(&descriptor, width, height, format->GetFourCC(), strides) != 0) return false;
  const bool whole = rect.x == 0 && rect.y == 0 && rect.width == width && rect.height == height;
  // The crop call takes the pixels to cut from each edge, not a size. For a frame 1920 wide and a
  // rect with x 100 and width 800, the left cut is 100 and the right one 1920 - 100 - 800 = 1020.
  if (!whole && CropUccFrameDescriptor(&descriptor, static_cast<UINT>(rect.x), static_cast<UINT>(rect.y),
                                       static_cast<UINT>(width - rect.x - rect.width),
                                       static_cast<UINT>(height - rect.y - rect.height)) != 0)
    return false;
  if (platform::codecsdk::UCC_InitFrameBuffer(&bound, memory->GetBufferPointer(), &descriptor) != 0) return false;
  bound.progressive = format->GetFieldOrder() == kProgressive ? 1 : 0;
  return true;
}

[[nodiscard]] bool DisplayAspectDiffers(IRovaVideoInfo* a, IRovaVideoInfo* b) {
  return a->GetDisplayAspectRatio() != b->GetDisplayAspectRatio();
}

}  // namespace

// The log and the destination are held by reference, so both must outlive the pipeline.
CFramePipeline::CFramePipeline(const CTeskLog& log, IRovaLogger* mediaLogger, const EncodeDestination& destination)
    : log_(log), mediaLogger_(mediaLogger), destination_(destination), bridge_(mediaLogger, false) {}

CFramePipeline::~CFramePipeline() {
  // The converter was created with bridge_'s callbacks, and members are destroyed after this body,
  // so the bridge is still alive here.
  if (cropConverter_) platform::codecsdk::UCC_Destroy(cropConverter_);
}

HRESULT CFramePipeline::Prepare(IRovaVideoInfo* format, const _SOURCE_INFO& source) {
  // Work frames and crop of the section before are dropped first. A null crop_ is what later tells
  // ProcessQueuedFrame to skip the crop.
  deinterlaceFrame_ = nullptr;
  cropFrame_ = nullptr;
  crop_.reset();
  HRESULT hr = S_OK;
  if (destination_.progressiveOnly)
    hr = CreateRovaSystemMemoryVideoFrame(deinterlaceFrame_.ReleaseAndGetAddressOf(), format, mediaLogger_);
  if (SUCCEEDED(hr) && source.crop && source.crop->enable != 0) {
    // The crop is copied, so source need not outlive this call for its sake.
    crop_ = std::make_unique<EncodeCropRect>(*source.crop);
    hr = CreateRovaSystemMemoryVideoFrame(cropFrame_.ReleaseAndGetAddressOf(), format, mediaLogger_);
  }
  if (FAILED(hr)) return hr;
  return SetupOverlayGroups(source);
}

HRESULT CFramePipeline::SetupOverlayGroups(const _SOURCE_INFO& source) {
  // Every group is cleared first, so a section without overlays at some point does not draw those
  // of the section before.
  for (auto& group : groups_) group.reset();
  // The position in split is the position in groups_: 0 for timing 10, 1 for timing 30, 2 for the
  // rest. Overlays keep their source order within a group.
  std::vector<std::shared_ptr<_COMPOSITE_INFO>> split[3];
  for (const auto& overlay : source.composites)
    split[overlay->timing == kFirstTiming ? 0 : overlay->timing == kSecondTiming ? 1 : 2].push_back(overlay);
  for (int i = 0; i < 3; ++i) {
    // The group stays null, which Composite takes as nothing to draw.
    if (split[i].empty()) continue;
    groups_[i] = std::make_unique<CStillCompositor>(log_.Get(), mediaLogger_);
    if (const HRESULT initialized = groups_[i]->Initialize(split[i]); FAILED(initialized)) return initialized;
  }
  return S_OK;
}

HRESULT CFramePipeline::Composite(CStillCompositor* group, INT index, IRovaVideoFrame* frame) {
  if (!group) return S_OK;
  const HRESULT hr = group->CompositeFrame(index, frame);
  if (FAILED(hr)) log_.Error(L"CompositeFrame() error : %08x - frame index %d", static_cast<UINT>(hr), index);
  return hr;
}

HRESULT CFramePipeline::ProcessQueuedFrame(IRovaVideoFrame* frame) {
  const INT index = FrameIndexOf(frame);
  // current is not owned: it points at the caller's frame, at a work frame of this object or at
  // the destination's frame.
  IRovaVideoFrame* current = frame;
  HRESULT hr = Composite(groups_[0].get(), index, current);
  if (FAILED(hr)) return hr;

  const INT fieldOrder = FormatOf(current)->GetFieldOrder();
  // Only field orders 0 and 1 are deinterlaced. A progressive frame must not get in here:
  // DeinterlaceFrame would return 1, which passes FAILED, without having written the work frame
  // that current then moves to.
  if (destination_.progressiveOnly && (fieldOrder == 0 || fieldOrder == 1)) {
    hr = DeinterlaceFrame(current, deinterlaceFrame_.Get());
    if (FAILED(hr)) {
      log_.Error(L"DeinterlaceFrame() error : %08x - frame index %d", static_cast<UINT>(hr), index);
      return hr;
    }
    current = deinterlaceFrame_.Get();
  }
  if (crop_) {
    hr = CropFrame(current, cropFrame_.Get());
    if (FAILED(hr)) return hr;
    // From here on the timing 30 overlays are drawn on the cropped picture, so their positions are
    // not moved or scaled by the crop.
    current = cropFrame_.Get();
  }
  hr = Composite(groups_[1].get(), index, current);
  if (FAILED(hr)) return hr;

  const auto format = FormatOf(current);
  IRovaVideoInfo* target = destination_.video.Get();
  // Size alone does not decide: a frame of equal width and height but another display aspect ratio
  // is stretched too. A frame that matches in all three goes on without a copy.
  if (format->GetWidth() != target->GetWidth() || format->GetHeight() != target->GetHeight() ||
      DisplayAspectDiffers(format.Get(), target)) {
    hr = destination_.scaler->StretchFrame(current, destination_.frame.Get(), destination_.resizeMode);
    if (FAILED(hr)) {
      log_.Error(L"StretchFrame() error : %08x - frame index %d", static_cast<UINT>(hr), index);
      return hr;
    }
    current = destination_.frame.Get();
  }
  hr = Composite(groups_[2].get(), index, current);
  if (FAILED(hr)) return hr;

  hr = destination_.encodeOperator->SetVideoFrame(current, TESK_SOURCE_EXCHANGE | TESK_SOURCE_NO_TIMEOUT);
  if (FAILED(hr)) {
    log_.Error(L"m_pEncOperator->SetVideoFrame error : %08x - frame index %d", static_cast<UINT>(hr), framesHanded_);
    return hr;
  }
  // Counts only frames the operator accepted; Prepare does not reset it, so it runs on over
  // sections.
  ++framesHanded_;
  return S_OK;
}

HRESULT CFramePipeline::DeinterlaceFrame(IRovaVideoFrame* frame, IRovaVideoFrame* target) {
  if (FormatOf(frame)->GetFieldOrder() == kProgressive) return 1;
  return destination_.scaler->DeinterlaceFrame(frame, target, kBlendFields);
}

// Blackens the whole target first and then converts the visible part of the crop into its place.
// The borders need no drawing of their own.
HRESULT CFramePipeline::CropFrame(IRovaVideoFrame* frame, IRovaVideoFrame* target) {
  if (!filler_) {
    if (const HRESULT hr = CreateRovaVideoFrameFiller(filler_.ReleaseAndGetAddressOf(), mediaLogger_); FAILED(hr))
      return hr;
  }
  const auto format = FormatOf(frame);
  const auto targetFormat = FormatOf(target);
  // The target takes over the frame's format record before it is filled or bound, so that both
  // sides of the transform are described alike.
  if (FAILED(format->CopyTo(targetFormat.Get()))) return E_FAIL;
  HRESULT hr = filler_->FillFrame(target, nullptr);
  if (FAILED(hr)) return hr;

  const INT width = format->GetWidth(), height = format->GetHeight();
  const std::optional<PixelRect> crop = CropRectInFrame(*crop_, width, height);
  const UINT64 pixelAspect = format->GetPixelAspectRatio();
  const PixelRect placement =
      crop ? CropPlacement(*crop, crop_->fit, width, height, RovaPairFirst(pixelAspect), RovaPairSecond(pixelAspect))
           : PixelRect{};
  // CropPlacement is also empty for a pixel aspect with a 0 term, so that case ends with this
  // message as well.
  if (!crop || placement.Empty()) {
    log_.Error(L"crop rect is not in the frame : (%d, %d, %d, %d) in %d x %d", crop_->left, crop_->top, crop_->right,
               crop_->bottom, width, height);
    return E_INVALIDARG;
  }
  // A placement may reach past the frame, so the copy is limited to the part inside it, with the
  // source cut to match.
  const CropCopy copy = VisibleCrop(*crop, placement, width, height);
  // Nothing of the crop shows, and the black target is the valid result.
  if (copy.destination.Empty()) return S_OK;

  if (!cropConverter_) cropConverter_ = platform::codecsdk::UCC_Create(bridge_.Callbacks());
  UccFrame from{}, to{};
  if (!cropConverter_ || !BindRect(from, frame, format.Get(), copy.source) ||
      !BindRect(to, target, targetFormat.Get(), copy.destination)) {
    log_.Error(L"crop video frame color space parse error : %d", static_cast<INT>(format->GetFourCC()));
    return E_FAIL;
  }
  // The crop keeps the frame's colour: both sides are described alike.
  platform::codecsdk::UccSettings settings{};
  // The destination is passed before the source.
  if (platform::codecsdk::UCC_Transform(cropConverter_, &to, &from, &settings) != 0) {
    log_.Error(L"crop video frame transform error");
    return E_FAIL;
  }
  return S_OK;
}
