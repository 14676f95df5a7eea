// The IMA ADPCM, PCM and Opus decoders of the low-level reader: ADPCM
// against ffmpeg's decoder of the same blocks (whose step rounding differs
// from the standard's in the last bits); PCM byte order
// for every sample width; Opus against ffmpeg's libopus decode within a
// noise bound; and the formats each refuses at creation.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "AudioFixtures.h"
#include "PacketSource.h"
#include "RovaReader/audio/RiffChunks.h"
#include "RovaReader/audiodecoders/AudioDecoderFactories.h"
#include "RovaReader/audiodecoders/CAdpcmDecoder.h"
#include "RovaReader/audiodecoders/COpusDecoder.h"
#include "RovaReader/audiodecoders/CPcmDecoder.h"
#include "RovaReader/audiodecoders/ImaAdpcm.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;
using platform::codecsdk::McAudioFormat;

// Packet times count 27 MHz ticks: n frames at rate r last n * kTicks / r, so 65 frames at 8000 Hz
// take 219,375 ticks. At 44100 Hz a frame is about 612.24 ticks, so frame starts seldom fall on
// whole ticks.
constexpr INT64 kTicks = 27'000'000;

ComPtr<PacketSource> Source(std::vector<SourcePacket> packets) {
  ComPtr<IMCLLDemuxerCallback> source;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so do not
  // compile in a function that returns one.
  EXPECT_EQ(platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                    std::move(packets), false),
            S_OK);
  // Cast back to the concrete class so that tests can call Rewind on the source they hand to a
  // decoder.
  return ComPtr<PacketSource>(static_cast<PacketSource*>(source.Get()));
}

// Fields not set here stay zero. For ADPCM, bits is the coded width of 4, although the decoder
// gives out 16-bit samples.
McAudioFormat Format(std::uint16_t channels, std::uint32_t rate, std::uint32_t bits) {
  McAudioFormat format{};
  format.channels = channels;
  format.samplesPerSec = rate;
  format.bitsPerSample = bits;
  return format;
}

// Everything the decoder gives until the end of the stream.
Bytes DecodeAll(IMCLLAudioDecoder* decoder, INT blockAlign) {
  Bytes all;
  Bytes piece(static_cast<size_t>(4000 * blockAlign));
  // The cap on calls turns a decoder that never reports an end into a failed comparison instead of
  // a hang.
  for (int calls = 0; calls < 100000; ++calls) {
    INT written = 0;
    const HRESULT hr = decoder->GetNextAudioSample(piece.data(), 4000, &written);
    // Kept before the status is looked at, since the call that reports the end or a gap may still
    // have delivered frames.
    all.insert(all.end(), piece.begin(), piece.begin() + written * blockAlign);
    // S_FALSE stops the loop as well as a failure does, so a gap in the stream cuts the result
    // short. Callers notice by comparing sizes or contents.
    if (hr != S_OK) break;
  }
  return all;
}

// Signal to difference ratio in dB of two runs of 16-bit samples.
double SnrOf(const Bytes& expected, const Bytes& actual) {
  double signal = 0;
  double noise = 0;
  // Only the common length is compared, so a run that is too short does not lower the ratio;
  // callers check the sizes themselves. An odd byte at the end is ignored.
  for (size_t i = 0; i + 1 < std::min(expected.size(), actual.size()); i += 2) {
    // Puts the little-endian pair together and lets the cast restore the sign: F0 FF becomes
    // 0xFFF0, which is -16.
    const double wanted = static_cast<std::int16_t>(expected[i] | expected[i + 1] << 8);
    const double got = static_cast<std::int16_t>(actual[i] | actual[i + 1] << 8);
    signal += wanted * wanted;
    noise += (wanted - got) * (wanted - got);
  }
  // The floor of 1 keeps identical runs from dividing by zero. Silent or empty input gives minus
  // infinity, which fails a lower bound rather than passing it.
  return 10 * std::log10(signal / std::max(noise, 1.0));
}

// An IMA ADPCM WAVE file made by ffmpeg, its packets and block size, and
// ffmpeg's decode of it.
struct AdpcmStream {
  std::vector<SourcePacket> packets;
  // Size in bytes of one coded block, taken from the file's own header; the decoder needs it to
  // split packets into blocks.
  INT codedBlockAlign = 0;
  Bytes reference;
};

AdpcmStream MakeAdpcm(const TemporaryFolder& folder, int channels) {
  AdpcmStream stream;
  const auto file = folder.File("adpcm" + std::to_string(channels) + ".wav");
  // A failure here is recorded but does not stop the function; the caller's ASSERTs on packets and
  // reference stop the test.
  EXPECT_TRUE(MakeTone(file, 1.7, 44100, channels, {"-c:a", "adpcm_ima_wav"}));
  const Bytes bytes = ReadBytes(file);
  WaveHeader header{};
  EXPECT_EQ(ParseWaveHeader(bytes, &header), WaveHeaderStatus::Ok);
  stream.codedBlockAlign = header.format.blockAlign;
  stream.packets = ReadPackets(file.string(), "audio");
  stream.reference = FfmpegPcm(file, "s16le");
  return stream;
}

ComPtr<IMCLLAudioDecoder> MakeAdpcmDecoder(IMCLLDemuxerCallback* source, int channels, INT codedBlockAlign) {
  // The request points at this local, so it is valid only during the creation call below.
  const McAudioFormat format = Format(static_cast<std::uint16_t>(channels), 44100, 4);
  ComPtr<IMCLLAudioDecoder> decoder;
  const AudioDecoderRequest request{
      AudioCoding::ImaAdpcm, kMediaTypeImaAdpcm, false, &format, codedBlockAlign, source, nullptr, nullptr};
  // Goes through the factory rather than the class, so the choice of decoder by coding is
  // exercised too.
  EXPECT_EQ(CreateAudioDecoder(request, decoder.ReleaseAndGetAddressOf()), S_OK);
  return decoder;
}

// The parameter is the channel count.
class AdpcmAgainstFfmpegTest : public testing::TestWithParam<int> {};

TEST_P(AdpcmAgainstFfmpegTest, StreamFollowsFfmpegsDecodeAndTargetsLandOnTheirFrames) {
  const int channels = GetParam();
  const INT blockAlign = 2 * channels;
  TemporaryFolder folder;
  const AdpcmStream stream = MakeAdpcm(folder, channels);
  ASSERT_GT(stream.packets.size(), 5u);
  ASSERT_FALSE(stream.reference.empty());
  const auto source = Source(stream.packets);
  const auto decoder = MakeAdpcmDecoder(source.Get(), channels, stream.codedBlockAlign);
  // This decode from the start serves twice: it is measured against ffmpeg's, and then it is the
  // exact reference for the seeks below.
  const Bytes decoded = DecodeAll(decoder.Get(), blockAlign);
  ASSERT_EQ(decoded.size(), stream.reference.size());
  // The sizes must match exactly but the samples only closely, as the two step roundings differ.
  // 40 dB means the difference has less than a ten-thousandth of the signal's power.
  EXPECT_GT(SnrOf(stream.reference, decoded), 40);

  // A fixed seed, so each run tries the same positions.
  std::mt19937 random(3);
  const INT64 frames = static_cast<INT64>(stream.reference.size()) / blockAlign;
  for (int i = 0; i < 20; ++i) {
    // Staying 600 frames short of the end leaves room for the full read of 500.
    const INT64 frame = static_cast<INT64>(random() % static_cast<std::uint32_t>(frames - 600));
    // Flush drops what the decoder holds and Rewind sets the source back to its first packet. Both
    // are needed, or the search would start from wherever the last read stopped.
    decoder->Flush();
    source->Rewind(0);
    Bytes read(static_cast<size_t>(500 * blockAlign));
    INT written = 0;
    // The middle of the frame: packet times are rounded to whole ticks.
    const INT64 target = (2 * frame + 1) * kTicks / (2 * 44100);
    // The search budget is the whole stream, because each search starts at the first packet. Frame
    // 1, for example, gives target 918, between its own start at 612.2 and that of frame 2 at
    // 1224.5.
    ASSERT_EQ(decoder->GetTargetAudioFrame(target, frames, read.data(), 500, &written), S_OK);
    ASSERT_EQ(written, 500);
    // Compared with this decoder's own output, so the match can be exact.
    EXPECT_EQ(read, FramesOf(decoded, frame, 500, blockAlign)) << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, AdpcmAgainstFfmpegTest, testing::Values(1, 2),
                         [](const auto& test) { return test.param == 1 ? "Mono" : "Stereo"; });

TEST(AdpcmDecoderTest, PacketsOfSeveralBlocksDecodeWhole) {
  TemporaryFolder folder;
  const AdpcmStream stream = MakeAdpcm(folder, 2);
  std::vector<SourcePacket> merged;
  // Joins packets in threes; seven packets would become groups of 3, 3 and 1.
  for (size_t i = 0; i < stream.packets.size(); i += 3) {
    // The joined packet keeps the time of its first part. The times of the others are dropped, so
    // the decoder has to count frames through the whole packet.
    SourcePacket packet = stream.packets[i];
    for (size_t j = i + 1; j < std::min(i + 3, stream.packets.size()); ++j)
      packet.data.insert(packet.data.end(), stream.packets[j].data.begin(), stream.packets[j].data.end());
    merged.push_back(std::move(packet));
  }
  const auto blockSource = Source(stream.packets);
  const auto mergedSource = Source(merged);
  // The temporary decoders live until the end of the full expression, so the raw pointers from Get
  // stay valid throughout DecodeAll.
  EXPECT_EQ(DecodeAll(MakeAdpcmDecoder(mergedSource.Get(), 2, stream.codedBlockAlign).Get(), 4),
            DecodeAll(MakeAdpcmDecoder(blockSource.Get(), 2, stream.codedBlockAlign).Get(), 4));
}

// The step arithmetic is the standard's sum of shifted steps, whose
// rounding differs from ffmpeg's (2n + 1) * step / 8 in the last bits.
TEST(AdpcmDecoderTest, NibblesFollowTheStandardsStepArithmetic) {
  // Predictor 0 and step index 0, then eight nibbles of 7, which with the predictor make 9
  // samples. Each 7 adds step/8 + step + step/2 + step/4, each shifted down separately, and raises
  // the index by 8. Steps 7, 16, 34 and 73 add 11, 30, 63 and 136, giving 11, 41, 104 and 240.
  Bytes block{0, 0, 0, 0, 0x77, 0x77, 0x77, 0x77};
  std::vector<std::int16_t> output(9);
  ASSERT_EQ(DecodeImaAdpcmBlock(block.data(), block.size(), 1, output.data()), 9);
  EXPECT_EQ(output[1], 11);
  EXPECT_EQ(output[2], 41);
  EXPECT_EQ(output[3], 104);
  EXPECT_EQ(output[4], 240);
  // The low nibble comes first. 15 is a negative 7: step 7 takes off 11, giving -27, and the index
  // rises to 8. 8 is a negative zero, which still takes off step/8: 16/8 = 2, giving -29.
  block = {0xF0, 0xFF, 0, 0, 0x8F, 0, 0, 0};  // predictor -16; nibbles 15 then 8
  ASSERT_EQ(DecodeImaAdpcmBlock(block.data(), block.size(), 1, output.data()), 9);
  EXPECT_EQ(output[0], -16);
  EXPECT_EQ(output[1], -27);
  EXPECT_EQ(output[2], -29);
}

TEST(AdpcmDecoderTest, BlockSizesAndDamagedBlocks) {
  // Each channel has a 4-byte header that holds its first sample, then two samples per byte: 1 +
  // 32 * 2 = 65 in mono. In stereo, 72 bytes less 8 of headers leave 32 per channel, again 65.
  EXPECT_EQ(ImaAdpcmBlockFrames(36, 1), 65);
  EXPECT_EQ(ImaAdpcmBlockFrames(72, 2), 65);
  // Two channels need 8 bytes of headers, so 7 hold no frame.
  EXPECT_EQ(ImaAdpcmBlockFrames(7, 2), 0);
  EXPECT_EQ(ImaAdpcmBlockFrames(36, 3), 0);
  Bytes block(36, 0x11);
  block[0] = 0;
  block[1] = 0;
  block[3] = 0;
  std::vector<std::int16_t> output(65);
  // 88 is the last index of the 89-entry step table, so 89 below is the first that must be
  // refused.
  block[2] = 88;
  EXPECT_EQ(DecodeImaAdpcmBlock(block.data(), block.size(), 1, output.data()), 65);
  block[2] = 89;
  EXPECT_EQ(DecodeImaAdpcmBlock(block.data(), block.size(), 1, output.data()), 0);
  block[2] = 0;
  // With the step index valid again, a nonzero fourth header byte is enough for the block to be
  // refused.
  block[3] = 1;
  EXPECT_EQ(DecodeImaAdpcmBlock(block.data(), block.size(), 1, output.data()), 0);
}

TEST(AdpcmDecoderTest, DamagedBlockQueuesNothingAndNoError) {
  Bytes bad(36, 0);
  // A step index of 89 is past the table, so this block yields no frames. The good block's first
  // sample is its predictor, 0x1234.
  bad[2] = 89;
  Bytes good(36, 0);
  good[0] = 0x34;
  good[1] = 0x12;
  const auto source = Source({{bad, 0}, {good, 65 * kTicks / 8000}});
  const McAudioFormat format = Format(1, 8000, 4);
  ComPtr<IMCLLAudioDecoder> decoder;
  ASSERT_EQ(CAdpcmDecoder::CreateInstance(decoder.ReleaseAndGetAddressOf(), kMediaTypeImaAdpcm, &format, 36,
                                          source.Get(), nullptr, nullptr),
            S_OK);
  std::int16_t sample = 0;
  // Starts at -1 so that the 0 checked below must have been written by the decoder.
  INT written = -1;
  // The empty block ends where it starts, so the next one follows a gap.
  EXPECT_EQ(decoder->GetNextAudioSample(reinterpret_cast<BYTE*>(&sample), 1, &written), S_FALSE);
  EXPECT_EQ(written, 0);
  // As the demuxer does: a seek to the time after the gap.
  decoder->Flush();
  source->Rewind(1);
  // The target is the exact start of the second block, so a search budget of 0 frames is enough.
  EXPECT_EQ(decoder->GetTargetAudioFrame(65 * kTicks / 8000, 0, reinterpret_cast<BYTE*>(&sample), 1, &written), S_OK);
  EXPECT_EQ(sample, 0x1234);
}

TEST(AdpcmDecoderTest, RefusesFormatsItCannotDecode) {
  struct Case {
    const char* name;
    INT mediaType;
    McAudioFormat format;
    INT blockAlign;
  };
  // Each row breaks one condition and keeps the rest acceptable. The last is one byte short of the
  // 8 that two channel headers take.
  const Case cases[] = {
      {"OtherMediaType", 231, Format(2, 44100, 4), 2048},
      {"NoChannels", kMediaTypeImaAdpcm, Format(0, 44100, 4), 2048},
      {"ThreeChannels", kMediaTypeImaAdpcm, Format(3, 44100, 4), 2048},
      {"ThreeBitSamples", kMediaTypeImaAdpcmDvi, Format(2, 44100, 3), 2048},
      {"NoRate", kMediaTypeImaAdpcm, Format(2, 0, 4), 2048},
      {"BlockShorterThanItsHeaders", kMediaTypeImaAdpcm, Format(2, 44100, 4), 7},
  };
  const auto source = Source({});
  for (const Case& c : cases) {
    ComPtr<IMCLLAudioDecoder> decoder;
    EXPECT_EQ(CAdpcmDecoder::CreateInstance(decoder.ReleaseAndGetAddressOf(), c.mediaType, &c.format, c.blockAlign,
                                            source.Get(), nullptr, nullptr),
              ROVA_E_NOT_SUPPORTED)
        << c.name;
    // A refused creation must also leave the caller's pointer empty.
    EXPECT_FALSE(decoder) << c.name;
  }
}

struct SwapCase {
  const char* name;
  std::uint32_t bits;
  Bytes packet;
  Bytes expected;
};

TEST(PcmDecoderTest, SwapsEveryWholeSampleOfItsWidth) {
  // The packets hold mono samples, so one frame is one sample. 20-bit samples fill three bytes and
  // swap as 24-bit ones do; 8-bit samples have nothing to swap.
  const SwapCase cases[] = {
      {"Bits8", 8, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"Bits16", 16, {0x12, 0x34, 0x56, 0x78}, {0x34, 0x12, 0x78, 0x56}},
      {"Bits20", 20, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
      {"Bits24", 24, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
      {"Bits32", 32, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}},
      // A partial sample frame at the end of a packet is not played.
      {"PartialFrame", 16, {0x12, 0x34, 0x56, 0x78, 0x9A}, {0x34, 0x12, 0x78, 0x56}},
  };
  for (const SwapCase& c : cases) {
    const auto source = Source({{c.packet, 0}});
    const McAudioFormat format = Format(1, 48000, c.bits);
    ComPtr<IMCLLAudioDecoder> decoder;
    ASSERT_EQ(CPcmDecoder::CreateInstance(decoder.ReleaseAndGetAddressOf(), kMediaTypeTwosLpcm, true, &format,
                                          source.Get(), nullptr, nullptr),
              S_OK)
        << c.name;
    ComPtr<IRovaAudioInfo> info;
    ASSERT_EQ(decoder->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
    // The frame size comes from the decoder itself, so a wrong block alignment would also upset
    // the bytes collected here.
    EXPECT_EQ(DecodeAll(decoder.Get(), info->GetBlockAlign()), c.expected) << c.name;
  }
}

TEST(PcmDecoderTest, ZeroBitsMeanSixteenAndFormatsWithoutFramesAreRefused) {
  const auto source = Source({});
  ComPtr<IMCLLAudioDecoder> decoder;
  McAudioFormat format = Format(2, 48000, 0);
  ASSERT_EQ(CPcmDecoder::CreateInstance(decoder.ReleaseAndGetAddressOf(), kMediaTypeHdmvLpcm, true, &format,
                                        source.Get(), nullptr, nullptr),
            S_OK);
  ComPtr<IRovaAudioInfo> info;
  ASSERT_EQ(decoder->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetBitsPerSample(), 16);

  const auto logger = RecordingLogger::Create();
  EXPECT_EQ(CPcmDecoder::CreateInstance(decoder.ReleaseAndGetAddressOf(), 201, true, &format, source.Get(), nullptr,
                                        logger.Get()),
            ROVA_E_NOT_SUPPORTED);
  EXPECT_TRUE(logger->Contains(Level::Error, L"unknown media type : 201"));
  // With either no channels or no rate, frames have no size or no duration.
  for (const McAudioFormat& refused : {Format(0, 48000, 16), Format(2, 0, 16)}) {
    EXPECT_EQ(CPcmDecoder::CreateInstance(decoder.ReleaseAndGetAddressOf(), kMediaTypeAes3Lpcm, false, &refused,
                                          source.Get(), nullptr, nullptr),
              ROVA_E_NOT_SUPPORTED);
  }
}

// The expected result is checked in here, so tests of refusals can call this and ignore the
// returned pointer.
ComPtr<IMCLLAudioDecoder> MakeOpusDecoder(IMCLLDemuxerCallback* source, const McAudioFormat& format,
                                          HRESULT expected = S_OK, IRovaLogger* logger = nullptr) {
  ComPtr<IMCLLAudioDecoder> decoder;
  EXPECT_EQ(COpusDecoder::CreateInstance(decoder.ReleaseAndGetAddressOf(), &format, source, nullptr, logger), expected);
  return decoder;
}

TEST(OpusDecoderTest, StreamMatchesFfmpegsLibopusDecode) {
  TemporaryFolder folder;
  const auto file = folder.File("tone.webm");
  ASSERT_TRUE(MakeTone(file, 2, 48000, 2, {"-c:a", "libopus", "-b:a", "128k"}));
  // Not const, as the times are rewritten below: packet i starts at i * 540,000 ticks, or 960
  // frames at 48 kHz.
  auto packets = ReadPackets(file.string(), "audio");
  ASSERT_GT(packets.size(), 10u);
  // WebM keeps times in milliseconds; the packets' own 20 ms keep them
  // exact, so that no rounding shows as a gap.
  for (size_t i = 0; i < packets.size(); ++i) packets[i].time = static_cast<INT64>(i) * kTicks / 50;
  // Names libopus as ffmpeg's decoder too, which is what makes a bound as tight as 70 dB
  // reasonable.
  const Bytes reference = FfmpegPcm(file, "s16le", "libopus");
  ASSERT_FALSE(reference.empty());
  const auto source = Source(packets);
  const auto decoder = MakeOpusDecoder(source.Get(), Format(2, 48000, 16));
  const Bytes decoded = DecodeAll(decoder.Get(), 4);
  // ffmpeg drops the encoder's 312 frames of pre-skip; the decoder does not.
  constexpr size_t kPreSkipBytes = 312 * 4;
  // Must hold before the loop, which reads decoded 1,248 bytes further on than reference.
  ASSERT_GE(decoded.size(), reference.size() + kPreSkipBytes);
  double signal = 0;
  double noise = 0;
  // The same ratio as SnrOf, but with the decoded side shifted past the pre-skip.
  for (size_t i = 0; i + 1 < reference.size(); i += 2) {
    const double wanted = static_cast<std::int16_t>(reference[i] | reference[i + 1] << 8);
    const double got = static_cast<std::int16_t>(decoded[kPreSkipBytes + i] | decoded[kPreSkipBytes + i + 1] << 8);
    signal += wanted * wanted;
    noise += (wanted - got) * (wanted - got);
  }
  EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 70);
}

TEST(OpusDecoderTest, FlushStartsTheStreamAfresh) {
  TemporaryFolder folder;
  const auto file = folder.File("tone.webm");
  ASSERT_TRUE(MakeTone(file, 1, 48000, 2, {"-c:a", "libopus"}));
  const auto source = Source(ReadPackets(file.string(), "audio"));
  const auto decoder = MakeOpusDecoder(source.Get(), Format(2, 48000, 16));
  // Both buffers start zeroed, so any part a short read leaves unwritten compares equal.
  Bytes first(4000 * 4);
  Bytes again(4000 * 4);
  INT written = 0;
  // S_FALSE where the milliseconds of WebM leave a gap: the same both times.
  const HRESULT read = decoder->GetNextAudioSample(first.data(), 4000, &written);
  ASSERT_TRUE(SUCCEEDED(read));
  // Opus carries state from one packet to the next, so anything left over from the first read
  // would change the samples of the second.
  decoder->Flush();
  source->Rewind(0);
  ASSERT_EQ(decoder->GetNextAudioSample(again.data(), 4000, &written), read);
  EXPECT_EQ(first, again);
}

TEST(OpusDecoderTest, RatesAndChannelCountsOpusCannotDecodeAreRefused) {
  const auto source = Source({});
  // Opus decodes at 8, 12, 16, 24 or 48 kHz, and its plain decoder takes one or two channels. Each
  // format breaks one of these, and libopus answers with -1, its bad-argument error.
  for (const McAudioFormat& format : {Format(2, 44100, 16), Format(6, 48000, 16)}) {
    const auto logger = RecordingLogger::Create();
    MakeOpusDecoder(source.Get(), format, E_FAIL, logger.Get());
    EXPECT_TRUE(logger->Contains(Level::Error, L"opus_decoder_create() failed : -1"));
  }
}

TEST(AudioDecoderFactoriesTest, Mp4MediaTypesChooseTheirDecoders) {
  EXPECT_EQ(AudioCodingOfMp4Type(131), AudioCoding::MpegAudio);
  EXPECT_EQ(AudioCodingOfMp4Type(141), AudioCoding::Aac);
  EXPECT_EQ(AudioCodingOfMp4Type(230), AudioCoding::Pcm);
  EXPECT_EQ(AudioCodingOfMp4Type(232), AudioCoding::ImaAdpcm);
  EXPECT_EQ(AudioCodingOfMp4Type(233), AudioCoding::ImaAdpcm);
  EXPECT_EQ(AudioCodingOfMp4Type(150), AudioCoding::Unsupported);
  const auto source = Source({});
  const McAudioFormat format = Format(2, 48000, 16);
  ComPtr<IMCLLAudioDecoder> decoder;
  // The format itself is acceptable, so the refusal comes from the coding alone.
  const AudioDecoderRequest request{AudioCoding::Unsupported, 150, false, &format, 0, source.Get(), nullptr, nullptr};
  EXPECT_EQ(CreateAudioDecoder(request, decoder.ReleaseAndGetAddressOf()), ROVA_E_NOT_SUPPORTED);
}

}  // namespace
