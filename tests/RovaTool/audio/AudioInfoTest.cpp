/*
 * Checks the two small format records, one for PCM audio and one for an audio stream: their
 * starting values, the sizes derived from them, copying, and the interfaces they answer. The PCM
 * record stores rate, bits and channels and works out block align and bytes per second from them.
 * Expected values are written out as numbers, so the tests do not repeat the library's arithmetic.
 */
#include <gtest/gtest.h>

#include <climits>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/FormatRecords.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;

// Hands the factory's reference to the returned pointer; a failed creation is recorded but does
// not stop the test.
ComPtr<IRovaAudioStreamInfo> MakeStream() {
  IRovaAudioStreamInfo* stream = nullptr;
  EXPECT_EQ(CreateRovaAudioStreamInfo(&stream, nullptr), S_OK);
  return ComPtr<IRovaAudioStreamInfo>::Adopt(stream);
}

TEST(AudioInfo, StartsEmptyAndKeepsWhatIsSet) {
  auto format = MakeAudioFormat(0, 0, 0);
  EXPECT_EQ(format->GetSamplesPerSec(), 0);
  EXPECT_EQ(format->GetBitsPerSample(), 0);
  EXPECT_EQ(format->GetChannels(), 0);
  EXPECT_EQ(format->GetBlockAlign(), 0);

  EXPECT_EQ(format->SetSamplesPerSec(44100), S_OK);
  EXPECT_EQ(format->SetBitsPerSample(24), S_OK);
  EXPECT_EQ(format->SetChannels(6), S_OK);
  EXPECT_EQ(format->GetSamplesPerSec(), 44100);
  EXPECT_EQ(format->GetBitsPerSample(), 24);
  EXPECT_EQ(format->GetChannels(), 6);
}

// A sample takes its bits rounded up to whole bytes, the block align is that times the channels,
// and the byte rate is the block align times the sample rate. A product that does not fit an INT
// becomes 0.
TEST(AudioInfo, DerivedSizesUseWholeBytesAndNeverWrap) {
  struct Case {
    INT samplesPerSec, bitsPerSample, channels;
    INT blockAlign, avgBytesPerSec;
  };
  // 20 bits round up to 3 bytes, so two channels give 6 and 48000 * 6 = 288000. INT_MAX bits round
  // up to 268435456 bytes; times 8 that is 2147483648, one past INT_MAX, so both sizes are 0. In
  // the last row only the byte rate overflows, so the block align stays 4.
  const Case cases[] = {
      {48000, 16, 2, 4, 192000},
      {48000, 20, 2, 6, 288000},
      {44100, 8, 1, 1, 44100},
      {96000, 1, 8, 8, 768000},
      {192000, 32, 8, 32, 6144000},
      {48000, 0, 2, 0, 0},
      {48000, 16, 0, 0, 0},
      // Products past 32 bits are no usable size.
      {48000, INT_MAX, 8, 0, 0},
      {INT_MAX, 16, 2, 4, 0},
  };
  for (const Case& c : cases) {
    auto format = MakeAudioFormat(c.samplesPerSec, c.bitsPerSample, c.channels);
    EXPECT_EQ(format->GetBlockAlign(), c.blockAlign) << c.bitsPerSample << " bits, " << c.channels << " channels";
    EXPECT_EQ(format->GetAvgBytesPerSec(), c.avgBytesPerSec) << c.samplesPerSec << " Hz";
  }
}

TEST(AudioInfo, CloneAndCopyToCarryEveryValue) {
  auto format = MakeAudioFormat(32000, 12, 3);
  ComPtr<IRovaAudioInfo> clone;
  ASSERT_EQ(format->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  // A Clone that handed back the same object would pass the value checks below.
  ASSERT_NE(clone.Get(), format.Get());
  EXPECT_EQ(clone->GetSamplesPerSec(), 32000);
  EXPECT_EQ(clone->GetBitsPerSample(), 12);
  EXPECT_EQ(clone->GetChannels(), 3);

  // Starts with values that all differ from the source's, so a field that CopyTo skipped would
  // keep its old number.
  auto other = MakeAudioFormat(1, 2, 3);
  ASSERT_EQ(MakeAudioFormat(8000, 16, 1)->CopyTo(other.Get()), S_OK);
  EXPECT_EQ(other->GetSamplesPerSec(), 8000);
  EXPECT_EQ(other->GetBitsPerSample(), 16);
  EXPECT_EQ(other->GetChannels(), 1);
  EXPECT_EQ(format->CopyTo(nullptr), E_POINTER);
}

TEST(AudioStreamInfo, StartsWithoutFormatAndCopiesItsValues) {
  auto stream = MakeStream();
  EXPECT_EQ(stream->GetFormatCode(), 0x20000000);
  EXPECT_EQ(stream->GetBitrate(), 0);

  EXPECT_EQ(stream->SetFormatCode(0x20000009), S_OK);
  EXPECT_EQ(stream->SetBitrate(128000), S_OK);
  ComPtr<IRovaAudioStreamInfo> clone;
  ASSERT_EQ(stream->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(clone->GetFormatCode(), 0x20000009);
  EXPECT_EQ(clone->GetBitrate(), 128000);

  // The source has default values here: copying must write them over the bitrate of 1 rather than
  // treat them as unset.
  auto other = MakeStream();
  other->SetBitrate(1);
  ASSERT_EQ(MakeStream()->CopyTo(other.Get()), S_OK);
  EXPECT_EQ(other->GetFormatCode(), 0x20000000);
  EXPECT_EQ(other->GetBitrate(), 0);
  EXPECT_EQ(stream->CopyTo(nullptr), E_POINTER);
}

TEST(AudioRecords, IgnoreTheLoggerAndAnswerOnlyTheirOwnInterfaces) {
  auto logger = RecordingLogger::Create();
  const ULONG before = logger->References();
  IRovaAudioInfo* format = nullptr;
  ASSERT_EQ(CreateRovaAudioInfo(&format, logger.Get()), S_OK);
  IRovaAudioStreamInfo* stream = nullptr;
  ASSERT_EQ(CreateRovaAudioStreamInfo(&stream, logger.Get()), S_OK);
  // Unlike an audio frame, these records take no reference to the logger, so the count is the same
  // with both alive.
  EXPECT_EQ(logger->References(), before);

  // Adopted after the count was checked; from here the pointers release the records when the test
  // ends.
  auto formatPtr = ComPtr<IRovaAudioInfo>::Adopt(format);
  auto streamPtr = ComPtr<IRovaAudioStreamInfo>::Adopt(stream);
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(formatPtr.As(unknown), S_OK);
  EXPECT_EQ(streamPtr.As(unknown), S_OK);
  // The two records are separate objects, so neither may be reached from the other.
  ComPtr<IRovaAudioStreamInfo> wrongStream;
  EXPECT_EQ(formatPtr.As(wrongStream), E_NOINTERFACE);
  ComPtr<IRovaAudioInfo> wrongFormat;
  EXPECT_EQ(streamPtr.As(wrongFormat), E_NOINTERFACE);
}

}  // namespace
