/*
 * Checks the audio channel map by giving each output channel a mask of source channels and
 * comparing the interleaved samples before and after Apply. Bit n of a mask selects source channel
 * n, counted from 0, and an output is the average of the sources selected. Format describes the
 * sound, Map holds two interfaces of one map object, and Mixed runs Apply on a copy so that one
 * input can serve several masks. The last tests cover the helper that readers call, and the map's
 * references and identity.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RovaReader/audio/CAudioChannelMap.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;

ComPtr<IRovaAudioInfo> Format(INT channels, INT bits) {
  ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  format->SetSamplesPerSec(48000);
  format->SetChannels(channels);
  format->SetBitsPerSample(bits);
  return format;
}

struct Map {
  ComPtr<IRovaFileReaderAudioChannelMap> map;
  ComPtr<IRovaFileReaderChannelMapAdapter> adapter;

  explicit Map(IRovaAudioInfo* format) {
    EXPECT_EQ(CreateAudioChannelMap(map.ReleaseAndGetAddressOf(), format), S_OK);
    adapter = platform::QueryAs<IRovaFileReaderChannelMapAdapter>(map.Get());
  }

  // The current record is read first so that its other fields go back unchanged. The masks are
  // cleared before the copy, so an output not listed in bits has no source.
  void Set(std::initializer_list<BYTE> bits, INT mode = 1) {
    AUDIO_CHANNEL_MAP record{};
    ASSERT_EQ(map->GetChannelMap(&record), S_OK);
    record.mode = mode;
    std::memset(record.sourceBits, 0, sizeof record.sourceBits);
    std::copy(bits.begin(), bits.end(), record.sourceBits);
    EXPECT_EQ(map->SetChannelMap(&record), S_OK);
  }
};

// The count is in frames, not samples: two stereo frames are four values in the vector.
template <typename Sample>
std::vector<Sample> Mixed(Map& map, std::vector<Sample> samples, INT frames) {
  EXPECT_EQ(map.adapter->Apply(reinterpret_cast<BYTE*>(samples.data()), frames), S_OK);
  return samples;
}

TEST(AudioChannelMap, StartsAsTheIdentityOverTheFirstEightChannels) {
  const auto stereo = Format(2, 16);
  Map map(stereo.Get());
  AUDIO_CHANNEL_MAP record{};
  ASSERT_EQ(map.map->GetChannelMap(&record), S_OK);
  EXPECT_EQ(record.mode, 0);
  EXPECT_EQ(record.channelCount, 2);
  EXPECT_EQ(std::vector<BYTE>(record.sourceBits, record.sourceBits + 8), (std::vector<BYTE>{1, 2, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(map.adapter->GetMode(), 0);

  const auto wide = Format(10, 16);
  Map wideMap(wide.Get());
  ASSERT_EQ(wideMap.map->GetChannelMap(&record), S_OK);
  EXPECT_EQ(record.channelCount, 10);
  // The eighth channel's own bit is 1 << 7 = 0x80. Channels nine and ten are counted in
  // channelCount but are not among the eight masks.
  EXPECT_EQ(record.sourceBits[7], 0x80);
}

TEST(AudioChannelMap, RoutesAndAveragesSixteenBitSamples) {
  const auto stereo = Format(2, 16);
  Map map(stereo.Get());
  const std::vector<int16_t> input{1000, -2000, -3, 0};
  // The first output takes source bit 1 and the second takes bit 0, so the pair 1000, -2000 comes
  // out as -2000, 1000.
  map.Set({0x02, 0x01});
  EXPECT_EQ(Mixed(map, input, 2), (std::vector<int16_t>{-2000, 1000, 0, -3}));
  map.Set({0x03, 0x03});
  // -3 and 0 average to -1: integers round toward zero.
  EXPECT_EQ(Mixed(map, input, 2), (std::vector<int16_t>{-500, -500, -1, -1}));
  // An empty mask means silence, not the channel's own sound: the first output is 0 while the
  // second copies the left input.
  map.Set({0x00, 0x01});
  EXPECT_EQ(Mixed(map, input, 2), (std::vector<int16_t>{0, 1000, 0, -3}));
  // These masks would silence both outputs if they were applied, so unchanged samples show that
  // mode 0 bypasses them.
  map.Set({0x00, 0x00}, 0);
  EXPECT_EQ(Mixed(map, input, 2), input);
  EXPECT_EQ(map.map->Reset(), S_OK);
  EXPECT_EQ(map.adapter->GetMode(), 0);
}

TEST(AudioChannelMap, EightBitSamplesMixAround128) {
  const auto stereo = Format(2, 8);
  Map map(stereo.Get());
  map.Set({0x03, 0x00});
  // Unsigned samples: 100 and 200 average to 150, 200 and 220 to 210; an
  // output without a source is silent, 128.
  EXPECT_EQ(Mixed(map, std::vector<BYTE>{100, 200, 200, 220}, 2), (std::vector<BYTE>{150, 128, 210, 128}));
}

TEST(AudioChannelMap, ThirtyTwoBitSamplesMixAsFloats) {
  const auto stereo = Format(2, 32);
  Map map(stereo.Get());
  map.Set({0x03, 0x02});
  // The averages are (0.5 - 0.25) / 2 = 0.125 and (-1 + 1) / 2 = 0. All these values are exact in
  // binary, so comparing floats for equality holds.
  EXPECT_EQ(Mixed(map, std::vector<float>{0.5f, -0.25f, -1.0f, 1.0f}, 2),
            (std::vector<float>{0.125f, -0.25f, 0.0f, 1.0f}));
}

TEST(AudioChannelMap, TwentyFourBitSamplesAreSignExtended) {
  const auto stereo = Format(2, 24);
  Map map(stereo.Get());
  map.Set({0x03, 0x01});
  // -8388608 and -2: the average -4194305, written back as three bytes.
  const std::vector<BYTE> input{0x00, 0x00, 0x80, 0xFE, 0xFF, 0xFF};
  // -4194305 is 0xBFFFFF in 24 bits, stored low byte first; the second output copies the first
  // source's three bytes.
  EXPECT_EQ(Mixed(map, input, 1), (std::vector<BYTE>{0xFF, 0xFF, 0xBF, 0x00, 0x00, 0x80}));
}

TEST(AudioChannelMap, ChannelsPastTheEighthPassThrough) {
  const auto wide = Format(10, 16);
  Map map(wide.Get());
  map.Set({0x80, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01});
  std::vector<int16_t> frame{10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  // Seven outputs still get 10 although the first output has become 17, so the mix must work from
  // the frame as it was before any output was written. 18 and 19 have no mask and stay.
  EXPECT_EQ(Mixed(map, frame, 1), (std::vector<int16_t>{17, 10, 10, 10, 10, 10, 10, 10, 18, 19}));
}

TEST(AudioChannelMap, OnlyTheDeliveredFramesAreRewritten) {
  const auto stereo = Format(2, 16);
  Map map(stereo.Get());
  map.Set({0x02, 0x01});
  EXPECT_EQ(Mixed(map, std::vector<int16_t>{1, 2, 3, 4}, 1), (std::vector<int16_t>{2, 1, 3, 4}));
  // No frames means no buffer is needed, so null is accepted here.
  EXPECT_EQ(map.adapter->Apply(nullptr, 0), S_OK);
}

// What a reader does with the sound it delivers: routed through its map,
// left as read without one, and left as read with a warning when the map
// cannot mix the format.
TEST(AudioChannelMap, ReadersApplyTheirMapToTheDeliveredSound) {
  struct Case {
    const char* name;
    INT bits;
    bool withMap;
    std::vector<int16_t> delivered;
    const wchar_t* warning;  // null: none
  };
  const Case cases[] = {
      {"routed", 16, true, {2, 1, 3, 4}, nullptr},
      {"no map", 16, false, {1, 2, 3, 4}, nullptr},
      {"format without a sample size", 0, true, {1, 2, 3, 4}, L"channel map Apply() failed : 80004005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto format = Format(2, c.bits);
    Map map(format.Get());
    map.Set({0x02, 0x01});
    const auto logger = RecordingLogger::Create();
    std::vector<int16_t> samples{1, 2, 3, 4};
    // Only the first of the two frames is passed as delivered, so 3 and 4 stay in every case. The
    // 80004005 in the expected warning is E_FAIL, which Apply returns for a format of 0 bits.
    ApplyChannelMap(c.withMap ? map.map.Get() : nullptr, reinterpret_cast<BYTE*>(samples.data()), 1,
                    CRovaLog(logger.Get()));
    EXPECT_EQ(samples, c.delivered);
    const auto warnings = logger->Texts(RecordingLogger::Level::Warn);
    EXPECT_EQ(warnings, c.warning ? std::vector<std::wstring>{c.warning} : std::vector<std::wstring>{});
  }
}

TEST(AudioChannelMap, KeepsItsFormatAndIsNoReader) {
  const auto stereo = Format(2, 16);
  stereo->AddRef();
  // Release returns the references left, so an AddRef and Release pair reads the count without
  // changing it. The map must add exactly one and give it back when it goes.
  const ULONG before = stereo->Release();
  {
    Map map(stereo.Get());
    stereo->AddRef();
    EXPECT_EQ(stereo->Release(), before + 1);
    EXPECT_FALSE(platform::QueryAs<IRovaFileReader>(map.map.Get()));
    EXPECT_EQ(platform::QueryAs<IRovaFileReaderAudioChannelMap>(map.adapter.Get()).Get(), map.map.Get());
  }
  stereo->AddRef();
  EXPECT_EQ(stereo->Release(), before);
  IRovaFileReaderAudioChannelMap* none = nullptr;
  EXPECT_EQ(CreateAudioChannelMap(&none, nullptr), E_POINTER);
}

}  // namespace
