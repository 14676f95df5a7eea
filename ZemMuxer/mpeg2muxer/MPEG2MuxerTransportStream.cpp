// The transport-stream setup of the MPEG-2 multiplexer: PIDs, the PCR
// track, one packet writer per track, PAT and PMT.

#include <new>

#include "ZemMuxer/mpeg2muxer/MPEG2Muxer.h"
#include "ZemMuxer/mpeg2muxer/StreamCodings.h"

namespace UMC {

namespace {

// MPEG-2 systems sets aside the PIDs below 16, with 0 for the PAT, and uses 8191 for null packets,
// so the row leaves out both ends.
constexpr std::uint16_t kFirstPid = 16;
constexpr std::uint16_t kLastPid = 8190;
constexpr std::uint32_t kDefaultAudioBitrate = 100000;
constexpr std::uint32_t kDefaultVideoBitrate = 1000000;
// One below the default rate, so a video track that states no rate counts as 1000000 and still
// qualifies for the PCR.
constexpr std::uint32_t kLowVideoBitrate = 999999;
constexpr std::uint32_t kDescriptors = 30;

std::uint32_t VideoBitrate(const TrackParams& track) {
  return track.videoInfo->bitrate > 0 ? track.videoInfo->bitrate : kDefaultVideoBitrate;
}

}  // namespace

Status MPEG2Muxer::BuildTransportStream() {
  auto& own = static_cast<MPEG2MuxerParams&>(*params_);
  if (static_cast<std::uint32_t>(trackCount_) > PMTTableWriter::kMostStreams) return UMC_ERR_INVALID_PARAMS;

  // The first video track carries the PCR unless its rate is low; then the
  // first audio track; without either, track 0.
  const std::int32_t video = GetTrackIndex(VIDEO_TRACK, 0);
  const std::int32_t audio = GetTrackIndex(AUDIO_TRACK, 0);
  std::int32_t pcr = video >= 0 && VideoBitrate(tracks_[video]) > kLowVideoBitrate ? video : audio;
  // Reached with a negative value when there is no audio track to fall back on. A lone video track
  // at 800000 bit/s fails the rate test above and is chosen here after all.
  if (pcr < 0) pcr = video >= 0 ? video : 0;
  pcrTrack_ = static_cast<std::size_t>(pcr);

  IdentifierRow pids(kFirstPid, kLastPid);
  std::uint16_t pid = 0;
  // PIDs are given out in a fixed order: an explicit PMT PID, the explicit track PIDs, an
  // automatic PMT PID, then the automatic track PIDs. An automatic choice thus cannot occupy a PID
  // that was asked for. With no PMT PID and two tracks asking for 16 and 0, the PMT gets 17 and
  // the second track 18.
  if (own.pmtPid != 0) {
    if (const Status status = pids.Take(own.pmtPid, pid); status != UMC_OK) return status;
  }
  for (std::int32_t index = 0; index < trackCount_; ++index) {
    const TrackParams& track = tracks_[index];
    const std::int32_t wanted = track.type == VIDEO_TRACK   ? track.videoInfo->streamId
                                : track.type == AUDIO_TRACK ? track.audioInfo->streamId
                                                            : 0;
    if (wanted == 0) continue;
    if (const Status status = pids.Take(wanted, pid); status != UMC_OK) return status;
  }
  if (own.pmtPid == 0) {
    // The chosen PID is written back into the parameters, where InitTables reads it for both PAT
    // and PMT; this is why own is not const here.
    if (const Status status = pids.Take(0, own.pmtPid); status != UMC_OK) return status;
  }
  try {
    packetWriters_.assign(writers_.size(), nullptr);
  } catch (const std::bad_alloc&) {
    return UMC_ERR_ALLOC;
  }
  // Tracks are set up in index order, so streamTypes_ and pids_ line up with the track numbers and
  // pcrTrack_ can index pids_.
  for (std::size_t index = 0; index < writers_.size(); ++index) {
    if (const Status status = InitTransportTrack(index, pids); status != UMC_OK) return status;
  }
  return InitTables();
}

Status MPEG2Muxer::InitTransportTrack(std::size_t index, IdentifierRow& pids) {
  const auto& own = static_cast<const MPEG2MuxerParams&>(*params_);
  const TrackParams& track = tracks_[index];
  MPEG2TSChunkWriterParams params;
  std::int32_t wantedPid = 0;
  if (track.type == AUDIO_TRACK) {
    const sAudioStreamInfo& info = *track.audioInfo;
    const Coding coding = AudioCoding(info.streamType);
    if (coding.streamType == 0) return UMC_ERR_UNSUPPORTED;
    const bool lpcm = info.streamType == kAudioLpcm;
    if (lpcm && !LpcmDescribable(info.samplingRate, info.bitsPerSample, info.channels)) return UMC_ERR_UNSUPPORTED;
    params.streamType = coding.streamType;
    params.streamId = coding.streamId;
    // The LPCM rate follows from its one accepted format, so a rate stated by the track is
    // ignored.
    params.bitrate = lpcm ? kLpcmBitrate : info.bitrate > 0 ? info.bitrate : kDefaultAudioBitrate;
    wantedPid = info.streamId;
  } else if (track.type == VIDEO_TRACK) {
    const sVideoStreamInfo& info = *track.videoInfo;
    const Coding coding = VideoCoding(info.streamType);
    if (coding.streamType == 0) return UMC_ERR_UNSUPPORTED;
    params.streamType = coding.streamType;
    params.streamId = coding.streamId;
    params.bitrate = VideoBitrate(track);
    params.frameRate = info.frameRate > 0 ? info.frameRate : 30.0;
    wantedPid = info.streamId;
  } else {
    // A track that is neither audio nor video has no description to read here. It travels as
    // private data, always gets an automatic PID, and counts with the default audio rate.
    params.streamType = kStreamTypeData;
    params.streamId = kPrivateStream1;
    params.bitrate = kDefaultAudioBitrate;
  }
  const std::uint64_t input = track.bufferParams.preferredInputSize;
  const std::uint64_t size = input * track.bufferParams.numberOfFrames;
  if (input == 0 || size > UINT32_MAX - MPEG2MuxerLinearBuffer::kGuardSize) return UMC_ERR_INVALID_PARAMS;
  params.bufferSize = static_cast<std::uint32_t>(size);
  params.inputSize = static_cast<std::uint32_t>(input);
  params.descriptorCount = kDescriptors;
  params.alignmentMask = own.alignmentMask;
  params.dataWriter = own.dataWriter;
  // pcrTrack_ is settled before the first writer is made, so exactly one writer is told to carry
  // the PCR.
  params.pcrCarrier = index == pcrTrack_;
  // An explicit PID was range-checked and marked in BuildTransportStream. Taking it again would
  // fail as a duplicate, so only automatic PIDs go through the row here.
  if (wantedPid != 0) {
    params.pid = static_cast<std::uint16_t>(wantedPid);
  } else if (const Status status = pids.Take(0, params.pid); status != UMC_OK) {
    return status;
  }

  std::unique_ptr<MPEG2TSChunkWriter> writer;
  if (own.systemType == MPEG2_TRANSPORT_STREAM)
    writer.reset(new (std::nothrow) MPEG2TSChunkWriter);
  else
    writer.reset(new (std::nothrow) MPEG2TTSChunkWriter(own.systemType == MPEG2_TTS_ZERO_STREAM));
  if (!writer) return UMC_ERR_ALLOC;
  if (const Status status = writer->Init(&params); status != UMC_OK) return status;
  try {
    streamTypes_.push_back(params.streamType);
    pids_.push_back(params.pid);
  } catch (const std::bad_alloc&) {
    return UMC_ERR_ALLOC;
  }
  totalRate_ += params.bitrate / 8.0;
  packetWriters_[index] = writer.get();
  Adopt(index, std::move(writer));
  return UMC_OK;
}

Status MPEG2Muxer::InitTables() {
  const auto& own = static_cast<const MPEG2MuxerParams&>(*params_);
  const bool stamped = own.systemType != MPEG2_TRANSPORT_STREAM;
  const bool zero = own.systemType == MPEG2_TTS_ZERO_STREAM;
  // The tables go to the same data writer as the tracks' packets and must have the same packet
  // size, so this choice has to match the one in InitTransportTrack: plain packets for
  // MPEG2_TRANSPORT_STREAM, stamped ones otherwise.
  pat_.reset(stamped ? new (std::nothrow) TTSPATTableWriter(zero) : new (std::nothrow) PATTableWriter);
  pmt_.reset(stamped ? new (std::nothrow) TTSPMTTableWriter(zero) : new (std::nothrow) PMTTableWriter);
  if (!pat_ || !pmt_) return UMC_ERR_ALLOC;
  const PATProgram program{own.pmtPid, own.programNumber};
  PATTableWriterParams patParams;
  patParams.dataWriter = own.dataWriter;
  patParams.programCount = 1;
  patParams.programs = &program;
  patParams.transportStreamId = own.transportStreamId;
  if (const Status status = pat_->Init(&patParams); status != UMC_OK) return status;
  PMTTableWriterParams pmtParams;
  pmtParams.dataWriter = own.dataWriter;
  pmtParams.pmtPid = own.pmtPid;
  pmtParams.programNumber = own.programNumber;
  // The PMT parameters point into the two vectors, so the tracks must be complete by now: a later
  // push_back could move the arrays.
  pmtParams.streamCount = static_cast<std::uint32_t>(streamTypes_.size());
  pmtParams.streamTypes = streamTypes_.data();
  pmtParams.pids = pids_.data();
  pmtParams.pcrPid = static_cast<std::uint16_t>(pids_[pcrTrack_]);
  return pmt_->Init(&pmtParams);
}

}  // namespace UMC
