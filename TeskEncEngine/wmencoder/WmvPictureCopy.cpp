/*
 * Turns one source picture into a tightly packed I420 picture in a buffer the caller supplies.
 * CopyVideoFrameToSampleBuffer describes source and result as two converter frames, gives the
 * result the source's colours and then lays the record's replacements over them. Only after that
 * can it choose the path: NV12 whose colours stay the same is copied plane by plane, everything
 * else goes through the converter. Nothing is kept between calls.
 */
#include "TeskEncEngine/wmencoder/WmvPictureCopy.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/codecsdk/UccFrameLayout.h"
#include "platform/com/ComPtr.h"

namespace ucc = platform::codecsdk;

namespace {

constexpr UINT kTakenFourCCs[] = {
    VideoFourCC_P010, VideoFourCC_P210, VideoFourCC_Y210, VideoFourCC_v210, VideoFourCC_I420, VideoFourCC_NV12,
    VideoFourCC_YUY2, VideoFourCC_BGR3, VideoFourCC_BGR4, VideoFourCC_P016, VideoFourCC_P216, VideoFourCC_Y216,
    VideoFourCC_BGRA, VideoFourCC_YVYU, VideoFourCC_YUYV, VideoFourCC_VYUY, VideoFourCC_UYVY,
};

constexpr UINT kRgbFourCCs[] = {VideoFourCC_RGB3, VideoFourCC_BGR3, VideoFourCC_BGR4, VideoFourCC_BGRA,
                                VideoFourCC_ARGB};

bool Contains(const UINT* begin, const UINT* end, UINT fourCC) { return std::find(begin, end, fourCC) != end; }

// Fills the fields UCC_InitFrameBuffer is not told about, so it runs after that call. Field order
// 2 is the progressive one. The colour codes start as unspecified and stay so when the format
// carries no colour description.
void DescribeColour(IRovaVideoInfo* format, ucc::UccFrame& frame) {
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
  platform::ComPtr<IRovaVideoRangeInfo> range;
  // A stated range wins: 1 is full, any other value limited. Without one the FourCC decides, so
  // BGRA counts as full and NV12 as limited.
  if (SUCCEEDED(format->GetRangeInfo(range.ReleaseAndGetAddressOf())) && range)
    frame.range = range->GetRange() == 1 ? ucc::kUccRangeFull : ucc::kUccRangeLimited;
  else
    frame.range = Contains(std::begin(kRgbFourCCs), std::end(kRgbFourCCs), format->GetFourCC()) ? ucc::kUccRangeFull
                                                                                                : ucc::kUccRangeLimited;
}

// NV12 into I420 of the same colours is a copy of the planes: what the
// converter would compute, without its filters.
bool CopyNv12Planes(UINT fourCC, UINT width, UINT height, const BYTE* source, INT pitch, BYTE* destination) {
  // False means nothing has been written and the converter must do the work. Odd sizes are left to
  // it because the halved chroma sizes below would lose a column or row; the pitch test also turns
  // away negative pitches before the cast to an unsigned stride.
  if (fourCC != VideoFourCC_NV12 || width % 2 != 0 || height % 2 != 0 || pitch < static_cast<INT>(width)) return false;
  const auto stride = static_cast<std::size_t>(pitch);
  for (UINT y = 0; y < height; ++y) std::memcpy(destination + std::size_t{y} * width, source + y * stride, width);
  // The result has no row padding: for 4x2, Y takes bytes 0 to 7, U starts at 8 and V at 10, 12
  // bytes in all.
  BYTE* u = destination + std::size_t{width} * height;
  BYTE* v = u + std::size_t{width / 2} * (height / 2);
  // The interleaved chroma is expected right after height rows of luma, at the same pitch.
  const BYTE* chroma = source + stride * height;
  for (UINT y = 0; y < height / 2; ++y) {
    const BYTE* row = chroma + y * stride;
    for (UINT x = 0; x < width / 2; ++x) {
      u[y * (width / 2) + x] = row[2 * x];
      v[y * (width / 2) + x] = row[2 * x + 1];
    }
  }
  return true;
}

// Two unspecified codes count as equal. Field order is not compared, since the result always takes
// it from the source.
bool SameColours(const ucc::UccFrame& a, const ucc::UccFrame& b) {
  return a.range == b.range && a.colourPrimaries == b.colourPrimaries &&
         a.transferCharacteristics == b.transferCharacteristics && a.matrixCoefficients == b.matrixCoefficients;
}

}  // namespace

HRESULT CopyVideoFrameToSampleBuffer(ucc::UccHandle converter, ITeskLogger* logger, IRovaVideoInfo* format,
                                     const BYTE* source, INT sourcePitch, const TeskWmvEncodeParam& param,
                                     BYTE* destination) {
  if (!format || !source || !destination) return E_POINTER;
  const UINT fourCC = format->GetFourCC();
  if (!Contains(std::begin(kTakenFourCCs), std::end(kTakenFourCCs), fourCC)) return E_NOTIMPL;
  const auto width = static_cast<UINT>(format->GetWidth());
  const auto height = static_cast<UINT>(format->GetHeight());

  ucc::UccFrameDescriptor fromLayout{};
  const INT fromStrides[4] = {sourcePitch, 0, 0, 0};
  ucc::UccFrame from{};
  if (FillUccFrameDescriptor(&fromLayout, width, height, fourCC, fromStrides) != 0 ||
      ucc::UCC_InitFrameBuffer(&from, const_cast<BYTE*>(source), &fromLayout) != 0)
    return E_FAIL;
  DescribeColour(format, from);

  ucc::UccFrameDescriptor toLayout{};
  const INT toStrides[4] = {static_cast<INT>(width), 0, 0, 0};
  ucc::UccFrame to{};
  if (FillUccFrameDescriptor(&toLayout, width, height, VideoFourCC_I420, toStrides) != 0 ||
      ucc::UCC_InitFrameBuffer(&to, destination, &toLayout) != 0)
    return E_FAIL;
  // Start from the source's values, so that with neither conversion flag set the two frames
  // compare equal and NV12 can take the plain copy.
  to.progressive = from.progressive;
  to.colourPrimaries = from.colourPrimaries;
  to.transferCharacteristics = from.transferCharacteristics;
  to.matrixCoefficients = from.matrixCoefficients;
  to.range = from.range;
  // The three codes are replaced together. If they equal the source's, the plain copy still
  // remains possible.
  if (param.bConvertColorDescription) {
    to.colourPrimaries = param.ColorPrimaries;
    to.transferCharacteristics = param.TransferCharacteristics;
    to.matrixCoefficients = param.MatrixCoefficients;
  }
  if (param.bConvertVideoRange) to.range = param.VideoRangeFull ? ucc::kUccRangeFull : ucc::kUccRangeLimited;

  if (SameColours(from, to) && CopyNv12Planes(fourCC, width, height, source, sourcePitch, destination)) return S_OK;

  const ucc::UccSettings settings{};
  const int checked = ucc::UCC_CheckSettings(nullptr, &to, &from, &settings, 0);
  if (checked != 0 && checked != 4 && logger) logger->WarnLog(L"UCC_CheckSettings() failed. %d", checked);
  return ucc::UCC_Transform(converter, &to, &from, &settings) == 0 ? S_OK : E_FAIL;
}
