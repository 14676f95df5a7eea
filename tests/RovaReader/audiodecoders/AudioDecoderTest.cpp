// The codec-SDK audio decoders over real packets of ffmpeg-made transport
// streams: sample positions against ffmpeg's own PCM of the same file, gaps
// between blocks, holes before the first block within the search budget,
// and a decoder that takes no bytes.

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "PacketSource.h"
#include "RovaReader/audiodecoders/CMCLLAudioDecoders.h"
#include "support/MpegLayerOneStream.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Bytes = std::vector<std::uint8_t>;

// Ticks per second, the unit of packet times. A sample frame lasts 562.5 of them at 48 kHz.
constexpr INT64 kTicks = 27'000'000;
constexpr INT kRate = 48000;
constexpr INT kBlockAlign = 4;  // stereo, 16-bit

// Selects which decoder class MakeDecoder creates.
enum class Codec { Aac, MpegAudio };

struct AudioCase {
  const char* name;
  Codec codec;
  // ffmpeg's encoding of a tone; none for the generated layer I stream,
  // which no ffmpeg encoder makes.
  std::vector<std::string> encoding;
  // ffmpeg's decoder of the reference, where its own choice is not the
  // decoders': the fixed-point decoders of MPEG audio layers I and II,
  // whose rounding no decode after a seek can follow.
  const char* referenceDecoder;
};

// A failing row names its codec rather than dumping the case's bytes.
void PrintTo(const AudioCase& tested, std::ostream* out) { *out << tested.name; }

// No AAC bands coded as noise: the noise a decode from the start gives them
// follows from all the noise before, which a decode from a later block
// does not draw.
const AudioCase kCodecs[] = {{"Aac", Codec::Aac, {"-c:a", "aac", "-aac_pns", "0"}, nullptr},
                             {"MpegAudioLayer2", Codec::MpegAudio, {"-c:a", "mp2"}, "mp2float"},
                             {"MpegAudioLayer1", Codec::MpegAudio, {}, "mp1float"}};

// Zero for channels or bits stands for a value the stream does not state, which the last test
// relies on. The fields not set here stay zero.
platform::codecsdk::McAudioFormat StreamFormat(std::uint16_t channels = 2, std::uint32_t bits = 16) {
  platform::codecsdk::McAudioFormat format{};
  format.channels = channels;
  format.samplesPerSec = kRate;
  format.bitsPerSample = bits;
  return format;
}

// The one place where a test parameter becomes a decoder class. Both classes get the same stereo
// format, with just the sample width left to the caller.
HRESULT MakeDecoder(Codec codec, IMCLLDemuxerCallback* source, IRovaLogger* logger, IMCLLAudioDecoder** out,
                    std::uint32_t bits = 16) {
  const auto format = StreamFormat(2, bits);
  return codec == Codec::Aac ? CMCLLAacDecoder::CreateInstance(out, &format, source, nullptr, logger)
                             : CMCLLMpaDecoder::CreateInstance(out, &format, source, nullptr, logger);
}

// Ticks of the first tick at or after sample frame position from start.
INT64 TimeOfFrame(INT64 start, INT64 frame) { return start + (frame * kTicks + kRate - 1) / kRate; }

class AudioDecoderTest : public testing::TestWithParam<AudioCase> {
 protected:
  void SetUp() override {
    const std::string path = folder_.File("clip.ts").string();
    std::vector<std::string> make = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    if (!GetParam().encoding.empty()) {
      make.insert(make.end(), {"-f", "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=48000", "-ac", "2"});
      make.insert(make.end(), GetParam().encoding.begin(), GetParam().encoding.end());
    } else {
      const std::string generated = folder_.File("generated.mp1").string();
      ASSERT_TRUE(WriteMpegLayerOneStream(generated, 125, 3));
      make.insert(make.end(), {"-i", generated, "-c:a", "copy"});
    }
    make.insert(make.end(), {"-f", "mpegts", path});
    ASSERT_EQ(RunProgram(make).exitCode, 0);
    packets_ = ReadPackets(path, "audio");
    ASSERT_GT(packets_.size(), 20u);
    reference_ = ReferencePcm("s16le");
    ASSERT_FALSE(reference_.empty());
  }

  // ffmpeg's decode of the whole clip, stereo in sampleFormat.
  Bytes ReferencePcm(const char* sampleFormat) {
    const std::string pcm = folder_.File(std::string("reference.") + sampleFormat).string();
    std::vector<std::string> decode = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    if (GetParam().referenceDecoder) decode.insert(decode.end(), {"-c:a", GetParam().referenceDecoder});
    decode.insert(decode.end(), {"-i", folder_.File("clip.ts").string(), "-f", sampleFormat, "-ac", "2", pcm});
    if (RunProgram(decode).exitCode != 0) return {};
    std::ifstream file(pcm, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
  }

  // Takes the packets by value, so a test can pass a changed list, or the same one several times,
  // while packets_ stays whole.
  ComPtr<PacketSource> Source(std::vector<SourcePacket> packets) {
    ComPtr<IMCLLDemuxerCallback> source;
    EXPECT_EQ(platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                      std::move(packets), false),
              S_OK);
    return ComPtr<PacketSource>(static_cast<PacketSource*>(source.Get()));
  }

  ComPtr<IMCLLAudioDecoder> Decoder(PacketSource* source, IRovaLogger* logger = nullptr) {
    ComPtr<IMCLLAudioDecoder> decoder;
    EXPECT_EQ(MakeDecoder(GetParam().codec, source, logger, decoder.ReleaseAndGetAddressOf()), S_OK);
    return decoder;
  }

  // Cuts frames out of the reference by sample position: frame 1000 starts at byte 4000. Nothing
  // is checked here, so the range must lie within the decoded second.
  Bytes Reference(INT64 frame, INT frames) const {
    const auto begin = reference_.begin() + static_cast<std::ptrdiff_t>(frame * kBlockAlign);
    return Bytes(begin, begin + frames * kBlockAlign);
  }

  TemporaryFolder folder_;
  std::vector<SourcePacket> packets_;
  Bytes reference_;
};

// An AAC block has 1,024 frames and an MPEG audio block of this stream 1,152, so pieces of 1,000
// keep crossing block borders. Together they must equal the reference with no frame lost or
// repeated.
TEST_P(AudioDecoderTest, StreamReadInPiecesIsFfmpegsPcm) {
  const auto source = Source(packets_);
  const auto decoder = Decoder(source.Get());
  Bytes all;
  Bytes piece(1000 * kBlockAlign);
  HRESULT hr = S_OK;
  // The limit ends the test if a decoder never reports the end of the stream.
  for (int calls = 0; calls < 1000; ++calls) {
    INT written = 0;
    hr = decoder->GetNextAudioSample(piece.data(), 1000, &written);
    // Appended before the result is checked, because the call that meets the end can still deliver
    // the last frames.
    all.insert(all.end(), piece.begin(), piece.begin() + written * kBlockAlign);
    if (hr != S_OK) break;
  }
  EXPECT_EQ(hr, E_FAIL);  // the end of the stream
  EXPECT_EQ(all, reference_);
}

TEST_P(AudioDecoderTest, SamplesHaveTheWidthTheFormatAsksFor) {
  struct Width {
    std::uint32_t bits;
    const char* ffmpegFormat;
  };
  // 32-bit samples are floats; 20 bits take three bytes, as 24 do.
  for (const Width width : {Width{8, "u8"}, Width{20, "s24le"}, Width{24, "s24le"}, Width{32, "f32le"}}) {
    const Bytes reference = ReferencePcm(width.ffmpegFormat);
    ASSERT_FALSE(reference.empty()) << width.bits;
    const auto source = Source(packets_);
    ComPtr<IMCLLAudioDecoder> decoder;
    ASSERT_EQ(MakeDecoder(GetParam().codec, source.Get(), nullptr, decoder.ReleaseAndGetAddressOf(), width.bits), S_OK);
    ComPtr<IRovaAudioInfo> info;
    ASSERT_EQ(decoder->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
    const INT blockAlign = info->GetBlockAlign();
    ASSERT_EQ(blockAlign, 2 * static_cast<INT>((width.bits + 7) / 8));
    Bytes all;
    Bytes piece(static_cast<size_t>(1000 * blockAlign));
    HRESULT hr = S_OK;
    for (int calls = 0; calls < 1000 && hr == S_OK; ++calls) {
      INT written = 0;
      hr = decoder->GetNextAudioSample(piece.data(), 1000, &written);
      all.insert(all.end(), piece.begin(), piece.begin() + written * blockAlign);
    }
    EXPECT_EQ(hr, E_FAIL) << width.bits;
    EXPECT_EQ(all.size(), reference.size()) << width.bits;
    EXPECT_TRUE(all == reference) << width.bits;
  }
}

// The refusal has to come from creation itself, not from the first read. The source has no
// packets, so no data is involved.
TEST(AudioDecoderCreation, WidthsBeyondFloatSamplesAreRefused) {
  ComPtr<IMCLLDemuxerCallback> source;
  ASSERT_EQ(platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                    std::vector<SourcePacket>{}, false),
            S_OK);
  const auto logger = RecordingLogger::Create();
  const auto format = StreamFormat(2, 64);
  ComPtr<IMCLLAudioDecoder> decoder;
  EXPECT_EQ(
      CMCLLAacDecoder::CreateInstance(decoder.ReleaseAndGetAddressOf(), &format, source.Get(), nullptr, logger.Get()),
      E_FAIL);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"CreateDecodeBufStream() failed"));
}

// Reads 500 frames at positions within the clip. Frame 1 starts at 562.5 ticks, which TimeOfFrame
// rounds up to 563, since 562 would still belong to frame 0. Frame 1000 makes the read cross from
// the first block into the second.
TEST_P(AudioDecoderTest, TargetsLandOnFfmpegsSamplePositions) {
  const auto source = Source(packets_);
  const auto decoder = Decoder(source.Get());
  const INT64 start = packets_.front().time;
  for (const INT64 frame : {INT64{0}, INT64{1}, INT64{1000}, INT64{4800}, INT64{30000}}) {
    // Both steps are needed before each target: Flush drops what was decoded but leaves the source
    // where it is, and Rewind goes back to the first packet.
    decoder->Flush();
    source->Rewind(0);
    Bytes read(500 * kBlockAlign);
    INT written = 0;
    // A budget of 48,000 frames covers the whole second, so even frame 30,000 can be reached by
    // dropping blocks from the start.
    ASSERT_EQ(decoder->GetTargetAudioFrame(TimeOfFrame(start, frame), 48000, read.data(), 500, &written), S_OK)
        << frame;
    EXPECT_EQ(written, 500);
    EXPECT_EQ(read, Reference(frame, 500)) << frame;
  }
}

TEST_P(AudioDecoderTest, TargetsReachedFromALaterBlockAreFfmpegsDecodeFromTheStart) {
  const auto source = Source(packets_);
  const auto decoder = Decoder(source.Get());
  const INT64 start = packets_.front().time;
  const INT64 frameLength = (packets_[1].time - packets_[0].time) * kRate / kTicks;
  // The decode starts this many blocks before the target's, as a seek's
  // pre-roll does.
  constexpr std::size_t kLead = 6;
  for (const INT64 frame : {INT64{9000}, INT64{20000}, INT64{30001}, INT64{42000}}) {
    const std::size_t block = static_cast<std::size_t>(frame / frameLength);
    ASSERT_LT(block, packets_.size()) << frame;
    decoder->Flush();
    source->Rewind(block - kLead);
    Bytes read(500 * kBlockAlign);
    INT written = 0;
    ASSERT_EQ(decoder->GetTargetAudioFrame(TimeOfFrame(start, frame), 48000, read.data(), 500, &written), S_OK)
        << frame;
    EXPECT_EQ(written, 500);
    EXPECT_TRUE(read == Reference(frame, 500)) << "differs from the decode from the start at " << frame;
  }
}

TEST_P(AudioDecoderTest, GapBetweenBlocksEndsTheRead) {
  // Two frames missing from the middle of the stream.
  std::vector<SourcePacket> holed = packets_;
  // Leaves packets 0 to 9 in one piece, so ten whole blocks come before the hole.
  holed.erase(holed.begin() + 10, holed.begin() + 12);
  // Taken from the time stamps, so it fits both codecs: 576,000 ticks between AAC packets give
  // 576,000 * 48,000 / 27,000,000 = 1,024 frames.
  const INT64 frameLength = (packets_[1].time - packets_[0].time) * kRate / kTicks;
  const auto logger = RecordingLogger::Create();
  const auto source = Source(holed);
  const auto decoder = Decoder(source.Get(), logger.Get());
  Bytes all;
  Bytes piece(1000 * kBlockAlign);
  HRESULT hr = S_OK;
  for (int calls = 0; calls < 100 && hr == S_OK; ++calls) {
    INT written = 0;
    hr = decoder->GetNextAudioSample(piece.data(), 1000, &written);
    all.insert(all.end(), piece.begin(), piece.begin() + written * kBlockAlign);
  }
  // S_FALSE marks a gap, with more audio behind it; the end of the stream would be E_FAIL.
  EXPECT_EQ(hr, S_FALSE);
  // Everything before the hole, as ffmpeg decodes it.
  EXPECT_EQ(all, Reference(0, static_cast<INT>(10 * frameLength)));
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"audio gap detected. gap duration"));
}

// 1,000,000 ticks are 1,777.8 frames, and the count is cut to 1,777. The budget is exactly that,
// so this is the longest hole it allows; the next test fails the same hole with 1,776.
TEST_P(AudioDecoderTest, HoleBeforeTheFirstBlockIsSilenceWithinTheBudget) {
  const auto source = Source(packets_);
  const auto decoder = Decoder(source.Get());
  const INT64 start = packets_.front().time;
  // 1,000,000 ticks at 48 kHz: 1,777 silent sample frames.
  Bytes read((1777 + 100) * kBlockAlign);
  INT written = 0;
  ASSERT_EQ(decoder->GetTargetAudioFrame(start - 1'000'000, 1777, read.data(), 1777 + 100, &written), S_OK);
  EXPECT_EQ(written, 1777 + 100);
  EXPECT_EQ(Bytes(read.begin(), read.begin() + 1777 * kBlockAlign), Bytes(1777 * kBlockAlign, 0));
  EXPECT_EQ(Bytes(read.begin() + 1777 * kBlockAlign, read.end()), Reference(0, 100));
}

TEST_P(AudioDecoderTest, TargetBeyondTheBudgetIsNotFound) {
  struct Case {
    INT64 offset;  // from the first block's start
    INT64 budget;
  };
  // A hole one sample frame too long; a hole of ten hours; one block too
  // many to skip; holes whose silence would not fit in one buffer, or whose
  // sample count does not fit in 64 bits, under a budget that allows them
  // (time stamps that jump back where two recordings were joined).
  constexpr INT64 kUnbounded = std::numeric_limits<INT64>::max();
  // At 48 kHz and 4 bytes a frame, 43,200 seconds are 8,294,400,000 bytes. 11,200 seconds are
  // 537,600,000 frames, which fit in 32 bits, but their 2,150,400,000 bytes just exceed a signed
  // 32-bit size. In the last case the tick distance fits in 64 bits but its product with the
  // sample rate does not; halving the minimum keeps the sum with the packet's time in range. The
  // third target lies 4,800 frames in, so several blocks would have to be dropped.
  const Case cases[] = {{-1'000'000, 1776},
                        {-kTicks * 36000, 48000},
                        {kTicks / 10, 1024},
                        {-kTicks * 43200, kUnbounded},
                        {-kTicks * 11200, kUnbounded},
                        {std::numeric_limits<INT64>::min() / 2, kUnbounded}};
  for (const Case& test : cases) {
    const auto logger = RecordingLogger::Create();
    const auto source = Source(packets_);
    const auto decoder = Decoder(source.Get(), logger.Get());
    // Ten frames are asked for in each case, so the failure comes from the distance to the target
    // and not from the size of the read.
    Bytes read(10 * kBlockAlign);
    INT written = 0;
    EXPECT_EQ(decoder->GetTargetAudioFrame(packets_.front().time + test.offset, test.budget, read.data(), 10, &written),
              E_FAIL)
        << test.offset;
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"target samples couldn't be found")) << test.offset;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, AudioDecoderTest, testing::ValuesIn(kCodecs),
                         [](const testing::TestParamInfo<AudioCase>& param) { return param.param.name; });

// An SDK decoder that takes none of the bytes it is given.
struct StuckDecoder {
  // The return value is the number of bytes taken, so 0 tells the caller that its data was not
  // accepted.
  static std::uint32_t Copy(platform::codecsdk::BufferStream*, std::uint8_t*, std::uint32_t) { return 0; }
  static std::uint32_t AuxInfo(platform::codecsdk::BufferStream*, std::uint32_t, std::uint32_t, void*, std::uint32_t) {
    return 0;
  }
  static void Done(platform::codecsdk::BufferStream*, int) {}
};

class StuckAudioDecoder final : public CMCLLAudioDecoderBase {
 public:
  StuckAudioDecoder(IMCLLDemuxerCallback* source, IRovaLogger* logger)
      : CMCLLAudioDecoderBase(RovaAudio_Aac, source, nullptr, logger) {}
  HRESULT UpdateBitrate() noexcept override { return S_OK; }

 protected:
  platform::codecsdk::BufferStream* CreateSdkDecoder() override {
    // Released through the real decoders' release call, so it must be one
    // of theirs; keep a real one and override its callbacks.
    platform::codecsdk::BufferStream* stream = platform::codecsdk::createDecoderAAC(0, 0, 0);
    // Replaces just the call that takes in data; the rest of the stream stays that of the real
    // decoder. A null stream is passed on to the base as it is.
    if (stream) stream->copy = &StuckDecoder::Copy;
    return stream;
  }
  const wchar_t* ClassName() const override { return L"StuckAudioDecoder"; }
  const wchar_t* CreatorName() const override { return L"createStuck"; }
  // There is no parser data for this decoder, which is expressed as a null pointer with size 0.
  void InitFrameParserData(void** data, std::uint32_t* size) override {
    *data = nullptr;
    *size = 0;
  }
  void OnBlockDecoded() override {}
  INT64 DecoderDelayFrames() const override { return 0; }
};

// One packet of 100 bytes is offered and none are taken. The read must end with E_FAIL; offering
// the same bytes again and again would never finish.
TEST(AudioDecoderCreation, DecoderThatTakesNoBytesFailsTheRead) {
  const std::vector<std::uint8_t> bytes(100, 0x5A);
  ComPtr<IMCLLDemuxerCallback> source;
  ASSERT_EQ(platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                    std::vector<SourcePacket>{{bytes, 0}}, false),
            S_OK);
  ComPtr<IMCLLAudioDecoder> decoder;
  const auto format = StreamFormat();
  // Init runs on the finished object, where virtual calls reach the overrides above. In the base
  // class constructor they would not.
  ASSERT_EQ(platform::CreateComObject<StuckAudioDecoder>(
                decoder.ReleaseAndGetAddressOf(), [&](StuckAudioDecoder& d) { return d.Init(&format); }, source.Get(),
                nullptr),
            S_OK);
  Bytes read(10 * kBlockAlign);
  INT written = 0;
  EXPECT_EQ(decoder->GetNextAudioSample(read.data(), 10, &written), E_FAIL);
}

// A format with zero channels and zero bits is accepted and becomes 16-bit stereo in the audio
// info, while the log line keeps the zeros the stream gave.
TEST(AudioDecoderCreation, UnstatedChannelsAndBitsAreStereoSixteenBit) {
  ComPtr<IMCLLDemuxerCallback> source;
  ASSERT_EQ(platform::CreateComObject<PacketSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                    std::vector<SourcePacket>{}, false),
            S_OK);
  const auto logger = RecordingLogger::Create();
  const auto format = StreamFormat(0, 0);
  ComPtr<IMCLLAudioDecoder> decoder;
  ASSERT_EQ(
      CMCLLAacDecoder::CreateInstance(decoder.ReleaseAndGetAddressOf(), &format, source.Get(), nullptr, logger.Get()),
      S_OK);
  ComPtr<IRovaAudioInfo> info;
  ASSERT_EQ(decoder->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetChannels(), 2);
  EXPECT_EQ(info->GetBitsPerSample(), 16);
  EXPECT_TRUE(
      logger->Contains(RecordingLogger::Level::Info, L"samples_per_sec : 48000, bits_per_sample : 0, channels : 0"));
}

}  // namespace
