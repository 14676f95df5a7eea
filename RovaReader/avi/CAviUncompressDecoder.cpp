/*
 * Presents pictures stored without compression to the shared converter. Open settles the source
 * FourCC, row order and stride from the bitmap header, and Decode uses them to point plane
 * addresses into the caller's bytes without copying. The video format must already hold the width
 * when Open runs and the height when Decode does, as both are taken from there.
 */
#include "RovaReader/avi/CAviUncompressDecoder.h"

#include <algorithm>
#include <limits>

#include "RovaFileReader.h"
#include "RovaReader/avi/CAviParser.h"
#include "common/codecsdk/UccFrameLayout.h"
#include "platform/com/Boundary.h"

namespace {

constexpr UINT kBitmapRgb = 0;

struct UncompressedLayout {
  UINT fourCC;
  INT chromaFormat;
};

// The YUV layouts accepted, with chroma format 2 for 4:2:2 and 1 for 4:2:0. RGB is handled apart
// in Open, and any other FourCC fails there.
constexpr UncompressedLayout kLayouts[] = {
    {VideoFourCC_v210, 2}, {VideoFourCC_YUY2, 2}, {VideoFourCC_YVYU, 2}, {VideoFourCC_UYVY, 2},
    {VideoFourCC_I420, 1}, {VideoFourCC_NV12, 1}, {VideoFourCC_YV12, 1}, {VideoFourCC_IYUV, 1},
};

}  // namespace

// Bytes per row of the first plane. BGR3 rows are padded to 4 bytes, so a width of 1918 gives 5754
// rounded up to 5756. v210 rows come in blocks of 48 pixels and 128 bytes, so 1280 takes 27 blocks
// or 3456 bytes. A stride beyond the INT range becomes 0, which Open refuses.
INT AviStoredStride(UINT sourceFourCC, INT width) {
  const auto w = static_cast<std::int64_t>(width);
  std::int64_t stride = 0;
  switch (sourceFourCC) {
    case VideoFourCC_BGR3:
      stride = (w * 3 + 3) / 4 * 4;
      break;
    case VideoFourCC_BGRA:
      stride = w * 4;
      break;
    case VideoFourCC_v210:
      stride = (w + 47) / 48 * 128;
      break;
    case VideoFourCC_YUY2:
    case VideoFourCC_YVYU:
    case VideoFourCC_UYVY:
      stride = w * 2;
      break;
    default:
      stride = w;
  }
  return stride > std::numeric_limits<INT>::max() ? 0 : static_cast<INT>(stride);
}

HRESULT CreateAviUncompressDecoder(IAviVideoDecoder** out, const AviBitmapInfo& format, IRovaVideoInfo* videoInfo,
                                   IRovaLogger* logger) {
  return platform::CreateComObject<CAviUncompressDecoder>(
      out, [&](CAviUncompressDecoder& decoder) { return decoder.Open(format); }, videoInfo, logger);
}

HRESULT CAviUncompressDecoder::Open(const AviBitmapInfo& format) {
  HRESULT hr = Initialize();
  if (FAILED(hr)) return hr;
  INT chromaFormat = -1;
  if (format.compression == kBitmapRgb) {
    // Palette and 16-bit pictures are not laid out as BGRA.
    if (format.bitCount != 24 && format.bitCount != 32) {
      log_.Error(L"uncompressed RGB of %d bits per pixel is not supported", static_cast<INT>(format.bitCount));
      return E_FAIL;
    }
    // A positive height means the bottom row is stored first. The sign is consulted for RGB alone,
    // not for the YUV layouts.
    bottomUp_ = format.height > 0;
    sourceFourCC_ = format.bitCount == 24 ? VideoFourCC_BGR3 : VideoFourCC_BGRA;
  } else {
    const auto* layout = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                      [&](const UncompressedLayout& l) { return l.fourCC == format.compression; });
    if (layout == std::end(kLayouts)) return E_FAIL;
    sourceFourCC_ = layout->fourCC;
    chromaFormat = layout->chromaFormat;
  }
  (void)videoInfo_->SetFourCC(sourceFourCC_);  // each layout's format is in the table
  videoInfo_->SetChromaFormat(chromaFormat);
  stride_ = AviStoredStride(sourceFourCC_, videoInfo_->GetWidth());
  return stride_ > 0 ? S_OK : E_FAIL;
}

HRESULT CAviUncompressDecoder::Decode(const BYTE* source, INT length,
                                      const platform::codecsdk::McFrameDescriptor& destination) noexcept try {
  const INT width = videoInfo_->GetWidth();
  const INT height = videoInfo_->GetHeight();
  platform::codecsdk::UccFrameDescriptor layout{};
  const INT strides[4] = {stride_, 0, 0, 0};
  if (FillUccFrameDescriptor(&layout, static_cast<UINT>(width), static_cast<UINT>(height), sourceFourCC_, strides) !=
          0 ||
      layout.planeCount > 3)
    return ROVA_E_COLOR_CONVERSION;
  // A short chunk holds no whole picture.
  if (length < layout.size) {
    log_.Error(L"frame of %d bytes is shorter than a picture of %d bytes", length, layout.size);
    return E_FAIL;
  }
  SoftwarePicture picture;
  picture.sourceFourCC = sourceFourCC_;
  picture.width = width;
  picture.height = height;
  for (int k = 0; k < layout.planeCount; ++k) {
    picture.plane[k] = source + layout.offset[k];
    picture.stride[k] = layout.stride[k];
  }
  // Starts at the last stored row, which is the top of the picture, and walks backwards. With 480
  // rows of 1920 bytes the plane begins at 479 * 1920 = 919680 and its stride is -1920.
  if (bottomUp_) {
    picture.plane[0] = source + static_cast<std::ptrdiff_t>(height - 1) * stride_;
    picture.stride[0] = -stride_;
  }
  return Convert(picture, destination);
} catch (...) {
  return platform::ResultOfCurrentException();
}
