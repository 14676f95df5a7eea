/*
 * Translates track codings into a stream type and stream_id, and hands out identifiers from a
 * bounded range. A coding that is not listed yields a zero streamType, which the setup code treats
 * as unsupported. IdentifierRow remembers what it gave out, so explicit identifiers need to be
 * taken before automatic ones.
 */
#include "ZemMuxer/mpeg2muxer/StreamCodings.h"

#include <algorithm>
#include <new>

#include "ZemMuxer/mpeg2chunk/PictureStart.h"

namespace UMC {

Coding AudioCoding(std::int32_t type) {
  switch (type) {
    case kAudioLpcm:
      return {0x83, 0xBD};
    case kAudioAc3:
      return {0x81, 0xBD};
    case kAudioAac:
      return {0x0F, 0xC0};
    case kAudioMpeg1:
      return {0x03, 0xC0};
    case kAudioMpeg2:
      return {0x04, 0xC0};
    default:
      return {};
  }
}

bool LpcmDescribable(std::int32_t samplingRate, std::int32_t bitsPerSample, std::int32_t channels) {
  return samplingRate == 48000 && bitsPerSample == 16 && channels == 2;
}

Coding VideoCoding(std::int32_t type) {
  switch (type) {
    case kVideoMpeg1:
      return {kStreamTypeMpeg1Video, 0xE0};
    case kVideoMpeg2:
      return {kStreamTypeMpeg2Video, 0xE0};
    case kVideoMpeg4:
      return {kStreamTypeMpeg4Video, 0xE0};
    case kVideoH264:
      return {kStreamTypeH264, 0xE0};
    case kVideoHevc:
      return {kStreamTypeHevc, 0xE0};
    default:
      return {};
  }
}

bool IdentifierRow::IsTaken(std::int64_t value) const {
  return std::find(taken_.begin(), taken_.end(), value) != taken_.end();
}

Status IdentifierRow::Take(std::int64_t wanted, std::uint16_t& value, bool mark) {
  if (wanted != 0) {
    if (!Contains(wanted) || IsTaken(wanted)) return UMC_ERR_INVALID_PARAMS;
    value = static_cast<std::uint16_t>(wanted);
  } else {
    // The search runs in 64 bits: in a row ending at 65535 next can reach 65536 and stop, where a
    // 16-bit counter would wrap to 0.
    std::int64_t next = first_;
    while (next <= last_ && IsTaken(next)) ++next;
    if (next > last_) return UMC_ERR_INVALID_PARAMS;
    value = static_cast<std::uint16_t>(next);
  }
  // Without the mark, the next search returns the same value again.
  if (!mark) return UMC_OK;
  try {
    taken_.push_back(value);
  } catch (const std::bad_alloc&) {
    return UMC_ERR_ALLOC;
  }
  return UMC_OK;
}

}  // namespace UMC
