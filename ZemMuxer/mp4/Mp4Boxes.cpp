/*
 * Serialises the movie, track and fragment records into MP4 boxes, building each tree in one
 * buffer and handing it to the sink as a single write. MovieBox nests the tracks down to their
 * sample tables, while MovieFragmentBox builds the moof of fragmented output. The size functions
 * run these same builders, so a measured size holds for the later write as long as the records
 * keep their counts, flags and strings. Nothing is kept here between calls; what carries over is
 * the sink's position.
 */
#include "ZemMuxer/mp4/Mp4Boxes.h"

#include <algorithm>

#include "ZemMuxer/mp4/BoxBytes.h"
#include "ZemMuxer/mp4/Mp4HandlerNames.h"

namespace UMC {

namespace {

// The chapter list stores a title's length in one byte, so 255 is the largest that fits.
constexpr std::uint64_t kMaxChapterTitle = 255;
// Replaces mediaTimeScale in the chapter track's mdhd, so that track's mediaDuration and
// timeToSample deltas have to be in milliseconds.
constexpr std::uint32_t kChapterTimeScale = 1000;
// The language "und" packed as three 5-bit letters, each less 0x60: 21, 14 and 4 give 0x55C4.
constexpr std::uint32_t kUndeterminedLanguage = 0x55C4;
constexpr std::uint32_t kEsdsBufferSize = 6144;

// A box whose contents body writes, sized by what it wrote; a full box
// with version 0 and flags.
template <typename Body>
void Leaf(BoxBytes& out, std::string_view type, const Body& body) {
  const std::size_t start = out.Open(type);
  // Runs before Leaf returns, so bodies may capture locals by reference. Nested boxes go into the
  // same buffer and close first, which is why the outer size takes them in.
  body();
  out.Close(start);
}

template <typename Body>
void FullLeaf(BoxBytes& out, std::string_view type, std::uint32_t flags, const Body& body) {
  const std::size_t start = out.OpenFull(type, 0, flags);
  body();
  out.Close(start);
}

const char* HandlerName(MP4TrackKind kind) {
  switch (kind) {
    case MP4TrackKind::Video:
      return kVideoHandlerName;
    case MP4TrackKind::Audio:
      return kAudioHandlerName;
    case MP4TrackKind::Chapter:
      break;
  }
  return kChapterHandlerName;
}

bool IsChapter(const MP4TrackBoxes& track) { return track.kind == MP4TrackKind::Chapter; }
// Chapter tracks keep 32-bit offsets even when largeOffsets is set, so their chunk offsets have to
// fit 32 bits.
bool LargeOffsets(const MP4TrackBoxes& track) { return track.largeOffsets && !IsChapter(track); }

bool HasEditList(const MP4TrackBoxes& track) {
  return (track.startDelay > 0 || track.mediaStart > 0 || track.shownDuration > 0) && !IsChapter(track);
}
// Only video tracks point to the chapters; a chapterTrackId set on an audio track writes nothing,
// and 0 means there is no chapter track.
bool HasChapterReference(const MP4TrackBoxes& track) {
  return track.chapterTrackId != 0 && track.kind == MP4TrackKind::Video;
}

// Counts bytes, not characters. UserData uses this one result for both the length byte and the
// text, which keeps the two in step: a 300-byte title is stored as length 255 and its first 255
// bytes.
std::uint64_t ChapterTitleLength(const MP4ChapterListEntry& entry) {
  return std::min<std::uint64_t>(entry.title.size(), kMaxChapterTitle);
}

void VisualSampleEntryBody(BoxBytes& out, const MP4SampleEntry& entry) {
  out.Zeros(16);
  out.U16(entry.width);
  out.U16(entry.height);
  // Horizontal and vertical resolution, 72 dpi in 16.16 fixed point.
  out.U32(0x00480000);
  out.U32(0x00480000);
  out.Zeros(4);
  out.U16(1);
  out.Zeros(32);
  out.U16(0x0018);
  out.U16(0xFFFF);
}

// Descriptor lengths are written ahead of their contents, not patched afterwards, so the constants
// below have to change with any field added or removed.
void Esds(BoxBytes& out, const MP4SampleEntry& entry) {
  const auto configuration = static_cast<std::uint32_t>(entry.configuration.size());
  const std::size_t esds = out.OpenFull("esds", 0, 0);
  // 29 is 3 bytes of fields, the 5-byte header of descriptor 4, its 18 fixed bytes and the 3
  // closing bytes. A 2-byte configuration gives 31 here and 20 for descriptor 4.
  out.Descriptor(3, configuration + 29);
  out.U16(1);
  out.U8(0x10);
  // 18 is 13 bytes of fields plus the 5-byte header of descriptor 5.
  out.Descriptor(4, configuration + 18);
  out.U8(entry.objectTypeIndication);
  out.U8(entry.streamTypeByte);
  out.U24(kEsdsBufferSize);
  // The same value serves as both the maximum and the average bitrate.
  out.U32(entry.bitrate);
  out.U32(entry.bitrate);
  out.Descriptor(5, configuration);
  out.Append(entry.configuration);
  // The sync layer descriptor uses the short one-byte length, so it takes 3 bytes in all;
  // predefined value 2 is the one meant for MP4 files.
  out.U8(6);
  out.U8(1);
  out.U8(2);
  out.Close(esds);
}

void SampleEntry(BoxBytes& out, const MP4SampleEntry& entry) {
  // Indexed by MP4SampleEntryKind, so the order must match the enum.
  static constexpr const char* kTypes[] = {"avc1", "mp4v", "mp4a", "text"};
  const std::size_t sampleEntry = out.Open(kTypes[static_cast<int>(entry.kind)]);
  out.Zeros(6);
  out.U16(1);  // data reference index
  switch (entry.kind) {
    case MP4SampleEntryKind::Avc1:
      VisualSampleEntryBody(out, entry);
      Leaf(out, "avcC", [&] { out.Append(entry.configuration); });
      Leaf(out, "pasp", [&] {
        out.U32(entry.aspectHorizontal);
        out.U32(entry.aspectVertical);
      });
      break;
    case MP4SampleEntryKind::Mp4v:
      VisualSampleEntryBody(out, entry);
      Esds(out, entry);
      break;
    case MP4SampleEntryKind::Mp4a:
      out.Zeros(8);
      out.U16(entry.channels);
      out.U16(entry.sampleSize);
      out.Zeros(4);
      // The rate is 16.16 fixed point: 48000 is written as 0xBB800000.
      out.U32(entry.samplingRate << 16);
      Esds(out, entry);
      break;
    case MP4SampleEntryKind::Text:
      out.U32(1);  // display flags
      out.U32(1);  // text justification
      out.Zeros(35);
      break;
  }
  out.Close(sampleEntry);
}

void SampleTable(BoxBytes& out, const MP4TrackBoxes& track) {
  const auto samples = static_cast<std::uint32_t>(track.sampleSizes.size());
  const std::size_t stbl = out.Open("stbl");
  FullLeaf(out, "stsd", 0, [&] {
    out.U32(1);
    SampleEntry(out, track.entry);
  });

  FullLeaf(out, "stts", 0, [&] {
    out.U32(static_cast<std::uint32_t>(track.timeToSample.size()));
    for (const MP4TimeToSampleRun& run : track.timeToSample) {
      out.U32(run.count);
      out.U32(run.delta);
    }
  });

  FullLeaf(out, "stsc", 0, [&] {
    // One entry holds for all following chunks too, so a single one states one sample per chunk
    // for the whole chapter track. Media tracks spell out the same layout with 12 bytes per
    // sample, which counts towards the measured movie size.
    if (IsChapter(track)) {
      out.U32(1);
      out.U32(1);
      out.U32(1);
      out.U32(1);
      return;
    }
    out.U32(samples);
    for (std::uint32_t chunk = 1; chunk <= samples; ++chunk) {
      out.U32(chunk);
      out.U32(1);
      out.U32(1);
    }
  });

  FullLeaf(out, "stsz", 0, [&] {
    // A common size of 0 tells readers that a table of individual sizes follows.
    out.U32(0);
    out.U32(samples);
    for (const std::uint32_t size : track.sampleSizes) out.U32(size);
  });

  // Each offset takes 8 bytes in co64 and 4 in stco, so largeOffsets must be settled before the
  // movie box is measured. In stco the upper half of an offset is dropped.
  const bool large = LargeOffsets(track);
  FullLeaf(out, large ? "co64" : "stco", 0, [&] {
    out.U32(static_cast<std::uint32_t>(track.chunkOffsets.size()));
    for (const std::uint64_t offset : track.chunkOffsets) {
      if (large) {
        out.U64(offset);
      } else {
        out.U32(static_cast<std::uint32_t>(offset));
      }
    }
  });

  // Without ctts, readers take composition times to equal decode times. Version 0 offsets are
  // unsigned, hence the shift recorded in compositionShift.
  if (!track.compositionOffsets.empty()) {
    FullLeaf(out, "ctts", 0, [&] {
      out.U32(static_cast<std::uint32_t>(track.compositionOffsets.size()));
      for (const MP4CompositionOffsetRun& run : track.compositionOffsets) {
        out.U32(run.count);
        out.U32(run.offset);
      }
    });
  }
  // A missing stss means that every sample is a sync sample, so an empty list on a video track
  // says exactly that.
  if (!track.syncSamples.empty() && track.kind == MP4TrackKind::Video) {
    FullLeaf(out, "stss", 0, [&] {
      out.U32(static_cast<std::uint32_t>(track.syncSamples.size()));
      for (const std::uint32_t sample : track.syncSamples) out.U32(sample);
    });
  }
  out.Close(stbl);
}

void MediaInformationHeader(BoxBytes& out, MP4TrackKind kind) {
  switch (kind) {
    case MP4TrackKind::Video:
      FullLeaf(out, "vmhd", 1, [&] { out.Zeros(8); });
      return;
    case MP4TrackKind::Audio:
      FullLeaf(out, "smhd", 0, [&] { out.Zeros(4); });
      return;
    case MP4TrackKind::Chapter:
      break;
  }
  Leaf(out, "gmhd", [&] {
    FullLeaf(out, "gmin", 0, [&] {
      out.U16(0x0040);
      out.U16(0x8000);
      out.U16(0x8000);
      out.U16(0x8000);
      out.Zeros(4);
    });
    Leaf(out, "text", [&] { out.Matrix(); });
  });
}

void Media(BoxBytes& out, const MP4TrackBoxes& track, std::uint32_t creationTime) {
  const char* name = HandlerName(track.kind);
  const std::size_t mdia = out.Open("mdia");
  FullLeaf(out, "mdhd", 0, [&] {
    out.U32(creationTime);
    out.U32(creationTime);
    out.U32(IsChapter(track) ? kChapterTimeScale : track.mediaTimeScale);
    out.U32(track.mediaDuration);
    out.U16(IsChapter(track) ? kUndeterminedLanguage : 0);
    out.U16(0);
  });

  // Indexed by MP4TrackKind, so the order must match the enum.
  static constexpr const char* kHandlerTypes[] = {"vide", "soun", "text"};
  FullLeaf(out, "hdlr", 0, [&] {
    out.U32(0);
    out.Text(kHandlerTypes[static_cast<int>(track.kind)]);
    out.Zeros(12);
    out.Text(name);
    out.U8(0);
  });

  const std::size_t minf = out.Open("minf");
  MediaInformationHeader(out, track.kind);
  Leaf(out, "dinf", [&] {
    FullLeaf(out, "dref", 0, [&] {
      out.U32(1);
      // Flag 1 says the media is in this same file, so no location follows. This is the entry that
      // data reference index 1 in the sample entries points to.
      FullLeaf(out, "url ", 1, [] {});
    });
  });
  SampleTable(out, track);
  out.Close(minf);
  out.Close(mdia);
}

void Track(BoxBytes& out, const MP4TrackBoxes& track, std::uint32_t creationTime) {
  const std::size_t trak = out.Open("trak");
  FullLeaf(out, "tkhd", 1, [&] {
    out.U32(creationTime);
    out.U32(creationTime);
    out.U32(track.trackId);
    out.U32(0);
    out.U32(track.trackDuration);
    out.Zeros(8);
    out.U16(0);  // layer
    out.U16(0);  // alternate group
    // Volume 1.0 in 8.8 fixed point for audio, 0 for other tracks.
    out.U16(track.kind == MP4TrackKind::Audio ? 0x0100 : 0);
    out.U16(0);
    out.Matrix();
    out.U32(track.width);
    out.U32(track.height);
  });

  if (HasEditList(track)) {
    Leaf(out, "edts", [&] {
      FullLeaf(out, "elst", 0, [&] {
        // A late start takes two edits: an empty one lasting startDelay, then the one that shows
        // the media.
        out.U32(track.startDelay > 0 ? 2 : 1);
        if (track.startDelay > 0) {
          out.U32(track.startDelay);
          out.U32(0xFFFFFFFF);  // an empty edit
          out.U16(1);
          out.U16(0);
        }
        // Without a set shownDuration, the edit shows what is left after mediaStart plus the
        // composition shift: 1000 + 80 - 200 gives 880. Limiting mediaStart to the media's
        // duration keeps the unsigned subtraction from wrapping; a start of 1500 leaves 80.
        out.U32(track.shownDuration > 0
                    ? track.shownDuration
                    : track.mediaDuration + track.compositionShift - std::min(track.mediaStart, track.mediaDuration));
        out.U32(track.mediaStart);
        out.U16(1);
        out.U16(0);
      });
    });
  }
  Media(out, track, creationTime);
  if (HasChapterReference(track)) {
    Leaf(out, "tref", [&] { Leaf(out, "chap", [&] { out.U32(track.chapterTrackId); }); });
  }
  out.Close(trak);
}

void UserData(BoxBytes& out, const MP4MovieBoxes& movie) {
  Leaf(out, "udta", [&] {
    const std::size_t chpl = out.OpenFull("chpl", 1, 0);
    out.U8(0);
    out.U32(static_cast<std::uint32_t>(movie.chapterList.size()));
    for (const MP4ChapterListEntry& entry : movie.chapterList) {
      const std::uint64_t length = ChapterTitleLength(entry);
      out.U64(entry.startMs);
      out.U8(static_cast<std::uint32_t>(length));
      out.Text(std::string_view(entry.title).substr(0, length));
    }
    out.Close(chpl);
  });
}

void MovieExtends(BoxBytes& out, const MP4MovieBoxes& movie) {
  Leaf(out, "mvex", [&] {
    for (const MP4TrackBoxes& track : movie.tracks) {
      if (IsChapter(track)) continue;
      FullLeaf(out, "trex", 0, [&] {
        out.U32(track.trackId);
        out.U32(1);  // the one sample description
        // Default duration, size and flags are 0, so each trun has to carry its samples' own
        // durations and sizes.
        out.U32(0);
        out.U32(0);
        out.U32(0);
      });
    }
  });
}

void MovieBox(BoxBytes& out, const MP4MovieBoxes& movie) {
  const std::size_t moov = out.Open("moov");
  FullLeaf(out, "mvhd", 0, [&] {
    out.U32(movie.creationTime);
    out.U32(movie.creationTime);
    out.U32(movie.timeScale);
    out.U32(movie.duration);
    out.U32(0x00010000);
    out.U16(0x0100);
    out.Zeros(10);
    out.Matrix();
    out.Zeros(24);
    out.U32(movie.nextTrackId);
  });

  FullLeaf(out, "iods", 0, [&] {
    // Length 7 covers the two-byte word and the five profile bytes below.
    out.Descriptor(0x10, 7);
    out.U16(0x004F);
    for (const std::uint32_t profile : {0xFFu, 0xFFu, 0x00u, 0x00u, 0xFFu}) out.U8(profile);
  });

  for (const MP4TrackBoxes& track : movie.tracks) Track(out, track, movie.creationTime);
  if (movie.writeChapterList) UserData(out, movie);
  if (movie.fragmented) MovieExtends(out, movie);
  out.Close(moov);
}

// The samples follow the moof in one mdat, run after run; each run's data
// offset counts from the start of the moof, so the offsets are set once
// the moof's size is known.
void MovieFragmentBox(BoxBytes& out, std::uint32_t sequenceNumber, const std::vector<MP4FragmentRun>& runs) {
  const std::size_t moof = out.Open("moof");
  FullLeaf(out, "mfhd", 0, [&] { out.U32(sequenceNumber); });
  std::vector<std::size_t> dataOffsets;
  for (const MP4FragmentRun& run : runs) {
    const auto samples = static_cast<std::uint32_t>(run.sizes.size());
    Leaf(out, "traf", [&] {
      const std::size_t tfhd = out.OpenFull("tfhd", 0, 0x020000);  // default-base-is-moof
      out.U32(run.trackId);
      out.Close(tfhd);
      // The flags announce a data offset (0x001) and, for each sample, a duration (0x100) and a
      // size (0x200); the fields written below must match them.
      FullLeaf(out, "trun", 0x000301, [&] {
        out.U32(samples);
        // Remembers where this run's offset lies, one position per run in run order, for patching
        // after the moof is closed.
        dataOffsets.push_back(out.Size());
        out.U32(0);
        for (std::uint32_t sample = 0; sample < samples; ++sample) {
          // The sizes decide how many samples are written; a missing duration becomes 0.
          out.U32(sample < run.durations.size() ? run.durations[sample] : 0);
          out.U32(run.sizes[sample]);
        }
      });
    });
  }
  out.Close(moof);
  // The 8 added bytes are the header of the mdat that follows. Two runs of one sample each make a
  // 128-byte moof, so with sample sizes 500 and 300 the offsets are 136 and 636.
  std::uint64_t dataOffset = out.Size() - moof + 8;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    out.PatchU32(dataOffsets[i], static_cast<std::uint32_t>(dataOffset));
    for (const std::uint32_t size : runs[i].sizes) dataOffset += size;
  }
}

Status Put(DataWriter& sink, const BoxBytes& bytes) {
  const auto size = static_cast<std::int64_t>(bytes.Size());
  std::int64_t written = size;
  // A short write counts as failure even when the sink reports UMC_OK, and the sink's own error
  // code is not passed on.
  return sink.PutData(bytes.Bytes().data(), written) == UMC_OK && written == size ? UMC_OK : UMC_ERR_FAILED;
}

}  // namespace

std::uint64_t TrackBoxSize(const MP4TrackBoxes& track) {
  BoxBytes out;
  // Creation time has a fixed width, so 0 measures the same as a real one.
  Track(out, track, 0);
  return out.Size();
}

std::uint64_t ComputeMovieSize(const MP4MovieBoxes& movie) {
  BoxBytes out;
  MovieBox(out, movie);
  return out.Size();
}

std::uint64_t MovieFragmentBoxSize(const std::vector<MP4FragmentRun>& runs) {
  BoxBytes out;
  // The sequence number does not affect the size; the numbers of runs and samples do.
  MovieFragmentBox(out, 0, runs);
  return out.Size();
}

Status Write_ftyp(DataWriter& sink) {
  BoxBytes out;
  // An 8-byte header and four 4-byte fields make up kFileTypeBoxSize, so another brand needs that
  // constant raised by 4.
  Leaf(out, "ftyp", [&] {
    out.Text("isom");
    out.U32(1);
    out.Text("isom");
    out.Text("avc1");
  });
  return Put(sink, out);
}

Status Write_moov(DataWriter& sink, const MP4MovieBoxes& movie) {
  BoxBytes out;
  MovieBox(out, movie);
  return Put(sink, out);
}

Status WriteSkip(DataWriter* sink, std::uint64_t gap) {
  if (sink == nullptr) return UMC_ERR_NULL_PTR;
  // The gap must hold the header itself and fit the box's 32-bit size field.
  if (gap < kSkipHeaderSize || gap > UINT32_MAX) return UMC_ERR_INVALID_PARAMS;
  BoxBytes out;
  out.Box(gap, "skip");
  if (Put(*sink, out) != UMC_OK) return UMC_ERR_FAILED;
  // The remaining bytes are passed over, not written. A gap of 100 writes 8 and seeks 92 ahead; a
  // gap of 8 seeks by 0. If the seek fails, the header is already in the sink.
  const std::uint64_t rest = gap - kSkipHeaderSize;
  const auto low = static_cast<std::uint32_t>(rest);
  const auto high = static_cast<std::uint32_t>(rest >> 32);
  return sink->SetPosition(low, &high, SeekOrigin::Current) == UMC_OK ? UMC_OK : UMC_ERR_FAILED;
}

Status Write_moof(DataWriter& sink, std::uint32_t sequenceNumber, const std::vector<MP4FragmentRun>& runs) {
  BoxBytes out;
  MovieFragmentBox(out, sequenceNumber, runs);
  return Put(sink, out);
}

std::uint8_t VideoObjectTypeIndication(std::int32_t streamType) {
  switch (streamType) {
    case 20:  // MPEG-4 part 2
      return 0x20;
    case 18:  // MPEG-2 video, as its main profile
      return 0x61;
    case 17:  // MPEG-1 video
      return 0x6A;
    default:
      return static_cast<std::uint8_t>(streamType);
  }
}

std::uint8_t AudioObjectTypeIndication(std::int32_t streamType) {
  // Flags are tested as bits with AAC first, so 0x900 gives 0x40, MPEG-4 audio, and not 0x6B,
  // MPEG-1 audio.
  if ((streamType & 0x800) != 0) return 0x40;
  if ((streamType & 0x300) != 0) return 0x6B;
  return static_cast<std::uint8_t>(streamType);
}

std::uint8_t StreamTypeByte(std::int32_t subtype) {
  // Subtype 2 becomes visual stream type 4 and subtype 0 audio stream type 5; others are used as
  // they are. The type fills the upper six bits above a reserved 1 bit, giving 0x11 and 0x15.
  const std::int32_t kind = subtype == 2 ? 4 : subtype == 0 ? 5 : subtype;
  return static_cast<std::uint8_t>(4 * kind + 1);
}

}  // namespace UMC
