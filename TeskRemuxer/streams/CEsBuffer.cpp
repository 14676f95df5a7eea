/*
 * Collects one access unit in a growing array whose capacity survives Clear, so later units of
 * similar size need no allocation. Append and Prefix both call Reserve before they touch the
 * bytes.
 */
#include "TeskRemuxer/streams/CEsBuffer.h"

#include <cstring>
#include <limits>
#include <new>

namespace {
constexpr std::uint64_t INITIAL_CAPACITY = 0x10000;
}

CEsBuffer::CEsBuffer() : bytes_(new std::uint8_t[INITIAL_CAPACITY]), capacity_(INITIAL_CAPACITY) {}

void CEsBuffer::Reserve(std::uint64_t needed) {
  // A unit's size is a 32-bit count in its sample record.
  if (needed > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  if (needed <= capacity_) return;
  // Needing 0x10001 bytes allocates 0x20002, which spares a copy on each small append that
  // follows.
  const std::uint64_t capacity = needed * 2;
  std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[capacity]);
  if (filled_) std::memcpy(grown.get(), bytes_.get(), filled_);
  bytes_ = std::move(grown);
  capacity_ = capacity;
}

void CEsBuffer::Append(const std::uint8_t* data, std::uint32_t length) {
  if (!length) return;
  Reserve(std::uint64_t{filled_} + length);
  std::memcpy(bytes_.get() + filled_, data, length);
  filled_ += length;
}

void CEsBuffer::Prefix(const std::uint8_t* data, std::uint32_t length) {
  if (!length) return;
  Reserve(std::uint64_t{filled_} + length);
  // The old and new places overlap, so this has to be memmove, and it must run before the front is
  // overwritten.
  std::memmove(bytes_.get() + length, bytes_.get(), filled_);
  std::memcpy(bytes_.get(), data, length);
  filled_ += length;
}
