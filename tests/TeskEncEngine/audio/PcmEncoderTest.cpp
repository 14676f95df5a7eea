/*
 * Checks that the PCM encoder hands each audio block to the multiplexer as it came, and how it
 * answers when its format or multiplexer is absent. One test walks a single encoder from creation
 * through Open, pushes, Flush and Reopen to Close, where the order matters because Open is refused
 * until a multiplexer is set. The other covers a null source format and a push with no
 * multiplexer.
 */
#include "TeskEncEngine/audio/CPcmEncoder.h"

#include <gtest/gtest.h>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncodeResult.h"
#include "support/RecordingMultiplexer.h"
#include "support/RecordingTeskLogger.h"

namespace {

using platform::ComPtr;

TEST(PcmEncoder, EveryBlockReachesStreamZeroUnchangedWhateverItsSampleSize) {
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskAudioEncoder> encoder;
  // Eight-bit audio, which the compressing encoders refuse, passes through.
  ASSERT_EQ(CPcmEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger.Get(), PcmFormat(3, 44100, 8).Get()),
            S_OK);
  EXPECT_EQ(logger->Texts(RecordingTeskLogger::Level::Info),
            std::vector<std::wstring>{L"audio info - channel 3, samples per sec 44100, bits per samples 8"});
  EXPECT_EQ(encoder->GetCodecType(), TeskCodec_Pcm);
  EXPECT_EQ(encoder->GetBitrate(), 0);
  EXPECT_EQ(encoder->Open(), TESK_E_INVALID_PARAMETER);  // no multiplexer yet

  const auto multiplexer = RecordingMultiplexer::Create();
  ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
  ASSERT_EQ(encoder->Open(), S_OK);
  // Six bytes are two sample frames of three 8-bit channels.
  const BYTE block[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(encoder->SetAudioBuffer(2700000, block, sizeof block), S_OK);
  // The multiplexer's own code is not passed on: E_FAIL comes back as TESK_E_AUDIO_ENCODE. The
  // refusal must not stick, as the next push shows.
  multiplexer->AnswerPushesWith(E_FAIL);
  EXPECT_EQ(encoder->SetAudioBuffer(5400000, block, 3), TESK_E_AUDIO_ENCODE);
  multiplexer->AnswerPushesWith(S_OK);
  EXPECT_EQ(encoder->SetAudioBuffer(8100000, block, 6), S_OK);  // usable again
  EXPECT_EQ(encoder->Flush(), S_OK);
  EXPECT_EQ(encoder->Reopen(), S_OK);

  const auto units = multiplexer->Units();
  // Three and not two, because the recorder also keeps the push it refused; that is the 3-byte
  // unit at index 1.
  ASSERT_EQ(units.size(), 3u);
  EXPECT_EQ(units[0].kind, RecordingMultiplexer::Kind::Audio);
  EXPECT_EQ(units[0].index, 0);
  EXPECT_EQ(units[0].time, 2700000);
  EXPECT_EQ(units[0].data, std::vector<BYTE>(std::begin(block), std::end(block)));
  EXPECT_EQ(units[1].data.size(), 3u);

  EXPECT_EQ(encoder->Close(), S_OK);
  ComPtr<IRovaAudioInfo> format;
  // Close gives up the source format, so it can no longer be asked for and the encoder cannot be
  // opened again.
  EXPECT_EQ(encoder->GetAudioInfo(format.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_EQ(encoder->Open(), TESK_E_INVALID_PARAMETER);
}

TEST(PcmEncoder, WithoutASourceFormatNothingIsMade) {
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskAudioEncoder> encoder;
  EXPECT_EQ(CPcmEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger.Get(), nullptr),
            TESK_E_INVALID_PARAMETER);
  // A failed creation must leave the caller's pointer empty and log exactly one error.
  EXPECT_FALSE(encoder);
  EXPECT_EQ(logger->Texts(RecordingTeskLogger::Level::Error).size(), 1u);
  // Pushing without a multiplexer fails instead of reaching for one.
  ASSERT_EQ(CPcmEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, PcmFormat(2, 44100, 16).Get()),
            S_OK);
  const BYTE block[] = {1, 2, 3, 4};
  EXPECT_EQ(encoder->SetAudioBuffer(0, block, 4), TESK_E_AUDIO_ENCODE);
}

}  // namespace
