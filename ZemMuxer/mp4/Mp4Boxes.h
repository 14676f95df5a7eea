#pragma once
// The records of the boxes the multiplexer writes into MP4 files, filled by
// the multiplexer core before anything is written, and the writers over
// them. Each box's size is set once its contents are written; the size
// functions measure a box by writing it into memory, so the movie box can be
// sized for space reserved ahead.

#include <cstdint>
#include <string>
#include <vector>

#include "ZemMuxer/framework/DataWriter.h"

namespace UMC {

enum class MP4TrackKind { Video, Audio, Chapter };
enum class MP4SampleEntryKind { Avc1, Mp4v, Mp4a, Text };

struct MP4SampleEntry {
  MP4SampleEntryKind kind = MP4SampleEntryKind::Avc1;
  // Visual entries: the picture's size as shown, and the pixel aspect.
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint32_t aspectHorizontal = 1;
  std::uint32_t aspectVertical = 1;
  // avc1: the avcC payload; mp4v and mp4a: the decoder configuration.
  std::vector<std::uint8_t> configuration;
  // esds.
  std::uint8_t objectTypeIndication = 0;
  std::uint8_t streamTypeByte = 0;
  std::uint32_t bitrate = 0;
  // mp4a.
  std::uint16_t channels = 0;
  std::uint16_t sampleSize = 0;
  std::uint32_t samplingRate = 0;
};

struct MP4TimeToSampleRun {
  std::uint32_t count;
  std::uint32_t delta;
};

struct MP4CompositionOffsetRun {
  std::uint32_t count;
  std::uint32_t offset;
};

struct MP4TrackBoxes {
  MP4TrackKind kind = MP4TrackKind::Video;
  std::uint32_t trackId = 1;
  // tkhd: in the movie's time scale (the chapter track: milliseconds), and
  // the size shown in 16.16 fixed point.
  std::uint32_t trackDuration = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // edts: written when the track starts this late (in the track's scale).
  std::uint32_t startDelay = 0;
  // edts: written when the file is shown from this far into the track's
  // media (in the track's scale); what lies before is decoded only.
  std::uint32_t mediaStart = 0;
  // How much later than their decode times the pictures show (the shift
  // that keeps composition offsets non-negative): the edit shows this much
  // more media, so the last pictures are not cut off.
  std::uint32_t compositionShift = 0;
  // edts: when not 0, how long the media is shown (in the track's scale);
  // what is shown after that is decoded only.
  std::uint32_t shownDuration = 0;
  // tref/chap in video tracks, when chapters are written.
  std::uint32_t chapterTrackId = 0;
  std::uint32_t mediaTimeScale = 48000;
  std::uint32_t mediaDuration = 0;
  MP4SampleEntry entry;
  std::vector<MP4TimeToSampleRun> timeToSample;
  std::vector<MP4CompositionOffsetRun> compositionOffsets;
  std::vector<std::uint32_t> sampleSizes;
  std::vector<std::uint64_t> chunkOffsets;  // one per sample: each sample is its own chunk
  std::vector<std::uint32_t> syncSamples;   // 1-based
  bool largeOffsets = false;                // co64 instead of stco
};

struct MP4ChapterListEntry {
  std::uint64_t startMs;
  std::string title;  // bytes as written; at most 255 are
};

struct MP4MovieBoxes {
  std::uint32_t creationTime = 0;  // seconds since 1904-01-01 UTC
  std::uint32_t timeScale = 48000;
  std::uint32_t duration = 0;
  std::uint32_t nextTrackId = 1;
  std::vector<MP4TrackBoxes> tracks;  // media tracks, then the chapter track
  bool writeChapterList = false;      // udta/chpl
  std::vector<MP4ChapterListEntry> chapterList;
  bool fragmented = false;  // mvex with one trex per media track
};

// One track's run of samples in a movie fragment.
struct MP4FragmentRun {
  std::uint32_t trackId;
  std::vector<std::uint32_t> durations;
  std::vector<std::uint32_t> sizes;
};

// The ftyp box Write_ftyp writes.
constexpr std::uint64_t kFileTypeBoxSize = 24;
constexpr std::uint64_t kSkipHeaderSize = 8;

std::uint64_t ComputeMovieSize(const MP4MovieBoxes& movie);
std::uint64_t TrackBoxSize(const MP4TrackBoxes& track);
std::uint64_t MovieFragmentBoxSize(const std::vector<MP4FragmentRun>& runs);

// Each writes its box through the sink; UMC_ERR_FAILED when the sink does
// not take every byte (what was written stays).
Status Write_ftyp(DataWriter& sink);
Status Write_moov(DataWriter& sink, const MP4MovieBoxes& movie);
// A skip box over gap bytes (at least 8): its header, then the sink moves
// past the rest. UMC_ERR_NULL_PTR without sink.
Status WriteSkip(DataWriter* sink, std::uint64_t gap);
// moof for runs whose samples follow it in one mdat, in run order; each run's
// data offset counts from the start of the moof (default-base-is-moof).
Status Write_moof(DataWriter& sink, std::uint32_t sequenceNumber, const std::vector<MP4FragmentRun>& runs);

// esds values of a track description. MPEG-1 and MPEG-2 video take their
// registered object types (their stream type numbers name none).
std::uint8_t VideoObjectTypeIndication(std::int32_t streamType);
std::uint8_t AudioObjectTypeIndication(std::int32_t streamType);
std::uint8_t StreamTypeByte(std::int32_t subtype);

}  // namespace UMC
