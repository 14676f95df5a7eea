/*
 * Builds the seven ADTS bytes that let a raw AAC frame stand alone in a stream, and tells whether
 * data already begins with such a header. The position of a rate in the table is the index written
 * into the header, so the table's order must not change.
 */
#include "TeskRemuxer/streams/AdtsHeader.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::uint32_t SAMPLING_RATES[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                            22050, 16000, 12000, 11025, 8000,  7350};
constexpr std::uint32_t MAX_FRAME_LENGTH = 0x1FFF;
constexpr std::uint32_t AAC_LC_PROFILE = 1;

}  // namespace

bool StartsWithAdtsSync(const std::uint8_t* data, std::uint32_t length) {
  return length >= 2 && data[0] == 0xFF && (data[1] & 0xF0) == 0xF0;
}

std::optional<AdtsHeader> MakeAdtsHeader(std::uint32_t samplingRate, std::uint32_t channels,
                                         std::uint32_t frameLength) {
  const auto* rate = std::find(std::begin(SAMPLING_RATES), std::end(SAMPLING_RATES), samplingRate);
  if (rate == std::end(SAMPLING_RATES) || channels < 1 || channels > 7) return std::nullopt;
  // This sum can wrap for a huge frameLength, but the next test looks at frameLength itself, so a
  // wrapped length is not used.
  const std::uint32_t length = frameLength + 7;
  if (frameLength > MAX_FRAME_LENGTH - 7) return std::nullopt;
  const auto index = static_cast<std::uint32_t>(rate - std::begin(SAMPLING_RATES));
  // For 48000 Hz, 2 channels and 100 bytes, index is 3 and length 107, which gives FF F1 4C 80 0D
  // 7F FC.
  return AdtsHeader{
      0xFF,
      0xF1,
      static_cast<std::uint8_t>((AAC_LC_PROFILE << 6) | (index << 2) | (channels >> 2)),
      static_cast<std::uint8_t>(((channels & 3) << 6) | (length >> 11)),
      static_cast<std::uint8_t>((length >> 3) & 0xFF),
      static_cast<std::uint8_t>(((length & 7) << 5) | 0x1F),
      0xFC,
  };
}
