/*
 * Keeps one mark per packet in decoding order and uses the marks to find a packet again through a
 * demuxer that was seeked. RemoveTimeJumps and Move change the times but book every change in
 * shift, so the file's own stamps can still be had for seeking and lookup. Finish, run once all
 * packets are added, chooses the key that Identify searches by. ReadToPacket and ReturnToPacket
 * seek by file stamp, then ReadOnTo identifies a packet and counts on from it to the one wanted.
 */
#include "platform/codecsdk/engine/ImportPacketTable.h"

#include <algorithm>

#include "platform/codecsdk/formats/PictureGrid.h"

namespace platform::codecsdk {
namespace {

// Seeks that land after the packet they aimed at back off this far, then
// twice and four times as far, before reading from the start.
constexpr std::int64_t kBackOffSeconds = 2;
// Attempt 0 seeks right at the packet, attempts 1 to 3 aim 2, 4 and 8 seconds before it, and
// attempt 4 reads from the start.
constexpr int kBackOffs = 3;

}  // namespace

// The stamped flag is settled here, so a pts given to the mark later does not turn it into a stamp
// of the file, and Finish leaves it out of the pts keys.
void ImportPacketTable::Add(const AVPacket& packet) {
  packets_.push_back({packet.pts, packet.dts, packet.duration, packet.pos, packet.size,
                      (packet.flags & AV_PKT_FLAG_KEY) != 0, packet.pts != AV_NOPTS_VALUE,
                      (packet.flags & AV_PKT_FLAG_DISCARD) != 0, 0});
}

void ImportPacketTable::RemoveTimeJumps(AVRational timeBase, std::int64_t step) {
  const std::int64_t threshold = av_rescale_q(10, {1, 1}, timeBase);
  std::int64_t shift = 0;
  std::int64_t expected = AV_NOPTS_VALUE;
  for (ImportPacketMark& mark : packets_) {
    const std::int64_t stamp = mark.dts != AV_NOPTS_VALUE ? mark.dts : mark.pts;
    if (stamp != AV_NOPTS_VALUE && expected != AV_NOPTS_VALUE) {
      // With 90000 ticks a second the threshold is 900000. If 3600 was expected and 1000000 comes,
      // the gap is 996400, so shift becomes -996400 and the packet lands on 3600.
      const std::int64_t gap = stamp + shift - expected;
      if (gap > threshold || gap < -threshold) shift -= gap;
    }
    mark.shift = shift;
    if (mark.pts != AV_NOPTS_VALUE) mark.pts += shift;
    if (mark.dts != AV_NOPTS_VALUE) mark.dts += shift;
    // A packet without any stamp leaves expected alone, but still carries the shift in force.
    if (stamp != AV_NOPTS_VALUE) expected = stamp + shift + (mark.duration > 0 ? mark.duration : step);
  }
}

void ImportPacketTable::Move(std::int64_t offset) {
  for (ImportPacketMark& mark : packets_) {
    if (mark.pts != AV_NOPTS_VALUE) mark.pts += offset;
    if (mark.dts != AV_NOPTS_VALUE) mark.dts += offset;
    // Raising shift by the same amount keeps pts - shift and dts - shift unchanged.
    mark.shift += offset;
  }
}

bool ImportPacketTable::HasNegativeTime() const {
  return std::any_of(packets_.begin(), packets_.end(), [](const ImportPacketMark& mark) {
    // AV_NOPTS_VALUE is itself a negative number, so it has to be ruled out before the comparison.
    return (mark.pts != AV_NOPTS_VALUE && mark.pts < 0) || (mark.dts != AV_NOPTS_VALUE && mark.dts < 0);
  });
}

std::vector<std::int64_t> ClockWrapOffsets(const AVFormatContext& format,
                                           const std::vector<const ImportPacketTable*>& tables) {
  std::vector<std::int64_t> offsets(format.nb_streams, 0);
  if (!(format.iformat->flags & AVFMT_TS_DISCONT)) return offsets;
  const bool wrapped = std::any_of(tables.begin(), tables.end(),
                                   [](const ImportPacketTable* table) { return table && table->HasNegativeTime(); });
  if (!wrapped) return offsets;
  // Every stream moves, even one without negative times, so that they stay in step with each
  // other. A 33-bit clock gives an offset of 8589934592.
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const int bits = format.streams[i]->pts_wrap_bits;
    if (bits > 0 && bits < 63) offsets[i] = std::int64_t{1} << bits;
  }
  return offsets;
}

void ImportPacketTable::Finish() {
  byKey_.clear();
  positionsRise_ = !packets_.empty();
  // One missing, equal or falling position ends the scan and leaves the flag false; an empty table
  // starts out false.
  for (std::size_t i = 0; i < packets_.size() && positionsRise_; ++i)
    positionsRise_ = packets_[i].position >= 0 && (i == 0 || packets_[i].position > packets_[i - 1].position);
  key_ = Key::Position;
  if (positionsRise_) return;
  const auto sortedBy = [this](auto keyOf) {
    byKey_.clear();
    for (std::int32_t i = 0; i < Count(); ++i) {
      const ImportPacketMark& mark = packets_[static_cast<std::size_t>(i)];
      if (const std::int64_t key = keyOf(mark); key != AV_NOPTS_VALUE) byKey_.emplace_back(key, i);
    }
    // Pairs sort by key and then by packet index, which is why a lower_bound search lands on the
    // first packet of a repeated key.
    std::sort(byKey_.begin(), byKey_.end());
  };
  sortedBy([](const ImportPacketMark& mark) { return mark.position >= 0 ? mark.position : AV_NOPTS_VALUE; });
  const auto sameKey = [](const auto& a, const auto& b) { return a.first == b.first; };
  // Positions serve as the key only when no two packets share one; otherwise a position could not
  // tell its packets apart.
  if (!byKey_.empty() && std::adjacent_find(byKey_.begin(), byKey_.end(), sameKey) == byKey_.end()) return;
  key_ = Key::Pts;
  // A packet from the demuxer carries the file's stamp, so the shift is taken off again before it
  // becomes a key.
  sortedBy([](const ImportPacketMark& mark) { return mark.stamped ? mark.pts - mark.shift : AV_NOPTS_VALUE; });
  if (!byKey_.empty()) return;
  key_ = Key::Dts;
  sortedBy(
      [](const ImportPacketMark& mark) { return mark.dts != AV_NOPTS_VALUE ? mark.dts - mark.shift : AV_NOPTS_VALUE; });
}

bool ImportPacketTable::Matches(std::int32_t index, const AVPacket& packet) const {
  if (index < 0 || index >= Count()) return false;
  const ImportPacketMark& mark = packets_[static_cast<std::size_t>(index)];
  // The size must always agree, while positions are compared only when both sides know theirs.
  return mark.size == packet.size && (mark.position < 0 || packet.pos < 0 || mark.position == packet.pos);
}

std::int64_t ImportPacketTable::KeyOf(const AVPacket& packet) const {
  switch (key_) {
    case Key::Position:
      return packet.pos >= 0 ? packet.pos : AV_NOPTS_VALUE;
    case Key::Pts:
      return packet.pts;
    case Key::Dts:
      break;
  }
  return packet.dts;
}

std::int32_t ImportPacketTable::Identify(const AVPacket& packet) const {
  const std::int64_t key = KeyOf(packet);
  if (key == AV_NOPTS_VALUE) return -1;
  std::int32_t found = -1;
  if (positionsRise_) {
    const auto at =
        std::lower_bound(packets_.begin(), packets_.end(), key,
                         [](const ImportPacketMark& mark, std::int64_t position) { return mark.position < position; });
    if (at != packets_.end() && at->position == key) found = static_cast<std::int32_t>(at - packets_.begin());
  } else {
    const auto at = std::lower_bound(byKey_.begin(), byKey_.end(), key,
                                     [](const auto& entry, std::int64_t wanted) { return entry.first < wanted; });
    if (at != byKey_.end() && at->first == key) found = at->second;
  }
  // An equal key is not enough: the size is checked too, and a failed search, still -1, fails
  // Matches as well.
  return Matches(found, packet) ? found : -1;
}

void DropPicturesPastAHole(const std::vector<ImportPacketMark>& packets, std::int64_t frameDuration,
                           std::int64_t oneSecond, std::vector<std::int32_t>& order) {
  if (frameDuration <= 1 || packets.empty()) return;
  std::size_t lastKey = packets.size() - 1;
  while (lastKey > 0 && !packets[lastKey].key) --lastKey;
  // Works back from the last picture shown and stops at the first acceptable step. With a
  // frameDuration of 3600 a step of 5400 stays, while 7200 drops the picture unless it counts as a
  // pause. The first picture of order is never dropped.
  while (order.size() > 1 && static_cast<std::size_t>(order.back()) >= lastKey) {
    const std::int64_t step = packets[static_cast<std::size_t>(order.back())].pts -
                              packets[static_cast<std::size_t>(order[order.size() - 2])].pts;
    if (step * 2 <= frameDuration * 3 || PictureGrid::IsGap(step, frameDuration, oneSecond)) break;
    order.pop_back();
  }
}

int ReadStreamPacket(AVFormatContext* format, int stream, AVPacket* packet) {
  for (;;) {
    // Frees the packet of the previous round or call, so callers can pass the same one again and
    // again.
    av_packet_unref(packet);
    const int result = av_read_frame(format, packet);
    if (result < 0 || packet->stream_index == stream) return result;
  }
}

namespace {

// The packet's decoding time as the file stamps it.
std::int64_t FileStampOf(const ImportPacketMark& mark) {
  // Demuxer seeks know nothing of the shift, so it is undone here.
  return (mark.dts != AV_NOPTS_VALUE ? mark.dts : mark.pts) - mark.shift;
}

// Reads on until `packet` holds the table's packet `start`; current is the
// table's packet the next read gives, -1 when unknown. False when a later
// packet or the end of the stream comes first.
[[nodiscard]] bool ReadOnTo(AVFormatContext* format, int stream, const ImportPacketTable& table, std::int32_t start,
                            std::int32_t current, AVPacket* packet) {
  while (ReadStreamPacket(format, stream, packet) == 0) {
    // Once one packet is known the ones after it follow in order.
    current = table.Matches(current, *packet) ? current : table.Identify(*packet);
    // Packets that cannot be placed, such as the tail of a cut one, are passed over until one is
    // recognised.
    if (current < 0) continue;
    // For start 120, landing on 118 reads two more packets and succeeds; landing on 123 fails at
    // once, and the caller tries another seek.
    if (current >= start) return current == start;
    ++current;
  }
  return false;
}

}  // namespace

bool ReadToPacket(AVFormatContext* format, int stream, AVRational timeBase, const ImportPacketTable& table,
                  std::int32_t start, bool fromStart, AVPacket* packet) {
  const std::int64_t aim = FileStampOf(table.Packets()[static_cast<std::size_t>(start)]);
  const std::int64_t second = av_rescale_q(1, {1, 1}, timeBase);
  // With fromStart the loop begins at its last attempt and so makes no seek by time near the
  // packet.
  for (int attempt = fromStart ? kBackOffs + 1 : 0; attempt <= kBackOffs + 1; ++attempt) {
    std::int32_t current = -1;
    if (attempt <= kBackOffs) {
      const std::int64_t backOff = attempt == 0 ? 0 : second * kBackOffSeconds << (attempt - 1);
      // A refused seek is no failure yet; the next attempt aims further back.
      if (av_seek_frame(format, stream, aim - backOff, AVSEEK_FLAG_BACKWARD) < 0) continue;
    } else {
      // If the demuxer cannot seek to its start time, going to byte 0 is the second way back to
      // the beginning.
      if (avformat_seek_file(format, -1, INT64_MIN, format->start_time, format->start_time, 0) < 0 &&
          av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) < 0) {
        return false;
      }
      // From the start the count is known, so packets that share a key can still be told apart by
      // their order.
      current = 0;
    }
    if (ReadOnTo(format, stream, table, start, current, packet)) return true;
  }
  return false;
}

bool ReturnToPacket(AVFormatContext* format, int stream, AVRational timeBase, const ImportPacketTable& table,
                    std::int32_t start, AVPacket* packet) {
  const std::int64_t aim = FileStampOf(table.Packets()[static_cast<std::size_t>(start)]);
  // AVSEEK_FLAG_ANY allows landing on a packet that is no key packet. The place reached is
  // unknown, hence the -1, and a miss falls through to the wider search below.
  if (av_seek_frame(format, stream, aim, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) >= 0 &&
      ReadOnTo(format, stream, table, start, -1, packet))
    return true;
  return ReadToPacket(format, stream, timeBase, table, start, false, packet);
}

}  // namespace platform::codecsdk
