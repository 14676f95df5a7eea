/*
 * Checks how the elementary stream buffer manages its memory: when it grows, when it takes over a
 * caller's array instead of copying, and which array it gives back. Array addresses are compared
 * to tell a takeover from a copy, as the bytes alone would look the same.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TeskRemuxer/streams/CEsBuffer.h"

TEST(EsBufferTest, GrowsToTwiceTheNeedKeepingTheBytesAndPrefixes) {
  CEsBuffer buffer;
  EXPECT_EQ(buffer.Capacity(), 0x10000u);
  std::vector<std::uint8_t> first(0xF000);
  // The pattern changes from byte to byte, so bytes moved to a wrong place while growing would
  // show.
  for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> second(0x2000, 0xAB);
  buffer.Append(first.data(), static_cast<std::uint32_t>(first.size()));
  // 0xF000 + 0x2000 = 0x11000 bytes exceed the initial 0x10000, so this append must grow the
  // buffer, to 0x22000.
  buffer.Append(second.data(), static_cast<std::uint32_t>(second.size()));
  EXPECT_EQ(buffer.Capacity(), 2u * 0x11000u);
  ASSERT_EQ(buffer.Size(), 0x11000u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), buffer.Data()));
  EXPECT_EQ(buffer.Data()[0x10FFF], 0xAB);

  const std::uint8_t head[3] = {1, 2, 3};
  buffer.Prefix(head, 3);
  ASSERT_EQ(buffer.Size(), 0x11003u);
  EXPECT_EQ(buffer.Data()[2], 3);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), buffer.Data() + 3));

  buffer.Clear();
  EXPECT_EQ(buffer.Size(), 0u);
  // Clearing drops the bytes but keeps the grown array for the next unit.
  EXPECT_EQ(buffer.Capacity(), 2u * 0x11000u);
}

TEST(EsBufferTest, AnAdoptedUnitIsTakenOverWhenNothingIsCollectedAndCopiedBehindOtherwise) {
  CEsBuffer buffer;
  std::vector<std::uint8_t> unit(0x30000, 0x5A);
  const std::uint8_t* array = unit.data();
  buffer.Adopt(std::move(unit));
  EXPECT_EQ(buffer.Data(), array);  // no copy
  ASSERT_EQ(buffer.Size(), 0x30000u);

  // The buffer now holds bytes, so these three go behind them, at 0x30000 to 0x30002.
  buffer.Adopt(std::vector<std::uint8_t>{1, 2, 3});
  ASSERT_EQ(buffer.Size(), 0x30003u);
  EXPECT_EQ(buffer.Data()[0x2FFFF], 0x5A);
  EXPECT_EQ(buffer.Data()[0x30002], 3);

  buffer.Clear();
  // An empty unit leaves the buffer empty.
  buffer.Adopt({});
  EXPECT_EQ(buffer.Size(), 0u);
  const std::uint8_t head[2] = {7, 8};
  buffer.Prefix(head, 2);
  // Prefixed bytes count as collected too: the unit must follow 7 and 8, not replace them.
  buffer.Adopt(std::vector<std::uint8_t>{9});
  ASSERT_EQ(buffer.Size(), 3u);
  EXPECT_EQ(buffer.Data()[0], 7);
  EXPECT_EQ(buffer.Data()[2], 9);
}

// The array the buffer lets go, for the next unit to be read into: its own
// former one when it takes a unit's over, the unit's once it copied it.
TEST(EsBufferTest, AnAdoptedUnitHandsBackTheArrayLetGo) {
  CEsBuffer buffer;
  const std::uint8_t* initial = buffer.Data();
  std::vector<std::uint8_t> unit(0x100, 1);
  const std::uint8_t* unitArray = unit.data();
  std::vector<std::uint8_t> back = buffer.Adopt(std::move(unit));
  EXPECT_EQ(back.data(), initial);
  EXPECT_EQ(buffer.Data(), unitArray);

  std::vector<std::uint8_t> behind(0x10, 2);
  const std::uint8_t* behindArray = behind.data();
  back = buffer.Adopt(std::move(behind));
  EXPECT_EQ(back.data(), behindArray);
  // The array comes back at its full size, not emptied; its 0x10 bytes were added to the 0x100
  // held.
  EXPECT_EQ(back.size(), 0x10u);
  EXPECT_EQ(buffer.Size(), 0x110u);
}
