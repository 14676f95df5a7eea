// The MP4 demuxer's choice of the low-level reader's own audio decoders,
// end to end through the low-level reader: QuickTime files with big- and
// little-endian PCM and with IMA ADPCM, read at random positions against
// ffmpeg's decode of the same files, and AAC in the sample width its sample
// entry states and in the channels its configuration describes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Compares the 16-bit samples over the length both runs share. Holding the noise at 1.0 or more
// keeps equal runs from dividing by zero.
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

// Opens the file once and reads from ten random places, so that each read makes the same reader
// seek and the result must not depend on the read before it.
TEST_P(Mp4AudioDecoderTest, SamplesFollowFfmpegsDecode) {
  TemporaryFolder folder;
  const auto file = folder.File("clip.mov");
  // The two channels differ in pitch and level, so swapped channels would show up in the
  // comparison.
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
  // Two channels of 16 bits make 4 bytes. This holds for ADPCM as well, since the reader reports
  // the decoded format and not the coded one.
  ASSERT_EQ(info->GetBlockAlign(), 4);
  ASSERT_EQ(info->GetSamplesPerSec(), 44100);
  const INT64 frames = static_cast<INT64>(reference.size() / 4);
  std::mt19937 random(9);
  for (int i = 0; i < 10; ++i) {
    // Stopping 3000 frames before the end leaves room for the 2000 read, and the fixed seed
    // repeats the same positions on each run.
    const INT64 position = static_cast<INT64>(random() % static_cast<std::uint32_t>(frames - 3000));
    const AudioRead read = ReadAudio(reader.Get(), position, 2000, 4);
    ASSERT_EQ(read.delivered, 2000) << position;
    const Bytes expected = FramesOf(reference, position, 2000, 4);
    // PCM needs only its bytes put in order, so it must match exactly. ADPCM is held to a ratio,
    // because its step rounding differs from ffmpeg's.
    if (GetParam().minimumSnr == 0) {
      EXPECT_EQ(read.bytes, expected) << position;
    } else {
      EXPECT_GT(SnrOf(expected, read.bytes), GetParam().minimumSnr) << position;
    }
  }
}

// The case name becomes part of the test name, where GoogleTest allows no spaces or punctuation
// such as hyphens.
INSTANTIATE_TEST_SUITE_P(Codecs, Mp4AudioDecoderTest,
                         testing::Values(QuickTimeCase{"BigEndianPcm", "pcm_s16be", 0},
                                         QuickTimeCase{"LittleEndianPcm", "pcm_s16le", 0},
                                         QuickTimeCase{"ImaAdpcm", "adpcm_ima_wav", 30}),
                         [](const auto& test) { return std::string(test.param.name); });

struct AacWidthCase {
  const char* name;
  std::uint16_t bits;
  const char* ffmpegFormat;
  INT channels;
};

class Mp4AacWidthTest : public testing::TestWithParam<AacWidthCase> {};

// Sets the sample size of the file's 'mp4a' sample entry, which ffmpeg
// always writes as 16.
void SetAacSampleSize(const std::filesystem::path& file, std::uint16_t bits) {
  Bytes bytes = ReadBytes(file);
  // The array also holds a terminating zero, so the search ends at tag + 4 to match the four
  // letters alone.
  const char tag[] = "mp4a";
  const auto entry = std::search(bytes.begin(), bytes.end(), tag, tag + 4);
  ASSERT_NE(entry, bytes.end());
  // Type, 6 reserved bytes, data reference, version, revision, vendor, channels.
  const auto size = entry + 4 + 6 + 2 + 2 + 2 + 4 + 2;
  // The sample size lies 4+6+2+2+2+4+2 = 22 bytes after the start of the type, high byte first.
  // Finding ffmpeg's 16 there confirms the place before it is overwritten.
  ASSERT_EQ(size[0] << 8 | size[1], 16);
  size[0] = static_cast<std::uint8_t>(bits >> 8);
  size[1] = static_cast<std::uint8_t>(bits);
  // Two bytes are replaced and none added, so the box sizes and chunk offsets in the file still
  // hold.
  WriteBytes(file, bytes);
}

// Changes the stated width, reads the whole sound in order from frame 0, and compares it with
// ffmpeg's output in the matching sample format.
TEST_P(Mp4AacWidthTest, SoundReadFromTheStartIsFfmpegsDecodeInThatWidth) {
  TemporaryFolder folder;
  const auto file = folder.File("clip.mp4");
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc=d=2:s=160x120:r=25", "-f", "lavfi", "-i",
                      GetParam().channels == 2 ? "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):d=2:s=48000"
                                               : "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t)|0.3*sin(2*PI*50*t):"
                                                 "d=2:s=48000",
                      "-c:v", "mpeg4", "-c:a", "aac", file.string()}));
  // This has to come before the reader opens the file, since the width it reports is taken from
  // the sample entry.
  SetAacSampleSize(file, GetParam().bits);
  const Bytes reference = FfmpegPcm(file, GetParam().ffmpegFormat);
  ASSERT_FALSE(reference.empty());
  ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
  const std::wstring path = platform::Utf8ToWide(file.string());
  ASSERT_EQ(reader->Open(path.c_str(), 0, nullptr, nullptr), S_OK);
  ComPtr<IRovaAudioInfo> info;
  ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(info->GetBitsPerSample(), GetParam().bits);
  const INT blockAlign = info->GetBlockAlign();
  // Stereo at 24 bits gives 2 * 3 = 6 bytes, so the samples are packed and not widened to four
  // bytes.
  ASSERT_EQ(blockAlign, GetParam().channels * (GetParam().bits / 8));
  INT64 length = 0;
  ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
  Bytes all;
  // Each read starts where the last one ended, and the final one is cut to what remains: a length
  // of 10000 would be read as 4000, 4000 and 2000.
  for (INT64 position = 0; position < length; position += 4000) {
    const INT count = static_cast<INT>(std::min<INT64>(4000, length - position));
    const AudioRead read = ReadAudio(reader.Get(), position, count, blockAlign);
    ASSERT_EQ(read.delivered, count) << position;
    all.insert(all.end(), read.bytes.begin(), read.bytes.end());
  }
  // ffmpeg's output may run on past the length the reader states, so the reference is cut to that
  // length first.
  const Bytes expected = FramesOf(reference, 0, length, blockAlign);
  // Sizes are checked on their own so that a wrong length can be told apart from wrong samples.
  ASSERT_EQ(all.size(), expected.size());
  EXPECT_TRUE(all == expected);
}

// 32-bit samples are floats. Three channels are FFmpeg's 2.1 layout, which
// the configuration can only state in a program config element.
INSTANTIATE_TEST_SUITE_P(Widths, Mp4AacWidthTest,
                         testing::Values(AacWidthCase{"Sixteen", 16, "s16le", 2},
                                         AacWidthCase{"TwentyFour", 24, "s24le", 2},
                                         AacWidthCase{"ThirtyTwoFloat", 32, "f32le", 2},
                                         AacWidthCase{"ThreeChannels", 16, "s16le", 3}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
