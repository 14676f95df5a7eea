// The FLAC reader against ffmpeg's decode of ffmpeg-made files, and against
// the samples of files libFLAC encodes for the test in the widths ffmpeg
// cannot write (8, 12, 20 and 32 bits); reads at the ends of the stream and
// after a seek that libFLAC could not finish.

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "AudioFixtures.h"
#include "RovaReader/audio/CFlacReader.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

// Each test writes a FLAC file into a temporary folder, opens it through OpenFlac and compares the
// bytes it reads with a reference of packed little-endian frames. For files made by ffmpeg the
// reference is ffmpeg's own decode; for files made by EncodeFlac it is the input of the encoder,
// passed through Delivered, which spells out the sample layout the reader has to produce.
// ExpectRandomReadsEqual serves both kinds. The remaining tests look at single reads around the
// end of the stream, and at files that were cut, edited or never FLAC.
std::wstring Wide(const std::filesystem::path& path) { return platform::Utf8ToWide(path.string()); }

// Only the result of Open is compared with `expected`; creating the reader has to succeed in every
// test. The checks are EXPECT because ASSERT needs a function that returns void, so the reader
// comes back even when Open failed.
ComPtr<IRovaFileReader> OpenFlac(const std::filesystem::path& path, HRESULT expected = S_OK,
                                 IRovaLogger* logger = nullptr) {
  ComPtr<IRovaFileReader> reader;
  EXPECT_EQ(CFlacReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger), S_OK);
  EXPECT_EQ(reader->Open(Wide(path).c_str(), RovaOpen_AudioOnly, nullptr, nullptr), expected);
  return reader;
}

// Interleaved samples of `bits` bits: two tones at 90 % of full scale.
std::vector<std::int32_t> Tones(int frames, int channels, int bits) {
  std::vector<std::int32_t> samples;
  // The largest positive sample: 32767 for 16 bits, 2147483647 for 32. A double holds both
  // exactly, and the factor 0.9 below keeps the cast inside the range.
  const double full = std::ldexp(1.0, bits - 1) - 1;
  // The step per frame differs by channel, 0.01 for the first and 0.023 for the second, so swapped
  // or doubled channels would not compare equal.
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples.push_back(static_cast<std::int32_t>(0.9 * full * std::sin(i * (0.01 + 0.013 * c))));
  return samples;
}

// Takes interleaved samples, but libFLAC counts per channel: 60,000 values in stereo are 30,000
// frames. The result is false as soon as one step is refused.
bool EncodeFlac(const std::filesystem::path& path, const std::vector<std::int32_t>& samples, int channels, int bits,
                int rate) {
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  const auto frames = static_cast<unsigned>(samples.size() / static_cast<size_t>(channels));
  // The settings have to come before the init call, since libFLAC refuses them on an encoder that
  // is already running. The && chain keeps that order and stops at the first failure.
  bool ok = FLAC__stream_encoder_set_channels(encoder, static_cast<unsigned>(channels)) &&
            FLAC__stream_encoder_set_bits_per_sample(encoder, static_cast<unsigned>(bits)) &&
            FLAC__stream_encoder_set_sample_rate(encoder, static_cast<unsigned>(rate)) &&
            FLAC__stream_encoder_set_blocksize(encoder, 4096) &&
            FLAC__stream_encoder_set_total_samples_estimate(encoder, frames) &&
            FLAC__stream_encoder_init_file(encoder, path.string().c_str(), nullptr, nullptr) ==
                FLAC__STREAM_ENCODER_INIT_STATUS_OK &&
            FLAC__stream_encoder_process_interleaved(encoder, samples.data(), frames);
  // Finish stands left of && so that it also runs after a failure. It writes the last, partly
  // filled block and completes STREAMINFO; the other order would skip it whenever `ok` is already
  // false.
  ok = FLAC__stream_encoder_finish(encoder) && ok;
  FLAC__stream_encoder_delete(encoder);
  return ok;
}

// What the reader hands out for a sample of `bits` bits.
Bytes Delivered(const std::vector<std::int32_t>& samples, int bits) {
  Bytes bytes;
  for (const std::int32_t sample : samples) {
    // Eight-bit output is unsigned with silence at 128: -128 becomes 0, 0 becomes 128 and 127
    // becomes 255.
    if (bits <= 8) {
      bytes.push_back(static_cast<std::uint8_t>((sample << (8 - bits)) + 128));
    } else if (bits <= 16) {
      // Narrower samples move to the top of their container, so full scale stays full scale: the
      // 12-bit 2047 becomes 32752, stored as F0 7F.
      PutLe(bytes, static_cast<std::uint32_t>(sample << (16 - bits)), 2);
    } else if (bits <= 24) {
      // The same for three bytes: the 20-bit 524287 is shifted by 4 to 8388592.
      PutLe(bytes, static_cast<std::uint32_t>(sample << (24 - bits)), 3);
    } else {
      // Wider samples come out as 32-bit float in [-1, 1]. A float keeps 24 significant bits, so
      // low bits of a 32-bit sample are rounded away here, and the reader must round alike for the
      // bytes to match.
      const float value = static_cast<float>(sample) / 2147483648.0f;
      std::uint32_t raw = 0;
      // Copies the bit pattern, not the value, so that PutLe can store it byte by byte: 0.5 is
      // 0x3F000000 and ends up as 00 00 00 3F.
      std::memcpy(&raw, &value, 4);
      PutLe(bytes, raw, 4);
    }
  }
  return bytes;
}

// An ASSERT that fails in here leaves this helper only, not the test that called it. `reference`
// must not be empty: a length of 0 would make the modulo below divide by zero.
void ExpectRandomReadsEqual(IRovaFileReader* reader, const Bytes& reference, INT blockAlign) {
  INT64 length = 0;
  ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
  ASSERT_EQ(static_cast<size_t>(length * blockAlign), reference.size());
  // The fixed seed gives the same reads on each run, so a failure can be repeated. Position and
  // count are drawn in separate statements because the order of two draws inside one argument list
  // would be unspecified.
  std::mt19937 random(11);
  for (int i = 0; i < 40; ++i) {
    const INT64 position = static_cast<INT64>(random() % static_cast<std::uint32_t>(length));
    const INT count = 1 + static_cast<INT>(random() % 12000);
    const AudioRead read = ReadAudio(reader, position, count, blockAlign);
    // With 30,000 frames, a read of 12,000 at 25,000 can deliver only 5,000.
    const INT expected = static_cast<INT>(std::min<INT64>(count, length - position));
    // A read that runs past the end stops with the last sample.
    ASSERT_EQ(read.delivered, expected) << "at " << position;
    ASSERT_EQ(Bytes(read.bytes.begin(), read.bytes.begin() + expected * blockAlign),
              FramesOf(reference, position, count, blockAlign))
        << "at " << position;
  }
}

// `sampleFormat` is what the encoder is fed, `pcmFormat` what the reference is decoded to. They
// differ for 24 bits, where ffmpeg takes s32 input and stores 24-bit samples.
struct FfmpegFlacCase {
  const char* name;
  const char* sampleFormat;
  const char* pcmFormat;
  INT bits;
};

class FlacAgainstFfmpegTest : public testing::TestWithParam<FfmpegFlacCase> {};

TEST_P(FlacAgainstFfmpegTest, RandomReadsEqualFfmpegsSamples) {
  TemporaryFolder folder;
  const auto file = folder.File("tone.flac");
  ASSERT_TRUE(MakeTone(file, 2.5, 44100, 2, {"-c:a", "flac", "-sample_fmt", GetParam().sampleFormat}));
  const Bytes reference = FfmpegPcm(file, GetParam().pcmFormat);
  ASSERT_FALSE(reference.empty());
  const auto reader = OpenFlac(file);
  ComPtr<IRovaAudioInfo> info;
  ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetSamplesPerSec(), 44100);
  EXPECT_EQ(info->GetBitsPerSample(), GetParam().bits);
  EXPECT_EQ(info->GetChannels(), 2);
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.audio, static_cast<UINT>(RovaAudio_Flac));
  EXPECT_EQ(format.container, static_cast<UINT>(RovaContainer_Flac));
  ComPtr<IRovaAudioStreamInfo> stream;
  ASSERT_EQ(reader->GetAudioStreamInfo(stream.ReleaseAndGetAddressOf()), S_OK);
  // The bitrate is that of the decoded samples, not of the compressed file: 44,100 * 4 * 8 =
  // 1,411,200 for 16-bit stereo.
  EXPECT_EQ(stream->GetBitrate(), 44100 * info->GetBlockAlign() * 8);
  ExpectRandomReadsEqual(reader.Get(), reference, info->GetBlockAlign());
}

INSTANTIATE_TEST_SUITE_P(Widths, FlacAgainstFfmpegTest,
                         testing::Values(FfmpegFlacCase{"Bits16", "s16", "s16le", 16},
                                         FfmpegFlacCase{"Bits24", "s32", "s24le", 24}),
                         [](const auto& test) { return std::string(test.param.name); });

class FlacWidthTest : public testing::TestWithParam<int> {};

TEST_P(FlacWidthTest, SamplesComeOutInTheirContainer) {
  const int bits = GetParam();
  TemporaryFolder folder;
  const auto file = folder.File("width.flac");
  const auto samples = Tones(30000, 2, bits);
  ASSERT_TRUE(EncodeFlac(file, samples, 2, bits, 48000));
  const auto reader = OpenFlac(file);
  ComPtr<IRovaAudioInfo> info;
  ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
  // The container is the next width of whole bytes: 12 bits come out as 16 and 20 as 24, while 32
  // stays 32 but holds floats.
  const INT container = bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 24 ? 24 : 32;
  EXPECT_EQ(info->GetBitsPerSample(), container);
  ExpectRandomReadsEqual(reader.Get(), Delivered(samples, bits), info->GetBlockAlign());
}

INSTANTIATE_TEST_SUITE_P(Bits, FlacWidthTest, testing::Values(8, 12, 16, 20, 24, 32),
                         [](const auto& test) { return "Bits" + std::to_string(test.param); });

// Pins the divisor of the float conversion: 2^30 / 2^31 is exactly 0.5, whereas dividing by 2^31 -
// 1 in double precision would not be. Each sample has the same value, so the position of the read
// does not matter.
TEST(FlacReaderTest, ThirtyTwoBitSampleOfTwoToTheThirtyIsOneHalf) {
  TemporaryFolder folder;
  const auto file = folder.File("half.flac");
  ASSERT_TRUE(EncodeFlac(file, std::vector<std::int32_t>(20000, 1 << 30), 1, 32, 48000));
  const auto reader = OpenFlac(file);
  const AudioRead read = ReadAudio(reader.Get(), 100, 1, 4);
  float value = 0;
  std::memcpy(&value, read.bytes.data(), 4);
  EXPECT_EQ(value, 0.5f);
}

TEST(FlacReaderTest, ReadAtTheEndIsSilenceAndTheDecoderStaysUsable) {
  TemporaryFolder folder;
  const auto file = folder.File("end.flac");
  const auto samples = Tones(20000, 1, 16);
  ASSERT_TRUE(EncodeFlac(file, samples, 1, 16, 48000));
  const auto logger = RecordingLogger::Create();
  const auto reader = OpenFlac(file, S_OK, logger.Get());
  EXPECT_EQ(ReadAudio(reader.Get(), 19999, 1, 2).delivered, 1);
  // Frames 19,990 to 19,999 exist, so 10 of the 20 are delivered and the result is S_FALSE, not an
  // error.
  const AudioRead across = ReadAudio(reader.Get(), 19990, 20, 2);
  EXPECT_EQ(across.result, S_FALSE);
  EXPECT_EQ(across.delivered, 10);
  Bytes expected = FramesOf(Delivered(samples, 16), 19990, 10, 2);
  // Ten mono frames are 20 bytes; the other 20 of the buffer must be zero.
  expected.resize(40, 0);
  EXPECT_EQ(across.bytes, expected);
  const AudioRead after = ReadAudio(reader.Get(), 20000, 1, 2);
  EXPECT_EQ(after.result, S_FALSE);
  EXPECT_EQ(after.delivered, 0);
  EXPECT_EQ(after.bytes, Bytes(2, 0));
  // Reading at the length itself must not end in a failed libFLAC seek, because that would leave
  // the decoder in an error state.
  EXPECT_FALSE(logger->Contains(Level::Error, L"FLAC__stream_decoder_seek_absolute() failed"));
  // Going back to the start shows that the decoder still works after the reads at the end.
  EXPECT_EQ(ReadAudio(reader.Get(), 10, 5, 2).bytes, FramesOf(Delivered(samples, 16), 10, 5, 2));
}

TEST(FlacReaderTest, FailedSearchFailsOnlyThatRead) {
  TemporaryFolder folder;
  const auto file = folder.File("cut.flac");
  const auto samples = Tones(200000, 1, 16);
  ASSERT_TRUE(EncodeFlac(file, samples, 1, 16, 48000));
  // STREAMINFO still promises every sample, but the second half is gone.
  Bytes bytes = ReadBytes(file);
  bytes.resize(bytes.size() / 2);
  WriteBytes(file, bytes);
  const auto reader = OpenFlac(file);
  // Frame 190,000 of 200,000 lies in the part that was cut off, so the search for it cannot
  // succeed.
  EXPECT_EQ(ReadAudio(reader.Get(), 190000, 10, 2).result, E_FAIL);
  // After a failed seek libFLAC decodes nothing more until it is flushed or reset. This read, from
  // the part that is left, succeeds only if the reader has recovered the decoder.
  const AudioRead after = ReadAudio(reader.Get(), 1000, 10, 2);
  EXPECT_EQ(after.result, S_OK);
  EXPECT_EQ(after.bytes, FramesOf(Delivered(samples, 16), 1000, 10, 2));
}

TEST(FlacReaderTest, UnknownLengthGivesNoPlaceholderVideo) {
  TemporaryFolder folder;
  const auto file = folder.File("unknown.flac");
  ASSERT_TRUE(EncodeFlac(file, Tones(20000, 2, 16), 2, 16, 48000));
  Bytes bytes = ReadBytes(file);
  // The 36-bit total sample count ends STREAMINFO's fixed fields.
  bytes[8 + 13] &= 0xF0;
  // Offset 8 skips the fLaC marker and the block header. The line above clears the low four bits
  // of byte 13, whose high bits belong to the sample width; this one clears the other 32 bits of
  // the count. A count of 0 means unknown in FLAC.
  std::fill(bytes.begin() + 8 + 14, bytes.begin() + 8 + 18, 0);
  WriteBytes(file, bytes);
  const auto logger = RecordingLogger::Create();
  OpenFlac(file, E_FAIL, logger.Get());
  EXPECT_TRUE(logger->Contains(
      Level::Error, L"invalid video. total frame : 0, width : 1920, height : 1080, frame rate : 30000 / 1001"));
}

TEST(FlacReaderTest, FileThatIsNoFlacDoesNotOpen) {
  TemporaryFolder folder;
  const auto file = folder.File("not.flac");
  // One repeated byte value, so there is no fLaC marker or frame sync code to be found anywhere.
  WriteBytes(file, Bytes(5000, 0x42));
  const auto logger = RecordingLogger::Create();
  OpenFlac(file, E_FAIL, logger.Get());
  EXPECT_TRUE(logger->Contains(Level::Info, L"CFlacReader::OpenAudioFile("));
}

}  // namespace
