/*
 * Asks a throwaway libopus encoder for its lookahead and turns that into the track's OpusHead
 * bytes and codec delay. The encoder encodes nothing and is destroyed before the answer is
 * checked, so every way out frees it.
 */
#include "TeskEncEngine/webm/OpusTrackHead.h"

#include <opus.h>

std::optional<OpusTrackHead> MakeOpusTrackHead(int samplingRate, int channels) {
  int error = OPUS_OK;
  OpusEncoder* encoder = opus_encoder_create(samplingRate, channels, OPUS_APPLICATION_AUDIO, &error);
  if (!encoder || error != OPUS_OK) return std::nullopt;
  opus_int32 lookahead = 0;
  const int asked = opus_encoder_ctl(encoder, OPUS_GET_LOOKAHEAD(&lookahead));
  opus_encoder_destroy(encoder);
  if (asked != OPUS_OK || lookahead < 0) return std::nullopt;
  // The lookahead counts samples at the input rate, while pre-skip counts at 48 kHz: 104 samples
  // at 16000 Hz become 312. The product is formed in 64 bits before dividing.
  const auto preSkip = static_cast<std::uint16_t>(static_cast<std::int64_t>(lookahead) * 48000 / samplingRate);
  const auto rate = static_cast<std::uint32_t>(samplingRate);
  OpusTrackHead head;
  // Numbers wider than a byte go low byte first: a pre-skip of 312 is 0x38, 0x01.
  head.codecPrivate = {'O',
                       'p',
                       'u',
                       's',
                       'H',
                       'e',
                       'a',
                       'd',
                       1,
                       static_cast<std::uint8_t>(channels),
                       static_cast<std::uint8_t>(preSkip & 0xFF),
                       static_cast<std::uint8_t>(preSkip >> 8),
                       static_cast<std::uint8_t>(rate & 0xFF),
                       static_cast<std::uint8_t>((rate >> 8) & 0xFF),
                       static_cast<std::uint8_t>((rate >> 16) & 0xFF),
                       static_cast<std::uint8_t>(rate >> 24),
                       0,
                       0,
                       0};
  // 312 samples give 6500000 ns.
  head.codecDelayNs = static_cast<std::uint64_t>(preSkip) * 1000000000 / 48000;
  return head;
}
