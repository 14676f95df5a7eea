#pragma once
// Committing and taking samples of a sample buffer as the muxer and its
// write-out do: lock the room, copy, commit; lock the oldest, consume it.

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "ZemMuxer/samplebuffer/SampleBuffer.h"

struct TakenSample {
  std::vector<std::uint8_t> data;
  double startTime;
  double endTime;
  std::int32_t frameType;
  const std::uint8_t* address;  // where it lay in the ring
};

inline UMC::Status CommitSample(UMC::MediaBuffer& buffer, const std::vector<std::uint8_t>& bytes, double start,
                                double end, std::int32_t frameType = UMC::NONE_PICTURE) {
  UMC::MediaData room;
  if (const UMC::Status status = buffer.LockInputBuffer(&room); status != UMC::UMC_OK) return status;
  if (room.BufferSize() < bytes.size()) return UMC::UMC_ERR_NOT_ENOUGH_BUFFER;
  if (!bytes.empty()) std::memcpy(room.DataStart(), bytes.data(), bytes.size());
  room.SetDataSize(bytes.size());
  room.SetTimes(start, end);
  room.SetFrameType(frameType);
  return buffer.UnLockInputBuffer(&room, UMC::UMC_OK);
}

// The oldest sample, consumed whole; the status when there is none.
inline UMC::Status TakeSample(UMC::MediaBuffer& buffer, std::optional<TakenSample>& taken) {
  UMC::MediaData out;
  if (const UMC::Status status = buffer.LockOutputBuffer(&out); status != UMC::UMC_OK) return status;
  double start = 0;
  double end = 0;
  out.GetTimes(start, end);
  taken = TakenSample{std::vector<std::uint8_t>(out.DataStart(), out.DataStart() + out.DataSize()), start, end,
                      out.GetFrameType(), out.DataStart()};
  out.AdvanceData(static_cast<std::int64_t>(out.DataSize()));
  return buffer.UnLockOutputBuffer(&out);
}

inline UMC::MediaBufferParams BufferParams(std::uint64_t inputSize, std::uint32_t frames) {
  UMC::MediaBufferParams params;
  params.preferredInputSize = inputSize;
  params.numberOfFrames = frames;
  return params;
}
