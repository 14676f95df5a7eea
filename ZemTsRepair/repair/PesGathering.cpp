#include "ZemTsRepair/repair/PesGathering.h"

#include <algorithm>
#include <cstring>

namespace {

// A frame holds a few dozen; a PES packet with more is not worth indexing.
constexpr std::size_t kMaxStartCodes = 4096;

}  // namespace

PesGathering::PesGathering(std::size_t initialSize, std::size_t limit) : buffer_(initialSize), limit_(limit) {}

void PesGathering::Clear() {
  size_ = 0;
  startCodes_.clear();
  startCodesKept_ = true;
}

bool PesGathering::Append(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> startCodes) {
  if (bytes.empty()) return true;
  const std::size_t needed = size_ + bytes.size();
  if (needed > buffer_.size()) {
    std::size_t grown = std::max<std::size_t>(buffer_.size(), 1);
    while (grown < needed && grown < limit_) grown = std::min(grown * 2, limit_);
    if (grown < needed) return false;
    buffer_.resize(grown);
  }
  std::memcpy(buffer_.data() + size_, bytes.data(), bytes.size());
  // The start codes that begin in the bytes before and end in these.
  const std::uint8_t* data = buffer_.data();
  for (std::size_t at = size_ >= 2 ? size_ - 2 : 0; at < size_ && at + 2 < needed; ++at) {
    if (data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1) NoteStartCode(at);
  }
  for (const std::uint8_t offset : startCodes) NoteStartCode(size_ + offset);
  size_ = needed;
  return true;
}

void PesGathering::NoteStartCode(std::size_t offset) {
  if (!startCodesKept_) return;
  if (startCodes_.size() == kMaxStartCodes) {
    startCodesKept_ = false;
    startCodes_.clear();
    return;
  }
  startCodes_.push_back(static_cast<std::uint32_t>(offset));
}
