#include "ZemTsRepair/h264/StartCodeSearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The first 00 00 01 in [from, end), byte by byte.
std::size_t FirstStartCode(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t end) {
  for (std::size_t at = from; at + 2 < end; ++at)
    if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1) return at;
  return end;
}

// Bytes full of near misses, and no start code: zeros, pairs of zeros
// followed by anything but 1, and ones after a single zero.
std::vector<std::uint8_t> NearMisses(std::size_t size, std::mt19937& random) {
  std::vector<std::uint8_t> bytes(size);
  std::uniform_int_distribution<int> pick(0, 5);
  for (auto& byte : bytes) {
    const int kind = pick(random);
    byte = static_cast<std::uint8_t>(kind <= 2 ? 0 : kind == 3 ? 1 : kind == 4 ? 2 : 0x80);
  }
  for (std::size_t at = 0; at + 2 < size; ++at)
    if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1) bytes[at + 2] = 2;
  return bytes;
}

// The search looks at many positions a step and at the last ones apart:
// every span of the lengths a packet's payload can have, from starts that
// fall at each place of a step, with one start code at every place in the
// span and straddling either end, and with none.
TEST(StartCodeSearchTest, FindsTheFirstStartCodeWhollyInsideTheSpanWhereverItLies) {
  std::mt19937 random(7);
  for (std::size_t length = 0; length <= 200; ++length) {
    for (std::size_t from = 0; from < 33; from += 3) {
      const std::size_t end = from + length;
      const std::vector<std::uint8_t> bytes = NearMisses(end + 8, random);
      ASSERT_EQ(UMC::FindStartCodePrefix(bytes.data(), from, end), end) << "none in " << from << "-" << end;
      for (std::size_t place = from >= 2 ? from - 2 : 0; place + 3 <= end + 2; ++place) {
        std::vector<std::uint8_t> marked = bytes;
        marked[place] = 0;
        marked[place + 1] = 0;
        marked[place + 2] = 1;
        ASSERT_EQ(UMC::FindStartCodePrefix(marked.data(), from, end), FirstStartCode(marked, from, end))
            << "a start code at " << place << " in " << from << "-" << end;
      }
    }
  }
}

// Of two start codes the first counts, 00 00 00 01 begins one byte in, and
// a search from inside a start code finds the next one.
TEST(StartCodeSearchTest, TheFirstOfTwoCountsAndALongerZeroRunBeginsBeforeTheOne) {
  std::mt19937 random(11);
  for (std::size_t first = 0; first < 70; ++first) {
    std::vector<std::uint8_t> bytes = NearMisses(120, random);
    bytes[first] = 0;
    bytes[first + 1] = 0;
    bytes[first + 2] = 0;
    bytes[first + 3] = 1;
    bytes[first + 9] = 0;
    bytes[first + 10] = 0;
    bytes[first + 11] = 1;
    EXPECT_EQ(UMC::FindStartCodePrefix(bytes.data(), 0, bytes.size()), FirstStartCode(bytes, 0, bytes.size()));
    EXPECT_EQ(UMC::FindStartCodePrefix(bytes.data(), first + 2, bytes.size()), first + 9) << first;
  }
}

}  // namespace
