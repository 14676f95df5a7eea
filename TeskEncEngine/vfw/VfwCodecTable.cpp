/*
 * Maps a codec number and a picture size to a fixed table entry, without state, so the same input
 * gives the same answer at each call.
 */
#include "TeskEncEngine/vfw/VfwCodecTable.h"

#include "platform/mf/MediaTypes.h"

namespace {

using platform::mf::MakeFourCC;

constexpr INT kHqWidthLimit = 1920;
constexpr INT kHqHeightLimit = 1080;

constexpr VfwCodec kDv{MakeFourCC('C', 'D', 'V', 'C'), TeskCodec_GrassValleyDv, true, false};
constexpr VfwCodec kHq{MakeFourCC('C', 'U', 'V', 'C'), TeskCodec_GrassValleyHq, true, false};
constexpr VfwCodec kHqx{MakeFourCC('C', 'H', 'Q', 'X'), TeskCodec_GrassValleyHqx, true, false};
constexpr VfwCodec kLossless{MakeFourCC('C', 'L', 'L', 'C'), TeskCodec_GrassValleyLossless, true, false};

}  // namespace

VfwCodec ChooseVfwCodec(INT codec, INT width, INT height) noexcept {
  switch (codec) {
    case 0:
      return kDv;
    case 1:
      // Both limits are inclusive and both must hold: 1920 x 1080 stays HQ, while 1920 x 1088 and
      // 1080 x 1920 go to HQX.
      if (width <= kHqWidthLimit && height <= kHqHeightLimit) return kHq;
      return VfwCodec{kHqx.fourCC, kHqx.codecType, true, true};
    case 2:
      return kHqx;
    case 3:
      return kLossless;
    default:
      return VfwCodec{0, TeskCodec_UnknownVideo, false, false};
  }
}
