/*
 * Collects streams, chunks and index choices in chained calls, then lays the whole AVI file out in
 * memory in one pass. The setters just store what they are given; Finish reads that state without
 * changing it, so one writer can produce the same content under several index kinds. Sizes and
 * index positions unknown while writing go in as zeros and are overwritten later, which is why the
 * helpers hand around byte positions instead of pointers into the growing buffer.
 */
#include "AviRiffWriter.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes exactly four bytes: a shorter id is filled up with zeros, so an empty handler becomes
// four zero bytes, and a longer one is cut.
void PutId(Bytes& bytes, const std::string& id) {
  for (int i = 0; i < 4; ++i) bytes.push_back(i < static_cast<int>(id.size()) ? static_cast<std::uint8_t>(id[i]) : 0);
}

void PutZeros(Bytes& bytes, std::size_t count) { bytes.insert(bytes.end(), count, 0); }

// Overwrites bytes that must already exist; it never grows the buffer. The lowest byte goes first:
// 0x0102 in width 4 becomes 02 01 00 00.
void SetLe(Bytes& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PutChunk(Bytes& out, const std::string& id, const Bytes& payload) {
  PutId(out, id);
  PutLe(out, payload.size(), 4);
  out.insert(out.end(), payload.begin(), payload.end());
  // The pad byte keeps the next chunk at an even offset but is not counted in the size field: a
  // 5-byte payload takes 8 + 5 + 1 bytes and still states 5.
  if (payload.size() % 2) out.push_back(0);
}

// A LIST whose size is patched when it ends.
std::size_t BeginList(Bytes& out, const std::string& type) {
  PutId(out, "LIST");
  const std::size_t at = out.size();
  PutLe(out, 0, 4);
  PutId(out, type);
  return at;
}

// The size covers everything after its own four bytes, the list type included: a size field at 16
// in a buffer of 100 bytes gets 80.
void EndList(Bytes& out, std::size_t sizeAt) { SetLe(out, sizeAt, out.size() - sizeAt - 4, 4); }

// Lays out the 56 bytes of an AVI stream header. Rate divided by scale is the number of units per
// second, so 25 and 1 mean 25 frames per second.
Bytes StreamHeader(const std::string& type, const std::string& handler, std::uint32_t scale, std::uint32_t rate,
                   std::uint32_t length, std::uint32_t sampleSize) {
  Bytes h;
  PutId(h, type);
  PutId(h, handler);
  PutLe(h, 0, 4);  // flags
  PutLe(h, 0, 4);  // priority, language
  PutLe(h, 0, 4);  // initial frames
  PutLe(h, scale, 4);
  PutLe(h, rate, 4);
  PutLe(h, 0, 4);  // start
  PutLe(h, length, 4);
  PutLe(h, 0, 4);  // suggested buffer size
  PutLe(h, 0xFFFFFFFF, 4);
  PutLe(h, sampleSize, 4);
  PutLe(h, 0, 8);  // frame rectangle
  return h;
}

Bytes BitmapInfo(const AviVideoStream& v) {
  Bytes b;
  // 40 is the length of the whole record, which the fields here and the 20 zero bytes at the end
  // must add up to.
  PutLe(b, 40, 4);
  PutLe(b, static_cast<std::uint32_t>(v.width), 4);
  PutLe(b, static_cast<std::uint32_t>(v.height), 4);
  PutLe(b, 1, 2);
  PutLe(b, v.bitCount, 2);
  if (v.fourCC.empty()) {
    PutLe(b, 0, 4);
  } else {
    PutId(b, v.fourCC);
  }
  PutZeros(b, 4 * 5);
  return b;
}

// Where an entry ended up in the file, kept so that both index forms can be built after the
// chunks. A dropped entry has no chunk, so its position and size are 0 and must not be used as an
// offset.
struct Located {
  std::string id;
  std::size_t headerAt;  // file position of the chunk header
  std::uint32_t size;
  bool dropped;
};

}  // namespace

AviRiffWriter& AviRiffWriter::Audio(const Bytes& format, std::uint32_t length) {
  audioFormat_ = format;
  audioLength_ = length;
  return *this;
}

AviRiffWriter& AviRiffWriter::ExtraVideoStream(const AviVideoStream& video) {
  extraVideo_.push_back(video);
  return *this;
}

AviRiffWriter& AviRiffWriter::Frame(const Bytes& data) {
  entries_.push_back({"00dc", data, false});
  return *this;
}

AviRiffWriter& AviRiffWriter::DroppedFrame() {
  entries_.push_back({"00dc", {}, true});
  return *this;
}

AviRiffWriter& AviRiffWriter::AudioChunk(const Bytes& data) {
  entries_.push_back({"01wb", data, false});
  return *this;
}

AviRiffWriter& AviRiffWriter::OtherChunk(const std::string& id, const Bytes& data) {
  entries_.push_back({id, data, false});
  return *this;
}

AviRiffWriter& AviRiffWriter::RiffChunk(const std::string& id, const Bytes& payload) {
  riffChunks_.emplace_back(id, payload);
  return *this;
}

AviRiffWriter& AviRiffWriter::Spans(int spans) {
  spans_ = spans;
  return *this;
}

AviRiffWriter& AviRiffWriter::ExtensionFrom(std::size_t entry) {
  extensionFrom_ = entry;
  return *this;
}

AviRiffWriter& AviRiffWriter::ClaimEntries(std::uint32_t entries) {
  claimedEntries_ = entries;
  return *this;
}

Bytes AviRiffWriter::Finish(AviIndexKind index) const {
  const bool openDml = index == AviIndexKind::OpenDml || index == AviIndexKind::OpenDmlWithIdx1;
  // Dropped frames count too, since they carry the same id; the total serves as the stream length
  // when the caller left that at 0.
  const auto frames = static_cast<std::uint32_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.id == "00dc"; }));
  Bytes out;
  PutId(out, "RIFF");
  PutLe(out, 0, 4);
  PutId(out, "AVI ");
  const std::size_t hdrl = BeginList(out, "hdrl");
  PutChunk(out, "avih", Bytes(56, 0));
  // Positions of each super index's entries, to fill in once the standard
  // indexes lie in the file.
  std::vector<std::size_t> superEntriesAt;
  auto addSuperIndex = [&](const std::string& chunkId) {
    Bytes indx;
    PutLe(indx, 4, 2);
    indx.push_back(0);
    indx.push_back(0);  // AVI_INDEX_OF_INDEXES
    PutLe(indx, static_cast<std::uint32_t>(spans_), 4);
    PutId(indx, chunkId);
    PutZeros(indx, 12);
    PutZeros(indx, 16 * static_cast<std::size_t>(spans_));
    // Skips the chunk's 8-byte header and the 24 bytes of fixed fields (2 + 1 + 1 + 4 + 4 + 12) to
    // reach the first 16-byte entry. It has to be taken before PutChunk moves the end of the
    // buffer.
    superEntriesAt.push_back(out.size() + 8 + 24);
    PutChunk(out, "indx", indx);
  };
  const std::size_t videoList = BeginList(out, "strl");
  PutChunk(out, "strh",
           StreamHeader(video_.streamType, video_.fourCC, video_.scale, video_.rate,
                        video_.length ? video_.length : frames, 0));
  PutChunk(out, "strf", BitmapInfo(video_));
  if (openDml) addSuperIndex("00dc");
  EndList(out, videoList);
  if (audioFormat_) {
    const std::size_t audioList = BeginList(out, "strl");
    // Block alignment and sample rate are picked out of the format record at bytes 12 and 4; a
    // record too short to hold them gives 1 instead.
    const std::uint16_t blockAlign =
        audioFormat_->size() >= 14 ? static_cast<std::uint16_t>((*audioFormat_)[12] | (*audioFormat_)[13] << 8) : 1;
    const std::uint32_t rate =
        audioFormat_->size() >= 8
            ? static_cast<std::uint32_t>((*audioFormat_)[4] | (*audioFormat_)[5] << 8 | (*audioFormat_)[6] << 16)
            : 1;
    // Scaled by the block size, rate over scale is the sample rate again: 48000 Hz with 4-byte
    // blocks is written as 192000 over 4.
    PutChunk(out, "strh", StreamHeader("auds", "", blockAlign, rate * blockAlign, audioLength_, blockAlign));
    PutChunk(out, "strf", *audioFormat_);
    if (openDml) addSuperIndex("01wb");
    EndList(out, audioList);
  }
  for (const AviVideoStream& extra : extraVideo_) {
    const std::size_t list = BeginList(out, "strl");
    PutChunk(out, "strh", StreamHeader("vids", extra.fourCC, extra.scale, extra.rate, extra.length, 0));
    PutChunk(out, "strf", BitmapInfo(extra));
    EndList(out, list);
  }
  EndList(out, hdrl);
  for (const auto& [id, payload] : riffChunks_) PutChunk(out, id, payload);

  const std::size_t movi = BeginList(out, "movi");
  // Index offsets count from the 'movi' type id, which follows the size field. This stays the
  // first list's position even when later chunks lie in an AVIX RIFF.
  const std::size_t moviFourCC = movi + 4;
  std::size_t lastMovi = movi;
  std::size_t lastRiff = 0;
  std::vector<Located> located;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    if (extensionFrom_ && i == *extensionFrom_) {
      // The open list and RIFF must get their sizes before the next RIFF begins, as lastMovi and
      // lastRiff are about to point at the new ones. An index past the last entry never gets here,
      // and the file keeps a single RIFF.
      EndList(out, lastMovi);
      SetLe(out, lastRiff + 4, out.size() - lastRiff - 8, 4);
      lastRiff = out.size();
      PutId(out, "RIFF");
      PutLe(out, 0, 4);
      PutId(out, "AVIX");
      lastMovi = BeginList(out, "movi");
    }
    if (e.dropped) {
      located.push_back({e.id, 0, 0, true});
      continue;
    }
    located.push_back({e.id, out.size(), static_cast<std::uint32_t>(e.data.size()), false});
    PutChunk(out, e.id, e.data);
  }
  if (openDml) {
    const std::string ids[] = {"00dc", "01wb"};
    // The second super index exists only when an audio format was set, so the format is there
    // whenever s is 1. Chunks under other ids get no standard index.
    for (std::size_t s = 0; s < superEntriesAt.size(); ++s) {
      std::vector<Located> mine;
      for (const Located& l : located)
        if (l.id == ids[s]) mine.push_back(l);
      // Rounded up so that no entry is left over: 10 entries over 3 spans split as 4, 4 and 2.
      // With few entries the last spans may be empty. Needs at least one span.
      const std::size_t perSpan =
          (mine.size() + static_cast<std::size_t>(spans_) - 1) / static_cast<std::size_t>(spans_);
      for (int span = 0; span < spans_; ++span) {
        const std::size_t first = std::min(mine.size(), static_cast<std::size_t>(span) * perSpan);
        const std::size_t last = std::min(mine.size(), first + perSpan);
        Bytes ix;
        PutLe(ix, 2, 2);
        ix.push_back(0);
        ix.push_back(1);  // AVI_INDEX_OF_CHUNKS
        // A claimed count changes this field alone; the entries that follow remain the real ones.
        PutLe(ix, claimedEntries_ ? *claimedEntries_ : static_cast<std::uint32_t>(last - first), 4);
        PutId(ix, ids[s]);
        PutLe(ix, moviFourCC, 8);  // base offset
        PutLe(ix, 0, 4);
        std::uint32_t duration = 0;
        for (std::size_t i = first; i < last; ++i) {
          const Located& l = mine[i];
          // Standard index offsets point at the chunk's data, hence the 8: the first chunk of the
          // first list gets 12, where a relative 'idx1' gives 4.
          PutLe(ix, l.dropped ? 0 : l.headerAt + 8 - moviFourCC, 4);
          PutLe(ix, l.dropped ? 0x80000000u : l.size, 4);
          // Video counts one per entry, dropped or not; audio counts blocks, so 4000 bytes in
          // 4-byte blocks add 1000. The lower bound of 1 avoids dividing by a zero block size.
          duration += s == 0 ? 1 : l.size / std::max<std::uint32_t>(1, (*audioFormat_)[12] | (*audioFormat_)[13] << 8);
        }
        const std::size_t at = out.size();
        PutChunk(out, std::string("ix0") + static_cast<char>('0' + s), ix);
        // Fills the entry reserved in the header: absolute position of the index chunk, its size
        // with the chunk header, and its duration.
        const std::size_t entry = superEntriesAt[s] + static_cast<std::size_t>(span) * 16;
        SetLe(out, entry, at, 8);
        SetLe(out, entry + 8, ix.size() + 8, 4);
        SetLe(out, entry + 12, duration, 4);
      }
    }
  }
  EndList(out, lastMovi);
  if (index == AviIndexKind::Idx1Relative || index == AviIndexKind::Idx1Absolute ||
      index == AviIndexKind::OpenDmlWithIdx1) {
    Bytes idx1;
    for (const Located& l : located) {
      // 'idx1' leaves dropped frames out, so it can hold fewer entries than the stream header's
      // length.
      if (l.dropped) continue;
      PutId(idx1, l.id);
      PutLe(idx1, 0x10, 4);
      PutLe(idx1, index == AviIndexKind::Idx1Absolute ? l.headerAt : l.headerAt - moviFourCC, 4);
      PutLe(idx1, l.size, 4);
    }
    PutChunk(out, "idx1", idx1);
  }
  SetLe(out, lastRiff + 4, out.size() - lastRiff - 8, 4);
  return out;
}

// Both numbers are stored big-endian, at bytes 12 and 16. The loops stop at the payload's end, so
// a smaller size yields a cut-off payload.
Bytes PrmAPayload(std::uint32_t pixelX, std::uint32_t pixelY, std::size_t size) {
  Bytes b(size, 0);
  for (int i = 0; i < 4 && 12 + i < static_cast<int>(size); ++i)
    b[12 + i] = static_cast<std::uint8_t>(pixelX >> (24 - 8 * i));
  for (int i = 0; i < 4 && 16 + i < static_cast<int>(size); ++i)
    b[16 + i] = static_cast<std::uint8_t>(pixelY >> (24 - 8 * i));
  return b;
}

Bytes CtsIPayload(std::uint32_t fieldOrder, std::size_t size) {
  Bytes b(size, 0);
  // Little-endian at byte 24; a payload under 28 bytes has no room for it and stays all zero.
  if (size >= 28) SetLe(b, 24, fieldOrder, 4);
  return b;
}
