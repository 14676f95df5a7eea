/*
 * Tests how cached waveform points become drawable band outlines, from the arithmetic up to the
 * worker thread. The math tests call the free functions with small hand-made channels. The fixture
 * builds a real cache from a generated tone, and its items all share one cache reader and one
 * display cache, so whatever is rendered, directly or by the worker, is read back from that
 * display cache. The last tests cover the request queue and its shutdown, where Stop has to come
 * before the results are checked.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <thread>

#include "JovFilePlayer/timeline/waveform/CWaveformCacheResampler.h"
#include "JovFilePlayer/timeline/waveform/CWaveformCacheWriter.h"
#include "JovFilePlayer/timeline/waveform/WaveformResampleMath.h"
#include "WaveformTestMedia.h"
#include "platform/com/Result.h"
#include "support/MessageRecorder.h"
#include "support/StressRounds.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using Item = CWaveformCacheResampler::ResampleCacheItem;

// The threads of this process.
std::size_t ThreadCount() {
  std::size_t count = 0;
  // Linux lists one directory per live thread here, so the number of entries is the number of
  // threads.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

WAVEFORM_CHANNEL_DATA Channel(std::vector<std::int16_t> mins, std::vector<std::int16_t> maxs) {
  return WAVEFORM_CHANNEL_DATA{std::move(mins), std::move(maxs)};
}

TEST(WaveformResampleMathTest, SampleToPixelYSpansTheBand) {
  struct Case {
    std::int32_t top, height;
    std::int16_t value;
    std::int32_t y;
  };
  // Zero sits half the height below the top and full scale reaches the edges: with top 10 and
  // height 40, 16384 is half of the upper 20 pixels, giving 20. An odd height of 41 still ends at
  // 50, like 40, and a zero height puts both extremes on the top.
  const Case cases[] = {
      {10, 40, 32767, 10}, {10, 40, -32768, 50}, {10, 41, -32768, 50}, {10, 40, 0, 30},
      {10, 40, 16384, 20}, {10, 40, -16384, 40}, {0, 0, 32767, 0},     {0, 0, -32768, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SampleToPixelY(c.top, c.height, c.value), c.y) << c.height << " " << c.value;
}

TEST(WaveformResampleMathTest, BandsTakeTheirChannelsAsRouted) {
  const std::vector<WAVEFORM_CHANNEL_DATA> stereo = {Channel({-100, -300}, {200, 50}), Channel({-900, 0}, {10, 800})};
  std::vector<std::pair<std::int16_t, std::int16_t>> pairs;
  // Without a map, a single band takes the widest extremes over all channels and points: -900 from
  // the second channel and 800 from its other point. With two bands each channel keeps its own
  // pair.
  ASSERT_EQ(ComputeBandMinMax(nullptr, 1, stereo, pairs), S_OK);
  EXPECT_EQ(pairs, (std::vector<std::pair<std::int16_t, std::int16_t>>{{-900, 800}}));

  ASSERT_EQ(ComputeBandMinMax(nullptr, 2, stereo, pairs), S_OK);
  EXPECT_EQ(pairs, (std::vector<std::pair<std::int16_t, std::int16_t>>{{-300, 200}, {-900, 800}}));

  // Output 0 takes both channels (mean extremes), output 1 none.
  AUDIO_CHANNEL_MAP map{};
  map.mode = 1;
  map.channelCount = 2;
  // Bits 0 and 1 select channels 0 and 1. Their minima -300 and -900 average to -600, and their
  // maxima 200 and 800 to 500. The second output's bits stay zero from the initialisation, so it
  // gets a silent pair.
  map.sourceBits[0] = 0x3;
  ASSERT_EQ(ComputeBandMinMax(&map, 2, stereo, pairs), S_OK);
  EXPECT_EQ(pairs, (std::vector<std::pair<std::int16_t, std::int16_t>>{{-600, 500}, {0, 0}}));
  ASSERT_EQ(ComputeBandMinMax(&map, 1, stereo, pairs), S_OK);
  EXPECT_EQ(pairs, (std::vector<std::pair<std::int16_t, std::int16_t>>{{-600, 500}}));

  const std::vector<WAVEFORM_CHANNEL_DATA> mono = {Channel({-5}, {7})};
  // A band with no channel behind it is flat at zero rather than an error, but a third band is
  // refused.
  ASSERT_EQ(ComputeBandMinMax(nullptr, 2, mono, pairs), S_OK);
  EXPECT_EQ(pairs, (std::vector<std::pair<std::int16_t, std::int16_t>>{{-5, 7}, {0, 0}}));
  EXPECT_EQ(ComputeBandMinMax(nullptr, 3, mono, pairs), E_INVALIDARG);
}

TEST(WaveformResampleMathTest, ViewsThatCannotMoveThePointDrawNothing) {
  WaveformViewGeometry view;
  view.width = 1920;
  view.viewLength = 1000;
  view.rateNumerator = 30;
  EXPECT_TRUE(CanMapPixels(view));
  // The span is viewLength - 1, from the first frame to the last, so the right edge lands on frame
  // 999.
  EXPECT_EQ(PointIndexAtPixel(view, 1920), 3330);  // 100 x 999 / 30
  // Each round zeroes one field in a fresh copy, so a refusal can only come from that field.
  for (auto broken :
       {&WaveformViewGeometry::width, &WaveformViewGeometry::rateNumerator, &WaveformViewGeometry::rateDenominator}) {
    WaveformViewGeometry bad = view;
    bad.*broken = 0;
    EXPECT_FALSE(CanMapPixels(bad));
  }
  // One frame leaves a span of zero, so no pixel could move the point.
  view.viewLength = 1;
  EXPECT_FALSE(CanMapPixels(view));
}

class WaveformResamplerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring movie = platform::WideFromPath(folder_.File("clip.wav"));
    const auto pcm = MakeTonePcm16(8000, 2, 60.0);
    // The file holds bare PCM without a WAV header; the reader below is given the same samples
    // directly.
    WriteBytes(platform::PathFromWide(movie), pcm);
    auto reader = MakeReader(8000, 16, 2, pcm);
    CWaveformCacheWriter writer(nullptr, nullptr);
    HRESULT hr = writer.Create(movie, movie + L".ylfc", reader.Get(), nullptr);
    while (hr == E_ABORT) hr = writer.Resume(movie + L".ylfc", reader.Get(), nullptr);
    ASSERT_EQ(hr, S_OK);
    cacheReader_ = std::make_shared<CWaveformReader>(nullptr);
    ASSERT_TRUE(cacheReader_->Open(movie + L".ylfc"));
  }

  // Only the view length differs between items, so it alone tells one request from another. At 25
  // frames per second, one frame covers four cache points.
  std::shared_ptr<Item> MakeItem(std::int32_t viewLength) {
    auto item = std::make_shared<Item>();
    item->cacheReader = cacheReader_;
    item->displayCache = display_;
    item->bandCount = 2;
    item->firstX = 0;
    item->lastX = 99;
    item->width = 100;
    item->viewLength = viewLength;
    item->rateNumerator = 25;
    item->rateDenominator = 1;
    item->bandTops = {0, 50};
    item->bandHeight = 49;
    return item;
  }

  // Members are destroyed in reverse order, so the fixture lets go of the cache reader before the
  // folder that holds its file.
  TemporaryFolder folder_;
  std::shared_ptr<CWaveformReader> cacheReader_;
  std::shared_ptr<CWaveformDisplayCache> display_ = std::make_shared<CWaveformDisplayCache>();
};

TEST_F(WaveformResamplerTest, OnePairPerPointChangeAtTheColumnWhereItBegins) {
  // 1500 frames at 25/s over 100 pixels: about 60 points per column.
  CWaveformCacheResampler::ResampleItem(*MakeItem(1500));
  std::vector<WAVEFORM_BAND_POINTS> bands;
  display_->GetData(bands);
  ASSERT_EQ(bands.size(), 2u);
  ASSERT_EQ(bands[0].maxSide.size(), 100u);
  EXPECT_EQ(bands[0].maxSide[0].first, 0.0f);
  EXPECT_EQ(bands[0].maxSide[99].first, 99.0f);
  std::vector<WAVEFORM_CHANNEL_DATA> span;
  // Column 0 covers 14.99 frames, which is 59.96 points, rounded to 60. The loudest of these in
  // channel 1 must set the height of the second band's first column.
  ASSERT_TRUE(cacheReader_->GetData(0, static_cast<std::uint32_t>(std::llround(100 * 1499.0 / 100 / 25)), span));
  std::int16_t hi = -32768;
  for (auto v : span[1].maxValues) hi = std::max(hi, v);
  EXPECT_EQ(bands[1].maxSide[0].second, static_cast<float>(SampleToPixelY(50, 48, hi)));

  // Zoomed in: 10 frames (40 points) over 100 pixels, a point every 2.5 columns.
  CWaveformCacheResampler::ResampleItem(*MakeItem(11));
  display_->GetData(bands);
  EXPECT_GE(bands[0].maxSide.size(), 39u);
  EXPECT_LE(bands[0].maxSide.size(), 41u);

  // A view that cannot be mapped still replaces the earlier result: the band is there, but without
  // points.
  auto flat = MakeItem(1);
  CWaveformCacheResampler::ResampleItem(*flat);
  display_->GetData(bands);
  EXPECT_TRUE(bands[0].maxSide.empty());
}

TEST_F(WaveformResamplerTest, RenderedViewsAreNotQueuedAgainAndTheNewestRequestWins) {
  CWaveformCacheResampler resampler(nullptr);
  // Zero means the request was taken. No worker runs yet, so it just waits.
  EXPECT_EQ(resampler.Request(MakeItem(1000)), 0);
  EXPECT_EQ(resampler.Request(MakeItem(1500)), 0);  // replaces the waiting one
  resampler.Start(nullptr);
  // The request doubles as the poll: it returns nonzero once this view has been rendered. Until
  // then each try asks for the same view, so it cannot displace a different one.
  WaitFor([&] { return resampler.Request(MakeItem(1500)) != 0; });
  resampler.Stop();
  EXPECT_EQ(resampler.Request(MakeItem(1500)), 1);
  // The 1000 frame view is accepted as new, which shows that the last rendering was not the
  // replaced request.
  EXPECT_EQ(resampler.Request(MakeItem(1000)), 0);
  std::vector<WAVEFORM_BAND_POINTS> bands;
  display_->GetData(bands);
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[0].maxSide.size(), 100u);
}

TEST_F(WaveformResamplerTest, StopRacingRequestsLeavesNoWorkerAndNoLateNotice) {
  std::vector<RecordedMessage> messages;
  MessageRecorder bar(messages);
  std::size_t threads = 0;
  for (int round = 0; round < StressRounds(500); ++round) {
    CWaveformCacheResampler resampler(nullptr);
    resampler.Start(bar.Handle());
    std::thread requester([&] {
      for (int i = 0; i < 3; ++i) resampler.Request(MakeItem(100 + round % 7 + i));
    });
    // Odd rounds stop while the requester may still be sending, even rounds only after it has
    // finished. The second Stop in odd rounds must therefore be harmless, and the join has to come
    // before the resampler leaves scope, because the thread uses it by reference.
    if (round % 2) resampler.Stop();
    requester.join();
    resampler.Stop();
    // Once stopped, the worker has posted all it ever will.
    QCoreApplication::processEvents();
    // Everything posted so far has been delivered, so a higher count after the pause would mean a
    // notice posted after Stop.
    const std::size_t delivered = messages.size();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.size(), delivered) << "round " << round;
    // The baseline is taken after the first round, so a thread that outlives its first use is
    // counted on both sides; one left behind per round would show as growth.
    if (round == 0) threads = ThreadCount();
  }
  EXPECT_EQ(ThreadCount(), threads);
  // Without this, the comparisons above would also pass if no notice ever came.
  EXPECT_GT(messages.size(), 0u) << "some rounds rendered before their stop";
}

}  // namespace
