#include "RovaTool/converters/RowBlender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct WeightCase {
  INT64 sincePrevious;
  INT64 untilNext;
};

// Weights of real rate pairs (25 to 30, 24 to 60, 30000/1001 to 25) and the
// extremes; thirds and sixths are not whole in any binary fraction.
constexpr WeightCase kWeights[] = {
    {1, 1}, {1, 3}, {3, 1}, {1, 2}, {2, 1}, {1, 5}, {5, 1}, {2, 3}, {179100, 721800}, {1, 999999}, {999999, 1},
};

// floor((previous * untilNext + next * sincePrevious) / span) and whether the
// exact blend lies so close below the next whole level that a fixed-point
// result may reach it.
struct Exact {
  std::int64_t level;
  bool nearNext;
};

Exact ExactBlend(std::int64_t previous, std::int64_t next, const WeightCase& w, std::int64_t closeness) {
  const std::int64_t span = w.sincePrevious + w.untilNext;
  const __int128 numerator = __int128{previous} * w.untilNext + __int128{next} * w.sincePrevious;
  const auto level = static_cast<std::int64_t>(numerator / span);
  const __int128 rest = numerator - __int128{level} * span;
  return {level, rest * closeness >= __int128{span} * (closeness - 1)};
}

// Every pair of 8-bit samples, in one row long enough for the wide loop and
// an odd tail: each result is the exact blend cut toward zero, or one level
// above it only where the exact blend lies within 1/64 of that level.
TEST(RowBlender, ByteBlendsCutTheExactBlendTowardZero) {
  constexpr std::size_t kSamples = 256 * 256 + 7;
  std::vector<BYTE> previous(kSamples), next(kSamples), output(kSamples), copy(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) {
    previous[i] = BYTE(i % 256);
    next[i] = BYTE(i / 256 % 256);
  }
  RowBlender blender(INT(kSamples), false);
  for (const auto& w : kWeights) {
    SCOPED_TRACE(testing::Message() << w.sincePrevious << "/" << w.untilNext);
    blender.SetWeight(w.sincePrevious, w.untilNext);
    blender.BlendCopying(previous.data(), next.data(), output.data(), copy.data());
    EXPECT_EQ(copy, next);
    int misses = 0;
    for (std::size_t i = 0; i < kSamples && misses < 5; ++i) {
      const Exact exact = ExactBlend(previous[i], next[i], w, 64);
      const bool ok = output[i] == exact.level || (exact.nearNext && output[i] == exact.level + 1);
      if (!ok) {
        ++misses;
        ADD_FAILURE() << int(previous[i]) << " to " << int(next[i]) << " gave " << int(output[i]) << ", exact "
                      << exact.level;
      }
    }
    std::vector<BYTE> plain(kSamples);
    blender.Blend(previous.data(), next.data(), plain.data());
    EXPECT_EQ(plain, output) << "a blend is the same with or without the copy";
  }
}

// 16-bit samples across their range, extremes included.
TEST(RowBlender, WordBlendsCutTheExactBlendTowardZero) {
  std::vector<WORD> previous, next;
  for (int a = 0; a < 65536; a += 4093) {
    for (int b : {0, 1, 2, 3, 255, 256, 1023, 4096, 32767, 32768, 65533, 65534, 65535}) {
      previous.push_back(WORD(a));
      next.push_back(WORD(b));
      previous.push_back(WORD(b));
      next.push_back(WORD(a));
    }
  }
  previous.push_back(65535);
  next.push_back(65535);
  std::vector<WORD> output(previous.size()), copy(previous.size());
  RowBlender blender(INT(previous.size()), true);
  for (const auto& w : kWeights) {
    SCOPED_TRACE(testing::Message() << w.sincePrevious << "/" << w.untilNext);
    blender.SetWeight(w.sincePrevious, w.untilNext);
    blender.BlendCopying(reinterpret_cast<const BYTE*>(previous.data()), reinterpret_cast<const BYTE*>(next.data()),
                         reinterpret_cast<BYTE*>(output.data()), reinterpret_cast<BYTE*>(copy.data()));
    EXPECT_EQ(copy, next);
    for (std::size_t i = 0; i < output.size(); ++i) {
      const Exact exact = ExactBlend(previous[i], next[i], w, 1024);
      EXPECT_TRUE(output[i] == exact.level || (exact.nearNext && output[i] == exact.level + 1))
          << previous[i] << " to " << next[i] << " gave " << output[i] << ", exact " << exact.level;
    }
  }
}

}  // namespace
