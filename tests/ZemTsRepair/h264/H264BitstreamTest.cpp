/*
 * Checks the reading steps that lie beneath the splitter. The scanner cuts a byte stream into
 * units at start codes, the swapper drops emulation prevention bytes and packs the rest into
 * 32-bit words, and the bitstream loads one unit and reads bit fields and Exp-Golomb codes from
 * it. Reads past the end of a unit must throw.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NalWriter.h"
#include "ZemTsRepair/h264/AnnexBScanner.h"
#include "ZemTsRepair/h264/H264Bitstream.h"
#include "ZemTsRepair/h264/H264Exception.h"
#include "ZemTsRepair/h264/Swapper.h"

namespace {

// The first byte of each word is its top one: 0x06000001 gives 06, 00, 00, 01.
std::vector<std::uint8_t> Unpack(const std::vector<std::uint32_t>& words, std::uint64_t count) {
  std::vector<std::uint8_t> bytes;
  for (std::uint64_t i = 0; i < count; ++i)
    bytes.push_back(static_cast<std::uint8_t>(words[i / 4] >> (8 * (3 - i % 4))));
  return bytes;
}

TEST(H264BitstreamTest, EmulationPreventionBytesAreDroppedAfterTwoZeros) {
  struct Case {
    std::vector<std::uint8_t> unit;
    std::vector<std::uint8_t> expected;
  };
  // A 03 is dropped only after two zeros, and the count starts again after a drop: in the second
  // case two bytes go, and the last 03 stays because it follows a dropped byte and not two zeros.
  const Case cases[] = {
      {{0x06, 0x00, 0x00, 0x03, 0x01}, {0x06, 0x00, 0x00, 0x01}},
      {{0x06, 0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x03}, {0x06, 0x00, 0x00, 0x00, 0x00, 0x03}},
      {{0x00, 0x00, 0x03, 0x01}, {0x00, 0x00, 0x01}},
      {{0x06, 0x00, 0x03, 0x01}, {0x06, 0x00, 0x03, 0x01}},
      {{0x00, 0x03}, {0x00, 0x03}},
  };
  UMC::Swapper2 swapper;
  for (const Case& c : cases) {
    std::vector<std::uint32_t> words;
    const std::uint64_t count = swapper.SwapMemory(words, c.unit);
    EXPECT_EQ(Unpack(words, count), c.expected);
    // Padding to whole words plus 8 zero bytes after the data.
    ASSERT_GE(words.size() * 4, count + 8);
    for (std::uint64_t i = count; i < words.size() * 4; ++i) EXPECT_EQ(Unpack(words, i + 1).back(), 0);
  }
}

TEST(H264BitstreamTest, ReadsFieldsAndExpGolombCodesInOrder) {
  NalWriter w;
  // The three leading bits put the codes off byte bounds. The codes before the 32-bit field bring
  // it to 3 + 1 + 3 + 15 + 7 + 9 = 38 bits, so its read crosses a word; the last code is 63 bits
  // long, 31 zeros and 32 bits.
  w.Bits(0x5, 3).Ue(0).Ue(1).Ue(254).Se(-7).Se(9).Bits(0xDEADBEEF, 32).Ue(0xFFFFFFFE).Trailing();
  std::vector<std::uint8_t> unit = {0x06};
  Append(unit, w.Rbsp());
  UMC::H264Bitstream bits;
  // Load takes the header byte itself and returns the unit type, so reading starts at the payload.
  ASSERT_EQ(bits.Load(unit), 6);
  EXPECT_EQ(bits.GetBits(3), 5u);
  EXPECT_EQ(bits.GetVLCElementU(), 0u);
  EXPECT_EQ(bits.GetVLCElementU(), 1u);
  EXPECT_EQ(bits.GetVLCElementU(), 254u);
  EXPECT_EQ(bits.GetVLCElementS(), -7);
  EXPECT_EQ(bits.GetVLCElementS(), 9);
  EXPECT_EQ(bits.GetBits(32), 0xDEADBEEFu);
  EXPECT_EQ(bits.GetVLCElementU(), 0xFFFFFFFEu);
  // Only the trailing bits are left, and they do not count as data.
  EXPECT_FALSE(bits.MoreRbspData());
}

TEST(H264BitstreamTest, ReadsPastTheUnitThrowInsteadOfLeavingIt) {
  const std::vector<std::uint8_t> unit = {0x06, 0x00, 0x00};  // a run of zeros: no code ends
  UMC::H264Bitstream bits;
  bits.Load(unit);
  EXPECT_THROW(bits.GetVLCElementU(), UMC::h264_exception);
  // Loading again starts over at the payload, also after a read that threw.
  bits.Load(unit);
  // Exactly the 16 payload bits can be read; one more throws.
  EXPECT_EQ(bits.GetBits(16), 0u);
  EXPECT_THROW(bits.GetBits(1), UMC::h264_exception);
  bits.Load(unit);
  EXPECT_THROW(bits.SkipBits(17), UMC::h264_exception);
  EXPECT_THROW(bits.SetBitPosition(8 * 3 + 1), UMC::h264_exception);
}

TEST(H264BitstreamTest, ScannerSplitsUnitsAtStartCodes) {
  const std::vector<std::uint8_t> stream = {0xAA, 0x00, 0x00, 0x01, 0x09, 0x10, 0x00, 0x00, 0x00, 0x01, 0x67,
                                            0x42, 0x00, 0x00, 0x00, 0x00, 0x01, 0x68, 0xCE, 0x00, 0x00, 0x01};
  UMC::AnnexBScanner scanner(stream);
  std::vector<std::vector<std::uint8_t>> units;
  std::span<const std::uint8_t> unit;
  while (scanner.Next(unit)) units.emplace_back(unit.begin(), unit.end());
  // The byte before the first start code is skipped, zeros in front of a start code belong to no
  // unit, and a start code at the very end gives an empty unit.
  const std::vector<std::vector<std::uint8_t>> expected = {{0x09, 0x10}, {0x67, 0x42}, {0x68, 0xCE}, {}};
  EXPECT_EQ(units, expected);

  const std::vector<std::uint8_t> none = {0x00, 0x00, 0x02, 0x01, 0x00};
  UMC::AnnexBScanner empty(none);
  EXPECT_FALSE(empty.Next(unit));
}

}  // namespace
