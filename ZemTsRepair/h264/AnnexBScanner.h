#pragma once
// Finds the NAL units of an Annex B byte stream: a byte 1 after two or more
// zero bytes is a start code; a unit runs from the byte after its start
// code to the zero bytes before the next one, the last one to the end.

#include <cstddef>
#include <cstdint>
#include <span>

namespace UMC {

class AnnexBScanner {
 public:
  explicit AnnexBScanner(std::span<const std::uint8_t> stream) : stream_(stream) {}
  // startCodes: the offsets of every 00 00 01 in the stream, ascending,
  // found already.
  AnnexBScanner(std::span<const std::uint8_t> stream, std::span<const std::uint32_t> startCodes)
      : stream_(stream), startCodes_(startCodes), indexed_(true) {}

  // The next unit; false when no start code is left.
  [[nodiscard]] bool Next(std::span<const std::uint8_t>& unit);

 private:
  // The index after the next start code at or after from, or the size.
  std::size_t SkipStartCode(std::size_t from, std::size_t& zerosStart) const;
  // The offset of the first 00 00 01 at or after from, or the size.
  std::size_t FindPrefix(std::size_t from) const;

  std::span<const std::uint8_t> stream_;
  std::span<const std::uint32_t> startCodes_;
  bool indexed_ = false;
  std::size_t position_ = 0;
};

}  // namespace UMC
