#pragma once
// One output task of a Quick Sync encoder: the bitstream buffer an
// asynchronous encode fills and its sync point (null while the task is
// idle). The task owns its buffer; Grow replaces it by a larger one with the
// bytes it holds moved to the start.

#include <memory>

#include "platform/hw/Vpl.h"

struct CQSVEncTask {
  explicit CQSVEncTask(mfxU32 bufferSize);
  CQSVEncTask(const CQSVEncTask&) = delete;
  CQSVEncTask& operator=(const CQSVEncTask&) = delete;

  // false (the task unchanged) when the memory cannot be had.
  [[nodiscard]] bool Grow(mfxU32 size);
  // Back to idle: no sync point, no data; buffer and MaxLength stay.
  void Free();

  mfxBitstream bitstream{};
  mfxSyncPoint syncPoint = nullptr;

 private:
  std::unique_ptr<mfxU8[]> storage_;
};
