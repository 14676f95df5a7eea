// The program-stream and elementary-stream setup of the MPEG-2
// multiplexer: stream_ids and sub-stream ids, one pack writer per track and
// the system header they share; or one plain writer for the first track.

#include <new>

#include "ZemMuxer/mpeg2chunk/PictureStart.h"
#include "ZemMuxer/mpeg2muxer/MPEG2Muxer.h"
#include "ZemMuxer/mpeg2muxer/StreamCodings.h"

namespace UMC {

namespace {

constexpr std::uint32_t kDefaultAudioBitrate = 100000;
constexpr std::uint32_t kDefaultVideoBitrate = 1000000;
constexpr std::uint32_t kDescriptors = 30;

// The identifier rows of a program stream.
struct ProgramRows {
  // The audio and video rows hold PES stream_ids, while the ac3 and lpcm rows hold sub-stream ids
  // that travel inside private stream 1. The row lengths cap the tracks: 32 audio, 16 video, 8
  // AC-3 and 8 LPCM.
  IdentifierRow audio{0xC0, 0xDF};
  IdentifierRow video{0xE0, 0xEF};
  IdentifierRow ac3{0x80, 0x87};
  IdentifierRow lpcm{0xA0, 0xA7};

  // A track that is not video is read through audioInfo, so the caller must have ruled out other
  // track types first, as the first loop of BuildProgramStream does.
  IdentifierRow& For(const TrackParams& track) {
    if (track.type == VIDEO_TRACK) return video;
    if (track.audioInfo->streamType == kAudioLpcm) return lpcm;
    return track.audioInfo->streamType == kAudioAc3 ? ac3 : audio;
  }
};

std::int32_t OwnIdentifier(const TrackParams& track) {
  return track.type == VIDEO_TRACK ? track.videoInfo->streamId : track.audioInfo->streamId;
}

// Elementary system types and the kind of track they are for.
std::int32_t ElementaryTrackType(std::int32_t systemType) {
  switch (systemType) {
    case 0x1010:
    case 0x1210:
    case 0x1410:
    case 0x140000:
      return VIDEO_TRACK;
    case 0x1020:
    case 0x1220:
      return AUDIO_TRACK;
    // 0 ties the type to no kind of track: BuildElementary then skips its type check and leaves
    // the bitrate at the default of the parameters.
    default:
      return 0;
  }
}

// The product is formed in 64 bits, so a size past 32 bits is refused instead of being cut by the
// cast. The limit also leaves room for the guard bytes. Four frames of 1048576 bytes give a
// bufferSize of 4194304 and an inputSize of 1048576.
Status BufferSizes(const TrackParams& track, MPEG2ChunkWriterParams& params) {
  const std::uint64_t input = track.bufferParams.preferredInputSize;
  const std::uint64_t size = input * track.bufferParams.numberOfFrames;
  if (input == 0 || size == 0 || size > UINT32_MAX - MPEG2MuxerLinearBuffer::kGuardSize) return UMC_ERR_INVALID_PARAMS;
  params.bufferSize = static_cast<std::uint32_t>(size);
  params.inputSize = static_cast<std::uint32_t>(input);
  return UMC_OK;
}

}  // namespace

Status MPEG2Muxer::BuildElementary() {
  const auto& own = static_cast<const MPEG2MuxerParams&>(*params_);
  // The count and the writer list are cut together, because the setup loops run over one or the
  // other and must agree on the number of tracks.
  trackCount_ = 1;
  writers_.resize(1);
  const TrackParams& track = tracks_[0];
  const std::int32_t wanted = ElementaryTrackType(own.systemType);
  if (wanted != 0 && track.type != wanted) return UMC_ERR_INVALID_PARAMS;
  MPEG2ChunkWriterParams params;
  if (const Status status = BufferSizes(track, params); status != UMC_OK) return status;
  params.descriptorCount = 1;
  params.dataWriter = own.dataWriter;
  if (wanted == VIDEO_TRACK) params.bitrate = track.videoInfo->bitrate;
  if (wanted == AUDIO_TRACK) params.bitrate = track.audioInfo->bitrate;
  std::unique_ptr<MPEG2ChunkWriter> writer(new (std::nothrow) MPEG2ChunkWriter);
  if (!writer) return UMC_ERR_ALLOC;
  if (const Status status = writer->Init(&params); status != UMC_OK) return status;
  Adopt(0, std::move(writer));
  elementary_ = true;
  return UMC_OK;
}

Status MPEG2Muxer::BuildProgramStream() {
  const auto& own = static_cast<const MPEG2MuxerParams&>(*params_);
  if (own.systemType == MPEG2_PES_STREAM) {
    trackCount_ = 1;
    writers_.resize(1);
  }
  ProgramRows rows;
  // Explicit identifiers are reserved for the whole set of tracks before any automatic one is
  // chosen. With a first video track asking for 0 and a second for 0xE0, the second gets 0xE0 and
  // the first later gets 0xE1; in a single pass the first would take 0xE0 and the second would be
  // refused.
  for (std::int32_t index = 0; index < trackCount_; ++index) {
    const TrackParams& track = tracks_[index];
    if (track.type != AUDIO_TRACK && track.type != VIDEO_TRACK) return UMC_ERR_INVALID_PARAMS;
    const std::int32_t wanted = OwnIdentifier(track);
    std::uint16_t taken = 0;
    if (wanted != 0) {
      if (const Status status = rows.For(track).Take(wanted, taken); status != UMC_OK) return status;
    }
  }
  try {
    packWriters_.assign(writers_.size(), nullptr);
  } catch (const std::bad_alloc&) {
    return UMC_ERR_ALLOC;
  }

  SystemHeaderFields systemHeader;
  // Private tracks share one stream_id, so their rates are summed for a single system header
  // entry. LPCM at 1536000 and AC-3 at 448000 bit/s give one entry of 248000 bytes per second.
  std::uint64_t privateBitrate = 0;
  bool anyPrivate = false;
  for (std::size_t index = 0; index < writers_.size(); ++index) {
    const TrackParams& track = tracks_[index];
    MPEG2PSChunkWriterParams params;
    if (const Status status = BufferSizes(track, params); status != UMC_OK) return status;
    params.descriptorCount = kDescriptors;
    params.alignmentMask = own.alignmentMask;
    params.dataWriter = own.dataWriter;
    params.packSize = own.packSize;
    params.packHeader = 1;
    bool isPrivate = false;
    if (track.type == AUDIO_TRACK) {
      const sAudioStreamInfo& info = *track.audioInfo;
      const Coding coding = AudioCoding(info.streamType);
      // AudioCoding knows AAC because transport streams carry it, so it has to be turned away here
      // by name.
      if (coding.streamType == 0 || info.streamType == kAudioAac) return UMC_ERR_UNSUPPORTED;
      params.streamType = coding.streamType;
      isPrivate = coding.streamId == kPrivateStream1;
      if (info.streamType == kAudioLpcm) {
        if (!LpcmDescribable(info.samplingRate, info.bitsPerSample, info.channels)) return UMC_ERR_UNSUPPORTED;
        params.bitrate = kLpcmBitrate;
      } else {
        params.bitrate = info.bitrate > 0 ? info.bitrate : kDefaultAudioBitrate;
      }
    } else {
      const sVideoStreamInfo& info = *track.videoInfo;
      const Coding coding = VideoCoding(info.streamType);
      if (coding.streamType != kStreamTypeMpeg1Video && coding.streamType != kStreamTypeMpeg2Video)
        return UMC_ERR_UNSUPPORTED;
      params.streamType = coding.streamType;
      params.bitrate = info.bitrate > 0 ? info.bitrate : kDefaultVideoBitrate;
      params.frameRate = info.frameRate > 0 ? info.frameRate : 30.0;
      ++systemHeader.videoBound;
    }
    // A nonzero identifier passed the range check of the first loop, so the cast loses nothing,
    // and it must not be taken again: Take would refuse it as a duplicate.
    std::uint16_t identifier = static_cast<std::uint16_t>(OwnIdentifier(track));
    if (identifier == 0) {
      if (const Status status = rows.For(track).Take(0, identifier); status != UMC_OK) return status;
    }
    if (isPrivate) {
      params.streamId = kPrivateStream1;
      params.subStreamId = identifier;
      privateBitrate += params.bitrate;
      anyPrivate = true;
    } else {
      params.streamId = identifier;
      if (track.type == AUDIO_TRACK) ++systemHeader.audioBound;
      try {
        systemHeader.streams.push_back({static_cast<std::uint8_t>(identifier), params.bitrate / 8});
      } catch (const std::bad_alloc&) {
        return UMC_ERR_ALLOC;
      }
    }
    std::unique_ptr<MPEG2PSChunkWriter> writer(new (std::nothrow) MPEG2PSChunkWriter);
    if (!writer) return UMC_ERR_ALLOC;
    if (const Status status = writer->Init(&params); status != UMC_OK) return status;
    totalRate_ += params.bitrate / 8.0;
    // The raw pointer is stored before Adopt, since the move leaves writer empty.
    packWriters_[index] = writer.get();
    Adopt(index, std::move(writer));
  }

  try {
    if (anyPrivate) systemHeader.streams.push_back({kPrivateStream1, static_cast<std::uint32_t>(privateBitrate / 8)});
  } catch (const std::bad_alloc&) {
    return UMC_ERR_ALLOC;
  }
  // The rate bound and the stream list are complete only after the last track, hence the separate
  // loop. Each writer gets the same header, so whichever one writes the next pack can carry it.
  systemHeader.rateBound = static_cast<std::uint32_t>(totalRate_);
  for (MPEG2PSChunkWriter* writer : packWriters_) {
    if (const Status status = writer->SetSystemHeader(systemHeader); status != UMC_OK) return status;
  }
  return UMC_OK;
}

}  // namespace UMC
