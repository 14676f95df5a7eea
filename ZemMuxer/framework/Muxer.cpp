/*
 * Keeps the state that multiplexers share: a private copy of the parameters and one buffer slot
 * per track. CopyMuxerParams has to run first and leaves the slots empty; until the derived class
 * fills a slot, calls on that track answer UMC_ERR_NOT_INITIALIZED. A sample goes in by locking
 * the track's buffer, copying payload and attributes into the room it gives, and unlocking with
 * the size used. tracks_ points into params_, so the two are reset together.
 */
#include "ZemMuxer/framework/Muxer.h"

#include <cstring>
#include <new>

namespace UMC {

namespace {

constexpr std::uint32_t kDefaultVideoBitrate = 4000000;
constexpr std::uint32_t kDefaultAudioBitrate = 100000;
constexpr std::uint32_t kDefaultNumberOfFrames = 5;

bool HasDescription(const TrackParams& track) {
  switch (track.type) {
    case VIDEO_TRACK:
      return track.videoInfo != nullptr;
    case AUDIO_TRACK:
      return track.audioInfo != nullptr;
    // Another type passes here with either description, but FillBufferSizes takes it only with an
    // input size already given, as it has no default bitrate for it.
    default:
      return track.videoInfo != nullptr || track.audioInfo != nullptr;
  }
}

Status FillBufferSizes(TrackParams& track) {
  MediaBufferParams& buffer = track.bufferParams;
  if (buffer.preferredInputSize == 0) {
    if (track.type == VIDEO_TRACK) {
      const std::uint32_t bitrate = track.videoInfo->bitrate != 0 ? track.videoInfo->bitrate : kDefaultVideoBitrate;
      // Room for one second of the stream: bit/s over 8 is bytes, so the default of 4000000 gives
      // 500000.
      buffer.preferredInputSize = bitrate / 8;
    } else if (track.type == AUDIO_TRACK) {
      const std::uint32_t bitrate = track.audioInfo->bitrate != 0 ? track.audioInfo->bitrate : kDefaultAudioBitrate;
      buffer.preferredInputSize = bitrate / 8;
    } else {
      return UMC_ERR_INVALID_PARAMS;
    }
  }
  if (buffer.preferredOutputSize == 0) buffer.preferredOutputSize = buffer.preferredInputSize;
  if (buffer.numberOfFrames == 0) buffer.numberOfFrames = kDefaultNumberOfFrames;
  return UMC_OK;
}

}  // namespace

Status Muxer::Close() {
  buffers_.clear();
  params_.reset();
  trackCount_ = 0;
  tracks_ = nullptr;
  return UMC_OK;
}

Status Muxer::CopyMuxerParams(MuxerParams* params) {
  if (params == nullptr) return UMC_ERR_NULL_PTR;
  // A parameter object that the derived Init has set is kept: CopyFrom fills its base part and
  // leaves the derived fields alone.
  if (!params_) {
    params_.reset(new (std::nothrow) MuxerParams);
    if (!params_) return UMC_ERR_ALLOC;
  }
  // The buffers and the track view go first, because CopyFrom frees the array that tracks_ may
  // point to. A failure further down then leaves a muxer with no tracks, not one with stale
  // pointers.
  buffers_.clear();
  trackCount_ = 0;
  tracks_ = nullptr;
  if (const Status status = params_->CopyFrom(*params); status != UMC_OK) return status;
  const std::int32_t count = params_->trackCount > 0 ? params_->trackCount : 0;
  for (std::int32_t index = 0; index < count; ++index) {
    TrackParams& track = params_->tracks[index];
    if (!HasDescription(track)) return UMC_ERR_NULL_PTR;
    if (const Status status = FillBufferSizes(track); status != UMC_OK) return status;
  }
  try {
    buffers_.resize(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return UMC_ERR_ALLOC;
  }
  trackCount_ = count;
  tracks_ = params_->tracks;
  return UMC_OK;
}

std::int32_t Muxer::GetTrackIndex(std::int32_t type, std::int32_t n) const {
  for (std::int32_t index = 0; index < trackCount_; ++index) {
    // n drops only on tracks of the wanted type: with video, audio, audio and n = 1, index 1
    // lowers it to 0 and index 2 is returned. A negative n matches nothing.
    if (tracks_[index].type == type && n-- == 0) return index;
  }
  return -1;
}

Status Muxer::TrackBuffer(std::int32_t track, MediaBuffer*& buffer) const {
  if (track < 0 || track >= trackCount_) return UMC_ERR_INVALID_PARAMS;
  if (static_cast<std::size_t>(track) >= buffers_.size() || !buffers_[static_cast<std::size_t>(track)]) {
    return UMC_ERR_NOT_INITIALIZED;
  }
  buffer = buffers_[static_cast<std::size_t>(track)].get();
  return UMC_OK;
}

Status Muxer::LockBuffer(MediaData* data, std::int32_t track) {
  if (data == nullptr) return UMC_ERR_NULL_PTR;
  MediaBuffer* buffer = nullptr;
  if (const Status status = TrackBuffer(track, buffer); status != UMC_OK) return status;
  return buffer->LockInputBuffer(data);
}

Status Muxer::UnlockBuffer(MediaData* data, std::int32_t track) {
  if (data == nullptr) return UMC_ERR_NULL_PTR;
  MediaBuffer* buffer = nullptr;
  if (const Status status = TrackBuffer(track, buffer); status != UMC_OK) return status;
  return buffer->UnLockInputBuffer(data, UMC_OK);
}

Status Muxer::PutData(MediaData* data, std::int32_t track) {
  if (data == nullptr) return UMC_ERR_NULL_PTR;
  MediaData room;
  if (const Status status = LockBuffer(&room, track); status != UMC_OK) return status;
  const std::uint64_t size = data->DataSize();
  if (room.BufferSize() < size) {
    const bool fits = buffers_[static_cast<std::size_t>(track)]->CanEverHold(size);
    return fits ? UMC_ERR_NOT_ENOUGH_BUFFER : UMC_ERR_ALLOC;
  }
  if (size > 0) std::memcpy(room.DataStart(), data->DataStart(), size);
  room.SetDataSize(size);
  double start = 0;
  double end = 0;
  data->GetTimes(start, end);
  room.SetTimes(start, end);
  const std::int32_t frameType = data->GetFrameType();
  // A frame type outside the known range is not handed on; the room keeps the one it has.
  if (frameType >= NONE_PICTURE && frameType <= OTHER_PICTURE) room.SetFrameType(frameType);
  room.SetFlags(data->GetFlags());
  return UnlockBuffer(&room, track);
}

Status Muxer::PutEndOfStream(std::int32_t track) {
  if (buffers_.empty()) return UMC_ERR_NOT_INITIALIZED;
  MediaBuffer* buffer = nullptr;
  if (const Status status = TrackBuffer(track, buffer); status != UMC_OK) return status;
  // No data together with UMC_ERR_END_OF_STREAM as the status tells the buffer that its track has
  // ended.
  return buffer->UnLockInputBuffer(nullptr, UMC_ERR_END_OF_STREAM);
}

// When there is no n-th track the index is -1, which TrackBuffer refuses with
// UMC_ERR_INVALID_PARAMS.
Status Muxer::PutVideoData(MediaData* data, std::int32_t n) { return PutData(data, GetTrackIndex(VIDEO_TRACK, n)); }

Status Muxer::PutAudioData(MediaData* data, std::int32_t n) { return PutData(data, GetTrackIndex(AUDIO_TRACK, n)); }

}  // namespace UMC
