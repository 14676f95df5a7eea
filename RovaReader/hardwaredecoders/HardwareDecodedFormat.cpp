/*
 * Records a hardware decoder's output properties in the stream's format and reads the colour back
 * from it when a picture is converted. The format object is the state these functions share: what
 * it holds at conversion time takes precedence over the colour set in the picture itself.
 */
#include "RovaReader/hardwaredecoders/HardwareDecodedFormat.h"

#include "RovaReader/delivery/DecodedFormatLog.h"
#include "platform/com/ComPtr.h"

namespace {

constexpr INT kProgressiveFieldOrder = 2;

}  // namespace

void SetHardwareDecodedLayout(const CRovaLog& log, IRovaVideoInfo& format, IRovaVideoColorDescriptionInfo* colour,
                              const HardwareDecodedLayout& layout) {
  format.SetChromaFormat(layout.colourFormat);
  format.SetBitDepth(layout.depth);
  // In the log, -1 stands for a value missing because the format has no colour description.
  LogDecodedColour(log, {colour ? colour->GetColorPrimaries() : -1, colour ? colour->GetTransferCharacteristics() : -1,
                         colour ? colour->GetMatrixCoefficients() : -1, layout.colourFormat, layout.depth,
                         layout.fullRange ? 1 : 0});
  (void)format.SetFourCC(layout.native);  // every native format is in the table
  LogNativeCodec(log, layout.native);
}

void TakeDecodedAspectRatio(const CRovaLog& log, IRovaVideoInfo& format, INT x, INT y) {
  const UINT64 container = format.GetDisplayAspectRatio();
  // The packed pairs are compared, not their quotients: 16:9 from the decoder matches only a
  // container pair of exactly 16 and 9.
  const UINT64 decoded = RovaMakePair(static_cast<UINT>(x), static_cast<UINT>(y));
  if (container == decoded) return;
  // A ratio with a zero term is refused, and the container's stays.
  if (FAILED(format.SetDisplayAspectRatio(decoded))) return;
  log.Info(
      L"the aspect rate of the container (%d/%d) does not match the aspect rate of the decoder (%d/%d), so it "
      L"will be overwritten by the decoder's one.",
      RovaPairFirst(container), RovaPairSecond(container), x, y);
}

// source is taken by value, so the colour and range filled in here do not reach the caller's
// picture. Where the format records none, the caller's values are used.
HRESULT ConvertDecodedPicture(SoftwarePicture source, IRovaVideoInfo& format, platform::codecsdk::UccHandle converter,
                              const platform::codecsdk::McCallbacks* callbacks, const CRovaLog& log,
                              const platform::codecsdk::McFrameDescriptor& destination) {
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (SUCCEEDED(format.GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) && colour) {
    source.primaries = colour->GetColorPrimaries();
    source.transfer = colour->GetTransferCharacteristics();
    source.matrix = colour->GetMatrixCoefficients();
  }
  platform::ComPtr<IRovaVideoRangeInfo> range;
  if (SUCCEEDED(format.GetRangeInfo(range.ReleaseAndGetAddressOf())) && range) {
    source.fullRange = range->GetRange() == 1;
  }
  // Only field order 2 is passed on as progressive; any other value makes the last argument false.
  return ConvertSoftwarePicture(converter, callbacks, log.Get(), source, destination,
                                format.GetFieldOrder() == kProgressiveFieldOrder);
}
