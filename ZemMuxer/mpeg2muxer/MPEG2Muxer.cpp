#include "ZemMuxer/mpeg2muxer/MPEG2Muxer.h"

#include <algorithm>
#include <new>

#include "ZemMuxer/mpeg2chunk/PictureStart.h"

namespace UMC {

namespace {

constexpr std::uint16_t kFirstPid = 16;
constexpr std::uint16_t kLastPid = 8190;
constexpr double kTablesInterval = 4.9;   // seconds of multiplex clock
constexpr double kPcrInterval = 0.09;     // under the 0.1 s the standard allows
constexpr double kTick = 1.0 / 27000000;  // one step of the 27 MHz clock
constexpr std::uint32_t kDefaultAudioBitrate = 100000;
constexpr std::uint32_t kDefaultVideoBitrate = 1000000;
constexpr std::uint32_t kLowVideoBitrate = 999999;
constexpr std::uint32_t kDescriptors = 30;

// Stream types of the track descriptions.
enum : std::int32_t {
  kAudioLpcm = 0x2,
  kAudioAc3 = 0x4,
  kAudioMpeg1 = 0x100,
  kAudioMpeg2 = 0x200,
  kAudioAac = 0x800,
  kVideoMpeg1 = 17,
  kVideoMpeg2 = 18,
  kVideoMpeg4 = 20,
  kVideoH264 = 384,
  kVideoHevc = 512,
};

struct Coding {
  std::uint32_t streamType = 0;  // 0: not carried
  std::uint8_t streamId = 0;
};

Coding AudioCoding(std::int32_t type) {
  switch (type) {
    case kAudioAc3:
      return {0x81, 0xBD};
    case kAudioAac:
      return {0x0F, 0xC0};
    case kAudioMpeg1:
      return {0x03, 0xC0};
    case kAudioMpeg2:
      return {0x04, 0xC0};
    default:
      return {};  // LPCM and the rest
  }
}

Coding VideoCoding(std::int32_t type) {
  switch (type) {
    case kVideoMpeg1:
      return {kStreamTypeMpeg1Video, 0xE0};
    case kVideoMpeg2:
      return {kStreamTypeMpeg2Video, 0xE0};
    case kVideoMpeg4:
      return {kStreamTypeMpeg4Video, 0xE0};
    case kVideoH264:
      return {kStreamTypeH264, 0xE0};
    case kVideoHevc:
      return {kStreamTypeHevc, 0xE0};
    default:
      return {};
  }
}

std::uint32_t VideoBitrate(const TrackParams& track) {
  return track.videoInfo->bitrate > 0 ? track.videoInfo->bitrate : kDefaultVideoBitrate;
}

bool IsTaken(const std::vector<std::uint16_t>& used, std::int64_t pid) {
  return std::find(used.begin(), used.end(), pid) != used.end();
}

// An explicit PID, marked used; UMC_ERR_INVALID_PARAMS when out of range or
// taken. 0 chooses the next free one.
Status TakePid(std::vector<std::uint16_t>& used, std::int64_t wanted, std::uint16_t& pid) {
  if (wanted != 0) {
    if (wanted < kFirstPid || wanted > kLastPid || IsTaken(used, wanted)) return UMC_ERR_INVALID_PARAMS;
    pid = static_cast<std::uint16_t>(wanted);
  } else {
    std::int64_t next = kFirstPid;
    while (next <= kLastPid && IsTaken(used, next)) ++next;
    if (next > kLastPid) return UMC_ERR_INVALID_PARAMS;
    pid = static_cast<std::uint16_t>(next);
  }
  used.push_back(pid);
  return UMC_OK;
}

}  // namespace

MPEG2Muxer::~MPEG2Muxer() { MPEG2Muxer::Close(); }

Status MPEG2Muxer::Close() {
  writers_.clear();
  pat_.reset();
  pmt_.reset();
  streamTypes_.clear();
  pids_.clear();
  pcrTrack_ = 0;
  totalRate_ = 0;
  lastClock_ = 0;
  lastTables_ = -5.0;
  return Muxer::Close();
}

Status MPEG2Muxer::Init(MuxerParams* params) {
  Close();
  const Status status = Build(params);
  // A half-built muxer would hand samples to writers that do not exist.
  if (status != UMC_OK) Close();
  return status;
}

Status MPEG2Muxer::Build(MuxerParams* params) {
  if (params == nullptr) return UMC_ERR_NULL_PTR;
  auto* own = new (std::nothrow) MPEG2MuxerParams;
  if (own == nullptr) return UMC_ERR_ALLOC;
  params_.reset(own);
  if (const Status status = CopyMuxerParams(params); status != UMC_OK) return status;
  if (params->IsKindOf(&MPEG2MuxerParams::ClassName)) {
    const auto* given = static_cast<const MPEG2MuxerParams*>(params);
    own->alignmentMask = given->alignmentMask;
    own->systemClockDelay = given->systemClockDelay;
    own->packSize = given->packSize;
    own->programNumber = given->programNumber;
    own->pmtPid = given->pmtPid;
    own->transportStreamId = given->transportStreamId;
  }
  const std::int32_t type = own->systemType;
  if (type != MPEG2_TRANSPORT_STREAM && type != MPEG2_TTS_STREAM && type != MPEG2_TTS_ZERO_STREAM)
    return UMC_ERR_UNSUPPORTED;
  if (trackCount_ == 0 || static_cast<std::uint32_t>(trackCount_) > PMTTableWriter::kMostStreams)
    return UMC_ERR_INVALID_PARAMS;
  if (own->dataWriter == nullptr) return UMC_ERR_NULL_PTR;

  // The first video track carries the PCR unless its rate is low; then the
  // first audio track; without either, track 0.
  const std::int32_t video = GetTrackIndex(VIDEO_TRACK, 0);
  const std::int32_t audio = GetTrackIndex(AUDIO_TRACK, 0);
  std::int32_t pcr = video >= 0 && VideoBitrate(tracks_[video]) > kLowVideoBitrate ? video : audio;
  if (pcr < 0) pcr = video >= 0 ? video : 0;
  pcrTrack_ = static_cast<std::size_t>(pcr);

  std::vector<std::uint16_t> usedPids;
  if (own->pmtPid != 0) {
    std::uint16_t pid = 0;
    if (const Status status = TakePid(usedPids, own->pmtPid, pid); status != UMC_OK) return status;
  }
  for (std::int32_t index = 0; index < trackCount_; ++index) {
    const TrackParams& track = tracks_[index];
    const std::int32_t wanted = track.type == VIDEO_TRACK   ? track.videoInfo->streamId
                                : track.type == AUDIO_TRACK ? track.audioInfo->streamId
                                                            : 0;
    if (wanted == 0) continue;
    std::uint16_t pid = 0;
    if (const Status status = TakePid(usedPids, wanted, pid); status != UMC_OK) return status;
  }
  if (own->pmtPid == 0) {
    if (const Status status = TakePid(usedPids, 0, own->pmtPid); status != UMC_OK) return status;
  }
  try {
    writers_.assign(static_cast<std::size_t>(trackCount_), nullptr);
  } catch (const std::bad_alloc&) {
    return UMC_ERR_ALLOC;
  }
  for (std::size_t index = 0; index < writers_.size(); ++index) {
    if (const Status status = InitTrack(index, usedPids); status != UMC_OK) return status;
  }
  if (const Status status = InitTables(); status != UMC_OK) return status;
  return lock_.Init() == UMC_OK ? UMC_OK : UMC_ERR_ALLOC;
}

Status MPEG2Muxer::InitTrack(std::size_t index, std::vector<std::uint16_t>& usedPids) {
  const auto& own = static_cast<const MPEG2MuxerParams&>(*params_);
  const TrackParams& track = tracks_[index];
  MPEG2TSChunkWriterParams params;
  std::int32_t wantedPid = 0;
  if (track.type == AUDIO_TRACK) {
    const sAudioStreamInfo& info = *track.audioInfo;
    const Coding coding = AudioCoding(info.streamType);
    if (coding.streamType == 0) return UMC_ERR_UNSUPPORTED;
    params.streamType = coding.streamType;
    params.streamId = coding.streamId;
    params.bitrate = info.bitrate > 0 ? info.bitrate : kDefaultAudioBitrate;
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
    params.streamType = kStreamTypeData;
    params.streamId = 0xBD;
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
  params.pcrCarrier = index == pcrTrack_;
  if (wantedPid != 0) {
    params.pid = static_cast<std::uint16_t>(wantedPid);
  } else if (const Status status = TakePid(usedPids, 0, params.pid); status != UMC_OK) {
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
  writers_[index] = writer.get();
  buffers_[index] = std::move(writer);
  return UMC_OK;
}

Status MPEG2Muxer::InitTables() {
  const auto& own = static_cast<const MPEG2MuxerParams&>(*params_);
  const bool stamped = own.systemType != MPEG2_TRANSPORT_STREAM;
  const bool zero = own.systemType == MPEG2_TTS_ZERO_STREAM;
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
  pmtParams.streamCount = static_cast<std::uint32_t>(streamTypes_.size());
  pmtParams.streamTypes = streamTypes_.data();
  pmtParams.pids = pids_.data();
  pmtParams.pcrPid = static_cast<std::uint16_t>(pids_[pcrTrack_]);
  return pmt_->Init(&pmtParams);
}

Status MPEG2Muxer::UnlockBuffer(MediaData* data, std::int32_t track) {
  if (const Status status = Muxer::UnlockBuffer(data, track); status != UMC_OK) return status;
  const Status status = WriteOut(false);
  return status == UMC_ERR_NOT_ENOUGH_DATA ? UMC_OK : status;
}

Status MPEG2Muxer::PutEndOfStream(std::int32_t track) {
  if (const Status status = Muxer::PutEndOfStream(track); status != UMC_OK) return status;
  const Status status = WriteOut(false);
  return status == UMC_ERR_NOT_ENOUGH_DATA ? UMC_OK : status;
}

Status MPEG2Muxer::Flush() {
  const Status status = WriteOut(true);
  return status == UMC_ERR_NOT_ENOUGH_DATA ? UMC_OK : status;
}

Status MPEG2Muxer::GetOutputTime(std::int32_t track, double& time) {
  if (track < 0 || static_cast<std::size_t>(track) >= writers_.size()) return UMC_ERR_INVALID_PARAMS;
  return writers_[static_cast<std::size_t>(track)]->GetOutputTime(time);
}

Status MPEG2Muxer::WriteTables(double& clock) {
  pat_->SetChunkTime(clock);
  if (const Status status = pat_->WriteChunk(); status != UMC_OK) return status;
  clock += kTick;
  pmt_->SetChunkTime(clock);
  if (const Status status = pmt_->WriteChunk(); status != UMC_OK) return status;
  clock += kTick;
  lastTables_ = clock;
  return UMC_OK;
}

Status MPEG2Muxer::WriteOut(bool flush) {
  if (writers_.empty()) return UMC_ERR_NOT_INITIALIZED;
  ScopedMutexLock hold(lock_);
  const double delay = static_cast<const MPEG2MuxerParams&>(*params_).systemClockDelay;
  for (;;) {
    MPEG2TSChunkWriter* winner = nullptr;
    double winnerTime = 0;
    for (MPEG2TSChunkWriter* writer : writers_) {
      double time = 0;
      const Status status = writer->GetOutputTime(time);
      if (status == UMC_ERR_NOT_ENOUGH_DATA && !flush) return UMC_ERR_NOT_ENOUGH_DATA;
      if (status != UMC_OK) continue;
      if (winner == nullptr || time < winnerTime) {
        winner = writer;
        winnerTime = time;
      }
    }
    if (winner == nullptr) return UMC_ERR_END_OF_STREAM;
    double clock = winnerTime - delay;
    if (clock <= lastClock_) clock = lastClock_ + kTick;
    if (clock - lastTables_ > kTablesInterval) {
      if (const Status status = WriteTables(clock); status != UMC_OK) return status;
    }
    MPEG2TSChunkWriter* pcrWriter = writers_[pcrTrack_];
    if (pcrWriter != winner && pcrWriter->LastPcr() >= 0 && clock - pcrWriter->LastPcr() > kPcrInterval) {
      pcrWriter->SetChunkTime(clock);
      if (const Status status = pcrWriter->WritePcrPacket(); status != UMC_OK) return status;
      clock += kTick;
    }
    winner->SetChunkTime(clock);
    winner->SetMuxRate(totalRate_);
    if (const Status status = winner->WriteChunk(); status != UMC_OK) return status;
    lastClock_ = clock;
  }
}

}  // namespace UMC
