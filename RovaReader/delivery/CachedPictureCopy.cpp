/*
 * Reaches the cached frame through its system-memory interface and copies up to three planes,
 * checking each plane just before its rows are copied. A failure at a later plane therefore leaves
 * the earlier ones already written.
 */
#include "RovaReader/delivery/CachedPictureCopy.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/com/ComPtr.h"

std::uint32_t CopyCachedPictureRows(IRovaVideoFrame* cached, platform::codecsdk::McFrameDescriptor& destination) {
  const auto source = platform::QueryAs<IRovaSystemMemoryVideoFrame>(cached);
  if (!source) return 1;
  const INT planes = std::min(source->GetPlaneCount(), 3);
  for (INT plane = 0; plane < planes; ++plane) {
    BYTE* from = nullptr;
    INT stride = 0;
    INT rows = 0;
    if (FAILED(source->GetPlanePointer(plane, &from)) ||
        FAILED(source->GetPlaneLayout(plane, nullptr, &stride, &rows)) || !from || !destination.plane[plane] ||
        destination.stride[plane] <= 0 || stride <= 0) {
      return 1;
    }
    // With a source stride of 2048 and a destination stride of 1920, each row copies 1920 bytes.
    const auto bytes = static_cast<std::size_t>(std::min(stride, destination.stride[plane]));
    for (INT row = 0; row < rows; ++row) {
      // Widened before multiplying, so a large offset cannot overflow INT.
      std::memcpy(destination.plane[plane] + std::ptrdiff_t{row} * destination.stride[plane],
                  from + std::ptrdiff_t{row} * stride, bytes);
    }
  }
  return 0;
}
