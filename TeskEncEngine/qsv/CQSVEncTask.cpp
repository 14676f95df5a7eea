/*
 * Keeps bitstream.Data aimed at the storage the task owns, when it is created and when it grows.
 */
#include "TeskEncEngine/qsv/CQSVEncTask.h"

#include <cstring>
#include <new>

CQSVEncTask::CQSVEncTask(mfxU32 bufferSize) : storage_(new mfxU8[bufferSize]) {
  bitstream.Data = storage_.get();
  bitstream.MaxLength = bufferSize;
}

bool CQSVEncTask::Grow(mfxU32 size) {
  std::unique_ptr<mfxU8[]> larger(new (std::nothrow) mfxU8[size]);
  if (!larger) return false;
  // The copy must precede the move into storage_, which frees the old buffer; size must be at
  // least DataLength.
  if (bitstream.DataLength) std::memmove(larger.get(), bitstream.Data + bitstream.DataOffset, bitstream.DataLength);
  storage_ = std::move(larger);
  bitstream.Data = storage_.get();
  bitstream.DataOffset = 0;
  bitstream.MaxLength = size;
  return true;
}

void CQSVEncTask::Free() {
  syncPoint = nullptr;
  bitstream.DataOffset = 0;
  bitstream.DataLength = 0;
}
