/*
 * Reads the little-endian fields of a frame's header and unpacks a binary-coded decimal time code
 * into hours, minutes, seconds and frames. The two functions share no state; the time code the
 * first one extracts is in the form the second one takes, along with the frame rate.
 */
#include "RovaReader/avi/AviFrameInfo.h"

namespace {

constexpr std::size_t kLeastFrameBytes = 64;
constexpr UINT kLeastHeaderBytes = 56;
constexpr UINT kNoTimeCodeValue = 0xFFFFFFFF;

UINT Le32(const BYTE* p) { return UINT(p[0]) | UINT(p[1]) << 8 | UINT(p[2]) << 16 | UINT(p[3]) << 24; }

INT Bits(UINT value, int low, int count) { return static_cast<INT>((value >> low) & ((1u << count) - 1)); }

}  // namespace

std::optional<AviFrameInfo> ParseAviFrameInfo(std::span<const BYTE> frame) {
  // Checked before any field is read, as the reads below reach up to byte 51.
  if (frame.size() < kLeastFrameBytes) return std::nullopt;
  if (Le32(frame.data()) != RovaFourCC("INFO") || Le32(frame.data() + 4) < kLeastHeaderBytes) return std::nullopt;
  const UINT field = Le32(frame.data() + 48);
  return AviFrameInfo{field <= 1 ? static_cast<INT>(field) : 2, Le32(frame.data() + 16), Le32(frame.data() + 20),
                      Le32(frame.data() + 8)};
}

bool DecodeSmpteTimeCode(UINT value, UINT rateNumerator, UINT rateDenominator, RovaTimeCode* record) {
  if (value == kNoTimeCodeValue || rateDenominator == 0) return false;
  // Rounds up, so 30000/1001 gives 31000 / 1001 = 30.
  const auto nominal = static_cast<INT>((rateNumerator + rateDenominator - 1) / rateDenominator);
  INT frames = Bits(value, 4, 2) * 10 + Bits(value, 0, 4);
  // Rates above 30 count frame pairs (or quadruples) and keep the low bits
  // in flag bits of the time code.
  switch (nominal) {
    case 50:
      // At 50 frames per second, a stored 12 with bit 31 set becomes 12 * 2 + 1 = 25.
      frames = frames * 2 + Bits(value, 31, 1);
      break;
    case 60:
      frames = frames * 2 + Bits(value, 15, 1);
      break;
    case 100:
      frames = frames * 4 + Bits(value, 31, 1) * 2 + Bits(value, 7, 1);
      break;
    case 120:
      frames = frames * 4 + Bits(value, 15, 1) * 2 + Bits(value, 7, 1);
      break;
    default:
      break;
  }
  // Bit 6 counts as a flag only for rates over 1001; otherwise it is ignored.
  record->flags = rateDenominator == 1001 ? static_cast<UINT>(Bits(value, 6, 1)) : 0;
  record->timeBase = nominal;
  record->hours = Bits(value, 28, 2) * 10 + Bits(value, 24, 4);
  record->minutes = Bits(value, 20, 3) * 10 + Bits(value, 16, 4);
  record->seconds = Bits(value, 12, 3) * 10 + Bits(value, 8, 4);
  record->frames = frames;
  return true;
}
