// The MP4 demuxer's choice of the low-level reader's own audio decoders,
// end to end through the low-level reader: QuickTime files with big- and
// little-endian PCM and with IMA ADPCM, read at random positions against
// ffmpeg's decode of the same files.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "AudioFixtures.h"
#include "RovaReader/bridge/CMCLowLevelReader.h"
#include "platform/text/Utf.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

struct QuickTimeCase {
  const char* name;
  const char* codec;
  double minimumSnr;  // 0: bit for bit
};

class Mp4AudioDecoderTest : public testing::TestWithParam<QuickTimeCase> {};

double SnrOf(const Bytes& expected, const Bytes& actual) {
  double signal = 0;
  double noise = 0;
  for (size_t i = 0; i + 1 < std::min(expected.size(), actual.size()); i += 2) {
    const double wanted = static_cast<std::int16_t>(expected[i] | expected[i + 1] << 8);
    const double got = static_cast<std::int16_t>(actual[i] | actual[i + 1] << 8);
    signal += wanted * wanted;
    noise += (wanted - got) * (wanted - got);
  }
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

TEST_P(Mp4AudioDecoderTest, SamplesFollowFfmpegsDecode) {
  TemporaryFolder folder;
  const auto file = folder.File("clip.mov");
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=d=2:s=160x120:r=25", "-f", "lavfi", "-i",
                      "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):d=2:s=44100", "-c:v", "mpeg4", "-c:a",
                      GetParam().codec, file.string()}));
  const Bytes reference = FfmpegPcm(file, "s16le");
  ASSERT_FALSE(reference.empty());
  ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
  const std::wstring path = platform::Utf8ToWide(file.string());
  ASSERT_EQ(reader->Open(path.c_str(), 0, nullptr, nullptr), S_OK);
  ComPtr<IRovaAudioInfo> info;
  ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(info->GetBlockAlign(), 4);
  ASSERT_EQ(info->GetSamplesPerSec(), 44100);
  const INT64 frames = static_cast<INT64>(reference.size() / 4);
  std::mt19937 random(9);
  for (int i = 0; i < 10; ++i) {
    const INT64 position = static_cast<INT64>(random() % static_cast<std::uint32_t>(frames - 3000));
    const AudioRead read = ReadAudio(reader.Get(), position, 2000, 4);
    ASSERT_EQ(read.delivered, 2000) << position;
    const Bytes expected = FramesOf(reference, position, 2000, 4);
    if (GetParam().minimumSnr == 0) {
      EXPECT_EQ(read.bytes, expected) << position;
    } else {
      EXPECT_GT(SnrOf(expected, read.bytes), GetParam().minimumSnr) << position;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, Mp4AudioDecoderTest,
                         testing::Values(QuickTimeCase{"BigEndianPcm", "pcm_s16be", 0},
                                         QuickTimeCase{"LittleEndianPcm", "pcm_s16le", 0},
                                         QuickTimeCase{"ImaAdpcm", "adpcm_ima_wav", 30}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
