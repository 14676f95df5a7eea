/*
 * Makes a parameter record independent of its caller: tracks and stream descriptions are copied
 * into vectors held here, and the public tracks pointer is aimed at them only once the whole copy
 * has succeeded.
 */
#include "ZemMuxer/framework/MuxerParams.h"

#include <new>

namespace UMC {

void MuxerParams::Release() {
  // Tested before the clear, while data() still names the array. A pointer to tracks owned by
  // someone else is left as it is.
  if (!ownTracks_.empty() && tracks == ownTracks_.data()) tracks = nullptr;
  ownTracks_.clear();
  ownVideo_.clear();
  ownAudio_.clear();
}

Status MuxerParams::CopyFrom(const MuxerParams& source) {
  // Release would otherwise free the very tracks that are about to be read.
  if (&source == this) return UMC_OK;
  Release();
  systemType = source.systemType;
  flags = source.flags;
  trackCount = source.trackCount;
  dataWriter = source.dataWriter;
  tracks = nullptr;
  if (source.tracks == nullptr) return UMC_ERR_NULL_PTR;
  if (source.trackCount <= 0) return UMC_OK;
  try {
    const auto count = static_cast<std::size_t>(source.trackCount);
    ownTracks_.resize(count);
    for (std::size_t index = 0; index < count; ++index) {
      const TrackParams& from = source.tracks[index];
      TrackParams& to = ownTracks_[index];
      to.type = from.type;
      to.bufferParams.preferredInputSize = from.bufferParams.preferredInputSize;
      to.bufferParams.numberOfFrames = from.bufferParams.numberOfFrames;
      to.bufferParams.preferredOutputSize = from.bufferParams.preferredOutputSize;
      to.bufferParams.memoryAllocator = from.bufferParams.memoryAllocator;
      if (from.videoInfo != nullptr) {
        // Each description is a heap object of its own, so the pointer kept in the track survives
        // when the vector grows.
        to.videoInfo = ownVideo_.emplace_back(std::make_unique<sVideoStreamInfo>(*from.videoInfo)).get();
      }
      if (from.audioInfo != nullptr) {
        to.audioInfo = ownAudio_.emplace_back(std::make_unique<sAudioStreamInfo>(*from.audioInfo)).get();
      }
    }
  } catch (const std::bad_alloc&) {
    Release();
    trackCount = 0;
    return UMC_ERR_ALLOC;
  }
  tracks = ownTracks_.data();
  return UMC_OK;
}

}  // namespace UMC
