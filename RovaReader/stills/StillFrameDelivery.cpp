/*
 * Converts one decoded picture into the FourCC asked for and writes it to the destination frame.
 * The stream's format supplies one colour description for both sides, the source is described over
 * the picture's own memory, and the target is bound to the planes the delivery helper hands to the
 * callback. A YUV target takes only an even width and height, so the strip left over is painted
 * afterwards.
 */
#include "RovaReader/stills/StillFrameDelivery.h"

#include "RovaFileReader.h"
#include "RovaReader/delivery/PictureDelivery.h"
#include "common/codecsdk/UccFrameLayout.h"
#include "common/media/RgbFourCC.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::codecsdk::UccFrame;
using platform::codecsdk::UccFrameDescriptor;

constexpr INT kProgressive = 2;

struct Colour {
  std::int32_t primaries = platform::codecsdk::kUccUnspecified;
  std::int32_t transfer = platform::codecsdk::kUccUnspecified;
  std::int32_t matrix = platform::codecsdk::kUccUnspecified;
  std::int32_t range = platform::codecsdk::kUccRangeLimited;
  std::uint8_t progressive = 0;
};

// Range and colour description are optional: without them the range stays limited and the three
// colour codes stay unspecified. Any range value other than 0 counts as full.
Colour ColourOf(IRovaVideoInfo* format) {
  Colour colour;
  platform::ComPtr<IRovaVideoRangeInfo> range;
  if (SUCCEEDED(format->GetRangeInfo(range.ReleaseAndGetAddressOf())) && range && range->GetRange() != 0)
    colour.range = platform::codecsdk::kUccRangeFull;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> description;
  if (SUCCEEDED(format->GetColorDescriptionInfo(description.ReleaseAndGetAddressOf())) && description) {
    colour.primaries = description->GetColorPrimaries();
    colour.transfer = description->GetTransferCharacteristics();
    colour.matrix = description->GetMatrixCoefficients();
  }
  colour.progressive = format->GetFieldOrder() == kProgressive ? 1 : 0;
  return colour;
}

void SetColour(UccFrame& frame, const Colour& colour) {
  frame.colourPrimaries = colour.primaries;
  frame.transferCharacteristics = colour.transfer;
  frame.matrixCoefficients = colour.matrix;
  frame.range = colour.range;
  frame.progressive = colour.progressive;
}

// The frame's own planes at the converted size.
[[nodiscard]] bool BindPlanes(UccFrame& frame, const platform::codecsdk::McFrameDescriptor& planes, INT width,
                              INT height) {
  const INT strides[4]{planes.stride[0], planes.stride[1], planes.stride[2], 0};
  UccFrameDescriptor descriptor;
  if (FillUccFrameDescriptor(&descriptor, static_cast<UINT>(width), static_cast<UINT>(height), planes.fourCC,
                             strides) != 0 ||
      descriptor.planeCount > 3 || platform::codecsdk::UCC_InitFrameBuffer(&frame, planes.plane[0], &descriptor) != 0)
    return false;
  // The setup call is given only the first plane's address. The other planes are set from the
  // frame's own pointers, which need not follow the first plane directly in memory.
  for (int k = 1; k < descriptor.planeCount; ++k) {
    if (!planes.plane[k]) return false;
    frame.plane[k] = planes.plane[k];
    frame.stride[k] = planes.stride[k];
  }
  return true;
}

}  // namespace

HRESULT DeliverStill(const StillPicture& picture, IRovaVideoInfo* format, UINT fourCC, IRovaVideoFrame* destination,
                     const StillConverter& converter, const CRovaLog& log) {
  INT width = picture.width;
  INT height = picture.height;
  const bool rgb = IsRgbFourCC(fourCC);
  if (!rgb) {
    // Rounding 1 down to an even number would leave 0, so a side of 1 is refused before the
    // rounding.
    if (width == 1) {
      log.Error(L"still Width is 1. but requested format is YUV.");
      return E_FAIL;
    }
    if (height == 1) {
      log.Error(L"still height is 1. but requested format is YUV.");
      return E_FAIL;
    }
    // Clears the lowest bit: 641 by 481 becomes 640 by 480, and an even side is unchanged.
    width &= ~1;
    height &= ~1;
  }
  const Colour colour = ColourOf(format);

  // The callback can only report that it failed, so the specific conversion error travels out
  // through this variable and is looked at before the delivery's own result.
  HRESULT conversion = S_OK;
  const HRESULT hr = DeliverPicture(format, fourCC, destination, [&](platform::codecsdk::McFrameDescriptor& planes) {
    const INT sourceStrides[4]{picture.pitch, picture.planePitches[0], picture.planePitches[1], 0};
    UccFrameDescriptor sourceLayout;
    UccFrame from{};
    UccFrame to{};
    // The top-left part the frame's layout can take, pixel for pixel.
    if (FillUccFrameDescriptor(&sourceLayout, static_cast<UINT>(width), static_cast<UINT>(height), picture.fourCC,
                               sourceStrides) != 0 ||
        platform::codecsdk::UCC_InitFrameBuffer(&from, const_cast<BYTE*>(picture.pixels), &sourceLayout) != 0 ||
        !BindPlanes(to, planes, width, height))
      return 1u;
    // Covers the second and third planes of a planar picture; a packed one has a null pointer here
    // and the loop ends at once.
    for (int k = 1; k < 3 && picture.planes[k - 1]; ++k) {
      from.plane[k] = const_cast<BYTE*>(picture.planes[k - 1]);
      from.stride[k] = picture.planePitches[k - 1];
    }
    SetColour(from, colour);
    SetColour(to, colour);
    const platform::codecsdk::UccSettings settings{};
    const int checked = platform::codecsdk::UCC_CheckSettings(converter.callbacks, &to, &from, &settings, 1);
    // A failed check does not end the delivery: the target's colour fields are overwritten and the
    // transform is still tried, so only its result decides.
    if (checked != 0) {
      log.Warn(L"UCC_CheckSettings() failed. %d", checked);
      to.colourPrimaries = -1;
      to.transferCharacteristics = -1;
      to.matrixCoefficients = -1;
      to.range = 0;
    }
    if (platform::codecsdk::UCC_Transform(converter.converter, &to, &from, &settings) != 0) {
      conversion = ROVA_E_COLOR_CONVERSION;
      return 1u;
    }
    // Painted after the conversion, which may write past the width it was
    // given within the row's pitch.
    if (converter.filler) {
      // For 641 by 481 converted at 640 by 480, the column covers x 640 to 641 over the full
      // height and the row covers y 480 to 481 over the full width. When nothing was rounded off,
      // both rectangles have no area.
      const RECT column{width, 0, picture.width, picture.height};
      const RECT row{0, height, picture.width, picture.height};
      if (FAILED(converter.filler->FillFrame(destination, &column)) ||
          FAILED(converter.filler->FillFrame(destination, &row)))
        return 1u;
    }
    return 0u;
  });
  if (FAILED(conversion)) return conversion;
  // S_FALSE would pass a SUCCEEDED test, so it is turned into a failure the caller will notice.
  return hr == S_FALSE ? E_NOTIMPL : hr;
}
