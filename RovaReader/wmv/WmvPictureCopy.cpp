/*
 * Checks a decoded NV12 sample against the layout its picture size demands, then hands it to the
 * caller's planes. An NV12 destination gets a plain row copy; every other format goes through a
 * temporary planar copy and the colour converter. The progressive flag matters only on the
 * converter's path.
 */
#include "RovaReader/wmv/WmvPictureCopy.h"

#include <cstring>
#include <vector>

#include "RovaReader/delivery/SoftwarePicture.h"
#include "RovaVideoInfo.h"
#include "common/codecsdk/UccFrameLayout.h"
#include "common/log/RovaLog.h"

namespace codecsdk = platform::codecsdk;

int DescribeWmvSample(codecsdk::UccFrameDescriptor* layout, INT width, INT height) {
  // Rounds odd widths up to even: 853 gives a stride of 854. Both planes share it, as an NV12
  // chroma row holds interleaved U and V bytes.
  const INT stride = (width + 1) & ~1;
  const INT strides[4] = {stride, stride, 0, 0};
  return FillUccFrameDescriptor(layout, static_cast<UINT>(width), static_cast<UINT>(height), VideoFourCC_NV12, strides);
}

HRESULT CopyWmvPicture(const platform::wmf::NssBuffer& sample, INT width, INT height, bool progressive,
                       const WmvConverter& converter, const codecsdk::McFrameDescriptor& destination) {
  codecsdk::UccFrameDescriptor layout{};
  if (DescribeWmvSample(&layout, width, height) != 0) return E_FAIL;
  const BYTE* bytes = nullptr;
  DWORD length = 0;
  if (FAILED(sample.GetBufferAndLength(&bytes, &length))) return E_FAIL;
  // A picture decoded smaller than the stream's header says is refused
  // rather than read past.
  if (length < static_cast<DWORD>(layout.size)) {
    CRovaLog(converter.logger)
        .Error(L"decoded picture of %d bytes, %d expected", static_cast<INT>(length), static_cast<INT>(layout.size));
    return E_FAIL;
  }
  if (destination.fourCC == VideoFourCC_NV12) {
    for (int plane = 0; plane < 2; ++plane) {
      const BYTE* from = bytes + layout.offset[plane];
      BYTE* to = destination.plane[plane];
      // Rows are copied one by one because the destination's stride may differ from the sample's.
      for (INT row = 0; row < layout.planeHeight[plane]; ++row) {
        std::memcpy(to, from, static_cast<std::size_t>(width));
        from += layout.stride[plane];
        to += destination.stride[plane];
      }
    }
    return S_OK;
  }
  // The converter takes the chroma planes apart: libswscale 5.1 with full
  // chroma input does not read semi-planar sources safely.
  const INT chromaWidth = (width + 1) / 2;
  const INT chromaRows = layout.planeHeight[1];
  const std::size_t planeBytes = static_cast<std::size_t>(chromaWidth) * static_cast<std::size_t>(chromaRows);
  // One block holds both planes, U first. With a chromaWidth of 960 and 540 chromaRows, V starts
  // at byte 518,400.
  std::vector<BYTE> chroma(2 * planeBytes);
  for (INT row = 0; row < chromaRows; ++row) {
    const BYTE* from = bytes + layout.offset[1] + static_cast<std::ptrdiff_t>(row) * layout.stride[1];
    BYTE* u = chroma.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(chromaWidth);
    BYTE* v = u + planeBytes;
    for (INT x = 0; x < chromaWidth; ++x) {
      u[x] = from[2 * x];
      v[x] = from[2 * x + 1];
    }
  }
  // The source only borrows its pointers: luma stays in the sample and chroma in the local vector,
  // so both must live until the conversion returns.
  SoftwarePicture source;
  source.sourceFourCC = VideoFourCC_I420;
  source.width = width;
  source.height = height;
  source.plane[0] = bytes + layout.offset[0];
  source.stride[0] = layout.stride[0];
  source.plane[1] = chroma.data();
  source.plane[2] = chroma.data() + planeBytes;
  source.stride[1] = source.stride[2] = chromaWidth;
  return ConvertSoftwarePicture(converter.handle, converter.callbacks, converter.logger, source, destination,
                                progressive);
}
