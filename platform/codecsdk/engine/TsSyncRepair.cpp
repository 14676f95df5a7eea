#include "platform/codecsdk/engine/TsSyncRepair.h"

#include <algorithm>
#include <cstring>

namespace platform::codecsdk {

namespace {

constexpr std::uint8_t kSync = 0x47;
constexpr std::size_t kTsPacket = 188;
// The packets in a row that make a layout.
constexpr std::size_t kLearnPackets = 4;
// Sync byte, the null PID with no payload unit start, payload only.
constexpr std::uint8_t kNullHeader[] = {kSync, 0x1F, 0xFF, 0x10};

struct Layout {
  std::size_t packet;
  std::size_t syncOffset;
};
constexpr Layout kLayouts[] = {{188, 0}, {192, 4}, {204, 0}};

}  // namespace

void TsSyncRepair::Learn(const std::uint8_t* data, std::size_t size) {
  for (const Layout& layout : kLayouts) {
    bool whole = size >= layout.syncOffset + (kLearnPackets - 1) * layout.packet + 1;
    for (std::size_t i = 0; whole && i < kLearnPackets; ++i)
      whole = data[layout.syncOffset + i * layout.packet] == kSync;
    if (whole) {
      packet_ = static_cast<std::int64_t>(layout.packet);
      syncOffset_ = static_cast<std::int64_t>(layout.syncOffset);
      return;
    }
  }
}

void TsSyncRepair::Repair(std::int64_t position, std::uint8_t* data, std::size_t size) const {
  if (packet_ == 0 || position < 0) return;
  const auto packet = static_cast<std::size_t>(packet_);
  // The first sync position at or after position.
  const std::int64_t behind = (position - syncOffset_) % packet_;
  std::size_t at = behind <= 0 ? static_cast<std::size_t>(-behind) : static_cast<std::size_t>(packet_ - behind);
  for (; at < size; at += packet) {
    if (data[at] == kSync) continue;
    // Both neighbours that lie in the bytes read must be whole packets.
    const bool before = at >= packet;
    const bool after = at + packet < size;
    if (!before && !after) continue;
    if ((before && data[at - packet] != kSync) || (after && data[at + packet] != kSync)) continue;
    const std::size_t end = std::min(at + kTsPacket, size);
    std::memset(data + at, 0xFF, end - at);
    std::memcpy(data + at, kNullHeader, std::min(sizeof kNullHeader, end - at));
  }
}

}  // namespace platform::codecsdk
