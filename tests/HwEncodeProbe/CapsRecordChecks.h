#pragma once
// What the checker tests expect of the records a probe copies out: for each
// codec either a record with the expected flags and a zeroed reserved area,
// or, for a codec without one, the caller's buffer left as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

struct CapsFlags {
  std::int32_t bFrames, interlaced, cabac, yuv422;
};

template <typename Record, typename Checker, typename Codec, std::size_t count>
void ExpectCapsRecords(Checker& checker, const std::pair<Codec, const std::optional<CapsFlags>*> (&codecs)[count]) {
  for (const auto& [codec, expected] : codecs) {
    Record record;
    std::memset(&record, 0xA5, sizeof record);
    EXPECT_EQ(checker.Has(codec), expected->has_value()) << static_cast<int>(codec);
    ASSERT_EQ(checker.CopyCaps(codec, &record), expected->has_value()) << static_cast<int>(codec);
    if (!expected->has_value()) {
      // A codec without a record leaves the caller's buffer as it was.
      for (const std::uint8_t byte : record.reserved) ASSERT_EQ(byte, 0xA5);
      EXPECT_EQ(record.bBFrames, static_cast<std::int32_t>(0xA5A5A5A5));
      continue;
    }
    const CapsFlags& flags = **expected;
    EXPECT_EQ(record.bBFrames, flags.bFrames) << static_cast<int>(codec);
    EXPECT_EQ(record.bInterlaced, flags.interlaced) << static_cast<int>(codec);
    EXPECT_EQ(record.bCabac, flags.cabac) << static_cast<int>(codec);
    EXPECT_EQ(record.bYuv422, flags.yuv422) << static_cast<int>(codec);
    for (const std::uint8_t byte : record.reserved) ASSERT_EQ(byte, 0);
  }
}
