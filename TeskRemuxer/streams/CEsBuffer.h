#pragma once
// The bytes of one access unit as the demuxer writes them. The array grows
// to twice the size needed when it runs full and is reused for the next
// unit. Allocation failures throw.

#include <cstdint>
#include <memory>

class CEsBuffer {
 public:
  CEsBuffer();

  void Append(const std::uint8_t* data, std::uint32_t length);
  // Puts length bytes in front of what is collected.
  void Prefix(const std::uint8_t* data, std::uint32_t length);
  void Clear() { filled_ = 0; }

  const std::uint8_t* Data() const { return bytes_.get(); }
  std::uint32_t Size() const { return filled_; }
  std::uint64_t Capacity() const { return capacity_; }

 private:
  void Reserve(std::uint64_t needed);

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::uint64_t capacity_;
  std::uint32_t filled_ = 0;
};
