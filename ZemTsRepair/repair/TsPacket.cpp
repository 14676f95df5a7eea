/*
 * Reads the packet header and works out where the payload begins, past any adaptation field.
 */
#include "ZemTsRepair/repair/TsPacket.h"

TsPacketLayout ReadTsPacketLayout(const std::uint8_t* packet) {
  TsPacketLayout layout;
  layout.pid = static_cast<std::uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
  layout.hasAdaptationField = (packet[3] & 0x20) != 0;
  const bool hasPayload = (packet[3] & 0x10) != 0;
  std::size_t start = 4;
  if (layout.hasAdaptationField) {
    const std::size_t length = packet[4];
    // A length of 183 still passes: start becomes 188, which means no payload.
    if (length > kTsPacketSize - 5) {
      layout.valid = false;
      return layout;
    }
    start = 5 + length;
  }
  if (hasPayload) layout.payloadStart = start;
  return layout;
}
