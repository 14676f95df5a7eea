/*
 * Passes one track's access units from the muxer to a data writer by way of a linear buffer. After
 * a successful Init, LockInputBuffer lends free room and UnLockInputBuffer works out the times,
 * duration and picture position of what was copied there and queues it. WriteChunk writes the
 * first queued unit and consumes it afterwards, which also refreshes the remembered queue head.
 */
#include "ZemMuxer/mpeg2chunk/MPEG2ChunkWriter.h"

#include "ZemMuxer/mpeg2chunk/PictureStart.h"

namespace UMC {

namespace {

// Used where a track declares no bitrate, so no duration divides by 0.
constexpr std::uint32_t kDefaultBitrate = 100000;
constexpr double kDefaultFrameRate = 30.0;

const MPEG2ChunkWriterParams* AsChunkWriterParams(const MediaReceiverParams* params) {
  if (params == nullptr || !params->IsKindOf(&MPEG2ChunkWriterParams::ClassName)) return nullptr;
  return static_cast<const MPEG2ChunkWriterParams*>(params);
}

}  // namespace

MPEG2ChunkWriter::~MPEG2ChunkWriter() { MPEG2ChunkWriter::Close(); }

Status MPEG2ChunkWriter::Init(MediaReceiverParams* params) {
  const Status buffered = buffer_.Init(params);
  if (buffered != UMC_OK) return buffered;
  const MPEG2ChunkWriterParams* own = AsChunkWriterParams(params);
  if (own == nullptr || own->dataWriter == nullptr) {
    buffer_.Close();
    return UMC_ERR_NULL_PTR;
  }
  dataWriter_ = own->dataWriter;
  headAfterChunk_ = MPEG2QueueHead{};
  streamType_ = own->streamType;
  frameRate_ = own->frameRate;
  bitrate_ = own->bitrate;
  return UMC_OK;
}

Status MPEG2ChunkWriter::Close() {
  buffer_.Close();
  headAfterChunk_ = MPEG2QueueHead{};
  streamType_ = kNoStreamType;
  dataWriter_ = nullptr;
  chunkTime_ = muxRate_ = frameRate_ = 0;
  bitrate_ = 0;
  return UMC_OK;
}

Status MPEG2ChunkWriter::LockInputBuffer(MediaData* data) { return buffer_.LockInputBuffer(data); }

Status MPEG2ChunkWriter::UnLockInputBuffer(MediaData* data, Status status) {
  if (status != UMC_OK) {
    buffer_.SetEndOfStream();
    return UMC_OK;
  }
  if (data == nullptr) return UMC_ERR_NULL_PTR;
  if (data->DataSize() > UINT32_MAX) return UMC_ERR_FAILED;
  const auto size = static_cast<std::uint32_t>(data->DataSize());
  // An empty sample carries nothing to write; queued, it would never leave.
  if (size == 0) return UMC_OK;
  const bool video = IsMpeg2VideoStreamType(streamType_);
  MPEG2SampleEntry entry;
  data->GetTimes(entry.pts, entry.dts);
  // A DTS is kept only for video and only when it lies before the PTS; otherwise the PTS schedules
  // the sample.
  if (!video || entry.dts >= entry.pts) entry.dts = kNoTime;
  const double reference = video && entry.dts >= 0 ? entry.dts : entry.pts;
  // A later sample without a stamp can start where the one before ended, but the first has nothing
  // to follow.
  if (buffer_.LastEndTime() == kNoTime && reference < 0 && streamType_ != kNoStreamType) return UMC_ERR_INVALID_PARAMS;
  if (video) {
    entry.duration = 1.0 / (frameRate_ > 0 ? frameRate_ : kDefaultFrameRate);
    const PictureStart picture = FindPictureStart(streamType_, data->DataStart(), size);
    entry.accessUnitOffset = picture.offset;
    entry.flags = picture.flags;
  } else {
    // Without a frame rate the length follows from the bytes: 2000 bytes at 128000 bit/s last 2000
    // * 8 / 128000 = 0.125 s.
    entry.duration = size * 8.0 / (bitrate_ > 0 ? bitrate_ : kDefaultBitrate);
  }
  return buffer_.Commit(size, entry);
}

Status MPEG2ChunkWriter::PutBytes(const void* bytes, std::uint32_t size) {
  std::int64_t written = size;
  const Status status = dataWriter_->PutData(bytes, written);
  if (status != UMC_OK) return status;
  // A count that differs from size is a failure even when the status is UMC_OK.
  return written == size ? UMC_OK : UMC_ERR_FAILED;
}

Status MPEG2ChunkWriter::WriteChunk() {
  if (dataWriter_ == nullptr) return UMC_ERR_NOT_INITIALIZED;
  MPEG2SampleDescriptor first;
  if (!buffer_.FirstSample(first)) return buffer_.EndOfStream() ? UMC_ERR_END_OF_STREAM : UMC_ERR_NOT_ENOUGH_DATA;
  const Status status = PutBytes(first.data, first.size);
  // Returning before Consume keeps the unit at the head of the queue, so a failed write drops
  // nothing.
  if (status != UMC_OK) return status;
  return Consume(first.size);
}

Status MPEG2ChunkWriter::GetOutputTime(double& seconds) {
  MPEG2SampleDescriptor first;
  if (buffer_.FirstSample(first)) {
    seconds = first.time;
    return UMC_OK;
  }
  return buffer_.EndOfStream() ? UMC_ERR_END_OF_STREAM : UMC_ERR_NOT_ENOUGH_DATA;
}

}  // namespace UMC
