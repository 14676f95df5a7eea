/*
 * Brings a frame from either kind of memory down to a pointer and a pitch, then runs one
 * conversion path for both. Create must succeed before Convert does anything; it makes the
 * callback bridge and the converter as a pair. ConvertFrom describes source and destination as
 * converter frames, lets the caller's override adjust the destination colour, checks the
 * combination and transforms. The pixels are written straight into the caller's target memory,
 * which must be large enough for the described picture.
 */
#include "TeskEncEngine/videoencoder/CVideoFrameConverter.h"

#include <algorithm>
#include <iterator>

#include "RovaD3D11TextureVideoFrame.h"
#include "TeskEncodeResult.h"
#include "common/codecsdk/UccFrameLayout.h"
#include "common/log/TeskRovaLoggerHelper.h"
#include "platform/com/ComPtr.h"

namespace ucc = platform::codecsdk;

namespace {

constexpr UINT kRgbFourCCs[] = {VideoFourCC_RGB3, VideoFourCC_BGR3, VideoFourCC_BGR4, VideoFourCC_BGRA,
                                VideoFourCC_ARGB};

// The colour values are preset to unspecified, so a format without a description, or one whose
// query fails, still gives the converter defined values.
void DescribeSourceColour(IRovaVideoInfo* format, ucc::UccFrame& frame) {
  frame.progressive = format->GetFieldOrder() == 2 ? 1 : 0;
  frame.colourPrimaries = ucc::kUccUnspecified;
  frame.transferCharacteristics = ucc::kUccUnspecified;
  frame.matrixCoefficients = ucc::kUccUnspecified;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (SUCCEEDED(format->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) && colour) {
    frame.colourPrimaries = colour->GetColorPrimaries();
    frame.transferCharacteristics = colour->GetTransferCharacteristics();
    frame.matrixCoefficients = colour->GetMatrixCoefficients();
  }
  frame.range = ConvertedRangeIsFull(format) ? ucc::kUccRangeFull : ucc::kUccRangeLimited;
}

bool Bind(ucc::UccFrame& frame, BYTE* pixels, INT width, INT height, UINT fourCC, INT pitch) {
  // Checked before the casts to unsigned, where a width of -1 would turn into 4294967295.
  if (!pixels || width <= 0 || height <= 0) return false;
  ucc::UccFrameDescriptor descriptor{};
  const INT strides[4] = {pitch, 0, 0, 0};
  if (FillUccFrameDescriptor(&descriptor, static_cast<UINT>(width), static_cast<UINT>(height), fourCC, strides) != 0)
    return false;
  return ucc::UCC_InitFrameBuffer(&frame, pixels, &descriptor) == 0;
}

}  // namespace

bool ConvertedRangeIsFull(IRovaVideoInfo* format) {
  platform::ComPtr<IRovaVideoRangeInfo> range;
  // An attached record outranks the FourCC: a BGRA picture whose record says 0 is limited, while
  // one without a record is full.
  if (SUCCEEDED(format->GetRangeInfo(range.ReleaseAndGetAddressOf())) && range) return range->GetRange() != 0;
  return std::find(std::begin(kRgbFourCCs), std::end(kRgbFourCCs), format->GetFourCC()) != std::end(kRgbFourCCs);
}

CVideoFrameConverter::CVideoFrameConverter(ITeskLogger* logger) : log_(logger) {}

CVideoFrameConverter::~CVideoFrameConverter() { Destroy(); }

HRESULT CVideoFrameConverter::Create() {
  // Allows Create on a live converter, whose old pair is taken down in the right order first.
  Destroy();
  platform::ComPtr<IRovaLogger> rovaLogger;
  // A logger that cannot be made stays null, and nothing is logged.
  if (log_.Get()) (void)CreateRovaLoggerHelperOverTeskLogger(log_.Get(), rovaLogger.ReleaseAndGetAddressOf());
  bridge_ = std::make_unique<CMcDebugCallbackBridge>(rovaLogger.Get());
  // The converter is given the bridge's callbacks, so the bridge has to exist first and outlive
  // it.
  converter_ = ucc::UCC_Create(bridge_->Callbacks());
  if (!converter_) {
    log_.Error(L"UCC_Create error");
    return TESK_E_LIBRARY_NOT_FOUND;
  }
  return S_OK;
}

void CVideoFrameConverter::Destroy() {
  // The converter goes before the bridge whose callbacks it was given. A second call finds null
  // and does nothing.
  if (converter_) ucc::UCC_Destroy(converter_);
  converter_ = nullptr;
  bridge_.reset();
}

bool CVideoFrameConverter::Convert(IRovaVideoFrame* frame, const FrameConversionTarget& target,
                                   const ColourOverride& colourOverride) {
  // A converter exists only together with its bridge, so this check also covers the use of bridge_
  // in ConvertFrom.
  if (!frame || !converter_) return false;
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(frame->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return false;
  if (frame->GetMemoryKind() == RovaVideoMemoryKind_System) {
    platform::ComPtr<IRovaSystemMemoryVideoFrame> memory;
    if (FAILED(
            frame->QueryInterface(platform::IidOf<IRovaSystemMemoryVideoFrame>(), memory.ReleaseAndGetVoidAddress())))
      return false;
    INT pitch = 0;
    // The pitch of plane 0 alone is read; Bind works with this one pitch and the start of the
    // buffer.
    if (FAILED(memory->GetPlaneLayout(0, nullptr, &pitch, nullptr))) return false;
    return ConvertFrom(format.Get(), memory->GetBufferPointer(), pitch, target, colourOverride);
  }
  if (frame->GetMemoryKind() != RovaVideoMemoryKind_D3D11Texture) return false;
  platform::ComPtr<IRovaD3D11TextureVideoFrame> textureFrame;
  if (FAILED(frame->QueryInterface(platform::IidOf<IRovaD3D11TextureVideoFrame>(),
                                   textureFrame.ReleaseAndGetVoidAddress())))
    return false;
  platform::ComPtr<ID3D11Device> device;
  platform::ComPtr<ID3D11Texture2D> texture;
  if (FAILED(textureFrame->GetDevice(device.ReleaseAndGetAddressOf())) || !device ||
      FAILED(textureFrame->GetTexture(texture.ReleaseAndGetAddressOf())) || !texture)
    return false;
  platform::ComPtr<ID3D11DeviceContext> context;
  device->GetImmediateContext(context.ReleaseAndGetAddressOf());
  if (!context) return false;
  // The picture is only read: mapped for reading, so the device keeps its contents.
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // Mapping for reading works only on a texture created with CPU read access, such as a staging
  // texture; for others Map fails and the frame is refused.
  if (FAILED(context->Map(texture.Get(), 0, D3D11_MAP_READ, 0, &mapped))) return false;
  // The result is held in a variable so that the texture is unmapped whether or not the conversion
  // worked.
  const bool converted = ConvertFrom(format.Get(), static_cast<BYTE*>(mapped.pData), static_cast<INT>(mapped.RowPitch),
                                     target, colourOverride);
  context->Unmap(texture.Get(), 0);
  return converted;
}

bool CVideoFrameConverter::ConvertFrom(IRovaVideoInfo* format, BYTE* pixels, INT pitch,
                                       const FrameConversionTarget& target, const ColourOverride& colourOverride) {
  ucc::UccFrame source{};
  if (!Bind(source, pixels, format->GetWidth(), format->GetHeight(), format->GetFourCC(), pitch)) return false;
  DescribeSourceColour(format, source);
  ucc::UccFrame destination{};
  if (!Bind(destination, target.plane0, target.width, target.height, target.fourCC, target.pitch)) return false;
  // Comes after Bind, which sets up the destination frame from plane0 and the pitch and would
  // otherwise overwrite this pointer.
  if (target.plane1) destination.plane[1] = target.plane1;
  destination.progressive = source.progressive;
  INT primaries = source.colourPrimaries;
  INT transfer = source.transferCharacteristics;
  INT matrix = source.matrixCoefficients;
  // The range passes through the override as 0 or 1 and is turned back below, where any value but
  // 0 means full.
  INT fullRange = source.range == ucc::kUccRangeFull ? 1 : 0;
  if (colourOverride) colourOverride(&primaries, &transfer, &matrix, &fullRange);
  destination.colourPrimaries = primaries;
  destination.transferCharacteristics = transfer;
  destination.matrixCoefficients = matrix;
  destination.range = fullRange ? ucc::kUccRangeFull : ucc::kUccRangeLimited;

  const ucc::UccSettings settings{};
  const int checked = ucc::UCC_CheckSettings(bridge_->Callbacks(), &destination, &source, &settings, 1);
  // The whole answer is compared, not a single bit: 4 alone passes, but 5 or 6 takes the
  // fall-back.
  if (checked != 0 && checked != 4) {
    log_.Warn(L"UCC_CheckSettings() failed. %d", checked);
    // Only the destination's colour is reset; the source keeps its description and the transform
    // is still tried, so a refused check does not by itself lose the picture.
    destination.colourPrimaries = -1;
    destination.transferCharacteristics = -1;
    destination.matrixCoefficients = -1;
    destination.range = 0;
  }
  return ucc::UCC_Transform(converter_, &destination, &source, &settings) == 0;
}
