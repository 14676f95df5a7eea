// The read cache the audio readers share: copies inside it, refills on a
// miss, the end of the audio, and a failed refill that must not leave the
// old frames standing for another position.

#include <gtest/gtest.h>

#include "RovaReader/audio/AudioSampleCache.h"

namespace {

constexpr INT kBlockAlign = 2;

// Fills frames [position, position + 100) with the frame's index, below
// `end`; counts its calls and, while `failing` is set, fails before it
// touches the cache.
struct CountingRefill {
  AudioSampleCache& cache;
  INT64 end = 1000;
  int calls = 0;
  bool failing = false;

  HRESULT operator()(INT64 position, INT) {
    ++calls;
    if (failing) return E_FAIL;
    const INT64 frames = std::min<INT64>(100, end - position);
    BYTE* bytes = cache.Prepare(static_cast<size_t>(frames) * kBlockAlign);
    for (INT64 i = 0; i < frames; ++i) {
      bytes[2 * i] = static_cast<BYTE>(position + i);
      bytes[2 * i + 1] = static_cast<BYTE>((position + i) >> 8);
    }
    cache.Fill(position, static_cast<size_t>(frames) * kBlockAlign);
    return S_OK;
  }
};

std::vector<BYTE> Serve(AudioSampleCache& cache, CountingRefill& refill, INT64 position, INT count, HRESULT* result,
                        INT* delivered) {
  std::vector<BYTE> buffer(static_cast<size_t>(count) * kBlockAlign);
  *delivered = 0;
  *result = cache.Serve(position, buffer.data(), count, delivered, std::ref(refill));
  return buffer;
}

TEST(AudioSampleCacheTest, ServesAcrossRefillsUntilTheEnd) {
  AudioSampleCache cache(kBlockAlign);
  CountingRefill refill{cache};
  HRESULT result = E_FAIL;
  INT delivered = 0;
  const auto bytes = Serve(cache, refill, 950, 80, &result, &delivered);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(delivered, 50);
  EXPECT_EQ(bytes[0], static_cast<BYTE>(950));
  EXPECT_EQ(bytes[2 * 49], static_cast<BYTE>(999));
  EXPECT_EQ(refill.calls, 2);  // the fill, and the one that found the end
  Serve(cache, refill, 0, 150, &result, &delivered);
  EXPECT_EQ(refill.calls, 4);
  Serve(cache, refill, 120, 10, &result, &delivered);
  EXPECT_EQ(refill.calls, 4);  // inside the cache
}

TEST(AudioSampleCacheTest, FailedRefillLeavesNothingCached) {
  AudioSampleCache cache(kBlockAlign);
  CountingRefill refill{cache};
  HRESULT result = E_FAIL;
  INT delivered = 0;
  Serve(cache, refill, 0, 10, &result, &delivered);
  refill.failing = true;
  Serve(cache, refill, 500, 10, &result, &delivered);
  EXPECT_EQ(result, E_FAIL);
  EXPECT_FALSE(cache.Holds(0));
  EXPECT_FALSE(cache.Holds(500));
  refill.failing = false;
  const auto bytes = Serve(cache, refill, 500, 1, &result, &delivered);
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(bytes[0] | bytes[1] << 8, 500);
}

}  // namespace
