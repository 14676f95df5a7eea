#pragma once
// The OpenDML index chunks of one stream as the writer keeps them: whole
// 65,536-byte chunk images ('indx', 'ix00'/'ix01'), written in one piece.
// Threads: no lock; one owner.

#include <cstdint>

#include "common/engines/ByteBuffer.h"
#include "platform/com/ComPtr.h"

constexpr std::uint32_t AVI_INDEX_CHUNK_BYTES = 65536;

// The index of indexes ('indx'): one entry per standard index chunk.
class CAviSuperIndex {
 public:
  static constexpr std::uint32_t kCapacity = 4094;

  // E_OUTOFMEMORY when the image cannot be had.
  [[nodiscard]] HRESULT Init(std::uint32_t chunkId);
  std::uint32_t EntriesInUse() const;
  bool IsFull() const { return EntriesInUse() >= kCapacity; }
  // False, nothing changed, when full.
  [[nodiscard]] bool Append(std::uint64_t offset, std::uint32_t size, std::uint32_t duration);
  // The duration of the newest entry; nothing without entries.
  void SetLastDuration(std::uint32_t duration);
  const std::uint8_t* Image() const { return image_->GetPointer(); }

 private:
  platform::ComPtr<IByteBuffer> image_;
};

// A standard index ('ix##'): the chunks of one span, offsets counted from
// the start of the RIFF part they stand in.
class CAviStdIndex {
 public:
  static constexpr std::uint32_t kCapacity = (AVI_INDEX_CHUNK_BYTES - 32) / 8;

  // fcc 'ix00' or 'ix01', chunkId '00db' or '01wb'.
  [[nodiscard]] HRESULT Init(std::uint32_t fcc, std::uint32_t chunkId);
  // Drops the entries and sets the base the next ones count from.
  void Reset(std::uint64_t baseOffset);
  std::uint32_t EntriesInUse() const;
  bool IsFull() const { return EntriesInUse() >= kCapacity; }
  // payloadOffset is the absolute offset of the chunk's data. The caller
  // checks IsFull first.
  void Append(std::uint64_t payloadOffset, std::uint32_t size);
  // The sizes of the entries in use, for the audio blocks they hold.
  std::uint64_t SumOfEntries(std::uint32_t divisor) const;
  const std::uint8_t* Image() const { return image_->GetPointer(); }

 private:
  platform::ComPtr<IByteBuffer> image_;
  std::uint64_t base_ = 0;
};
