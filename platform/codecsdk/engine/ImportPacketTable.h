#pragma once
// The packets of one stream as the import library's open read them, and
// the way back to any of them through a fresh demuxer context: a seek near
// it, then packets told apart by their position, size and time stamps and
// counted on in order. After a seek a demuxer may first hand out the tail
// of a cut packet stamped like the packet it began in; its size gives it
// away. Reading from the start is the last resort, where the packets come
// as they were counted.

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <utility>
#include <vector>

namespace platform::codecsdk {

struct ImportPacketMark {
  std::int64_t pts;
  std::int64_t dts;
  std::int64_t duration;
  std::int64_t position;  // of the container packet it starts in, -1 unknown
  int size;
  bool key;
  // Whether the demuxer read the time stamp from the file rather than
  // filling it in.
  bool stamped;
  // Decoded only for the pictures after it: an edit list starts the
  // stream after its picture.
  bool hidden;
  // What pts and dts were moved by to close a jump in the file's time
  // stamps; the file's own stamps are pts - shift and dts - shift.
  std::int64_t shift;
};

class ImportPacketTable {
 public:
  void Reserve(std::size_t count) { packets_.reserve(count); }
  void Add(const AVPacket& packet);
  // Closes every jump of more than ten seconds between one packet's decode
  // time and the next, forward or back, as ffmpeg does for containers whose
  // clocks may jump: the packet after it follows on one packet's length
  // (its own, else `step`) later. Times are in timeBase.
  void RemoveTimeJumps(AVRational timeBase, std::int64_t step);
  // Moves every time by `offset`; the file's own stamps stay pts - shift
  // and dts - shift.
  void Move(std::int64_t offset);
  // Whether a time lies below zero.
  bool HasNegativeTime() const;
  // Builds the lookups once the times of every packet are final.
  void Finish();

  std::vector<ImportPacketMark>& Packets() { return packets_; }
  const std::vector<ImportPacketMark>& Packets() const { return packets_; }
  std::int32_t Count() const { return static_cast<std::int32_t>(packets_.size()); }

  // Whether a packet read is the table's packet `index`.
  bool Matches(std::int32_t index, const AVPacket& packet) const;
  // The table's packet a packet read after a seek is, -1 when unknown.
  std::int32_t Identify(const AVPacket& packet) const;

 private:
  enum class Key { Position, Pts, Dts };
  // The key a packet read is known by in the table: the packet's own.
  std::int64_t KeyOf(const AVPacket& packet) const;

  std::vector<ImportPacketMark> packets_;
  // By position where every packet with one has its own, else by the time
  // stamps read from the file, else by decoding time.
  Key key_ = Key::Dts;
  // Where every packet has a position and they rise in decoding order, as
  // in an MP4's sample tables, the packets themselves are the lookup and
  // this stays empty; else (key, packet) in the order of key, the first
  // packet of a key first.
  std::vector<std::pair<std::int64_t, std::int32_t>> byKey_;
  bool positionsRise_ = false;
};

// What the times of each stream of `format` move by (in its time base) so
// that a clock that wrapped counts on past the wrap. libavformat puts the
// stamps an MPEG clock gave before it wrapped through 2^33 below zero, where
// no stamp of the file lies: when a stream has such a time, every stream
// moves by its clock's wrap, else by nothing. tables[i] is stream i's.
std::vector<std::int64_t> ClockWrapOffsets(const AVFormatContext& format,
                                           const std::vector<const ImportPacketTable*>& tables);

// The pictures of a cut recording up to the first one it lacks: those
// coded after the cut but shown before a picture it holds leave a hole the
// frame numbers cannot bridge. Only the pictures decoded from the last key
// packet on go, those shown more than one and a half periods (frameDuration,
// in the packets' time base, as oneSecond) after the one before them. A
// step as long as a pause in the time stamps (PictureGrid::IsGap) is one and
// no hole: the pictures a cut leaves out span no more than the pictures
// reordered around one. order holds the indexes of packets in presentation
// order.
void DropPicturesPastAHole(const std::vector<ImportPacketMark>& packets, std::int64_t frameDuration,
                           std::int64_t oneSecond, std::vector<std::int32_t>& order);

// The next packet of stream `stream`; a negative FFmpeg error at the end.
int ReadStreamPacket(AVFormatContext* format, int stream, AVPacket* packet);

// Leaves `packet` holding the table's packet `start`, read from `format`:
// after a seek near it, or from the start of the file when fromStart is
// set. False when it cannot be found.
[[nodiscard]] bool ReadToPacket(AVFormatContext* format, int stream, AVRational timeBase,
                                const ImportPacketTable& table, std::int32_t start, bool fromStart, AVPacket* packet);

// As ReadToPacket, where the demuxer knows the place of every packet (an
// MP4's sample index): first straight to the packet, not to the key packet
// before it, so that a stream reading on returns to its place cheaply.
[[nodiscard]] bool ReturnToPacket(AVFormatContext* format, int stream, AVRational timeBase,
                                  const ImportPacketTable& table, std::int32_t start, AVPacket* packet);

}  // namespace platform::codecsdk
