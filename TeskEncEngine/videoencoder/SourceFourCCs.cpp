/*
 * Checks a FourCC by linear search through a fixed list whose order has no meaning.
 */
#include "TeskEncEngine/videoencoder/SourceFourCCs.h"

#include <algorithm>
#include <iterator>

#include "RovaVideoInfo.h"

namespace {

// Not the same set as the converter's RGB list: RGB3 and ARGB are absent here, so they are
// refused.
constexpr UINT kTakenFourCCs[] = {
    VideoFourCC_P010, VideoFourCC_P210, VideoFourCC_Y210, VideoFourCC_v210, VideoFourCC_I420, VideoFourCC_NV12,
    VideoFourCC_YUY2, VideoFourCC_BGR3, VideoFourCC_BGR4, VideoFourCC_P016, VideoFourCC_P216, VideoFourCC_Y216,
    VideoFourCC_BGRA, VideoFourCC_YVYU, VideoFourCC_YUYV, VideoFourCC_VYUY, VideoFourCC_UYVY,
};

}  // namespace

bool IsTakenSourceFourCC(UINT fourCC) {
  return std::find(std::begin(kTakenFourCCs), std::end(kTakenFourCCs), fourCC) != std::end(kTakenFourCCs);
}
