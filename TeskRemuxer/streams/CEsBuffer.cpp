/*
 * Keeps a unit at the front of an array whose whole size is the capacity, with filled_ counting
 * the bytes in use. Clear resets only that count, so the array stays for the next unit.
 */
#include "TeskRemuxer/streams/CEsBuffer.h"

#include <cstring>
#include <limits>
#include <new>

namespace {
constexpr std::uint64_t INITIAL_CAPACITY = 0x10000;
}

CEsBuffer::CEsBuffer() : bytes_(INITIAL_CAPACITY) {}

void CEsBuffer::Reserve(std::uint64_t needed) {
  // A unit's size is a 32-bit count in its sample record.
  if (needed > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (needed <= bytes_.size()) return;
  // Needing 70000 bytes makes an array of 140000.
  std::vector<std::uint8_t> grown(needed * 2);
  if (filled_) std::memcpy(grown.data(), bytes_.data(), filled_);
  bytes_ = std::move(grown);
}

void CEsBuffer::Append(const std::uint8_t* data, std::uint32_t length) {
  if (!length) return;
  // Added in 64 bits, so Reserve sees a sum past the 32-bit limit instead of a wrapped one.
  Reserve(std::uint64_t{filled_} + length);
  std::memcpy(bytes_.data() + filled_, data, length);
  filled_ += length;
}

std::vector<std::uint8_t> CEsBuffer::Adopt(std::vector<std::uint8_t>&& bytes) {
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  const auto length = static_cast<std::uint32_t>(bytes.size());
  // An empty unit keeps the array there is.
  if (filled_ || !length) {
    Append(bytes.data(), length);
    return std::move(bytes);
  }
  // After the swap the parameter holds the former array, which goes back to the caller.
  std::swap(bytes_, bytes);
  filled_ = length;
  return std::move(bytes);
}

void CEsBuffer::Prefix(const std::uint8_t* data, std::uint32_t length) {
  if (!length) return;
  Reserve(std::uint64_t{filled_} + length);
  // The old and new places overlap, hence memmove.
  std::memmove(bytes_.data() + length, bytes_.data(), filled_);
  std::memcpy(bytes_.data(), data, length);
  filled_ += length;
}
