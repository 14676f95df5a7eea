// The MPEG audio encoder over the transform stand-in: the time conversions,
// frames per pair with their times, the frame drained at Flush, the stream
// read back by ffprobe and ffmpeg, and the failures.
#include "TeskEncEngine/mpa/CMFTMpaEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine/mpa/MpaTime.h"
#include "TeskEncodeResult.h"
#include "support/RecordingMultiplexer.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Makes interleaved 16-bit PCM at 48 kHz with a different pitch in each channel: 400 Hz, 550 Hz,
// 700 Hz and so on. The phase starts at zero on every call.
std::vector<BYTE> Tones(INT channels, std::size_t frames) {
  std::vector<BYTE> bytes(frames * static_cast<std::size_t>(channels) * 2);
  for (std::size_t i = 0; i < frames; ++i)
    for (INT c = 0; c < channels; ++c) {
      const auto value =
          static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * (400 + 150 * c) * static_cast<double>(i) / 48000));
      // Byte position of one sample: with two channels, frame 1 of channel 1 is at (1 * 2 + 1) * 2
      // = 6. The low byte goes first.
      const std::size_t at = (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * 2;
      bytes[at] = static_cast<BYTE>(value & 0xFF);
      bytes[at + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
    }
  return bytes;
}

// Ties an encoder to a recording multiplexer for the length of a test. The constructor attaches it
// and the destructor detaches it, which has to succeed even after pushes were refused.
struct Encoding {
  explicit Encoding(INT channels, INT bitrate = 224000) {
    TeskMpaEncodeParam param;
    param.Bitrate = bitrate;
    EXPECT_EQ(
        CMFTMpaEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, PcmFormat(channels).Get(), &param),
        S_OK);
    // Creation may have failed, and EXPECT doesn't stop the constructor, so the pointer is tested
    // before use here and in the destructor.
    if (encoder) {
      EXPECT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    }
  }
  ~Encoding() {
    if (encoder) {
      EXPECT_EQ(encoder->SetMultiplexer(nullptr), S_OK);
    }
  }
  // Ten 100 ms blocks from start on.
  void FeedOneSecond(INT channels, INT64 start) {
    for (int block = 0; block < 10; ++block) {
      // 4,800 samples are 0.1 s, or 2,700,000 ticks. Each pitch completes whole cycles in that
      // time, 40 at 400 Hz and 55 at 550 Hz, so the blocks join without a jump although each
      // starts at phase zero.
      const auto pcm = Tones(channels, 4800);
      ASSERT_EQ(encoder->SetAudioBuffer(start + block * 2'700'000, pcm.data(), static_cast<UINT>(pcm.size())), S_OK);
    }
  }
  // Picks out the units of one channel pair, in the order they were pushed.
  std::vector<RecordingMultiplexer::Unit> Units(INT index) const {
    std::vector<RecordingMultiplexer::Unit> units;
    for (auto& unit : multiplexer->Units())
      if (unit.index == index) units.push_back(unit);
    return units;
  }

  ComPtr<RecordingMultiplexer> multiplexer = RecordingMultiplexer::Create();
  ComPtr<ITeskAudioEncoder> encoder;
};

// A second has 27,000,000 ticks but 10,000,000 transform units, so one unit is 2.7 ticks. 26 ticks
// make 9.63 units and are cut to 9, while one unit becomes 3 ticks, not 2. The last pair is one
// frame: 1,152 samples at 48 kHz are 24 ms, 240,000 units or 648,000 ticks.
TEST(MpaEncoderTest, TimesBetweenTicksAndTransformUnits) {
  EXPECT_EQ(TransformTimeFromTicks(27'000'000), 10'000'000);
  EXPECT_EQ(TransformTimeFromTicks(26), 9);
  EXPECT_EQ(TicksFromTransformTime(1), 3);
  EXPECT_EQ(TicksFromTransformTime(10), 27);
  EXPECT_EQ(TicksFromTransformTime(0), 0);
  EXPECT_EQ(TicksFromTransformTime(240'000), 648'000);
}

TEST(MpaEncoderTest, FramesOfASecondDecodeWholeAfterFlush) {
  TemporaryFolder folder;
  Encoding encoding(2);
  ASSERT_EQ(encoding.encoder->Open(), S_OK);
  EXPECT_EQ(encoding.encoder->GetCodecType(), TeskCodec_MpegAudio);
  EXPECT_EQ(encoding.encoder->GetBitrate(), 224000);
  // Starting at one second instead of zero shows that the frame times keep the offset of the
  // input.
  encoding.FeedOneSecond(2, 27'000'000);
  // 48,000 samples fill 41 frames of 1,152; the rest waits in the transform.
  EXPECT_EQ(encoding.Units(0).size(), 41u);
  // 41 frames take 47,232 samples, which leaves 768. Flush has to bring them out as a 42nd frame
  // of full length.
  ASSERT_EQ(encoding.encoder->Flush(), S_OK);
  const auto units = encoding.Units(0);
  ASSERT_EQ(units.size(), 42u);
  std::ofstream out(folder.File("pair.mp2"), std::ios::binary);
  for (std::size_t i = 0; i < units.size(); ++i) {
    EXPECT_EQ(units[i].time, 27'000'000 + static_cast<INT64>(i) * 648'000);
    out.write(reinterpret_cast<const char*>(units[i].data.data()), static_cast<std::streamsize>(units[i].data.size()));
  }
  out.close();
  const std::string path = folder.File("pair.mp2").string();
  const ProgramResult probed =
      RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,channels,sample_rate,bit_rate", "-of",
                  "default=nw=1", path});
  EXPECT_EQ(probed.output, "codec_name=mp2\nsample_rate=48000\nchannels=2\nbit_rate=224000\n");
  const ProgramResult decoded = RunProgram({"ffmpeg", "-v", "warning", "-i", path, "-f", "s16le", "-"});
  EXPECT_EQ(decoded.exitCode, 0);
  // A bare elementary stream has no duration to read; anything else said is a fault.
  EXPECT_EQ(decoded.errors.find('\n') + 1, decoded.errors.size()) << decoded.errors;
  // Empty output would pass the check for a single line, because npos + 1 wraps to 0, so the
  // expected warning is looked for by name.
  EXPECT_NE(decoded.errors.find("Estimating duration from bitrate"), std::string::npos) << decoded.errors;
  // Each of the 42 frames decodes to 1,152 samples of two channels at two bytes, 193,536 bytes in
  // all.
  EXPECT_EQ(decoded.output.size(), 42u * 1152 * 4);
}

// Every pair must yield the full 42 frames with the last at 41 * 648,000 ticks, so no pair lags
// behind the others; a fourth pair must not appear.
TEST(MpaEncoderTest, SixChannelsAreThreeTransforms) {
  Encoding encoding(6);
  encoding.FeedOneSecond(6, 0);
  ASSERT_EQ(encoding.encoder->Flush(), S_OK);
  for (INT pair = 0; pair < 3; ++pair) {
    const auto units = encoding.Units(pair);
    ASSERT_EQ(units.size(), 42u);
    EXPECT_EQ(units.back().time, 41 * 648'000);
  }
  EXPECT_TRUE(encoding.Units(3).empty());
}

TEST(MpaEncoderTest, RefusalsAndRefusedSettings) {
  Encoding encoding(4);
  encoding.multiplexer->AnswerPushesWith(TESK_E_DISK_FULL);
  // 1,152 samples fill exactly one frame, so the push happens, and is refused, within this very
  // call.
  const auto pcm = Tones(4, 1152);
  EXPECT_EQ(encoding.encoder->SetAudioBuffer(0, pcm.data(), static_cast<UINT>(pcm.size())), TESK_E_DISK_FULL);
  // The second pair got nothing of the refused block.
  EXPECT_TRUE(encoding.Units(1).empty());
  // 500 samples are too few for a frame. They wait in the transform, and the write error set
  // afterwards comes up only when Flush drains them.
  const auto half = Tones(4, 500);
  encoding.multiplexer->AnswerPushesWith(S_OK);
  ASSERT_EQ(encoding.encoder->SetAudioBuffer(0, half.data(), static_cast<UINT>(half.size())), S_OK);
  encoding.multiplexer->AnswerPushesWith(TESK_E_WRITE_FILE);
  EXPECT_EQ(encoding.encoder->Flush(), TESK_E_WRITE_FILE);

  TeskMpaEncodeParam param;
  param.Bitrate = 224000;
  ComPtr<ITeskAudioEncoder> refused;
  // MPEG-1 audio has no 8 kHz: the transform refuses the types.
  EXPECT_EQ(CMFTMpaEncoder::CreateInstance(refused.ReleaseAndGetAddressOf(), nullptr, PcmFormat(2, 8000).Get(), &param),
            platform::mf::MF_E_INVALIDTYPE);
  // A failed creation leaves the caller's pointer null.
  EXPECT_FALSE(refused);
  EXPECT_EQ(CMFTMpaEncoder::CreateInstance(refused.ReleaseAndGetAddressOf(), nullptr, PcmFormat(2).Get(), nullptr),
            TESK_E_INVALID_PARAMETER);
}

}  // namespace
