/*
 * Walks the box tree of an MP4 or QuickTime file to collect Mp4BoxFacts. ReadMovieBox steps over
 * the top-level boxes through IoHandle and loads the payload of moov; from there Children and
 * Child work in memory. The spans they return own nothing and point into the buffer held by
 * ReadMp4BoxFacts, which must outlive them. A damaged or absent box leads to fewer facts, not to
 * an error.
 */
#include "platform/codecsdk/engine/Mp4Boxes.h"

#include <optional>
#include <span>
#include <vector>

namespace platform::codecsdk {

namespace {

// A movie box larger than this is not read whole.
constexpr std::uint64_t kLargestMovieBox = std::uint64_t{256} << 20;
// A visual sample entry's fields before its child boxes: the box header,
// 6 reserved bytes, the data reference index and 70 bytes of picture fields.
constexpr std::size_t kVisualSampleEntryFields = 86;

// Packs four characters in the order Be32 reads them, so that box types compare as integers:
// "moov" becomes 0x6D6F6F76. The fifth element of the array is the terminator.
constexpr std::uint32_t Tag(const char (&name)[5]) {
  return std::uint32_t{static_cast<unsigned char>(name[0])} << 24 |
         std::uint32_t{static_cast<unsigned char>(name[1])} << 16 |
         std::uint32_t{static_cast<unsigned char>(name[2])} << 8 | std::uint32_t{static_cast<unsigned char>(name[3])};
}

std::uint32_t Be32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::uint64_t Be64(const std::uint8_t* bytes) { return std::uint64_t{Be32(bytes)} << 32 | Be32(bytes + 4); }

struct Box {
  std::uint32_t type;
  std::span<const std::uint8_t> payload;
};

// The boxes one after another in bytes; a box that claims more than there
// is ends the list.
std::vector<Box> Children(std::span<const std::uint8_t> bytes) {
  std::vector<Box> boxes;
  std::size_t at = 0;
  // The subtraction cannot wrap, because each box is checked against the bytes left before at
  // moves past it.
  while (bytes.size() - at >= 8) {
    std::uint64_t size = Be32(&bytes[at]);
    const std::uint32_t type = Be32(&bytes[at + 4]);
    std::size_t header = 8;
    // A size field of 1 says that the real size follows the type in 64 bits; 0 says that the box
    // runs to the end of its surroundings.
    if (size == 1) {
      if (bytes.size() - at < 16) break;
      size = Be64(&bytes[at + 8]);
      header = 16;
    } else if (size == 0) {
      size = bytes.size() - at;
    }
    // A size smaller than the header, such as 4, would make the payload length below wrap around.
    if (size < header || size > bytes.size() - at) break;
    boxes.push_back({type, bytes.subspan(at + header, static_cast<std::size_t>(size) - header)});
    at += static_cast<std::size_t>(size);
  }
  return boxes;
}

// The first box of the type wins; the payload may be empty, which differs from nullopt for no such
// box.
std::optional<std::span<const std::uint8_t>> Child(std::span<const std::uint8_t> bytes, std::uint32_t type) {
  for (const Box& box : Children(bytes))
    if (box.type == type) return box.payload;
  return std::nullopt;
}

std::optional<std::uint32_t> TrackId(std::span<const std::uint8_t> tkhd) {
  if (tkhd.empty()) return std::nullopt;
  // Version 1 keeps its two times in 64 bits.
  const std::size_t at = tkhd[0] == 1 ? 20 : 12;
  if (tkhd.size() < at + 4) return std::nullopt;
  return Be32(&tkhd[at]);
}

// The average bitrate in the btrt box of a video track's first sample entry.
std::optional<std::uint32_t> DeclaredVideoBitrate(std::span<const std::uint8_t> mdia) {
  const auto hdlr = Child(mdia, Tag("hdlr"));
  // The handler type follows version, flags and one reserved field of four bytes. Tracks other
  // than video are left out here, since the offsets below hold for visual sample entries.
  if (!hdlr || hdlr->size() < 12 || Be32(&(*hdlr)[8]) != Tag("vide")) return std::nullopt;
  const auto minf = Child(mdia, Tag("minf"));
  const auto stbl = minf ? Child(*minf, Tag("stbl")) : std::nullopt;
  const auto stsd = stbl ? Child(*stbl, Tag("stsd")) : std::nullopt;
  if (!stsd || stsd->size() < 8) return std::nullopt;
  // Version, flags and the entry count take up the 8 bytes before the first entry.
  const std::vector<Box> entries = Children(stsd->subspan(8));
  // Children has already removed the entry's 8-byte box header, so 86 - 8 = 78 bytes of fields
  // remain before the child boxes.
  if (entries.empty() || entries.front().payload.size() < kVisualSampleEntryFields - 8) return std::nullopt;
  const auto btrt = Child(entries.front().payload.subspan(kVisualSampleEntryFields - 8), Tag("btrt"));
  if (!btrt || btrt->size() < 12) return std::nullopt;
  // The box holds buffer size, maximum bitrate and average bitrate, four bytes each.
  return Be32(&(*btrt)[8]);
}

// Owns one open file of the external I/O record, which it keeps by reference and which must
// therefore outlive it. After a failed open handle_ is null: Read answers false and the destructor
// closes nothing.
class IoHandle {
 public:
  IoHandle(const ExternalIo& io, const wchar_t* path) : io_(io) {
    if (FAILED(io_.openW(io_.context, path, &handle_))) handle_ = nullptr;
  }
  ~IoHandle() {
    if (handle_) io_.close(io_.context, &handle_);
  }
  IoHandle(const IoHandle&) = delete;
  IoHandle& operator=(const IoHandle&) = delete;

  bool Read(std::uint64_t position, std::uint8_t* data, std::size_t bytes) {
    if (!handle_ || io_.seek(io_.context, handle_, position) != 0) return false;
    // A read may return less than was asked for, so the loop goes on until all bytes are there, in
    // requests of at most 1 MiB. A read of 0 bytes makes the whole call fail.
    for (std::size_t done = 0; done < bytes;) {
      const std::uint32_t got = io_.read(io_.context, handle_, data + done,
                                         static_cast<std::uint32_t>(std::min<std::size_t>(bytes - done, 1u << 20)));
      if (got == 0) return false;
      done += got;
    }
    return true;
  }

 private:
  const ExternalIo& io_;
  void* handle_ = nullptr;
};

// The movie box's payload: the top-level boxes are walked by their headers.
std::optional<std::vector<std::uint8_t>> ReadMovieBox(IoHandle& file, std::uint64_t fileSize) {
  std::uint64_t at = 0;
  std::uint8_t header[16];
  while (at + 8 <= fileSize && file.Read(at, header, 8)) {
    std::uint64_t size = Be32(header);
    std::uint64_t headerBytes = 8;
    if (size == 1) {
      if (!file.Read(at + 8, header + 8, 8)) break;
      size = Be64(header + 8);
      headerBytes = 16;
    } else if (size == 0) {
      size = fileSize - at;
    }
    if (size < headerBytes || size > fileSize - at) break;
    if (Be32(header + 4) == Tag("moov")) {
      // The size comes from the file itself, so it is held to the limit before memory is allocated
      // for it.
      if (size - headerBytes > kLargestMovieBox) break;
      std::vector<std::uint8_t> payload(static_cast<std::size_t>(size - headerBytes));
      if (!file.Read(at + headerBytes, payload.data(), payload.size())) break;
      return payload;
    }
    at += size;
  }
  return std::nullopt;
}

}  // namespace

Mp4BoxFacts ReadMp4BoxFacts(const ExternalIo& io, const wchar_t* path) {
  Mp4BoxFacts facts;
  IoHandle file(io, path);
  const std::optional<std::vector<std::uint8_t>> movie = ReadMovieBox(file, io.fileSize);
  if (!movie) return facts;
  for (const Box& box : Children(*movie)) {
    // An mvex box in the movie announces that fragments follow.
    if (box.type == Tag("mvex")) facts.fragmented = true;
    if (box.type != Tag("trak")) continue;
    const auto tkhd = Child(box.payload, Tag("tkhd"));
    const auto mdia = Child(box.payload, Tag("mdia"));
    const std::optional<std::uint32_t> track = tkhd ? TrackId(*tkhd) : std::nullopt;
    const std::optional<std::uint32_t> bitrate = mdia ? DeclaredVideoBitrate(*mdia) : std::nullopt;
    if (track && bitrate) facts.declaredVideoBitrates[*track] = *bitrate;
  }
  return facts;
}

}  // namespace platform::codecsdk
