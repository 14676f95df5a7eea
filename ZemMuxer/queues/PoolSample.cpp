/*
 * Creates and fills the pooled samples that both queues copy into. AppendPiece serves a whole
 * sample and a further piece of a frame alike, since an emptied target simply holds 0 bytes.
 */
#include "ZemMuxer/queues/PoolSample.h"

#include <algorithm>
#include <cstring>
#include <vector>

std::unique_ptr<UMC::MediaData> MakePoolSample(std::uint64_t size) {
  auto sample = std::make_unique<UMC::MediaData>();
  if (sample->AllocBuffer(std::max<std::uint64_t>(size, 1)) != UMC::UMC_OK) return nullptr;
  return sample;
}

bool AppendPiece(UMC::MediaData& target, const UMC::MediaData& piece) {
  const std::uint64_t held = target.DataSize();
  const std::uint64_t incoming = piece.DataSize();
  // Pooled samples keep their data at the buffer start.
  if (target.BufferSize() < held + incoming) {
    // Data, times and type are put aside and restored, so none of them depends on surviving
    // AllocBuffer. With 300 bytes held in a buffer of 400, a piece of 200 makes it 500.
    std::vector<std::uint8_t> kept(target.DataStart(), target.DataStart() + held);
    double start = 0;
    double end = 0;
    target.GetTimes(start, end);
    const std::int32_t type = target.GetFrameType();
    if (target.AllocBuffer(held + incoming) != UMC::UMC_OK) return false;
    if (held > 0) std::memcpy(target.DataStart(), kept.data(), held);
    target.SetDataSize(held);
    target.SetTimes(start, end);
    target.SetFrameType(type);
  }
  if (incoming > 0) std::memcpy(target.DataStart() + held, piece.DataStart(), incoming);
  target.SetDataSize(held + incoming);
  return true;
}

// Types 0 to 4 pass; 7 or -1 becomes 0.
std::int32_t KnownFrameType(std::int32_t type) { return type >= 0 && type <= 4 ? type : 0; }
