// The Ogg Vorbis and Ogg Opus readers against ffmpeg's decode of ffmpeg-made
// files (through the same decoding libraries, so Vorbis matches to the last
// rounding step and Opus, which opusfile dithers, to a noise bound),
// chained files whose links change their layout, and files of the other
// codec.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "AudioFixtures.h"
#include "RovaReader/audio/COggOpusReader.h"
#include "RovaReader/audio/COggVorbisReader.h"
#include "RovaReader/audio/OggAudio.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

// The tests let ffmpeg make Vorbis or Opus tones, open them with the reader that matches the Codec
// value, and read 16-bit samples back. Because lossy decoders need not agree bit for bit, Compare
// measures the distance between two runs of samples and the tests bound it. Chained streams are
// made by joining whole files byte by byte. One test edits an Opus header in place, which also
// needs a new page checksum from OggPageCrc.
enum class Codec { Vorbis, Opus };

std::wstring Wide(const std::filesystem::path& path) { return platform::Utf8ToWide(path.string()); }

// The reader is returned whatever Open gave, after comparing its result with `expected`. Callers
// may use the returned pointer directly, as in OpenOgg(...)->GetAudioLength(...): the temporary
// keeps the reader alive until the statement ends.
ComPtr<IRovaFileReader> OpenOgg(Codec codec, const std::filesystem::path& path, HRESULT expected = S_OK,
                                IRovaLogger* logger = nullptr) {
  ComPtr<IRovaFileReader> reader;
  EXPECT_EQ(codec == Codec::Vorbis ? COggVorbisReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger)
                                   : COggOpusReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger),
            S_OK);
  EXPECT_EQ(reader->Open(Wide(path).c_str(), RovaOpen_AudioOnly, nullptr, nullptr), expected);
  return reader;
}

// Opus is made at 48,000 Hz, the rate at which it is decoded, so no resampling comes between the
// tone and the reference.
bool MakeOgg(Codec codec, const std::filesystem::path& path, double seconds, int channels) {
  return codec == Codec::Vorbis ? MakeTone(path, seconds, 44100, channels, {"-c:a", "libvorbis", "-q:a", "4"})
                                : MakeTone(path, seconds, 48000, channels, {"-c:a", "libopus", "-b:a", "96k"});
}

// Copying avoids reading 16-bit values through a byte pointer that may not be aligned for them. An
// odd last byte is dropped, and the bytes are taken in the machine's own order, little-endian on
// Windows.
std::vector<std::int16_t> Samples(const Bytes& bytes) {
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Signal to difference ratio in dB, and the largest difference of a sample.
struct Difference {
  // In dB; 1000 stands for no difference at all.
  double snr;
  int largest;
};

// Covers only the samples both sides have, so a short read would go unnoticed here. The caller
// must check the number of delivered frames first.
Difference Compare(const Bytes& expected, const Bytes& actual) {
  const auto a = Samples(expected);
  const auto b = Samples(actual);
  double signal = 0;
  double noise = 0;
  int largest = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const double wanted = a[i];
    const double got = b[i];
    signal += wanted * wanted;
    noise += (wanted - got) * (wanted - got);
    // The subtraction is done in int, so even 32767 - (-32768) = 65535 does not overflow.
    largest = std::max(largest, std::abs(a[i] - b[i]));
  }
  // Equal input would divide by zero, hence the fixed 1000. As an example, a signal of 1,000 with
  // an error of 1 in each sample gives 10 * log10(1,000,000) = 60 dB, the bound the test below
  // uses.
  return {noise == 0 ? 1000.0 : 10 * std::log10(signal / noise), largest};
}

// `decoder` names the ffmpeg decoder for the reference. Naming the library's decoder matters
// because ffmpeg also has decoders of its own for both codecs, whose rounding may differ.
struct OggCase {
  const char* name;
  Codec codec;
  const char* decoder;
  INT rate;
  // libvorbis's two 16-bit conversions scale by 32768 and 32767; opusfile
  // dithers what libopus decodes, and a decode after a seek settles close to,
  // not exactly on, the decode from the start.
  int largestDifference;
};

class OggAgainstFfmpegTest : public testing::TestWithParam<OggCase> {};

TEST_P(OggAgainstFfmpegTest, RandomReadsMatchFfmpegsSamples) {
  TemporaryFolder folder;
  const auto file = folder.File("tone.ogg");
  ASSERT_TRUE(MakeOgg(GetParam().codec, file, 3.2, 2));
  const Bytes reference = FfmpegPcm(file, "s16le", GetParam().decoder);
  ASSERT_FALSE(reference.empty());
  const auto reader = OpenOgg(GetParam().codec, file);
  ComPtr<IRovaAudioInfo> info;
  ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetSamplesPerSec(), GetParam().rate);
  EXPECT_EQ(info->GetBitsPerSample(), 16);
  EXPECT_EQ(info->GetChannels(), 2);
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.audio, static_cast<UINT>(GetParam().codec == Codec::Vorbis ? RovaAudio_Vorbis : RovaAudio_Opus));
  EXPECT_EQ(format.container, static_cast<UINT>(RovaContainer_Ogg));
  ComPtr<IRovaAudioStreamInfo> stream;
  ASSERT_EQ(reader->GetAudioStreamInfo(stream.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_GT(stream->GetBitrate(), 0);
  // The reported bitrate is a whole number of kilobits; BitrateRoundsUpToWholeKilobits covers the
  // rounding itself.
  EXPECT_EQ(stream->GetBitrate() % 1000, 0);
  INT64 length = 0;
  ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
  // Four bytes a frame: two channels of 16 bits. The length must match ffmpeg's to the frame,
  // although the samples may differ slightly.
  ASSERT_EQ(static_cast<size_t>(length * 4), reference.size());

  std::mt19937 random(5);
  for (int i = 0; i < 30; ++i) {
    const INT64 position = static_cast<INT64>(random() % static_cast<std::uint32_t>(length));
    const INT count = 1 + static_cast<INT>(random() % 20000);
    const AudioRead read = ReadAudio(reader.Get(), position, count, 4);
    const INT expected = static_cast<INT>(std::min<INT64>(count, length - position));
    ASSERT_EQ(read.result, expected == count ? S_OK : S_FALSE);
    ASSERT_EQ(read.delivered, expected) << "at " << position;
    // Only the delivered part of the buffer is compared. The count was asserted just before, so
    // both sides hold the same number of samples.
    const Difference difference =
        Compare(FramesOf(reference, position, count, 4), Bytes(read.bytes.begin(), read.bytes.begin() + expected * 4));
    ASSERT_LE(difference.largest, GetParam().largestDifference) << "at " << position;
    // A few frames may fall on a quiet stretch of the tone, where a tiny error already gives a
    // poor ratio. Such short reads are held to the largest difference alone.
    if (expected > 100) {
      EXPECT_GT(difference.snr, 60) << "at " << position;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, OggAgainstFfmpegTest,
                         testing::Values(OggCase{"Vorbis", Codec::Vorbis, "libvorbis", 44100, 2},
                                         OggCase{"Opus", Codec::Opus, "libopus", 48000, 64}),
                         [](const auto& test) { return std::string(test.param.name); });

class OggChainTest : public testing::TestWithParam<Codec> {};

// Runs the same join twice, first with a second stereo stream and then with a mono one, so that a
// shorter length can only come from the change of layout and not from chaining as such.
TEST_P(OggChainTest, LinkOfAnotherLayoutEndsTheAudio) {
  TemporaryFolder folder;
  const auto stereo = folder.File("stereo.ogg");
  const auto mono = folder.File("mono.ogg");
  ASSERT_TRUE(MakeOgg(GetParam(), stereo, 1, 2));
  ASSERT_TRUE(MakeOgg(GetParam(), mono, 1, 1));
  INT64 stereoLength = 0;
  INT64 monoLength = 0;
  ASSERT_EQ(OpenOgg(GetParam(), stereo)->GetAudioLength(&stereoLength), S_OK);
  // Opening the mono file by itself shows that the reader accepts it; what ends the audio later is
  // its place behind a stereo link.
  ASSERT_EQ(OpenOgg(GetParam(), mono)->GetAudioLength(&monoLength), S_OK);
  ASSERT_GT(stereoLength, 0);
  ASSERT_GT(monoLength, 0);

  // Links of a chain need serial numbers of their own: a second tone.
  const auto second = folder.File("second.ogg");
  ASSERT_TRUE(MakeOgg(GetParam(), second, 1, 2));
  Bytes chain = ReadBytes(stereo);
  Bytes link = ReadBytes(second);
  // Ogg allows chaining by plain concatenation: each file is a complete logical stream with its
  // own header pages.
  chain.insert(chain.end(), link.begin(), link.end());
  const auto sameLayout = folder.File("same.ogg");
  WriteBytes(sameLayout, chain);
  INT64 length = 0;
  ASSERT_EQ(OpenOgg(GetParam(), sameLayout)->GetAudioLength(&length), S_OK);
  // Both links are one second made with the same settings, so their lengths are equal and add up.
  EXPECT_EQ(length, 2 * stereoLength);

  link = ReadBytes(mono);
  // Read afresh, because `chain` already has the second stereo link appended.
  chain = ReadBytes(stereo);
  chain.insert(chain.end(), link.begin(), link.end());
  const auto otherLayout = folder.File("other.ogg");
  WriteBytes(otherLayout, chain);
  const auto reader = OpenOgg(GetParam(), otherLayout);
  ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
  // The mono link does not count: its frames would be 2 bytes wide where the reader has announced
  // 4.
  EXPECT_EQ(length, stereoLength);
  const AudioRead tail = ReadAudio(reader.Get(), stereoLength - 100, 1000, 4);
  EXPECT_EQ(tail.result, S_FALSE);
  EXPECT_EQ(tail.delivered, 100);
  // The 100 delivered frames take 400 bytes; the rest must be silence and not samples of the mono
  // link.
  EXPECT_TRUE(std::all_of(tail.bytes.begin() + 400, tail.bytes.end(), [](auto b) { return b == 0; }));
  // A start beyond the end delivers nothing, even though the file has more data there.
  EXPECT_EQ(ReadAudio(reader.Get(), stereoLength + 10, 10, 4).delivered, 0);
}

INSTANTIATE_TEST_SUITE_P(Codecs, OggChainTest, testing::Values(Codec::Vorbis, Codec::Opus),
                         [](const auto& test) { return test.param == Codec::Vorbis ? "Vorbis" : "Opus"; });

TEST(OggReaderTest, EachReaderRefusesTheOtherCodec) {
  TemporaryFolder folder;
  const auto vorbis = folder.File("v.ogg");
  const auto opus = folder.File("o.opus");
  ASSERT_TRUE(MakeOgg(Codec::Vorbis, vorbis, 0.5, 2));
  ASSERT_TRUE(MakeOgg(Codec::Opus, opus, 0.5, 2));
  auto logger = RecordingLogger::Create();
  OpenOgg(Codec::Vorbis, opus, E_FAIL, logger.Get());
  // The text stops at the minus sign: the library has to return a negative code, but which one is
  // left open.
  EXPECT_TRUE(logger->Contains(Level::Error, L"ov_fopen() failed. error : -"));
  // A new logger, so that lines from the first open cannot satisfy the second check.
  logger = RecordingLogger::Create();
  OpenOgg(Codec::Opus, vorbis, E_FAIL, logger.Get());
  EXPECT_TRUE(logger->Contains(Level::Error, L"op_open_file() failed. error : -"));
}

// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected,
// over the page with its checksum field zero.
std::uint32_t OggPageCrc(const Bytes& page) {
  // Starts at zero and is returned without a final inversion, unlike the CRC-32 of zip files, so a
  // common CRC-32 routine cannot stand in for it.
  std::uint32_t crc = 0;
  for (const std::uint8_t byte : page) {
    crc ^= static_cast<std::uint32_t>(byte) << 24;
    // Takes the highest bit first. For a single byte 1 the register starts as 0x01000000, seven
    // shifts make it 0x80000000, and the eighth drops the top bit and leaves 0x04C11DB7.
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

TEST(OggReaderTest, OpusDecodesAt48kHzWhateverItsInputRate) {
  TemporaryFolder folder;
  const auto file = folder.File("input.opus");
  ASSERT_TRUE(MakeOgg(Codec::Opus, file, 1, 2));
  INT64 length48k = 0;
  ASSERT_EQ(OpenOgg(Codec::Opus, file)->GetAudioLength(&length48k), S_OK);
  // The first page holds only OpusHead; its input rate says 44,100 Hz.
  Bytes bytes = ReadBytes(file);
  // An Ogg page header has 27 fixed bytes, the last of them the number of segments. One length
  // byte for each segment follows, and then the page body.
  const size_t segments = bytes[26];
  const size_t head = 27 + segments;
  ASSERT_EQ(std::string(bytes.begin() + static_cast<std::ptrdiff_t>(head),
                        bytes.begin() + static_cast<std::ptrdiff_t>(head) + 8),
            "OpusHead");
  // Uses the first length byte as the size of the whole body, which holds because OpusHead fits
  // one segment. For stereo it has 19 bytes, so the page ends at 27 + 1 + 19 = 47.
  const size_t pageEnd = head + bytes[27];
  Bytes rate;
  PutLe(rate, 44100, 4);
  // The input rate follows the 8-byte magic, the version, the channel count and the 2-byte
  // pre-skip, which makes its offset 12.
  std::copy(rate.begin(), rate.end(), bytes.begin() + static_cast<std::ptrdiff_t>(head + 12));
  // The checksum is computed with its own field set to zero, so this must come before OggPageCrc.
  // With a wrong checksum libogg would drop the page and the file would not open.
  std::fill(bytes.begin() + 22, bytes.begin() + 26, 0);
  Bytes crc;
  PutLe(crc, OggPageCrc(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(pageEnd))), 4);
  std::copy(crc.begin(), crc.end(), bytes.begin() + 22);
  WriteBytes(file, bytes);
  const auto reader = OpenOgg(Codec::Opus, file);
  ComPtr<IRovaAudioInfo> info;
  ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetSamplesPerSec(), 48000);
  INT64 length = 0;
  ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
  // Opus positions count 48 kHz samples whatever the header says, so the edited rate must leave
  // the length alone.
  EXPECT_EQ(length, length48k);
}

// A partial kilobit counts as a whole one, an exact multiple stays as it is, and a negative value,
// which the libraries use for errors, becomes 0 and not a negative rate.
TEST(OggReaderTest, BitrateRoundsUpToWholeKilobits) {
  EXPECT_EQ(RoundedBitrate(127400), 128000);
  EXPECT_EQ(RoundedBitrate(128000), 128000);
  EXPECT_EQ(RoundedBitrate(1), 1000);
  EXPECT_EQ(RoundedBitrate(-1), 0);
}

}  // namespace
