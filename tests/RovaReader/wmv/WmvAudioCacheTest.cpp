// The Windows Media reader's audio cache against a scripted decoder: sound
// lands where its time puts it, playback slides the cache without seeking,
// and no sample time, however far off, makes it write past its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RovaReader/wmv/WmvAudioCache.h"

namespace {

// Block times and seeks count 100 ns units while cache positions count sample frames, so the tests
// convert between them: 480 frames are a hundredth of a second, or 100,000 units.
constexpr std::uint64_t kUnitsPerSecond = 10'000'000;
constexpr INT64 kRate = WmvAudioCache::kRate;

// A decoder that hands out scripted blocks: each sample frame holds its own
// index, so where it lands shows in the cache.
class ScriptedSamples final : public WmvAudioSamples {
 public:
  struct Block {
    std::uint64_t time;  // 100 ns units
    INT64 firstValue;
    INT64 frames;
  };
  // Blocks are handed out in list order, whatever their times say, which lets a test script times
  // that jump back or far ahead.
  explicit ScriptedSamples(std::vector<Block> blocks) : blocks_(std::move(blocks)) {}

  HRESULT Seek(std::uint64_t time) override {
    seeks.push_back(time);
    if (FAILED(seekResult)) return seekResult;
    next_ = 0;
    while (next_ < blocks_.size() && blocks_[next_].time + kUnitsPerSecond / 10 <= time) ++next_;
    return S_OK;
  }
  HRESULT Next(std::uint64_t* time, std::span<const BYTE>* bytes) override {
    if (next_ >= blocks_.size()) return E_FAIL;
    const Block& block = blocks_[next_++];
    current_.clear();
    for (INT64 i = 0; i < block.frames; ++i) {
      const auto value = static_cast<std::uint32_t>(block.firstValue + i);
      for (int b = 0; b < 4; ++b) current_.push_back(static_cast<BYTE>(value >> (8 * b)));
    }
    *time = block.time;
    *bytes = current_;
    return S_OK;
  }

  std::vector<std::uint64_t> seeks;
  HRESULT seekResult = S_OK;

 private:
  std::vector<Block> blocks_;
  std::size_t next_ = 0;
  std::vector<BYTE> current_;
};

// Contiguous tenth-of-a-second blocks over seconds, values counting frames.
std::vector<ScriptedSamples::Block> Steady(int seconds) {
  std::vector<ScriptedSamples::Block> blocks;
  // Block 90 of Steady(20) starts at 9 s and its first value is 9 * kRate, so a frame's value
  // equals its position in the sound.
  for (INT64 i = 0; i < seconds * 10; ++i)
    blocks.push_back({static_cast<std::uint64_t>(i) * kUnitsPerSecond / 10, i * kRate / 10, kRate / 10});
  return blocks;
}

std::uint32_t FrameValue(const std::vector<BYTE>& out, INT frame) {
  const BYTE* p = &out[static_cast<std::size_t>(frame) * 4];
  // The top byte is widened to unsigned before the shift, because as a promoted int it could reach
  // the sign bit.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct Read {
  HRESULT result;
  INT delivered;
  std::vector<BYTE> out;
};

Read ReadThrough(WmvAudioCache& cache, WmvAudioSamples& source, INT64 position, INT count) {
  Read read{S_OK, 0, std::vector<BYTE>(static_cast<std::size_t>(count) * 4, 0xEE)};
  read.result = cache.Read(position, read.out.data(), count, &read.delivered, true);
  if (FAILED(read.result)) {
    (void)cache.Fill(position, count, source);
    read.result = cache.Read(position, read.out.data(), count, &read.delivered, false);
  }
  return read;
}

TEST(WmvAudioCache, PlaybackSlidesWithoutSeekingAndKeepsTheSound) {
  WmvAudioCache cache;
  ScriptedSamples source(Steady(20));
  // Fifteen seconds is far more than the four a fill holds after a jump, so the cache has to be
  // refilled several times along the way.
  for (INT64 position = 0; position < 15 * kRate; position += 4800) {
    const Read read = ReadThrough(cache, source, position, 4800);
    ASSERT_EQ(read.result, S_OK) << position;
    ASSERT_EQ(read.delivered, 4800);
    ASSERT_EQ(FrameValue(read.out, 0), position);
    ASSERT_EQ(FrameValue(read.out, 4799), position + 4799);
  }
  // The one seek belongs to the first fill; every later fill must carry on from where the decoder
  // stands.
  EXPECT_EQ(source.seeks, std::vector<std::uint64_t>{0});
}

TEST(WmvAudioCache, TheLastSoundIsNotSlidAway) {
  // Sound from a tenth of a second to 12.05 seconds, read in order.
  std::vector<ScriptedSamples::Block> blocks;
  // Block 120 starts at 12 s and is half as long as the others, so the sound ends in the middle of
  // the final 4800-frame request.
  for (INT64 i = 1; i <= 120; ++i)
    blocks.push_back(
        {static_cast<std::uint64_t>(i) * kUnitsPerSecond / 10, i * kRate / 10, i == 120 ? kRate / 20 : kRate / 10});
  WmvAudioCache cache;
  ScriptedSamples source(blocks);
  const INT64 last = 12 * kRate + kRate / 20;
  for (INT64 position = 4800; position < last; position += 4800) {
    const Read read = ReadThrough(cache, source, position, 4800);
    ASSERT_EQ(FrameValue(read.out, 0), position) << position;
    // The last request, at 12 s, gets only the remaining 2400 frames. Its first frame must still
    // be cached although the decoder has nothing more to give.
    ASSERT_EQ(read.delivered, static_cast<INT>(std::min<INT64>(4800, last - position))) << position;
  }
}

TEST(WmvAudioCache, AJumpSeeksASecondEarlierAndHoldsFourSeconds) {
  WmvAudioCache cache;
  ScriptedSamples source(Steady(20));
  const Read read = ReadThrough(cache, source, 10 * kRate, 480);
  EXPECT_EQ(read.result, S_OK);
  EXPECT_EQ(FrameValue(read.out, 0), 10 * kRate);
  EXPECT_EQ(source.seeks, std::vector<std::uint64_t>{9 * kUnitsPerSecond});
  // The second before the request stays cached too, so the four seconds run from 9 s to 13 s.
  EXPECT_EQ(cache.Start(), 9 * kRate);
  EXPECT_EQ(cache.End(), 13 * kRate);
}

TEST(WmvAudioCache, AFailedSeekIsReturnedAndFillsNothing) {
  WmvAudioCache cache;
  ScriptedSamples source(Steady(20));
  ASSERT_EQ(cache.Fill(0, 480, source), S_OK);
  source.seekResult = E_UNEXPECTED;
  // The decoder stays where the first fill left it: reading on from there
  // would fill the cache with sound from before the jump.
  EXPECT_EQ(cache.Fill(10 * kRate, 480, source), E_UNEXPECTED);
  EXPECT_EQ(cache.Start(), -1);
  EXPECT_EQ(cache.End(), -1);
}

TEST(WmvAudioCache, SmallTimeStampWobbleStaysContiguous) {
  WmvAudioCache cache;
  // The second block claims to start 40 frames late.
  ScriptedSamples source({{0, 0, 4800}, {(4800 + 40) * kUnitsPerSecond / kRate, 4800, 4800}});
  const Read read = ReadThrough(cache, source, 0, 9600);
  // Joined end to end the blocks make exactly 9600 frames. Placed by its time stamp, the second
  // would leave about 40 frames of silence after frame 4799.
  EXPECT_EQ(read.delivered, 9600);
  EXPECT_EQ(FrameValue(read.out, 4800), 4800u);
  EXPECT_EQ(FrameValue(read.out, 9599), 9599u);
}

TEST(WmvAudioCache, SoundThatStartsInsideARequestFollowsSilence) {
  WmvAudioCache cache;
  ScriptedSamples source({{kUnitsPerSecond / 100, 1000, 4800}});
  const Read read = ReadThrough(cache, source, 0, 960);
  // S_FALSE marks a request partly filled with silence. The silent frames still count as
  // delivered, and the block's first value appears at frame 480, a hundredth of a second in.
  EXPECT_EQ(read.result, S_FALSE);
  EXPECT_EQ(read.delivered, 960);
  EXPECT_EQ(FrameValue(read.out, 479), 0u);
  EXPECT_EQ(FrameValue(read.out, 480), 1000u);
}

// Sample times from a damaged or hostile file: the cache never writes past
// its end (AddressSanitizer watches), keeps what it filled, and answers.
struct HostileCase {
  const char* name;
  std::vector<ScriptedSamples::Block> blocks;
  // The frame just past the last one kept after a single Fill at position 0.
  INT64 expectedEnd;
};

// A block too far ahead or before the start is dropped and leaves the end alone, while one that
// crosses the capacity is cut there. A jump back inside moves the end back: a quarter second
// placed at 0.5 s ends at 0.75 s, and the older sound beyond it is gone.
const HostileCase kHostile[] = {
    {"GapPastTheCache", {{0, 0, kRate}, {60 * kUnitsPerSecond, 7, kRate}}, kRate},
    {"BlockOverTheEnd",
     {{0, 0, kRate}, {47 * kUnitsPerSecond + kUnitsPerSecond / 2, 7, kRate}},
     WmvAudioCache::kCapacityFrames},
    {"JumpBeforeTheStart", {{2 * kUnitsPerSecond, 0, kRate}, {kUnitsPerSecond, 7, kRate}}, 3 * kRate},
    {"JumpBackInside", {{0, 0, kRate}, {kUnitsPerSecond / 2, 7, kRate / 4}}, kRate / 2 + kRate / 4},
    {"TimeAtTheEndOfTime", {{0, 0, kRate}, {~std::uint64_t{0}, 7, kRate}}, kRate},
    {"HugeBlock", {{0, 0, 60 * kRate}}, WmvAudioCache::kCapacityFrames},
};

class WmvAudioCacheHostileTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(WmvAudioCacheHostileTest, StaysInsideItsBuffer) {
  WmvAudioCache cache;
  ScriptedSamples source(GetParam().blocks);
  (void)cache.Fill(0, 480, source);
  EXPECT_EQ(cache.End(), GetParam().expectedEnd);
  EXPECT_LE(cache.End() - cache.Start(), WmvAudioCache::kCapacityFrames);
  std::vector<BYTE> out(480 * 4);
  INT delivered = 0;
  EXPECT_TRUE(SUCCEEDED(cache.Read(cache.End() - 10, out.data(), 480, &delivered, false)));
  EXPECT_EQ(delivered, 10);
}

INSTANTIATE_TEST_SUITE_P(Times, WmvAudioCacheHostileTest, ::testing::ValuesIn(kHostile),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
