#include "ZemMuxer/mp4/Mp4Boxes.h"

#include <algorithm>
#include <cstring>

#include "ZemMuxer/mp4/BoxBytes.h"
#include "ZemMuxer/mp4/Mp4HandlerNames.h"

namespace UMC {

namespace {

constexpr std::uint64_t kMovieHeaderSize = 108;
constexpr std::uint64_t kObjectDescriptorSize = 24;
constexpr std::uint64_t kTrackHeaderSize = 92;
constexpr std::uint64_t kEditBoxSize = 48;
constexpr std::uint64_t kTrackReferenceSize = 20;
constexpr std::uint64_t kMediaHeaderSize = 32;
constexpr std::uint64_t kHandlerFixedSize = 33;
constexpr std::uint64_t kDataInformationSize = 36;
constexpr std::uint64_t kTrackExtendsSize = 32;
constexpr std::uint64_t kMaxChapterTitle = 255;
constexpr std::uint32_t kChapterTimeScale = 1000;
constexpr std::uint32_t kUndeterminedLanguage = 0x55C4;
constexpr std::uint32_t kEsdsBufferSize = 6144;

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

std::uint64_t MediaInformationHeaderSize(MP4TrackKind kind) {
  switch (kind) {
    case MP4TrackKind::Video:
      return 20;
    case MP4TrackKind::Audio:
      return 16;
    case MP4TrackKind::Chapter:
      break;
  }
  return 76;
}

std::uint64_t EsdsSize(const MP4SampleEntry& entry) { return 46 + entry.configuration.size(); }

std::uint64_t SampleEntrySize(const MP4SampleEntry& entry) {
  switch (entry.kind) {
    case MP4SampleEntryKind::Avc1:
      return 110 + entry.configuration.size();
    case MP4SampleEntryKind::Mp4v:
      return 86 + EsdsSize(entry);
    case MP4SampleEntryKind::Mp4a:
      return 36 + EsdsSize(entry);
    case MP4SampleEntryKind::Text:
      break;
  }
  return 59;
}

bool IsChapter(const MP4TrackBoxes& track) { return track.kind == MP4TrackKind::Chapter; }
bool LargeOffsets(const MP4TrackBoxes& track) { return track.largeOffsets && !IsChapter(track); }

std::uint64_t SampleTableSize(const MP4TrackBoxes& track) {
  const std::uint64_t samples = track.sampleSizes.size();
  std::uint64_t size = 8 + 16 + SampleEntrySize(track.entry);
  size += 16 + 8 * track.timeToSample.size();
  size += IsChapter(track) ? 28 : 16 + 12 * samples;
  size += 20 + 4 * samples;
  size += 16 + (LargeOffsets(track) ? 8 : 4) * track.chunkOffsets.size();
  if (!track.compositionOffsets.empty()) size += 16 + 8 * track.compositionOffsets.size();
  if (!track.syncSamples.empty() && track.kind == MP4TrackKind::Video) size += 16 + 4 * track.syncSamples.size();
  return size;
}

std::uint64_t MediaSize(const MP4TrackBoxes& track) {
  const std::uint64_t minf = 8 + MediaInformationHeaderSize(track.kind) + kDataInformationSize + SampleTableSize(track);
  return 8 + kMediaHeaderSize + kHandlerFixedSize + std::strlen(HandlerName(track.kind)) + minf;
}

bool HasEditList(const MP4TrackBoxes& track) {
  return (track.startDelay > 0 || track.mediaStart > 0 || track.shownDuration > 0) && !IsChapter(track);
}
std::uint64_t EditBoxSize(const MP4TrackBoxes& track) {
  return track.startDelay > 0 ? kEditBoxSize : kEditBoxSize - 12;
}
bool HasChapterReference(const MP4TrackBoxes& track) {
  return track.chapterTrackId != 0 && track.kind == MP4TrackKind::Video;
}

std::uint64_t ChapterTitleLength(const MP4ChapterListEntry& entry) {
  return std::min<std::uint64_t>(entry.title.size(), kMaxChapterTitle);
}

std::uint64_t UserDataSize(const MP4MovieBoxes& movie) {
  std::uint64_t size = 25;
  for (const MP4ChapterListEntry& entry : movie.chapterList) size += 9 + ChapterTitleLength(entry);
  return size;
}

std::size_t MediaTrackCount(const MP4MovieBoxes& movie) {
  return static_cast<std::size_t>(std::count_if(movie.tracks.begin(), movie.tracks.end(),
                                                [](const MP4TrackBoxes& track) { return !IsChapter(track); }));
}

void VisualSampleEntryBody(BoxBytes& out, const MP4SampleEntry& entry) {
  out.Zeros(16);
  out.U16(entry.width);
  out.U16(entry.height);
  out.U32(0x00480000);
  out.U32(0x00480000);
  out.Zeros(4);
  out.U16(1);
  out.Zeros(32);
  out.U16(0x0018);
  out.U16(0xFFFF);
}

void Esds(BoxBytes& out, const MP4SampleEntry& entry) {
  const auto configuration = static_cast<std::uint32_t>(entry.configuration.size());
  out.FullBox(EsdsSize(entry), "esds", 0, 0);
  out.Descriptor(3, configuration + 29);
  out.U16(1);
  out.U8(0x10);
  out.Descriptor(4, configuration + 18);
  out.U8(entry.objectTypeIndication);
  out.U8(entry.streamTypeByte);
  out.U24(kEsdsBufferSize);
  out.U32(entry.bitrate);
  out.U32(entry.bitrate);
  out.Descriptor(5, configuration);
  out.Append(entry.configuration);
  out.U8(6);
  out.U8(1);
  out.U8(2);
}

void SampleEntry(BoxBytes& out, const MP4SampleEntry& entry) {
  static constexpr const char* kTypes[] = {"avc1", "mp4v", "mp4a", "text"};
  out.Box(SampleEntrySize(entry), kTypes[static_cast<int>(entry.kind)]);
  out.Zeros(6);
  out.U16(1);  // data reference index
  switch (entry.kind) {
    case MP4SampleEntryKind::Avc1:
      VisualSampleEntryBody(out, entry);
      out.Box(8 + entry.configuration.size(), "avcC");
      out.Append(entry.configuration);
      out.Box(16, "pasp");
      out.U32(entry.aspectHorizontal);
      out.U32(entry.aspectVertical);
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
      out.U32(entry.samplingRate << 16);
      Esds(out, entry);
      break;
    case MP4SampleEntryKind::Text:
      out.U32(1);  // display flags
      out.U32(1);  // text justification
      out.Zeros(35);
      break;
  }
}

void SampleTable(BoxBytes& out, const MP4TrackBoxes& track) {
  const auto samples = static_cast<std::uint32_t>(track.sampleSizes.size());
  out.Box(SampleTableSize(track), "stbl");
  out.FullBox(16 + SampleEntrySize(track.entry), "stsd", 0, 0);
  out.U32(1);
  SampleEntry(out, track.entry);

  out.FullBox(16 + 8 * track.timeToSample.size(), "stts", 0, 0);
  out.U32(static_cast<std::uint32_t>(track.timeToSample.size()));
  for (const MP4TimeToSampleRun& run : track.timeToSample) {
    out.U32(run.count);
    out.U32(run.delta);
  }

  if (IsChapter(track)) {
    out.FullBox(28, "stsc", 0, 0);
    out.U32(1);
    out.U32(1);
    out.U32(1);
    out.U32(1);
  } else {
    out.FullBox(16 + 12 * static_cast<std::uint64_t>(samples), "stsc", 0, 0);
    out.U32(samples);
    for (std::uint32_t chunk = 1; chunk <= samples; ++chunk) {
      out.U32(chunk);
      out.U32(1);
      out.U32(1);
    }
  }

  out.FullBox(20 + 4 * static_cast<std::uint64_t>(samples), "stsz", 0, 0);
  out.U32(0);
  out.U32(samples);
  for (const std::uint32_t size : track.sampleSizes) out.U32(size);

  const bool large = LargeOffsets(track);
  out.FullBox(16 + (large ? 8 : 4) * track.chunkOffsets.size(), large ? "co64" : "stco", 0, 0);
  out.U32(static_cast<std::uint32_t>(track.chunkOffsets.size()));
  for (const std::uint64_t offset : track.chunkOffsets) {
    if (large) {
      out.U64(offset);
    } else {
      out.U32(static_cast<std::uint32_t>(offset));
    }
  }

  if (!track.compositionOffsets.empty()) {
    out.FullBox(16 + 8 * track.compositionOffsets.size(), "ctts", 0, 0);
    out.U32(static_cast<std::uint32_t>(track.compositionOffsets.size()));
    for (const MP4CompositionOffsetRun& run : track.compositionOffsets) {
      out.U32(run.count);
      out.U32(run.offset);
    }
  }
  if (!track.syncSamples.empty() && track.kind == MP4TrackKind::Video) {
    out.FullBox(16 + 4 * track.syncSamples.size(), "stss", 0, 0);
    out.U32(static_cast<std::uint32_t>(track.syncSamples.size()));
    for (const std::uint32_t sample : track.syncSamples) out.U32(sample);
  }
}

void MediaInformationHeader(BoxBytes& out, MP4TrackKind kind) {
  switch (kind) {
    case MP4TrackKind::Video:
      out.FullBox(20, "vmhd", 0, 1);
      out.Zeros(8);
      return;
    case MP4TrackKind::Audio:
      out.FullBox(16, "smhd", 0, 0);
      out.Zeros(4);
      return;
    case MP4TrackKind::Chapter:
      break;
  }
  out.Box(76, "gmhd");
  out.FullBox(24, "gmin", 0, 0);
  out.U16(0x0040);
  out.U16(0x8000);
  out.U16(0x8000);
  out.U16(0x8000);
  out.Zeros(4);
  out.Box(44, "text");
  out.Matrix();
}

void Media(BoxBytes& out, const MP4TrackBoxes& track, std::uint32_t creationTime) {
  const char* name = HandlerName(track.kind);
  out.Box(MediaSize(track), "mdia");
  out.FullBox(kMediaHeaderSize, "mdhd", 0, 0);
  out.U32(creationTime);
  out.U32(creationTime);
  out.U32(IsChapter(track) ? kChapterTimeScale : track.mediaTimeScale);
  out.U32(track.mediaDuration);
  out.U16(IsChapter(track) ? kUndeterminedLanguage : 0);
  out.U16(0);

  static constexpr const char* kHandlerTypes[] = {"vide", "soun", "text"};
  out.FullBox(kHandlerFixedSize + std::strlen(name), "hdlr", 0, 0);
  out.U32(0);
  out.Text(kHandlerTypes[static_cast<int>(track.kind)]);
  out.Zeros(12);
  out.Text(name);
  out.U8(0);

  out.Box(8 + MediaInformationHeaderSize(track.kind) + kDataInformationSize + SampleTableSize(track), "minf");
  MediaInformationHeader(out, track.kind);
  out.Box(kDataInformationSize, "dinf");
  out.FullBox(28, "dref", 0, 0);
  out.U32(1);
  out.FullBox(12, "url ", 0, 1);
  SampleTable(out, track);
}

void Track(BoxBytes& out, const MP4TrackBoxes& track, std::uint32_t creationTime) {
  out.Box(TrackBoxSize(track), "trak");
  out.FullBox(kTrackHeaderSize, "tkhd", 0, 1);
  out.U32(creationTime);
  out.U32(creationTime);
  out.U32(track.trackId);
  out.U32(0);
  out.U32(track.trackDuration);
  out.Zeros(8);
  out.U16(0);  // layer
  out.U16(0);  // alternate group
  out.U16(track.kind == MP4TrackKind::Audio ? 0x0100 : 0);
  out.U16(0);
  out.Matrix();
  out.U32(track.width);
  out.U32(track.height);

  if (HasEditList(track)) {
    const std::uint64_t size = EditBoxSize(track);
    out.Box(size, "edts");
    out.FullBox(size - 8, "elst", 0, 0);
    out.U32(track.startDelay > 0 ? 2 : 1);
    if (track.startDelay > 0) {
      out.U32(track.startDelay);
      out.U32(0xFFFFFFFF);  // an empty edit
      out.U16(1);
      out.U16(0);
    }
    out.U32(track.shownDuration > 0
                ? track.shownDuration
                : track.mediaDuration + track.compositionShift - std::min(track.mediaStart, track.mediaDuration));
    out.U32(track.mediaStart);
    out.U16(1);
    out.U16(0);
  }
  Media(out, track, creationTime);
  if (HasChapterReference(track)) {
    out.Box(kTrackReferenceSize, "tref");
    out.Box(12, "chap");
    out.U32(track.chapterTrackId);
  }
}

void UserData(BoxBytes& out, const MP4MovieBoxes& movie) {
  const std::uint64_t size = UserDataSize(movie);
  const std::size_t end = out.Size() + size;
  out.Box(size, "udta");
  out.FullBox(size - 8, "chpl", 1, 0);
  out.U8(0);
  out.U32(static_cast<std::uint32_t>(movie.chapterList.size()));
  for (const MP4ChapterListEntry& entry : movie.chapterList) {
    const std::uint64_t length = ChapterTitleLength(entry);
    out.U64(entry.startMs);
    out.U8(static_cast<std::uint32_t>(length));
    out.Text(std::string_view(entry.title).substr(0, length));
  }
  out.Zeros(end - out.Size());
}

void MovieExtends(BoxBytes& out, const MP4MovieBoxes& movie) {
  const std::size_t tracks = MediaTrackCount(movie);
  out.Box(8 + kTrackExtendsSize * tracks, "mvex");
  for (const MP4TrackBoxes& track : movie.tracks) {
    if (IsChapter(track)) continue;
    out.FullBox(kTrackExtendsSize, "trex", 0, 0);
    out.U32(track.trackId);
    out.U32(1);  // the one sample description
    out.U32(0);
    out.U32(0);
    out.U32(0);
  }
}

Status Put(DataWriter& sink, const BoxBytes& bytes) {
  const auto size = static_cast<std::int64_t>(bytes.Size());
  std::int64_t written = size;
  return sink.PutData(bytes.Bytes().data(), written) == UMC_OK && written == size ? UMC_OK : UMC_ERR_FAILED;
}

std::uint64_t TrackFragmentSize(const MP4FragmentRun& run) { return 8 + 16 + 20 + 8 * run.sizes.size(); }

}  // namespace

std::uint64_t TrackBoxSize(const MP4TrackBoxes& track) {
  return 8 + kTrackHeaderSize + (HasEditList(track) ? EditBoxSize(track) : 0) + MediaSize(track) +
         (HasChapterReference(track) ? kTrackReferenceSize : 0);
}

std::uint64_t ComputeMovieSize(const MP4MovieBoxes& movie) {
  std::uint64_t size = 8 + kMovieHeaderSize + kObjectDescriptorSize;
  for (const MP4TrackBoxes& track : movie.tracks) size += TrackBoxSize(track);
  if (movie.writeChapterList) size += UserDataSize(movie);
  if (movie.fragmented) size += 8 + kTrackExtendsSize * MediaTrackCount(movie);
  return size;
}

std::uint64_t MovieFragmentBoxSize(const std::vector<MP4FragmentRun>& runs) {
  std::uint64_t size = 8 + 16;
  for (const MP4FragmentRun& run : runs) size += TrackFragmentSize(run);
  return size;
}

Status Write_ftyp(DataWriter& sink) {
  BoxBytes out;
  out.Box(kFileTypeBoxSize, "ftyp");
  out.Text("isom");
  out.U32(1);
  out.Text("isom");
  out.Text("avc1");
  return Put(sink, out);
}

Status Write_moov(DataWriter& sink, const MP4MovieBoxes& movie) {
  BoxBytes out;
  out.Box(ComputeMovieSize(movie), "moov");
  out.FullBox(kMovieHeaderSize, "mvhd", 0, 0);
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

  out.FullBox(kObjectDescriptorSize, "iods", 0, 0);
  out.Descriptor(0x10, 7);
  out.U16(0x004F);
  for (const std::uint32_t profile : {0xFFu, 0xFFu, 0x00u, 0x00u, 0xFFu}) out.U8(profile);

  for (const MP4TrackBoxes& track : movie.tracks) Track(out, track, movie.creationTime);
  if (movie.writeChapterList) UserData(out, movie);
  if (movie.fragmented) MovieExtends(out, movie);
  return Put(sink, out);
}

Status WriteSkip(DataWriter* sink, std::uint64_t gap) {
  if (sink == nullptr) return UMC_ERR_NULL_PTR;
  if (gap < kSkipHeaderSize || gap > UINT32_MAX) return UMC_ERR_INVALID_PARAMS;
  BoxBytes out;
  out.Box(gap, "skip");
  if (Put(*sink, out) != UMC_OK) return UMC_ERR_FAILED;
  const std::uint64_t rest = gap - kSkipHeaderSize;
  const auto low = static_cast<std::uint32_t>(rest);
  const auto high = static_cast<std::uint32_t>(rest >> 32);
  return sink->SetPosition(low, &high, SeekOrigin::Current) == UMC_OK ? UMC_OK : UMC_ERR_FAILED;
}

Status Write_moof(DataWriter& sink, std::uint32_t sequenceNumber, const std::vector<MP4FragmentRun>& runs) {
  const std::uint64_t moofSize = MovieFragmentBoxSize(runs);
  BoxBytes out;
  out.Box(moofSize, "moof");
  out.FullBox(16, "mfhd", 0, 0);
  out.U32(sequenceNumber);
  // The samples follow in one mdat, run after run.
  std::uint64_t dataOffset = moofSize + 8;
  for (const MP4FragmentRun& run : runs) {
    const auto samples = static_cast<std::uint32_t>(run.sizes.size());
    out.Box(TrackFragmentSize(run), "traf");
    out.FullBox(16, "tfhd", 0, 0x020000);  // default-base-is-moof
    out.U32(run.trackId);
    out.FullBox(20 + 8 * static_cast<std::uint64_t>(samples), "trun", 0, 0x000301);
    out.U32(samples);
    out.U32(static_cast<std::uint32_t>(dataOffset));
    for (std::uint32_t sample = 0; sample < samples; ++sample) {
      out.U32(sample < run.durations.size() ? run.durations[sample] : 0);
      out.U32(run.sizes[sample]);
      dataOffset += run.sizes[sample];
    }
  }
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
  if ((streamType & 0x800) != 0) return 0x40;
  if ((streamType & 0x300) != 0) return 0x6B;
  return static_cast<std::uint8_t>(streamType);
}

std::uint8_t StreamTypeByte(std::int32_t subtype) {
  const std::int32_t kind = subtype == 2 ? 4 : subtype == 0 ? 5 : subtype;
  return static_cast<std::uint8_t>(4 * kind + 1);
}

}  // namespace UMC
