/*
 * Checks how an audio frame sizes and swaps its storage, measures peaks and refuses bad input. The
 * frame shares its format and its buffer with whoever else holds them, so several tests change the
 * format or exchange the buffer and then ask the frame again. Peak tests follow one path: create a
 * frame, load samples, call UpdateChannelLevels, then read the levels. These are decibels relative
 * to full scale, with -10000000.0 for a channel that is silent or not yet measured.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/FormatRecords.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;

// Adopt takes over the reference that the factory gave out without adding another. EXPECT is used
// because gtest's ASSERT macros need a function that returns void.
ComPtr<IRovaAudioFrame> MakeFrame(IRovaAudioInfo* format) {
  IRovaAudioFrame* frame = nullptr;
  EXPECT_EQ(CreateRovaAudioFrame(&frame, format, nullptr), S_OK);
  return ComPtr<IRovaAudioFrame>::Adopt(frame);
}

// The returned pointer has a reference of its own and keeps the frame alive by itself.
ComPtr<IRovaAudioFrame2> Levels(const ComPtr<IRovaAudioFrame>& frame) {
  ComPtr<IRovaAudioFrame2> levels;
  EXPECT_EQ(frame.As(levels), S_OK);
  return levels;
}

// Finds the number of levels by asking for rising channels until one is refused; the size so far
// is also the next index. With two levels, 0 and 1 succeed and 2 ends the loop.
std::vector<double> ChannelLevels(IRovaAudioFrame2* frame) {
  std::vector<double> levels;
  double level = 0;
  while (frame->GetChannelLevel(static_cast<INT>(levels.size()), &level) == S_OK) levels.push_back(level);
  return levels;
}

// The byte count must be a multiple of the block align, or the length check fails. The data
// pointer is read after SetSampleCount, since a growing frame may move its storage. A failed
// ASSERT leaves this function only, not the calling test.
void Load(IRovaAudioFrame* frame, const std::vector<BYTE>& bytes) {
  ComPtr<IRovaAudioInfo> format;
  ASSERT_EQ(frame->GetAudioInfo(format.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(frame->SetSampleCount(static_cast<INT>(bytes.size()) / format->GetBlockAlign()), S_OK);
  ASSERT_EQ(frame->GetDataLength(), static_cast<INT>(bytes.size()));
  std::memcpy(frame->GetDataPointer(), bytes.data(), bytes.size());
}

TEST(AudioFrame, HoldsOneSecondInItsSharedFormat) {
  auto format = MakeAudioFormat(48000, 16, 2);
  auto frame = MakeFrame(format.Get());
  EXPECT_EQ(frame->GetDataLength(), 192000);
  EXPECT_EQ(frame->GetSampleCount(), 48000);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(frame->GetDataPointer()) % 16, 0u);

  ComPtr<IRovaAudioInfo> shared;
  ASSERT_EQ(frame->GetAudioInfo(shared.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(shared.Get(), format.Get()) << "the format is kept, not copied";
  format->SetChannels(1);
  // The count is worked out from the length and the current block align: 192000 bytes / 2 = 96000.
  EXPECT_EQ(frame->GetSampleCount(), 96000) << "changes to the format are seen by the frame";

  ComPtr<IRovaUserData> userData;
  ASSERT_EQ(frame->GetUserData(userData.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(userData->GetCount(), 0);

  EXPECT_EQ(ChannelLevels(Levels(frame).Get()), (std::vector<double>{-10000000.0, -10000000.0}))
      << "one unmeasured level per channel of the format at creation";
}

// Under COM's identity rule each interface of an object leads to the same IUnknown and back to the
// others. The addresses are compared as void pointers because the types differ.
TEST(AudioFrame, AnswersBothFrameInterfacesAsOneObject) {
  auto frame = MakeFrame(MakeAudioFormat(8000, 16, 1).Get());
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(frame.As(unknown), S_OK);
  EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(frame.Get()));
  ComPtr<IRovaAudioFrame> back;
  ASSERT_EQ(Levels(frame).As(back), S_OK);
  EXPECT_EQ(back.Get(), frame.Get());
  ComPtr<IRovaBuffer> notABuffer;
  EXPECT_EQ(frame.As(notABuffer), E_NOINTERFACE);
}

TEST(AudioFrame, CreationRefusesMissingOrOversizedFormats) {
  struct Case {
    const char* name;
    ComPtr<IRovaAudioInfo> format;
    HRESULT expected;
  };
  // INT_MAX instants of 4 bytes are about 8.6 billion bytes a second, far beyond an INT length.
  const Case cases[] = {
      {"no format", nullptr, E_POINTER},
      {"a second past 32 bits", MakeAudioFormat(INT_MAX, 16, 2), E_INVALIDARG},
      {"negative rate", MakeAudioFormat(-48000, 16, 2), E_INVALIDARG},
      // Nothing to hold per second, but a level for each claimed channel.
      {"channels past 16 bits", MakeAudioFormat(48000, 0, INT_MAX), E_INVALIDARG},
  };
  for (const Case& c : cases) {
    IRovaAudioFrame* out = reinterpret_cast<IRovaAudioFrame*>(0x1);
    EXPECT_EQ(CreateRovaAudioFrame(&out, c.format.Get(), nullptr), c.expected) << c.name;
    EXPECT_EQ(out, reinterpret_cast<IRovaAudioFrame*>(0x1)) << c.name;
  }
}

TEST(AudioFrame, FormatWithoutWholeSamplesHoldsNone) {
  // Either zero gives a block align of 0, which the sample count cannot be divided by, so the
  // frame answers 0 and refuses to be resized.
  for (auto [bits, channels] : {std::pair{0, 2}, std::pair{16, 0}}) {
    auto format = MakeAudioFormat(48000, bits, channels);
    auto frame = MakeFrame(format.Get());
    EXPECT_EQ(frame->GetSampleCount(), 0);
    EXPECT_EQ(frame->SetSampleCount(100), E_INVALIDARG);

    format->SetBitsPerSample(16);
    format->SetChannels(2);
    // The frame was created for 0 bytes a second; with the repaired format it must now find 100 *
    // 4 = 400 bytes.
    ASSERT_EQ(frame->SetSampleCount(100), S_OK) << "usable once the format is";
    EXPECT_EQ(frame->GetSampleCount(), 100);
  }
}

TEST(AudioFrame, SetSampleCountRefusesLengthsThatDoNotFit) {
  auto frame = MakeFrame(MakeAudioFormat(48000, 24, 8).Get());
  BYTE* data = frame->GetDataPointer();
  EXPECT_EQ(frame->SetSampleCount(-1), E_INVALIDARG);
  // 214748364 * 24 is 5153960736. Cut to 32 bits that would be 858993440, a plausible positive
  // length, so a check of the sign alone would miss it.
  EXPECT_EQ(frame->SetSampleCount(INT_MAX / 10), E_INVALIDARG) << "24 bytes per instant pass 32 bits";
  EXPECT_EQ(frame->GetDataLength(), 48000 * 24) << "a refused count leaves the storage alone";

  ASSERT_EQ(frame->SetSampleCount(1000), S_OK);
  EXPECT_EQ(frame->GetDataLength(), 24000);
  EXPECT_EQ(frame->GetDataPointer(), data) << "shrinking keeps the storage";
  // Twice the length at creation. The data pointer is not compared here because growing may move
  // the storage.
  ASSERT_EQ(frame->SetSampleCount(96000), S_OK);
  EXPECT_EQ(frame->GetSampleCount(), 96000);
}

TEST(AudioFrame, ExchangeBufferSwapsTheStorage) {
  auto frame = MakeFrame(MakeAudioFormat(8000, 16, 1).Get());
  ComPtr<IRovaBuffer> original;
  ASSERT_EQ(frame->GetBuffer(original.ReleaseAndGetAddressOf()), S_OK);

  IRovaBuffer* raw = nullptr;
  ASSERT_EQ(CreateRovaBuffer(&raw, 10, nullptr), S_OK);
  auto replacement = ComPtr<IRovaBuffer>::Adopt(raw);
  ComPtr<IRovaBuffer> old;
  ASSERT_EQ(frame->ExchangeBuffer(replacement.Get(), old.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(old.Get(), original.Get());
  EXPECT_EQ(frame->GetDataPointer(), replacement->GetPointer());
  // The length comes from the new buffer: 10 bytes / 2 per instant = 5.
  EXPECT_EQ(frame->GetSampleCount(), 5);

  // The frame already holds this buffer, so it must not let go of its last reference before taking
  // the new one. A null second argument means that the old buffer is not wanted back.
  ASSERT_EQ(frame->ExchangeBuffer(replacement.Get(), nullptr), S_OK);
  EXPECT_EQ(frame->GetDataPointer(), replacement->GetPointer()) << "the same buffer again changes nothing";

  // Null takes the storage away. From here lengths and counts are 0 and resizing fails, as there
  // is no buffer to resize.
  ASSERT_EQ(frame->ExchangeBuffer(nullptr, old.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(old.Get(), replacement.Get());
  ComPtr<IRovaBuffer> none;
  EXPECT_EQ(frame->GetBuffer(none.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_EQ(frame->GetDataLength(), 0);
  EXPECT_EQ(frame->GetDataPointer(), nullptr);
  EXPECT_EQ(frame->GetSampleCount(), 0);
  EXPECT_EQ(frame->SetSampleCount(1), E_FAIL);
  // Having no samples to measure is a success, not an error.
  EXPECT_EQ(Levels(frame)->UpdateChannelLevels(), S_OK);
}

TEST(AudioFrame, MeasuresThePeakOfEachChannel) {
  // Stands in for the logarithm of a zero peak, which would be minus infinity.
  const double silence = -10000000.0;
  struct Case {
    const char* name;
    INT bits, channels;
    std::vector<BYTE> samples;
    std::vector<double> levels;
  };
  // Samples are little-endian, signed and interleaved by channel. In the first case channel 0
  // reads 0 and -32768, a peak of 32768 / 32768 or 0 dB, while channel 1 stays silent. In the last
  // case 0xF80000 is -524288 as a signed 3-byte value, which is full scale for 20 bits.
  const Case cases[] = {
      {"16-bit, most negative sample", 16, 2, {0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00}, {0.0, silence}},
      {"16-bit, half scale", 16, 1, {0x00, 0x40, 0x00, 0xC0}, {20 * std::log10(0.5)}},
      {"12-bit full scale is 2048", 12, 1, {0x00, 0x04}, {20 * std::log10(1024.0 / 2048)}},
      {"24-bit, largest positive", 24, 1, {0xFF, 0xFF, 0x7F}, {20 * std::log10(8388607.0 / 8388608)}},
      {"24-bit, most negative", 24, 2, {0x00, 0x00, 0x80, 0x01, 0x00, 0x00}, {0.0, 20 * std::log10(1.0 / 8388608)}},
      {"20-bit reads 3 bytes", 20, 1, {0x00, 0x00, 0xF8}, {0.0}},
  };
  for (const Case& c : cases) {
    auto frame = MakeFrame(MakeAudioFormat(8000, c.bits, c.channels).Get());
    Load(frame.Get(), c.samples);
    auto levels = Levels(frame);
    ASSERT_EQ(levels->UpdateChannelLevels(), S_OK) << c.name;
    const auto measured = ChannelLevels(levels.Get());
    ASSERT_EQ(measured.size(), c.levels.size()) << c.name;
    for (std::size_t i = 0; i < measured.size(); ++i) EXPECT_DOUBLE_EQ(measured[i], c.levels[i]) << c.name;
  }
}

TEST(AudioFrame, LevelsOfUnsupportedSampleSizesStayAsTheyWere) {
  auto format = MakeAudioFormat(8000, 16, 1);
  auto frame = MakeFrame(format.Get());
  Load(frame.Get(), {0x00, 0x40});
  auto levels = Levels(frame);
  ASSERT_EQ(levels->UpdateChannelLevels(), S_OK);
  // The format is changed behind the frame, and the failing call must leave the half-scale level
  // of the 16-bit measurement in place.
  for (INT bits : {8, 32}) {
    format->SetBitsPerSample(bits);
    EXPECT_EQ(levels->UpdateChannelLevels(), E_NOTIMPL) << bits;
    EXPECT_EQ(ChannelLevels(levels.Get()), std::vector<double>{20 * std::log10(0.5)}) << bits;
  }
  double level = 0;
  EXPECT_EQ(levels->GetChannelLevel(-1, &level), E_INVALIDARG);
  EXPECT_EQ(levels->GetChannelLevel(1, &level), E_INVALIDARG);
}

TEST(AudioFrame, HandsItsLoggerToItsStorageAndUserData) {
  auto logger = RecordingLogger::Create();
  const ULONG before = logger->References();
  IRovaAudioFrame* frame = nullptr;
  ASSERT_EQ(CreateRovaAudioFrame(&frame, MakeAudioFormat(8000, 16, 1).Get(), logger.Get()), S_OK);
  // The three are the frame, its buffer and its user data, each holding a reference of its own.
  EXPECT_EQ(logger->References(), before + 3);
  // A raw pointer is used so that this one call ends the frame; a reference left by any of its
  // parts would show in the next check.
  frame->Release();
  EXPECT_EQ(logger->References(), before);
}

}  // namespace
