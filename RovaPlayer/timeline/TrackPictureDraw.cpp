/*
 * Scales one picture into a rectangle of another by wrapping regions of both buffers as codec SDK
 * frames and running its colour converter over them. DrawTrackPicture picks the source region,
 * FitDisplayRatio places it in the target, and Convert binds both regions through BindRegion and
 * transforms. A rotation goes first through Rotate, which overwrites the source picture with its
 * turned and refitted self, so the later draw takes the whole picture instead of a half. No state
 * is kept between calls; a converter handle lives for one Convert only.
 */
#include "RovaPlayer/timeline/TrackPictureDraw.h"

#include <libyuv/rotate_argb.h>

#include <utility>

#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/codecsdk/UccFrameLayout.h"
#include "common/media/RgbFourCC.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::codecsdk::UccFrame;
using platform::codecsdk::UccFrameDescriptor;
using platform::codecsdk::UccSettings;

struct Region {
  INT x;
  INT y;
  INT width;
  INT height;
};

// Null or a frame without the system-memory interface both give an empty pointer, so callers test
// the result instead of the frame.
platform::ComPtr<IRovaSystemMemoryVideoFrame> MemoryOf(IRovaVideoFrame* frame) {
  platform::ComPtr<IRovaSystemMemoryVideoFrame> memory;
  if (frame)
    (void)frame->QueryInterface(platform::IidOf<IRovaSystemMemoryVideoFrame>(),
                                reinterpret_cast<void**>(memory.ReleaseAndGetAddressOf()));
  return memory;
}

// Dereferences the frame, so the caller must have ruled out null first; DrawTrackPicture does so
// through its MemoryOf checks.
platform::ComPtr<IRovaVideoInfo> FormatOf(IRovaVideoFrame* frame) {
  platform::ComPtr<IRovaVideoInfo> format;
  (void)frame->GetVideoInfo(format.ReleaseAndGetAddressOf());  // the frame's own record, always there
  return format;
}

// Binds a region of a system-memory picture; E_FAIL when it cannot be
// described or reaches outside the picture.
[[nodiscard]] HRESULT BindRegion(const CRovaLog& log, UccFrame& frame, IRovaVideoFrame* picture, const Region& region) {
  auto memory = MemoryOf(picture);
  auto format = FormatOf(picture);
  if (!memory || !format || region.width <= 0 || region.height <= 0 || region.x < 0 || region.y < 0 ||
      region.x + region.width > format->GetWidth() || region.y + region.height > format->GetHeight())
    return E_FAIL;
  INT stride = 0;
  if (FAILED(memory->GetPlaneLayout(0, nullptr, &stride, nullptr))) return E_FAIL;
  const UINT fourCC = format->GetFourCC();
  // The stride stays that of the whole picture while the descriptor gets the region's size, so
  // stepping one row down from inside the region lands in the same column.
  const INT strides[4]{stride, 0, 0, 0};
  UccFrameDescriptor descriptor;
  INT offsets[4]{};
  if (FillUccFrameDescriptor(&descriptor, static_cast<UINT>(region.width), static_cast<UINT>(region.height), fourCC,
                             strides) != 0 ||
      GetUccPlaneOffsets(offsets, static_cast<UINT>(region.x), static_cast<UINT>(region.y), fourCC, strides) != 0)
    return E_FAIL;
  // Packed layouts only: the region's last row ends inside the buffer.
  if (descriptor.planeCount != 1 ||
      INT64{offsets[0]} + INT64{stride} * (region.height - 1) + INT64{region.width} * 4 > memory->GetBufferSize())
    return E_FAIL;
  const int bound =
      platform::codecsdk::UCC_InitFrameBuffer(&frame, memory->GetBufferPointer() + offsets[0], &descriptor);
  if (bound != 0) {
    log.Info(L"UCC_InitFrameBuffer() failed. %d", bound);
    return E_FAIL;
  }
  return S_OK;
}

// An interlaced source keeps its fields apart while it is scaled.
[[nodiscard]] HRESULT Convert(const CRovaLog& log, IRovaVideoFrame* source, const Region& from,
                              IRovaVideoFrame* destination, const Region& to, bool interlaced) {
  UccFrame in{};
  UccFrame out{};
  HRESULT hr = BindRegion(log, in, source, from);
  if (SUCCEEDED(hr)) hr = BindRegion(log, out, destination, to);
  if (FAILED(hr)) return hr;
  // Set after binding, so that the buffer setup cannot overwrite it.
  in.progressive = interlaced ? 0 : 1;
  // Declared before the handle because the converter is created with its callbacks; it must
  // outlive the handle.
  CMcCallbackBridge bridge(log.Get(), false);
  platform::codecsdk::UccHandle handle = platform::codecsdk::UCC_Create(bridge.Callbacks());
  if (!handle) {
    log.Error(L"UCC_Create() return nullptr");
    return E_FAIL;
  }
  UccSettings settings{};
  const int checked = platform::codecsdk::UCC_CheckSettings(bridge.Callbacks(), &out, &in, &settings, 1);
  if (checked != 0) {
    // A refused check does not end the draw: the output's colour fields are replaced and the
    // transform is still tried, and its result alone decides.
    log.Warn(L"UCC_CheckSettings() failed. %d", checked);
    out.colourPrimaries = -1;
    out.transferCharacteristics = -1;
    out.matrixCoefficients = -1;
    out.range = 0;
  }
  const int transformed = platform::codecsdk::UCC_Transform(handle, &out, &in, &settings);
  // Destroyed before the result is looked at, so the failure path releases the handle too.
  platform::codecsdk::UCC_Destroy(handle);
  if (transformed != 0) {
    log.Info(L"UCC_Transform() failed. %d", transformed);
    return ROVA_E_DRAW_TRANSFORM;
  }
  return S_OK;
}

// The half of a w x h picture a 3D mode shows: 1 left, 2 right, 3 top,
// 4 bottom, else the whole.
Region HalfOf(INT mode3D, INT width, INT height) {
  switch (mode3D) {
    case 1:
      return {0, 0, width / 2, height};
    case 2:
      // The second half takes the odd column: a width of 5 splits into 2 and 3, leaving no column
      // out.
      return {width / 2, 0, width - width / 2, height};
    case 3:
      return {0, 0, width, height / 2};
    case 4:
      return {0, height / 2, width, height - height / 2};
    default:
      return {0, 0, width, height};
  }
}

// Which half of the turned picture holds the half the 3D mode names.
INT TurnedHalf(INT mode3D, INT degrees) {
  if (mode3D < 1 || mode3D > 4) return 0;
  // Rows are 90, 180 and 270 degrees clockwise, columns are modes 1 to 4. At 90 degrees the left
  // half ends up on top, so mode 1 gives 3.
  static constexpr INT kHalves[3][4]{{3, 4, 2, 1}, {2, 1, 4, 3}, {4, 3, 1, 2}};
  switch (degrees) {
    case 90:
      return kHalves[0][mode3D - 1];
    case 180:
      return kHalves[1][mode3D - 1];
    case 270:
      return kHalves[2][mode3D - 1];
    default:
      return 0;
  }
}

// Turns the picture clockwise and fits the 3D half of the result back into
// it, centred on black.
[[nodiscard]] HRESULT Rotate(const DrawContext& context, IRovaVideoFrame* picture, INT mode3D, INT degrees) {
  auto memory = MemoryOf(picture);
  if (!memory) return E_FAIL;
  auto format = FormatOf(picture);
  const INT width = format->GetWidth();
  const INT height = format->GetHeight();
  const bool quarter = degrees == 90 || degrees == 270;
  platform::ComPtr<IRovaVideoInfo> turnedFormat;
  // A clone, so that swapping the sides for a quarter turn leaves the picture's own format alone.
  HRESULT hr = format->Clone(turnedFormat.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr) && quarter)
    hr = turnedFormat->SetSize(RovaMakePair(static_cast<UINT>(height), static_cast<UINT>(width)));
  platform::ComPtr<IRovaVideoFrame> turned;
  if (SUCCEEDED(hr))
    hr = CreateRovaSystemMemoryVideoFrame(turned.ReleaseAndGetAddressOf(), turnedFormat.Get(), context.log.Get());
  if (FAILED(hr)) return hr;
  auto turnedMemory = MemoryOf(turned.Get());
  INT sourceStride = 0;
  INT turnedStride = 0;
  hr = memory->GetPlaneLayout(0, nullptr, &sourceStride, nullptr);
  if (SUCCEEDED(hr)) hr = turnedMemory->GetPlaneLayout(0, nullptr, &turnedStride, nullptr);
  if (FAILED(hr)) return hr;
  const libyuv::RotationMode mode = degrees == 90    ? libyuv::kRotate90
                                    : degrees == 180 ? libyuv::kRotate180
                                    : degrees == 270 ? libyuv::kRotate270
                                                     : libyuv::kRotate0;
  // Each 4-byte pixel is moved as a unit, so the channel order does not matter. Width and height
  // are those of the picture before the turn.
  const int rotated = libyuv::ARGBRotate(memory->GetBufferPointer(), sourceStride, turnedMemory->GetBufferPointer(),
                                         turnedStride, width, height, mode);
  if (rotated != 0) {
    context.log.Info(L"libyuv::ARGBRotate() failed. %d", rotated);
    return E_FAIL;
  }
  // Blackened only now, since the rotation has just read its pixels from this same buffer.
  hr = context.filler->FillFrame(picture, nullptr);
  if (FAILED(hr)) return hr;
  const INT turnedWidth = quarter ? height : width;
  const INT turnedHeight = quarter ? width : height;
  const Region from = HalfOf(TurnedHalf(mode3D, degrees), turnedWidth, turnedHeight);
  Region to{0, 0, width, height};
  if (quarter) {
    // The fit uses the whole turned picture's shape even when only a half is shown, so the half is
    // stretched over that area. A 1920 x 1080 picture turned by 90 degrees is 1080 x 1920; it gets
    // height 1080, width 1080 * 1080 / 1920 = 607 and x = (1920 - 607) / 2 = 656.
    if (height < turnedHeight) {
      to.width = static_cast<INT>(INT64{turnedWidth} * height / turnedHeight);
      to.height = height;
    } else {
      to.height = static_cast<INT>(INT64{turnedHeight} * width / turnedWidth);
      to.width = width;
    }
    to.x = (width - to.width) / 2;
    to.y = (height - to.height) / 2;
  }
  // A failed refit leaves black; the picture is still drawn.
  (void)Convert(context.log, turned.Get(), from, picture, to, false);
  return S_OK;
}

}  // namespace

FittedRegion FitDisplayRatio(INT64 e, INT64 f, INT width, INT height, bool rgbDestination) {
  const INT64 w = width;
  const INT64 h = height;
  // Without a usable ratio the rectangle's own is taken, which leaves no bars; an empty rectangle
  // then fails the second test and yields an empty region.
  if (e <= 0 || f <= 0) {
    e = w;
    f = h;
  }
  if (e <= 0 || f <= 0) return {0, 0, 0, 0};
  // Cross-multiplied to compare the ratios without division. 16:9 in 102 x 100 gives 918 < 1600,
  // so bars go above and below: the picture is 918 / 16 = 57 rows, from 21 to 78.
  if (f * w < e * h) {
    const INT64 picture = f * w / e;
    INT64 top = (h - picture) / 2;
    INT64 bottom = picture + (h - picture) / 2;
    if (!rgbDestination) {
      // Dividing by 4 and doubling rounds half the bar down to an even row. In the 102 x 100 case
      // top becomes 43 / 4 * 2 = 20 and bottom stays 78.
      top = (h - picture) / 4 * 2;
      bottom = bottom / 2 * 2;
    }
    return {0, static_cast<INT>(top), width, static_cast<INT>(bottom)};
  }
  // Equal ratios also come here, with an excess of 0. 4:3 in 1920 x 1080 gives 1440 columns, from
  // 240 to 1680.
  const INT64 picture = e * h / f;
  const INT64 excess = w - picture;
  INT64 left = excess / 2;
  INT64 right = picture + excess / 2;
  if (!rgbDestination) {
    right = right / 2 * 2;
    left = excess / 4 * 2;
  }
  return {static_cast<INT>(left), 0, static_cast<INT>(right), height};
}

HRESULT DrawTrackPicture(const DrawContext& context, IRovaVideoFrame* source, INT mode3D, INT rotation,
                         const RECT& target, IRovaVideoFrame* destination) {
  if (!source || target.right <= target.left || target.bottom <= target.top) return S_FALSE;
  // Tested before any rotation, so an unusable destination does not leave the source turned.
  if (!MemoryOf(source) || !MemoryOf(destination)) return E_FAIL;
  auto format = FormatOf(source);
  Region from{0, 0, format->GetWidth(), format->GetHeight()};
  bool interlaced = false;
  if (rotation == 0) {
    from = HalfOf(mode3D, from.width, from.height);
    const INT fieldOrder = format->GetFieldOrder();
    // Orders 0 and 1 are the two CTrackReader::ShowField splits into fields; it leaves order 2
    // whole.
    interlaced = fieldOrder == 0 || fieldOrder == 1;
  } else {
    // The source keeps the turned pixels afterwards, so drawing the same frame again with the same
    // rotation would turn it once more. The 3D half is already applied here, hence from stays the
    // whole picture.
    const HRESULT hr = Rotate(context, source, mode3D, rotation);
    if (FAILED(hr)) return hr;
  }
  const UINT64 ratio = format->GetDisplayAspectRatio();
  const FittedRegion fitted =
      FitDisplayRatio(RovaPairFirst(ratio), RovaPairSecond(ratio), target.right - target.left,
                      target.bottom - target.top, IsRgbFourCC(FormatOf(destination)->GetFourCC()));
  // Turns the fitted edges into a position and size within the destination. Only this area is
  // written; the bars keep what the destination already held.
  const Region to{target.left + fitted.left, target.top + fitted.top, fitted.right - fitted.left,
                  fitted.bottom - fitted.top};
  return Convert(context.log, source, from, destination, to, interlaced);
}
