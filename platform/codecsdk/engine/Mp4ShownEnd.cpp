/*
 * Shortens the last edit of tracks in a finished MP4 by overwriting duration fields in place.
 * ReadMovie loads the movie box into memory, Children and Find locate the header and edit list
 * boxes in that buffer, and EndShownTracks collects a Patch for each field to change. Nothing is
 * written until the tracks have all been examined, so a malformed box leaves the file untouched.
 * Values keep their field's width, so no box changes size.
 */
#include "platform/codecsdk/engine/Mp4ShownEnd.h"

#include <algorithm>
#include <cstring>
#include <string_view>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace platform::codecsdk {

namespace {

constexpr std::int64_t kTicksPerSecond = 27000000;

// The offsets refer to the buffer the box was found in, and type is a view into it, so the buffer
// must not be resized while boxes are in use.
struct Box {
  std::size_t start;    // of the box, in the buffer
  std::size_t payload;  // after its header
  std::size_t end;
  std::string_view type;
};

// Most significant byte first: 00 00 03 E8 gives 1000. The caller must have checked that size
// bytes lie at that place.
std::uint64_t ReadBig(const std::vector<std::uint8_t>& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// The boxes between start and end; empty when one does not fit.
std::vector<Box> Children(const std::vector<std::uint8_t>& bytes, std::size_t start, std::size_t end) {
  std::vector<Box> boxes;
  for (std::size_t at = start; at + 8 <= end;) {
    std::uint64_t size = ReadBig(bytes, at, 4);
    std::size_t header = 8;
    if (size == 1 && at + 16 <= end) {
      size = ReadBig(bytes, at + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = end - at;
    }
    // Besides catching a box too long for its parent, this keeps the loop moving: at least a
    // header's length is added each round.
    if (size < header || size > end - at) return {};
    boxes.push_back({at, at + header, at + static_cast<std::size_t>(size),
                     std::string_view(reinterpret_cast<const char*>(&bytes[at + 4]), 4)});
    at += static_cast<std::size_t>(size);
  }
  return boxes;
}

const Box* Find(const std::vector<Box>& boxes, std::string_view type) {
  const auto found = std::find_if(boxes.begin(), boxes.end(), [&](const Box& box) { return box.type == type; });
  return found == boxes.end() ? nullptr : &*found;
}

// A duration field: where it lies in the buffer and how wide it is.
struct Field {
  std::size_t at = 0;
  int size = 0;
};

// The duration of a movie or track header, after the version's times (and
// the track header's ID and reserved word).
std::optional<Field> HeaderDuration(const std::vector<std::uint8_t>& bytes, const Box& box, std::size_t v0,
                                    std::size_t v1) {
  if (box.payload >= box.end) return std::nullopt;
  const bool wide = bytes[box.payload] == 1;
  const Field field{box.payload + (wide ? v1 : v0), wide ? 8 : 4};
  if (field.at + static_cast<std::size_t>(field.size) > box.end) return std::nullopt;
  return field;
}

struct Patch {
  Field field;
  std::uint64_t value;
};

// Reads the movie box of the file: its position in the file and its bytes.
bool ReadMovie(AVIOContext* reader, std::int64_t& position, std::vector<std::uint8_t>& bytes) {
  // A negative result, when the reader cannot tell the size, skips the loop and gives false.
  const std::int64_t fileSize = avio_size(reader);
  for (std::int64_t at = 0; at + 8 <= fileSize;) {
    if (avio_seek(reader, at, SEEK_SET) < 0) return false;
    std::uint64_t size = avio_rb32(reader);
    std::uint8_t type[4];
    if (avio_read(reader, type, 4) != 4) return false;
    if (size == 1) size = avio_rb64(reader);
    if (size == 0) size = static_cast<std::uint64_t>(fileSize - at);
    if (size < 8 || size > static_cast<std::uint64_t>(fileSize - at)) return false;
    if (std::memcmp(type, "moov", 4) == 0) {
      bytes.resize(static_cast<std::size_t>(size));
      // Back to the box's start: the buffer holds its header too, so a buffer offset plus position
      // is a file offset.
      if (avio_seek(reader, at, SEEK_SET) < 0) return false;
      position = at;
      return avio_read(reader, bytes.data(), static_cast<int>(size)) == static_cast<int>(size);
    }
    at += static_cast<std::int64_t>(size);
  }
  return false;
}

}  // namespace

bool EndShownTracks(AVIOContext* reader, AVIOContext* writer, const std::vector<std::optional<std::int64_t>>& ends) {
  std::int64_t moovAt = 0;
  std::vector<std::uint8_t> bytes;
  if (!reader || !writer || !ReadMovie(reader, moovAt, bytes)) return false;
  const std::vector<Box> top = Children(bytes, 0, bytes.size());
  if (top.size() != 1) return false;
  const std::vector<Box> movie = Children(bytes, top[0].payload, top[0].end);
  const Box* mvhd = Find(movie, "mvhd");
  // Version and flags, two times and the time scale come first: 4 + 4 + 4 + 4 = 16 bytes, or 4 + 8
  // + 8 + 4 = 24 with 64-bit times. The scale therefore sits right in front of the duration in
  // both versions.
  const std::optional<Field> movieDuration = mvhd ? HeaderDuration(bytes, *mvhd, 16, 24) : std::nullopt;
  if (!movieDuration) return false;
  const std::size_t scaleAt = movieDuration->at - 4;
  const auto timeScale = static_cast<std::int64_t>(ReadBig(bytes, scaleAt, 4));
  if (timeScale <= 0) return false;

  std::vector<Patch> patches;
  std::uint64_t longest = 0;
  std::size_t track = 0;
  for (const Box& trak : movie) {
    if (trak.type != "trak") continue;
    const std::vector<Box> parts = Children(bytes, trak.payload, trak.end);
    const Box* tkhd = Find(parts, "tkhd");
    // Here a track ID and a reserved word follow the times: 4 + 4 + 4 + 4 + 4 = 20 bytes, or 4 + 8
    // + 8 + 4 + 4 = 28.
    const std::optional<Field> trackDuration = tkhd ? HeaderDuration(bytes, *tkhd, 20, 28) : std::nullopt;
    if (!trackDuration) return false;
    // Where the track ends on the movie's time line: after its edits, or
    // after its header's duration without them.
    std::uint64_t shown = ReadBig(bytes, trackDuration->at, trackDuration->size);
    // The end in the movie's scale; none lies past every edit.
    const std::uint64_t wanted =
        track < ends.size() && ends[track].has_value()
            ? static_cast<std::uint64_t>(av_rescale_rnd(ends[track].value(), timeScale, kTicksPerSecond, AV_ROUND_UP))
            : UINT64_MAX;
    // Advanced for tracks without an edit list too, so ends stays matched to the track boxes.
    ++track;
    const Box* edts = Find(parts, "edts");
    const std::vector<Box> edits = edts ? Children(bytes, edts->payload, edts->end) : std::vector<Box>{};
    const Box* elst = Find(edits, "elst");
    if (elst && elst->payload + 8 <= elst->end) {
      const bool wide = bytes[elst->payload] == 1;
      const std::size_t entrySize = wide ? 20 : 12;
      const auto count = static_cast<std::size_t>(ReadBig(bytes, elst->payload + 4, 4));
      const std::size_t first = elst->payload + 8;
      if (count == 0 || first + count * entrySize > elst->end) return false;
      std::uint64_t before = 0;
      for (std::size_t k = 0; k + 1 < count; ++k) before += ReadBig(bytes, first + k * entrySize, wide ? 8 : 4);
      const Field last{first + (count - 1) * entrySize, wide ? 8 : 4};
      shown = before + ReadBig(bytes, last.at, last.size);
      // With a movie scale of 1000, edits of 500 and 2000 and an end of 40,500,000 ticks, wanted
      // is 1500: the last edit becomes 1000 and the track header 1500. An end at or before the
      // last edit's start changes nothing.
      if (wanted > before && wanted < shown) {
        patches.push_back({last, wanted - before});
        patches.push_back({*trackDuration, wanted});
        shown = wanted;
      }
    }
    longest = std::max(longest, shown);
  }
  if (patches.empty()) return true;
  // The movie's duration is only ever lowered; another track that is shown longer holds it up.
  if (longest < ReadBig(bytes, movieDuration->at, movieDuration->size)) patches.push_back({*movieDuration, longest});

  for (const Patch& patch : patches) {
    if (avio_seek(writer, moovAt + static_cast<std::int64_t>(patch.field.at), SEEK_SET) < 0) return false;
    if (patch.field.size == 8)
      avio_wb64(writer, patch.value);
    else
      avio_wb32(writer, static_cast<unsigned int>(patch.value));
  }
  avio_flush(writer);
  // Writes are buffered, so a refused one may show only after the flush.
  return writer->error == 0;
}

}  // namespace platform::codecsdk
