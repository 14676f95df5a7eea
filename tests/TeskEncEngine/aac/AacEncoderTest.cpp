// The AAC encoder over the SDK stand-in: the bitrate codes, pairs, times,
// ADTS frames read back by ffprobe, and refused frames.
#include "TeskEncEngine/aac/CMcAacEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine/aac/AacBitrateCode.h"
#include "TeskEncodeResult.h"
#include "platform/text/Path.h"
#include "support/RecordingMultiplexer.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// The 1024 samples of the codec's priming at 48 kHz.
constexpr INT64 kPrimingTicks = 1024 * 27000000LL / 48000;

using platform::ComPtr;
using Kind = RecordingMultiplexer::Kind;

// seconds of 16-bit tones, channel c at 300 + 200 c Hz.
std::vector<BYTE> Tones(INT channels, double seconds, INT rate = 48000) {
  // Cut to whole samples: 0.5 s at 48,000 Hz gives 24,000 per channel, or 96,000 bytes in stereo.
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<BYTE> bytes(frames * static_cast<std::size_t>(channels) * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    for (INT c = 0; c < channels; ++c) {
      const auto value =
          static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * (300 + 200 * c) * static_cast<double>(i) / rate));
      const std::size_t at = (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * 2;
      bytes[at] = static_cast<BYTE>(value & 0xFF);
      bytes[at + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
    }
  }
  return bytes;
}

// An AAC encoder joined to a recording multiplexer, so a test can feed PCM and look at the units
// that come out. The member initialiser makes the multiplexer before the constructor body uses it.
// A failed creation is recorded but does not stop the test, since a constructor cannot use
// ASSERT_; the encoder is then null.
struct Encoding {
  Encoding(INT channels, INT bitrate) {
    TeskAacEncodeParam param;
    param.Bitrate = bitrate;
    EXPECT_EQ(
        CMcAacEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, PcmFormat(channels).Get(), &param),
        S_OK);
    if (encoder) {
      EXPECT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    }
  }
  // Feeds the PCM in 100 ms blocks stamped from first on.
  void Feed(const std::vector<BYTE>& pcm, INT channels, INT64 first) {
    // 4,800 samples are 100 ms at 48 kHz, or 2,700,000 ticks of 27 MHz, so block 2 is stamped
    // first + 5,400,000. The last block may be shorter. A failed ASSERT_ leaves this function, not
    // the test that called it.
    const std::size_t block = 4800 * static_cast<std::size_t>(channels) * 2;
    for (std::size_t at = 0; at < pcm.size(); at += block) {
      const auto length = static_cast<UINT>(std::min(block, pcm.size() - at));
      ASSERT_EQ(encoder->SetAudioBuffer(first + static_cast<INT64>(at / block) * 2700000, pcm.data() + at, length),
                S_OK);
    }
  }

  ComPtr<RecordingMultiplexer> multiplexer = RecordingMultiplexer::Create();
  ComPtr<ITeskAudioEncoder> encoder;
};

// The cases sit on both sides of a step: 32,000 still gives code 11 and 32,001 already 13, so a
// bitrate between two steps takes the higher one. Zero shares the code of 32,000, and 320,001 and
// 1,000,000 both end at 25.
TEST(AacEncoder, BitratesMapToTheSdkCodes) {
  const struct {
    INT bitrate, code;
  } cases[] = {{0, 11},      {32000, 11},  {32001, 13},  {64000, 15},  {96000, 17},  {128000, 19},
               {128001, 20}, {192000, 21}, {256000, 23}, {320000, 24}, {320001, 25}, {1000000, 25}};
  for (const auto& c : cases) EXPECT_EQ(AacBitrateCode(c.bitrate), c.code) << c.bitrate;
}

// Six channels make three pairs, delivered as audio units under the indexes 0 to 2, and the times
// are checked for each pair separately.
TEST(AacEncoder, EveryPairIsItsOwnStreamStampedFromTheFirstBlock) {
  Encoding encoding(6, 128000);
  ASSERT_TRUE(encoding.encoder);
  EXPECT_EQ(encoding.encoder->GetCodecType(), TeskCodec_Aac);
  EXPECT_EQ(encoding.encoder->GetBitrate(), 128000);
  ASSERT_EQ(encoding.encoder->Open(), S_OK);
  encoding.Feed(Tones(6, 1.0), 6, 27000000);
  ASSERT_EQ(encoding.encoder->Flush(), S_OK);
  std::vector<INT64> times[3];
  for (const auto& unit : encoding.multiplexer->Units()) {
    ASSERT_EQ(unit.kind, Kind::Audio);
    ASSERT_GE(unit.index, 0);
    ASSERT_LT(unit.index, 3);
    ASSERT_GT(unit.data.size(), 7u);
    EXPECT_EQ(unit.data[0], 0xFF);
    EXPECT_EQ(unit.data[1] & 0xF0, 0xF0);
    // The ADTS frame length is 13 bits spread over bytes 3 to 5, header included. A unit of 300
    // bytes has 0, 37 and 4 in these bits: 37 * 8 + 4 = 300.
    EXPECT_EQ(((unit.data[3] & 3) << 11) | (unit.data[4] << 3) | (unit.data[5] >> 5),
              static_cast<int>(unit.data.size()))
        << "the ADTS length covers the whole unit";
    times[unit.index].push_back(unit.time);
  }
  for (const auto& pair : times) {
    // 48,000 samples in 1,024-sample frames, with the codec's priming frame and the last partial one.
    // The priming lies before the first block's time, so the first sample put in is heard at it.
    EXPECT_GE(pair.size(), 47u);
    EXPECT_LE(pair.size(), 49u);
    ASSERT_FALSE(pair.empty());
    // 1,024 samples are 576,000 ticks, so the first unit is stamped 26,424,000 and the next, one
    // frame later, 27,000,000.
    EXPECT_EQ(pair.front(), 27000000 - kPrimingTicks);
    EXPECT_EQ(pair[1], 27000000);
  }
}

TEST(AacEncoder, TheFramesAreAacLcThatDecodesToTheSourceLength) {
  const struct {
    INT bitrate;
    INT expectedKbps;
  } cases[] = {{64000, 64}, {192000, 192}};
  for (const auto& c : cases) {
    Encoding encoding(2, c.bitrate);
    ASSERT_EQ(encoding.encoder->Open(), S_OK);
    encoding.Feed(Tones(2, 10.0), 2, 0);
    ASSERT_EQ(encoding.encoder->Flush(), S_OK);
    TemporaryFolder folder;
    const std::string path = folder.File("out.aac").string();
    {
      // ADTS units carry their own headers, so written one after another they form a playable
      // file. The inner block closes the stream, which flushes it before ffprobe reads the path.
      std::ofstream file(path, std::ios::binary);
      for (const auto& unit : encoding.multiplexer->Units())
        file.write(reinterpret_cast<const char*>(unit.data.data()), static_cast<std::streamsize>(unit.data.size()));
    }
    const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                            "stream=codec_name,profile,sample_rate,channels", "-of", "csv=p=0", path});
    EXPECT_EQ(probe.output, "aac,LC,48000,2\n") << probe.errors;
    const ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-ac", "2", "-"});
    ASSERT_EQ(decode.exitCode, 0) << decode.errors;
    // Decoded stereo takes 4 bytes per sample frame, so 10 s are 1,920,000 bytes. The margin of
    // 0.05 s is 2,400 samples, a little over two AAC frames.
    const double seconds = static_cast<double>(decode.output.size()) / 4 / 48000;
    EXPECT_NEAR(seconds, 10.0, 0.05) << c.bitrate;
    std::uint64_t bytes = 0;
    for (const auto& unit : encoding.multiplexer->Units()) bytes += unit.data.size();
    // The ADTS headers count in this average. The 15 % margin lets 64 kbit/s range from 54.4 to
    // 73.6.
    const double kbps = static_cast<double>(bytes) * 8 / 10.0 / 1000;
    EXPECT_NEAR(kbps, c.expectedKbps, c.expectedKbps * 0.15) << c.bitrate;
  }
}

// A full disk reaches the caller under its own code, while the other refusal is turned into the
// general audio encode error. The half second fed in one call holds more than 20 frames, and the
// refusal must show in that same call. Once the multiplexer accepts again the next call succeeds,
// so the failure does not stick.
TEST(AacEncoder, AFrameTheMultiplexerRefusesFailsTheNextCall) {
  const struct {
    HRESULT refusal, expected;
  } cases[] = {{TESK_E_DISK_FULL, TESK_E_DISK_FULL}, {TESK_E_MUXER_REFUSED, TESK_E_AUDIO_ENCODE}};
  for (const auto& c : cases) {
    Encoding encoding(2, 128000);
    ASSERT_EQ(encoding.encoder->Open(), S_OK);
    encoding.multiplexer->AnswerPushesWith(c.refusal);
    const auto pcm = Tones(2, 0.5);
    EXPECT_EQ(encoding.encoder->SetAudioBuffer(0, pcm.data(), static_cast<UINT>(pcm.size())), c.expected);
    encoding.multiplexer->AnswerPushesWith(S_OK);
    EXPECT_EQ(encoding.encoder->SetAudioBuffer(0, pcm.data(), static_cast<UINT>(pcm.size())), S_OK);
  }
}

// Three channels do not divide into pairs, and 47,000 Hz is refused with a different code; neither
// leaves an encoder behind. Open needs a multiplexer set first, and Close succeeds although Open
// did not.
TEST(AacEncoder, SourcesAndSettingsItCannotTakeAreRefused) {
  TeskAacEncodeParam param;
  param.Bitrate = 128000;
  ComPtr<ITeskAudioEncoder> encoder;
  EXPECT_EQ(CMcAacEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, PcmFormat(3).Get(), &param),
            TESK_E_INVALID_PARAMETER);
  EXPECT_EQ(CMcAacEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, PcmFormat(2, 47000).Get(), &param),
            TESK_E_AAC_CODEC);
  EXPECT_FALSE(encoder);
  ASSERT_EQ(CMcAacEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, PcmFormat(2).Get(), &param), S_OK);
  EXPECT_EQ(encoder->Open(), TESK_E_INVALID_PARAMETER) << "no multiplexer";
  ASSERT_EQ(encoder->Close(), S_OK);
  EXPECT_EQ(encoder->SetAudioBuffer(0, nullptr, 0), TESK_E_INVALID_PARAMETER);
}

TEST(AacEncoder, AfterReopenFramesStayStampedFromTheJobsFirstBlock) {
  Encoding encoding(2, 96000);
  ASSERT_EQ(encoding.encoder->Open(), S_OK);
  encoding.Feed(Tones(2, 0.5), 2, 27000000);
  ASSERT_EQ(encoding.encoder->Flush(), S_OK);
  const std::size_t before = encoding.multiplexer->Units().size();
  ASSERT_EQ(encoding.encoder->Reopen(), S_OK);
  EXPECT_EQ(encoding.encoder->GetBitrate(), 96000);
  ASSERT_EQ(encoding.encoder->Open(), S_OK);
  // Stamped 0, but the times expected below still count from 27,000,000, the first block before
  // Reopen, so a later stamp does not move the base.
  encoding.Feed(Tones(2, 0.5), 2, 0);
  ASSERT_EQ(encoding.encoder->Flush(), S_OK);
  const auto units = encoding.multiplexer->Units();
  ASSERT_GT(units.size(), before + 1);
  EXPECT_EQ(units[before].time, 27000000 - kPrimingTicks)
      << "fresh SDK encoders count from 0 on the job's first block, their priming before it";
  EXPECT_EQ(units[before + 1].time, 27000000);
}

}  // namespace
