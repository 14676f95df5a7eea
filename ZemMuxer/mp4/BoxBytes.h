#pragma once
// Big-endian bytes of MP4 boxes, gathered in memory before they go to a
// sink in one write. A box is opened with a blank size and closed once its
// contents are written, which sets its size to what was written.

#include <cstdint>
#include <string_view>
#include <vector>

namespace UMC {

class BoxBytes {
 public:
  void U8(std::uint32_t value) { bytes_.push_back(static_cast<std::uint8_t>(value)); }
  void U16(std::uint32_t value) {
    U8(value >> 8);
    U8(value);
  }
  void U24(std::uint32_t value) {
    U8(value >> 16);
    U16(value);
  }
  void U32(std::uint32_t value) {
    U16(value >> 16);
    U16(value);
  }
  void U64(std::uint64_t value) {
    U32(static_cast<std::uint32_t>(value >> 32));
    U32(static_cast<std::uint32_t>(value));
  }
  void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  void Append(const std::vector<std::uint8_t>& bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  void Text(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  // A box header of a size known ahead (a skip box over bytes not gathered
  // here).
  void Box(std::uint64_t size, std::string_view type) {
    U32(static_cast<std::uint32_t>(size));
    Text(type);
  }
  // Opens a box, or a full box with its version and flags; the start to
  // close it with.
  std::size_t Open(std::string_view type) {
    const std::size_t start = bytes_.size();
    Box(0, type);
    return start;
  }
  std::size_t OpenFull(std::string_view type, std::uint32_t version, std::uint32_t flags) {
    const std::size_t start = Open(type);
    U8(version);
    U24(flags);
    return start;
  }
  void Close(std::size_t start) { PatchU32(start, static_cast<std::uint32_t>(bytes_.size() - start)); }
  void PatchU32(std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes_[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  }
  // An MPEG-4 descriptor header with its length in the 4-byte form.
  void Descriptor(std::uint32_t tag, std::uint32_t length) {
    U8(tag);
    U8(0x80 | ((length >> 21) & 0x7F));
    U8(0x80 | ((length >> 14) & 0x7F));
    U8(0x80 | ((length >> 7) & 0x7F));
    U8(length & 0x7F);
  }
  // The unity transformation matrix.
  void Matrix() {
    for (const std::uint32_t value : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u}) U32(value);
  }

  std::size_t Size() const { return bytes_.size(); }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace UMC
