/*
 * Drives one buffer through append, growth, prefix and clear, comparing size, capacity and bytes
 * after each step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TeskRemuxer/streams/CEsBuffer.h"

TEST(EsBufferTest, GrowsToTwiceTheNeedKeepingTheBytesAndPrefixes) {
  CEsBuffer buffer;
  EXPECT_EQ(buffer.Capacity(), 0x10000u);
  std::vector<std::uint8_t> first(0xF000);
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> second(0x2000, 0xAB);
  buffer.Append(first.data(), static_cast<std::uint32_t>(first.size()));
  buffer.Append(second.data(), static_cast<std::uint32_t>(second.size()));
  // The second append needs 0xF000 + 0x2000 = 0x11000 bytes, more than the initial 0x10000, so
  // capacity becomes twice that need, 0x22000.
  EXPECT_EQ(buffer.Capacity(), 2u * 0x11000u);
  ASSERT_EQ(buffer.Size(), 0x11000u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), buffer.Data()));
  EXPECT_EQ(buffer.Data()[0x10FFF], 0xAB);

  const std::uint8_t head[3] = {1, 2, 3};
  buffer.Prefix(head, 3);
  ASSERT_EQ(buffer.Size(), 0x11003u);
  EXPECT_EQ(buffer.Data()[2], 3);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), buffer.Data() + 3));

  // Clearing resets only the size; the grown allocation stays for reuse.
  buffer.Clear();
  EXPECT_EQ(buffer.Size(), 0u);
  EXPECT_EQ(buffer.Capacity(), 2u * 0x11000u);
}
