#include "ZemMuxer/mpeg2ps/AudioFrameStarts.h"

#include <array>

namespace UMC {

namespace {

// ATSC A/52 nominal bit rates in kbit/s, one per pair of frmsizecod values.
constexpr std::array<std::uint32_t, 19> kAc3Kbps{32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                                 192, 224, 256, 320, 384, 448, 512, 576, 640};

bool SyncAt(const std::uint8_t* data, std::uint32_t at, std::uint32_t available) {
  return at + 1 < available && data[at] == 0x0B && data[at + 1] == 0x77;
}

// The first sync word at or after from and before end; end when none.
std::uint32_t FindSync(const std::uint8_t* data, std::uint32_t from, std::uint32_t end, std::uint32_t available) {
  for (std::uint32_t at = from; at < end; ++at)
    if (SyncAt(data, at, available)) return at;
  return end;
}

}  // namespace

FrameStarts LpcmFrameStarts(std::uint32_t pointer, std::uint32_t payload) {
  FrameStarts starts;
  if (pointer >= payload) {
    starts.next = pointer - payload;
    return starts;
  }
  starts.count = (payload - pointer + kLpcmFrameBytes - 1) / kLpcmFrameBytes;
  starts.first = pointer;
  starts.next = pointer + starts.count * kLpcmFrameBytes - payload;
  return starts;
}

std::uint32_t Ac3FrameBytes(const std::uint8_t* frame) {
  const std::uint32_t fscod = frame[4] >> 6;
  const std::uint32_t frmsizecod = frame[4] & 0x3F;
  if (fscod == 3 || frmsizecod / 2 >= kAc3Kbps.size()) return 0;
  const std::uint32_t kbps = kAc3Kbps[frmsizecod / 2];
  // Words of 16 bits: 1536 samples at the rate, 44.1 kHz padding by one word
  // in the odd codes.
  switch (fscod) {
    case 0:
      return kbps * 2 * 2;
    case 1:
      return (kbps * 96000 / 44100 + (frmsizecod & 1)) * 2;
    default:
      return kbps * 3 * 2;
  }
}

FrameStarts Ac3FrameStarts(std::uint32_t pointer, const std::uint8_t* data, std::uint32_t payload,
                           std::uint32_t available) {
  FrameStarts starts;
  if (pointer >= payload) {
    starts.next = pointer - payload;
    return starts;
  }
  std::uint32_t at = SyncAt(data, pointer, available) ? pointer : FindSync(data, 0, payload, available);
  while (at < payload) {
    if (starts.count == 0) starts.first = at;
    ++starts.count;
    const std::uint32_t size = at + 5 <= available ? Ac3FrameBytes(data + at) : 0;
    std::uint32_t next = at + (size > 0 ? size : 1);
    if (next < payload && !SyncAt(data, next, available)) next = FindSync(data, next, payload, available);
    at = next;
  }
  starts.next = at - payload;
  return starts;
}

}  // namespace UMC
