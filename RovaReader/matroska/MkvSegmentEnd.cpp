/*
 * Reads at most the first 1024 bytes of a file, finds the segment behind the EBML header and
 * compares the end it declares with the file's size. Where the head is too short, does not match
 * or declares no segment size, there is no end to compare and the answer is false.
 */
#include "RovaReader/matroska/MkvSegmentEnd.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace {

constexpr std::array<std::uint8_t, 4> kEbmlHeaderId = {0x1A, 0x45, 0xDF, 0xA3};
constexpr std::array<std::uint8_t, 4> kSegmentId = {0x18, 0x53, 0x80, 0x67};
// The EBML header and the segment's identifier and size lie well inside this.
constexpr std::size_t kHeadBytes = 1024;

struct Size {
  std::uint64_t value;
  std::size_t length;
  bool unknown;  // every value bit set
};

// An EBML element size at the front of bytes.
std::optional<Size> ReadSize(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes[0] == 0) return std::nullopt;
  std::size_t length = 1;
  while (!(bytes[0] & (0x80 >> (length - 1)))) ++length;
  if (bytes.size() < length) return std::nullopt;
  std::uint64_t value = bytes[0] & (0xFFu >> length);
  for (std::size_t i = 1; i < length; ++i) value = (value << 8) | bytes[i];
  // For one byte this is 127, so 0xFF is read as an unknown size.
  const std::uint64_t allOnes = (std::uint64_t{1} << (7 * length)) - 1;
  return Size{value, length, value == allOnes};
}

[[nodiscard]] bool StartsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, 4>& id) {
  return bytes.size() >= id.size() && std::memcmp(bytes.data(), id.data(), id.size()) == 0;
}

// The offset just past the segment, when the file's head declares it.
std::optional<std::uint64_t> SegmentEnd(std::span<const std::uint8_t> head) {
  if (!StartsWith(head, kEbmlHeaderId)) return std::nullopt;
  const std::optional<Size> header = ReadSize(head.subspan(kEbmlHeaderId.size()));
  if (!header || header->unknown) return std::nullopt;
  // A header size byte of 0x9F means 31 bytes of data, so the segment's id is looked for at 4 + 1
  // + 31 = 36.
  const std::uint64_t segment = kEbmlHeaderId.size() + header->length + header->value;
  // The offset is tested first because subspan needs one that lies within the head.
  if (segment >= head.size() || !StartsWith(head.subspan(segment), kSegmentId)) return std::nullopt;
  const std::uint64_t sizeAt = segment + kSegmentId.size();
  const std::optional<Size> size = ReadSize(head.subspan(sizeAt));
  if (!size || size->unknown) return std::nullopt;
  return sizeAt + size->length + size->value;
}

}  // namespace

bool EndsBeforeItsSegment(const platform::codecsdk::ExternalIo& io, const wchar_t* path) {
  void* handle = nullptr;
  if (io.openW(io.context, path, &handle) != S_OK || !handle) return false;
  std::array<std::uint8_t, kHeadBytes> head{};
  std::size_t held = 0;
  // A failed seek leaves held at 0, which ends in the answer false.
  if (io.seek(io.context, handle, 0) == 0) {
    while (held < head.size()) {
      const std::uint32_t read =
          io.read(io.context, handle, head.data() + held, static_cast<std::uint32_t>(head.size() - held));
      if (read == 0) break;
      held += read;
    }
  }
  io.close(io.context, &handle);
  // Only the bytes really read are passed on, so the zero fill behind them is not parsed.
  const std::optional<std::uint64_t> end = SegmentEnd(std::span<const std::uint8_t>(head.data(), held));
  return end && io.fileSize < *end;
}
