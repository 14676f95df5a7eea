#pragma once
// The elementary-stream bytes of the current video PES packet. The buffer
// starts at its initial size and grows by doubling up to its limit; bytes
// that would pass the limit are not kept. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class PesGathering {
 public:
  PesGathering(std::size_t initialSize, std::size_t limit);

  // False when the bytes did not fit under the limit (nothing kept then);
  // std::bad_alloc when growing fails.
  bool Append(std::span<const std::uint8_t> bytes);
  void Clear() { size_ = 0; }

  const std::uint8_t* Data() const { return buffer_.data(); }
  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return buffer_.size(); }

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t size_ = 0;
  std::size_t limit_;
};
