/*
 * Walks a file's EBML elements from the header through the segment and gathers the block times of
 * one video track, sorted. A buffered reader serves the many small reads, the element functions
 * turn bytes into ids and bounds, and the scan visits the segment's children in file order. Blocks
 * are converted as they are met, so the time scale and the track number have to come before the
 * clusters that use them. A laced video block or too many blocks discards the whole result.
 */
#include "RovaReader/matroska/MkvPictureTimes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

using platform::codecsdk::ExternalIo;

constexpr std::uint32_t kEbmlHeaderId = 0x1A45DFA3;
constexpr std::uint32_t kSegmentId = 0x18538067;
constexpr std::uint32_t kInfoId = 0x1549A966;
constexpr std::uint32_t kTimestampScaleId = 0x2AD7B1;
constexpr std::uint32_t kTracksId = 0x1654AE6B;
constexpr std::uint32_t kTrackEntryId = 0xAE;
constexpr std::uint32_t kTrackNumberId = 0xD7;
constexpr std::uint32_t kTrackTypeId = 0x83;
constexpr std::uint32_t kClusterId = 0x1F43B675;
constexpr std::uint32_t kClusterTimestampId = 0xE7;
constexpr std::uint32_t kSimpleBlockId = 0xA3;
constexpr std::uint32_t kBlockGroupId = 0xA0;
constexpr std::uint32_t kBlockId = 0xA1;
// What else a cluster holds: Position, PrevSize, Void, CRC-32, SilentTracks,
// EncryptedBlock. Any other element ends a cluster of unknown size.
constexpr std::uint32_t kOtherClusterChildIds[] = {0xA7, 0xAB, 0xEC, 0xBF, 0x5854, 0xAF};

constexpr std::uint64_t kVideoTrackType = 1;
constexpr std::uint64_t kDefaultTimestampScale = 1'000'000;  // ns
constexpr std::uint8_t kLacingBits = 0x06;

bool IsClusterChild(std::uint32_t id) {
  return id == kClusterTimestampId || id == kSimpleBlockId || id == kBlockGroupId ||
         std::find(std::begin(kOtherClusterChildIds), std::end(kOtherClusterChildIds), id) !=
             std::end(kOtherClusterChildIds);
}

// The file through the external I/O, a small window at a time: the element
// headers lie close together, the blocks' data is passed over.
class ByteReader {
 public:
  ByteReader(const ExternalIo& io, const wchar_t* path) : io_(io) {
    // A failed open leaves the handle null, which Opened reports and the destructor tests before
    // closing.
    if (io_.openW(io_.context, path, &handle_) != S_OK) handle_ = nullptr;
  }
  ~ByteReader() {
    if (handle_) io_.close(io_.context, &handle_);
  }
  // A copy would close the same handle a second time.
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  bool Opened() const { return handle_ != nullptr; }
  std::uint64_t Size() const { return io_.fileSize; }

  // False when the file does not hold all count bytes (at most a window's).
  bool Read(std::uint64_t offset, std::size_t count, std::uint8_t* out) {
    if (count > kWindow) return false;
    // The window is refilled from offset unless the whole range lies inside it. Testing offset
    // against start_ first keeps the unsigned subtraction from wrapping.
    if (offset < start_ || offset - start_ + count > held_) {
      start_ = offset;
      // Emptied before the seek, so that after a failed seek no later read takes old bytes for
      // those at the new offset.
      held_ = 0;
      if (io_.seek(io_.context, handle_, offset) != 0) return false;
      // A read may give fewer bytes than asked for, so reading goes on until the window is full or
      // a read gives 0. Near the end of the file the window stays partly filled, and only a
      // request reaching beyond held_ fails.
      while (held_ < kWindow) {
        const std::uint32_t read =
            io_.read(io_.context, handle_, window_.data() + held_, static_cast<std::uint32_t>(kWindow - held_));
        if (read == 0) break;
        held_ += read;
      }
      if (count > held_) return false;
    }
    std::memcpy(out, window_.data() + (offset - start_), count);
    return true;
  }

 private:
  static constexpr std::size_t kWindow = 4096;
  // Held by reference: the I/O record has to outlive the reader, whose destructor still calls
  // close through it.
  const ExternalIo& io_;
  void* handle_ = nullptr;
  std::array<std::uint8_t, kWindow> window_{};
  std::uint64_t start_ = 0;
  std::size_t held_ = 0;
};

struct VarInt {
  std::uint64_t value;  // without its length marker
  std::size_t length;
  bool allOnes;  // an unknown size
};

std::optional<VarInt> ReadVarInt(ByteReader& bytes, std::uint64_t offset, std::size_t longest) {
  std::array<std::uint8_t, 8> raw{};
  // A first byte of 0 carries no length marker, and the loop below needs a set bit to stop at.
  if (!bytes.Read(offset, 1, raw.data()) || raw[0] == 0) return std::nullopt;
  std::size_t length = 1;
  while (!(raw[0] & (0x80u >> (length - 1)))) ++length;
  if (length > longest || !bytes.Read(offset, length, raw.data())) return std::nullopt;
  // The marker bit is masked off. The bytes 0x40 0x02 have length 2 and value 2; 0x7F 0xFF gives
  // 16,383 = 2^14 - 1, which counts as all ones.
  std::uint64_t value = raw[0] & (0xFFu >> length);
  for (std::size_t i = 1; i < length; ++i) value = (value << 8) | raw[i];
  return VarInt{value, length, value == (std::uint64_t{1} << (7 * length)) - 1};
}

struct Element {
  std::uint32_t id;  // with its length marker, as Matroska element IDs are written
  std::uint64_t start;
  // Past its data; for a size left unknown, the limit the element was read within.
  std::uint64_t end;
  bool unknownSize;
};

std::optional<Element> ReadElement(ByteReader& bytes, std::uint64_t offset, std::uint64_t limit) {
  const std::optional<VarInt> id = ReadVarInt(bytes, offset, 4);
  if (!id) return std::nullopt;
  // Puts back the marker that ReadVarInt removed, so that ids compare equal to the constants
  // above: 0xA3 is read as 0x23 with length 1, and 0x23 | 0x80 is 0xA3 again.
  const std::uint32_t marker = 1u << (7 * id->length);
  const std::optional<VarInt> size = ReadVarInt(bytes, offset + id->length, 8);
  if (!size) return std::nullopt;
  const std::uint64_t start = offset + id->length + size->length;
  // Capping the sum keeps a huge declared size from wrapping round to an end before the start,
  // which would send the walk backwards. A known end may still lie past limit, so the callers cap
  // it themselves.
  const std::uint64_t end = size->allOnes ? limit : start + std::min(size->value, UINT64_MAX - start);
  return Element{static_cast<std::uint32_t>(id->value) | marker, start, end, size->allOnes};
}

std::optional<std::uint64_t> ReadUnsigned(ByteReader& bytes, const Element& element) {
  const std::uint64_t length = element.end - element.start;
  std::array<std::uint8_t, 8> raw{};
  // More than eight bytes would not fit the result. An empty element leaves the value at 0.
  if (element.unknownSize || length > raw.size() || !bytes.Read(element.start, length, raw.data())) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < length; ++i) value = (value << 8) | raw[i];
  return value;
}

class PictureTimeScan {
 public:
  explicit PictureTimeScan(ByteReader& bytes) : bytes_(bytes) {}

  std::vector<std::int64_t> Run() {
    const std::optional<Element> header = ReadElement(bytes_, 0, bytes_.Size());
    if (!header || header->id != kEbmlHeaderId || header->unknownSize) return {};
    const std::optional<Element> segment = ReadElement(bytes_, header->end, bytes_.Size());
    if (!segment || segment->id != kSegmentId) return {};
    const std::uint64_t end = std::min(segment->end, bytes_.Size());
    // An element ends at least two bytes after its offset, one for the id and one for the size, so
    // the walk advances even over empty elements.
    for (std::uint64_t at = segment->start; at < end && !failed_;) {
      const std::optional<Element> element = ReadElement(bytes_, at, end);
      if (!element) break;
      if (element->id == kInfoId) ReadInfo(*element);
      if (element->id == kTracksId) ReadTracks(*element);
      if (element->id == kClusterId) {
        // The blocks' tracks and times mean nothing without these.
        if (videoTrack_ == 0) return {};
        at = ReadCluster(*element, end);
        continue;
      }
      // Without a size there is no telling where the next element begins. The walk stops and the
      // times gathered so far are kept.
      if (element->unknownSize) break;
      at = element->end;
    }
    if (failed_) return {};
    // Blocks are stored in decoding order, so pictures shown out of that order have to be sorted
    // by time.
    std::sort(times_.begin(), times_.end());
    return std::move(times_);
  }

 private:
  template <typename Visit>
  void ForEachChild(const Element& parent, Visit visit) {
    const std::uint64_t end = std::min(parent.end, bytes_.Size());
    for (std::uint64_t at = parent.start; at < end;) {
      const std::optional<Element> child = ReadElement(bytes_, at, end);
      if (!child || child->unknownSize) return;
      visit(*child);
      at = child->end;
    }
  }

  void ReadInfo(const Element& info) {
    ForEachChild(info, [&](const Element& child) {
      if (child.id != kTimestampScaleId) return;
      const std::optional<std::uint64_t> scale = ReadUnsigned(bytes_, child);
      // A scale of 0 would put every picture at time 0, so the default stays in use.
      if (scale && *scale > 0) scale_ = *scale;
    });
  }

  // The first video track is the one the source reader reads.
  void ReadTracks(const Element& tracks) {
    ForEachChild(tracks, [&](const Element& entry) {
      if (entry.id != kTrackEntryId || videoTrack_ != 0) return;
      // Number and type are judged only after the whole entry is read, because either may be
      // written first. A video entry without a usable number leaves videoTrack_ at 0, and a later
      // entry can still fill it.
      std::uint64_t number = 0;
      std::uint64_t type = 0;
      ForEachChild(entry, [&](const Element& field) {
        if (field.id == kTrackNumberId) number = ReadUnsigned(bytes_, field).value_or(0);
        if (field.id == kTrackTypeId) type = ReadUnsigned(bytes_, field).value_or(0);
      });
      if (type == kVideoTrackType) videoTrack_ = number;
    });
  }

  // Where the segment goes on after the cluster.
  std::uint64_t ReadCluster(const Element& cluster, std::uint64_t limit) {
    const std::uint64_t end = std::min(cluster.end, limit);
    std::uint64_t clusterTime = 0;
    std::uint64_t at = cluster.start;
    while (at < end && !failed_) {
      const std::optional<Element> child = ReadElement(bytes_, at, end);
      if (!child) return end;
      // A cluster of unknown size ends at the first element that cannot belong to it. That
      // element's own offset is returned, so Run reads it again as a child of the segment, such as
      // the next cluster.
      if (cluster.unknownSize && !IsClusterChild(child->id)) return at;
      if (child->unknownSize) return end;
      // Applies to the blocks that follow it in the cluster; blocks met before it are counted from
      // 0.
      if (child->id == kClusterTimestampId) clusterTime = ReadUnsigned(bytes_, *child).value_or(0);
      if (child->id == kSimpleBlockId) AddBlock(*child, clusterTime);
      if (child->id == kBlockGroupId) {
        ForEachChild(*child, [&](const Element& part) {
          if (part.id == kBlockId) AddBlock(part, clusterTime);
        });
      }
      at = child->end;
    }
    // The last child may reach past the cluster's declared end. Going on from the larger offset
    // keeps Run from taking that child's data for elements.
    return std::max(at, end);
  }

  void AddBlock(const Element& block, std::uint64_t clusterTime) {
    // Counted before the track is looked at, so the limit bounds the work over all tracks.
    if (++blocks_ > kMostIndexedMkvBlocks) failed_ = true;
    // A block the file holds only part of is no picture.
    if (failed_ || block.end > bytes_.Size()) return;
    // A block begins with its track number, a signed 16-bit big-endian time relative to the
    // cluster and a byte of flags. Nothing past these is read.
    const std::optional<VarInt> track = ReadVarInt(bytes_, block.start, 8);
    std::array<std::uint8_t, 3> head{};
    if (!track || track->value != videoTrack_ || !bytes_.Read(block.start + track->length, head.size(), head.data()))
      return;
    // Laced frames share one time, which the pictures cannot.
    if (head[2] & kLacingBits) {
      failed_ = true;
      return;
    }
    const auto relative = static_cast<std::int16_t>(static_cast<std::uint16_t>(head[0] << 8 | head[1]));
    // A cluster time of 1000 and a relative time of -2 at 1,000,000 ns give 998,000,000 ns, or
    // 9,980,000 units. Halves round away from zero on both sides: 150 ns becomes 2 and -150 ns
    // becomes -2.
    const __int128 nanoseconds = (static_cast<__int128>(clusterTime) + relative) * scale_;
    // To 100 ns units, rounded to the nearest as the source reader's times are.
    const __int128 units = nanoseconds >= 0 ? (nanoseconds + 50) / 100 : -((50 - nanoseconds) / 100);
    times_.push_back(static_cast<std::int64_t>(std::clamp<__int128>(units, INT64_MIN, INT64_MAX)));
  }

  ByteReader& bytes_;
  std::uint64_t scale_ = kDefaultTimestampScale;
  // 0 until a video track is found; Run gives up if it meets a cluster while this is still 0.
  std::uint64_t videoTrack_ = 0;
  std::size_t blocks_ = 0;
  // Once set, the walk ends and Run returns an empty list, even if times were gathered before.
  bool failed_ = false;
  std::vector<std::int64_t> times_;
};

}  // namespace

std::vector<std::int64_t> ReadMkvPictureTimes(const ExternalIo& io, const wchar_t* path) {
  ByteReader bytes(io, path);
  if (!bytes.Opened()) return {};
  return PictureTimeScan(bytes).Run();
}
