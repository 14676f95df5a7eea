/*
 * Builds OpenDML index chunks directly in their on-disk layout, so an image can be written out as
 * it is. Both classes share a 32-byte header followed by fixed-size entries, and the entry count
 * lives only in the image, at byte 12. Init must succeed before anything else is called, since the
 * other methods use the image unchecked. A standard index also needs Reset to set its base before
 * entries are added.
 */
#include "TeskEncEngine/avi/AviIndexes.h"

#include <cstring>

#include "TeskEncEngine/avi/AviRecords.h"

namespace {

// Copies bytes because fields may be unaligned, such as the 64-bit base at offset 20.
template <typename T>
void Put(std::uint8_t* image, std::size_t offset, T value) {
  std::memcpy(image + offset, &value, sizeof value);
}

template <typename T>
T Get(const std::uint8_t* image, std::size_t offset) {
  T value;
  std::memcpy(&value, image + offset, sizeof value);
  return value;
}

HRESULT MakeImage(platform::ComPtr<IByteBuffer>& image) {
  image.Reset();
  const HRESULT made = CreateByteBuffer(image.ReleaseAndGetAddressOf(), AVI_INDEX_CHUNK_BYTES);
  if (FAILED(made)) return made;
  if (FAILED(image->SetLength(AVI_INDEX_CHUNK_BYTES))) return E_OUTOFMEMORY;
  // Unused entries and reserved fields must read as zero, and EntriesInUse starts from this zero.
  std::memset(image->GetPointer(), 0, AVI_INDEX_CHUNK_BYTES);
  return S_OK;
}

void PutHeader(std::uint8_t* image, std::uint32_t fcc, std::uint16_t longsPerEntry, std::uint8_t indexType,
               std::uint32_t chunkId) {
  Put<std::uint32_t>(image, 0, fcc);
  // A RIFF chunk size leaves out its own 8-byte header: 65,536 - 8 = 65,528.
  Put<std::uint32_t>(image, 4, AVI_INDEX_CHUNK_BYTES - 8);
  // Entry size in 32-bit units: 4 for the 16-byte super entries, 2 for the 8-byte standard ones.
  Put<std::uint16_t>(image, 8, longsPerEntry);
  Put<std::uint8_t>(image, 10, 0);
  Put<std::uint8_t>(image, 11, indexType);
  Put<std::uint32_t>(image, 12, 0);
  Put<std::uint32_t>(image, 16, chunkId);
}

}  // namespace

HRESULT CAviSuperIndex::Init(std::uint32_t chunkId) {
  if (const HRESULT made = MakeImage(image_); FAILED(made)) return made;
  PutHeader(image_->GetPointer(), avi::FourCC("indx"), 4, 0, chunkId);
  return S_OK;
}

std::uint32_t CAviSuperIndex::EntriesInUse() const { return Get<std::uint32_t>(image_->GetPointer(), 12); }

bool CAviSuperIndex::Append(std::uint64_t offset, std::uint32_t size, std::uint32_t duration) {
  const std::uint32_t entries = EntriesInUse();
  if (entries >= kCapacity) return false;
  std::uint8_t* image = image_->GetPointer();
  // Entry 2 starts at 32 + 32 = 64. The last one, 4093, ends exactly at byte 65,536.
  const std::size_t at = 32 + 16 * std::size_t{entries};
  Put<std::uint64_t>(image, at, offset);
  Put<std::uint32_t>(image, at + 8, size);
  Put<std::uint32_t>(image, at + 12, duration);
  Put<std::uint32_t>(image, 12, entries + 1);
  return true;
}

void CAviSuperIndex::SetLastDuration(std::uint32_t duration) {
  const std::uint32_t entries = EntriesInUse();
  if (entries == 0) return;
  Put<std::uint32_t>(image_->GetPointer(), 32 + 16 * std::size_t{entries - 1} + 12, duration);
}

HRESULT CAviStdIndex::Init(std::uint32_t fcc, std::uint32_t chunkId) {
  if (const HRESULT made = MakeImage(image_); FAILED(made)) return made;
  PutHeader(image_->GetPointer(), fcc, 2, 1, chunkId);
  return S_OK;
}

void CAviStdIndex::Reset(std::uint64_t baseOffset) {
  std::uint8_t* image = image_->GetPointer();
  // Keeps the header, so the chunk can be refilled without another Init.
  std::memset(image + 32, 0, AVI_INDEX_CHUNK_BYTES - 32);
  Put<std::uint32_t>(image, 12, 0);
  Put<std::uint64_t>(image, 20, baseOffset);
  // Kept beside the image's copy for the subtraction in Append.
  base_ = baseOffset;
}

std::uint32_t CAviStdIndex::EntriesInUse() const { return Get<std::uint32_t>(image_->GetPointer(), 12); }

void CAviStdIndex::Append(std::uint64_t payloadOffset, std::uint32_t size) {
  const std::uint32_t entries = EntriesInUse();
  std::uint8_t* image = image_->GetPointer();
  const std::size_t at = 32 + 8 * std::size_t{entries};
  // With a base of 1,000,000, a payload at 1,000,500 is stored as 500. The distance must fit in 32
  // bits.
  Put<std::uint32_t>(image, at, static_cast<std::uint32_t>(payloadOffset - base_));
  // The top bit of an OpenDML size marks a chunk that is not a key frame, so clearing it marks
  // each entry as a key frame.
  Put<std::uint32_t>(image, at + 4, size & 0x7FFFFFFFu);
  Put<std::uint32_t>(image, 12, entries + 1);
}

// Each size is divided before adding, so remainders are lost per entry: 1002 and 1002 with divisor
// 4 give 500, not 501. A divisor of 0 gives 0.
std::uint64_t CAviStdIndex::SumOfEntries(std::uint32_t divisor) const {
  if (divisor == 0) return 0;
  const std::uint8_t* image = image_->GetPointer();
  std::uint64_t sum = 0;
  for (std::uint32_t n = 0, entries = EntriesInUse(); n < entries; ++n)
    sum += Get<std::uint32_t>(image, 32 + 8 * std::size_t{n} + 4) / divisor;
  return sum;
}
