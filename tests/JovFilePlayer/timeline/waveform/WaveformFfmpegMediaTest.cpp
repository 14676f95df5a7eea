/*
 * Checks cached waveform points against ffmpeg's own decoding for four sample encodings. For each
 * codec, ffmpeg writes a 25 second stereo tone and decodes it again to 16-bit PCM, while the cache
 * writer builds its cache from the same movie through the reader. The finished cache is then
 * opened by itself, and its minima and maxima are compared with extremes computed directly from
 * the PCM.
 */
#include <gtest/gtest.h>

#include "JovFilePlayer/timeline/waveform/CWaveformCacheWriter.h"
#include "JovFilePlayer/timeline/waveform/CWaveformReader.h"
#include "RovaReader.h"
#include "WaveformTestMedia.h"
#include "platform/com/Result.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// Movies made by ffmpeg, read through the reader engine; the expected points
// come from the 16-bit PCM ffmpeg decodes from the same file.
class WaveformFfmpegMediaTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::vector<std::uint8_t> Decode16(const std::string& path) {
    // The final dash sends headerless interleaved samples to standard output, so byte 0 belongs to
    // the first sample. EXPECT is used because gtest's ASSERT macros need a function that returns
    // void.
    const ProgramResult decoded =
        RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-acodec", "pcm_s16le", "-"});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.errors;
    return std::vector<std::uint8_t>(decoded.output.begin(), decoded.output.end());
  }

  TemporaryFolder folder_;
};

TEST_P(WaveformFfmpegMediaTest, PointsAreWindowExtremesOfTheDecodedPcm) {
  const std::string codec = GetParam();
  const std::string movie = folder_.File("Müller " + codec + ".wav").string();
  const int rate = codec == "pcm_s16le" ? 44100 : 22050;
  ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                        "sine=frequency=300:sample_rate=" + std::to_string(rate) + ":duration=25", "-af", "volume=0.9",
                        "-ac", "2", "-acodec", codec, movie})
                .exitCode,
            0);
  const std::vector<std::uint8_t> pcm = Decode16(movie);
  const std::wstring moviePath = platform::WideFromPath(movie);
  const std::wstring cachePath = moviePath + L".ylfc";

  platform::ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(reader->Open(moviePath.c_str(), 0, nullptr, nullptr), S_OK);
  CWaveformCacheWriter writer(nullptr, nullptr);
  // E_ABORT leaves a build that Resume can carry on from the same cache path. Any other result
  // ends the loop, and only S_OK passes.
  HRESULT hr = writer.Create(moviePath, cachePath, reader.Get(), nullptr);
  while (hr == E_ABORT) hr = writer.Resume(cachePath, reader.Get(), nullptr);
  ASSERT_EQ(hr, S_OK);

  const auto file = ReadBytes(platform::PathFromWide(cachePath));
  const WAVEFORM_CACHE_HEADER header = ParseHeader(file.data());
  EXPECT_EQ(header.samplesPerSec, static_cast<std::uint32_t>(rate));
  // 25 seconds at 100 points per second.
  EXPECT_EQ(header.totalPoints, 2500u);
  EXPECT_EQ(header.completedChunks, 3u);
  if (rate == 44100) {
    EXPECT_EQ(file.size(), 20308u);
  }
  const std::uint32_t bits = codec == "pcm_u8" ? 8 : codec == "pcm_s24le" ? 24 : codec == "pcm_f32le" ? 32 : 16;
  EXPECT_EQ(header.bitsPerSample, bits);

  // Other widths than 16 bits reach 16 bits by their own rule, not by
  // ffmpeg's: within a step of the 8-bit grid.
  const int tolerance = bits == 16 ? 0 : bits == 8 ? 257 : 1;
  CWaveformReader cacheReader(nullptr);
  ASSERT_TRUE(cacheReader.Open(cachePath));
  std::vector<WAVEFORM_CHANNEL_DATA> data;
  ASSERT_TRUE(cacheReader.GetData(0, 2500, data));
  const double step = rate / 100.0;
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t j = 0; j < 2500; j += 7) {
      // At 22050 Hz a step is 220.5 frames, so point 7 starts at 1543.5, cut to 1543, and covers
      // 220 frames. Multiplying afresh for each point keeps the half frames from adding up to a
      // drift. The last point compared, 2499, ends just before frame 551249, within the 551250
      // decoded.
      const auto start = static_cast<std::size_t>(static_cast<double>(j) * step);
      int lo = 32767, hi = -32768;
      for (std::size_t s = start; s < start + static_cast<std::size_t>(step); ++s) {
        // Two channels of two bytes make four bytes per frame: frame 10 of channel 1 starts at
        // byte 42.
        const int v = Int16At(pcm, (s * 2 + c) * 2);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      ASSERT_NEAR(data[c].minValues[j], lo, tolerance) << codec << " channel " << c << " point " << j;
      ASSERT_NEAR(data[c].maxValues[j], hi, tolerance) << codec << " channel " << c << " point " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, WaveformFfmpegMediaTest,
                         ::testing::Values("pcm_s16le", "pcm_u8", "pcm_s24le", "pcm_f32le"));

}  // namespace
