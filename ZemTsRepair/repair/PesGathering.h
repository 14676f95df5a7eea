#pragma once
// The elementary-stream bytes of the current video PES packet and where
// their start codes (00 00 01) lie, so the analysis need not look for them
// again. The buffer starts at its initial size and grows by doubling up to
// its limit; bytes that would pass the limit are not kept. One thread at a
// time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class PesGathering {
 public:
  PesGathering(std::size_t initialSize, std::size_t limit);

  // bytes: one packet's payload; startCodes: the offsets in it, ascending,
  // of every start code whose three bytes lie in it. False when the bytes did not fit under the
  // limit (nothing kept then); std::bad_alloc when growing fails.
  [[nodiscard]] bool Append(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> startCodes);
  void Clear();

  const std::uint8_t* Data() const { return buffer_.data(); }
  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return buffer_.size(); }
  // The offsets of every start code in the gathered bytes, ascending; null
  // when there were too many to keep.
  const std::vector<std::uint32_t>* StartCodes() const { return startCodesKept_ ? &startCodes_ : nullptr; }

 private:
  void NoteStartCode(std::size_t offset);

  std::vector<std::uint8_t> buffer_;
  std::size_t size_ = 0;
  std::size_t limit_;
  std::vector<std::uint32_t> startCodes_;
  bool startCodesKept_ = true;
};
