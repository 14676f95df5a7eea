#pragma once
// The bytes of one access unit as the demuxer writes them. The array grows
// to twice the size needed when it runs full and is reused for the next
// unit; a unit the source engine read into an array of its own may be taken
// over with that array instead of copied, the array let go handed back for
// the next unit to be read into. Allocation failures throw.

#include <cstdint>
#include <vector>

class CEsBuffer {
 public:
  CEsBuffer();

  void Append(const std::uint8_t* data, std::uint32_t length);
  // Takes the bytes over as what is collected: their array when nothing is
  // collected yet, else a copy behind it. Answers the array it let go: its
  // own former one, or the bytes' own once copied.
  std::vector<std::uint8_t> Adopt(std::vector<std::uint8_t>&& bytes);
  // Puts length bytes in front of what is collected.
  void Prefix(const std::uint8_t* data, std::uint32_t length);
  void Clear() { filled_ = 0; }

  const std::uint8_t* Data() const { return bytes_.data(); }
  std::uint32_t Size() const { return filled_; }
  std::uint64_t Capacity() const { return bytes_.size(); }

 private:
  void Reserve(std::uint64_t needed);

  std::vector<std::uint8_t> bytes_;
  std::uint32_t filled_ = 0;
};
