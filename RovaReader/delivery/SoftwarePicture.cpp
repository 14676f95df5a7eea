/*
 * Describes the decoded picture and the destination planes as two converter frames, has the
 * converter check the pair, and then transforms one into the other.
 */
#include "RovaReader/delivery/SoftwarePicture.h"

#include "RovaFileReader.h"
#include "common/log/RovaLog.h"

namespace codecsdk = platform::codecsdk;

HRESULT ConvertSoftwarePicture(codecsdk::UccHandle converter, const codecsdk::McCallbacks* callbacks,
                               IRovaLogger* logger, const SoftwarePicture& picture,
                               const codecsdk::McFrameDescriptor& destination, bool destinationProgressive) {
  if (picture.sourceFourCC == 0) return ROVA_E_COLOR_CONVERSION;
  codecsdk::UccFrame from{};
  from.fourCC = picture.sourceFourCC;
  from.width = picture.width;
  from.height = picture.height;
  codecsdk::UccFrame to{};
  to.fourCC = destination.fourCC;
  to.width = static_cast<std::int32_t>(destination.width);
  to.height = static_cast<std::int32_t>(destination.height);
  for (int k = 0; k < 3; ++k) {
    // The converter's frame type takes writable plane pointers for the source too, hence the cast.
    from.plane[k] = const_cast<std::uint8_t*>(picture.plane[k]);
    from.stride[k] = picture.stride[k];
    to.plane[k] = destination.plane[k];
    to.stride[k] = destination.stride[k];
  }
  // Both sides get the picture's colour values, so no change of colour space is asked for.
  for (codecsdk::UccFrame* frame : {&from, &to}) {
    frame->colourPrimaries = picture.primaries;
    frame->transferCharacteristics = picture.transfer;
    frame->matrixCoefficients = picture.matrix;
    frame->range = picture.fullRange ? codecsdk::kUccRangeFull : codecsdk::kUccRangeLimited;
  }
  from.progressive = 1;
  to.progressive = destinationProgressive ? 1 : 0;
  const codecsdk::UccSettings settings{};
  const int checked = codecsdk::UCC_CheckSettings(callbacks, &to, &from, &settings, 1);
  if (checked != 0) {
    CRovaLog(logger).Warn(L"UCC_CheckSettings() failed. %d", checked);
    // A refused check does not end the conversion: only the destination's colour values are reset,
    // the source keeps the picture's, and the outcome then rests on UCC_Transform alone.
    to.colourPrimaries = -1;
    to.transferCharacteristics = -1;
    to.matrixCoefficients = -1;
    to.range = 0;
  }
  return codecsdk::UCC_Transform(converter, &to, &from, &settings) == 0 ? S_OK : ROVA_E_COLOR_CONVERSION;
}
