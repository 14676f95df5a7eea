#include <gtest/gtest.h>

#include <random>

#include "JovFilePlayer/timeline/waveform/CWaveformCacheWriter.h"
#include "JovFilePlayer/timeline/waveform/CWaveformReader.h"
#include "JovFilePlayer/timeline/waveform/WaveformCacheCheck.h"
#include "WaveformTestMedia.h"
#include "platform/com/Result.h"
#include "support/TemporaryFolder.h"

namespace {

// Caches lie beside movies where anyone may put a file: the check and the
// reader must take any bytes without reading past them or sizing buffers
// from them.
TEST(WaveformCacheFuzzTest, MutatedCachesAreCheckedAndReadWithinBounds) {
  TemporaryFolder folder;
  const std::wstring movie = platform::WideFromPath(folder.File("clip.wav"));
  const std::wstring cache = movie + L".ylfc";
  const auto pcm = MakeTonePcm16(8000, 3, 25.0);
  WriteBytes(platform::PathFromWide(movie), pcm);
  auto reader = MakeReader(8000, 16, 3, pcm);
  CWaveformCacheWriter writer(nullptr, nullptr);
  HRESULT hr = writer.Create(movie, cache, reader.Get(), nullptr);
  while (hr == E_ABORT) hr = writer.Resume(cache, reader.Get(), nullptr);
  ASSERT_EQ(hr, S_OK);
  const auto good = ReadBytes(platform::PathFromWide(cache));

  std::mt19937 random(79);
  int accepted = 0;
  for (int round = 0; round < 400; ++round) {
    auto bytes = good;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      switch (random() % 4) {
        case 0:  // a header byte
          bytes[random() % 116] = static_cast<std::uint8_t>(random());
          break;
        case 1:  // a chunk header byte
          bytes[116 + (random() % 3) * (64 + 3 * 4000) + random() % 64] = static_cast<std::uint8_t>(random());
          break;
        case 2:
          bytes.resize(random() % bytes.size());
          break;
        default:
          bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
          break;
      }
      if (bytes.empty()) break;
    }
    WriteBytes(platform::PathFromWide(cache), bytes);
    bool growing = false;
    if (CheckWaveformCacheFile(nullptr, movie, reader.Get(), cache, growing)) ++accepted;
    CWaveformReader cacheReader(nullptr);
    if (!cacheReader.Open(cache)) continue;
    std::vector<WAVEFORM_CHANNEL_DATA> data;
    (void)cacheReader.GetData(static_cast<std::uint32_t>(random() % 3000), 1500, data);
    const auto header = cacheReader.GetHeader();
    ASSERT_TRUE(header);
    EXPECT_LE(header->channels, 32u);
    for (const auto& channel : data) EXPECT_EQ(channel.minValues.size(), 1500u);
  }
  // Body bytes changed in place keep a cache valid; the rest is refused.
  EXPECT_LT(accepted, 400);
}

}  // namespace
