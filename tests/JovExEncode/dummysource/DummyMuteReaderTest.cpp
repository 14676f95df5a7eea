/*
 * These tests check a reader that stands in for missing media: it is created from a video format,
 * an audio format and a duration, and delivers black pictures and silence. Small helpers build the
 * formats and the reader, and a null format makes a reader without that stream. Two parameterized
 * suites cover section lengths and the black bytes of each pixel format; single tests cover audio
 * limits, absent streams and how the reader describes itself. Buffers are filled with a marker
 * byte before a call, so bytes left unwritten or written by mistake show up.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "JovExEncode/dummysource/CDummyMuteReader.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

// Durations are counted in ticks of 1/27000000 second.
constexpr INT64 kOneSecond = 27000000;
constexpr INT kWidth = 64, kHeight = 8;

// The helpers use EXPECT because the ASSERT macros return without a value and do not compile in a
// function that returns one.
ComPtr<IRovaVideoInfo> VideoFormat(UINT fourCC, UINT num, UINT den) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(S_OK, CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr));
  EXPECT_EQ(S_OK, format->SetFourCC(fourCC));
  format->SetSize(RovaMakePair(kWidth, kHeight));
  format->SetFrameRate(RovaMakePair(num, den));
  return format;
}

ComPtr<IRovaAudioInfo> AudioFormat(INT rate, INT bits, INT channels) {
  ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(S_OK, CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr));
  format->SetChannels(channels);
  format->SetBitsPerSample(bits);
  format->SetSamplesPerSec(rate);
  return format;
}

// The duration is in ticks. Either format may be null, which leaves the reader without that
// stream.
ComPtr<IRovaFileReader> Placeholder(IRovaVideoInfo* video, IRovaAudioInfo* audio, INT64 duration) {
  ComPtr<IRovaFileReader> reader;
  EXPECT_EQ(S_OK, CreateDummyMuteReader(reader.ReleaseAndGetAddressOf(), video, audio, duration));
  return reader;
}

struct LengthCase {
  const char* name;
  UINT num, den;
  INT rate;
  INT64 duration;
  INT frames;
  INT64 samples;
};

// Both counts round down. At 30000/1001 one second holds 29.97 frames, so 29. One tick short of a
// 25 fps frame is 1079999 ticks: 0 frames, and 1079999 * 44100 / 27000000 = 1763.99 samples, so
// 1763. Ten minutes is 16200000000 ticks, more than 32 bits hold.
const LengthCase kLengthCases[] = {
    {"one second at 29.97 and 48 kHz", 30000, 1001, 48000, kOneSecond, 29, 48000},
    {"one second at 25 and 44.1 kHz", 25, 1, 44100, kOneSecond, 25, 44100},
    {"one second at 59.94", 60000, 1001, 48000, kOneSecond, 59, 48000},
    {"ten minutes at 59.94", 60000, 1001, 48000, 600 * kOneSecond, 35964, 28800000},
    {"a tick short of a frame", 25, 1, 44100, kOneSecond / 25 - 1, 0, 1763},
    {"nothing", 25, 1, 48000, 0, 0, 0},
};

class PlaceholderLength : public testing::TestWithParam<LengthCase> {};

TEST_P(PlaceholderLength, CountsFramesAndSamplesOfTheSection) {
  const LengthCase& c = GetParam();
  // The two formats are temporaries released at the end of this statement, so the reader has to
  // keep what it needs from them.
  ComPtr<IRovaFileReader> reader =
      Placeholder(VideoFormat(VideoFourCC_I420, c.num, c.den).Get(), AudioFormat(c.rate, 16, 2).Get(), c.duration);
  // No case expects -1, so a call that succeeds without writing its result still fails the test.
  INT frames = -1;
  INT64 samples = -1;
  ASSERT_EQ(S_OK, reader->GetTotalFrames(&frames));
  ASSERT_EQ(S_OK, reader->GetAudioLength(&samples));
  EXPECT_EQ(c.frames, frames);
  EXPECT_EQ(c.samples, samples);
}

// Test names may hold only letters, digits and underscores, so "25 and 44.1 kHz" becomes
// 25_and_44_1_kHz. The names must still differ after that.
INSTANTIATE_TEST_SUITE_P(Sections, PlaceholderLength, testing::ValuesIn(kLengthCases), [](const auto& param) {
  std::string name = param.param.name;
  for (char& ch : name)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

// The bytes of one picture row of each plane, as video black repeats them.
struct PlaneBlack {
  INT rowBytes;
  // Repeated along the row: byte n must equal unit[n % size], so {16, 128} checks luma at even
  // bytes and chroma at odd ones.
  std::vector<std::uint8_t> unit;
};

struct BlackCase {
  const char* name;
  UINT fourCC;
  std::vector<PlaneBlack> planes;
};

// Row sizes follow from the width of 64: I420 has 64 luma bytes and 32 in each chroma plane, NV12
// interleaves its chroma into 64, the packed 4:2:2 formats take 2 bytes a pixel, BGR3 takes 3 and
// BGRA 4. YUV black is 16 with neutral chroma 128; RGB black is 0, here with alpha 0 as well.
const BlackCase kBlackCases[] = {
    {"I420", VideoFourCC_I420, {{64, {16}}, {32, {128}}, {32, {128}}}},
    {"NV12", VideoFourCC_NV12, {{64, {16}}, {64, {128}}}},
    {"YUY2", VideoFourCC_YUY2, {{128, {16, 128}}}},
    {"UYVY", VideoFourCC_UYVY, {{128, {128, 16}}}},
    {"BGRA", VideoFourCC_BGRA, {{256, {0}}}},
    {"BGR3", VideoFourCC_BGR3, {{192, {0}}}},
};

class PlaceholderBlack : public testing::TestWithParam<BlackCase> {};

TEST_P(PlaceholderBlack, PaintsEveryFrameVideoBlackInTheDestinationFourCC) {
  const BlackCase& c = GetParam();
  ComPtr<IRovaVideoInfo> format = VideoFormat(c.fourCC, 25, 1);
  ComPtr<IRovaFileReader> reader = Placeholder(format.Get(), nullptr, kOneSecond);
  ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(S_OK, CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr));
  auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  ASSERT_TRUE(memory);

  // One second at 25 fps has frames 0 to 24, so 1000 lies far past the end and must still be
  // painted.
  for (INT index : {0, 24, 1000}) {
    // 0xAA is none of the expected values, and refilling each round keeps the black of the
    // previous frame from passing for this one.
    std::memset(memory->GetBufferPointer(), 0xAA, static_cast<size_t>(memory->GetBufferSize()));
    ASSERT_EQ(S_OK, reader->GetVideoBuffer(index, 0, frame.Get(), 0));
    ASSERT_EQ(static_cast<INT>(c.planes.size()), memory->GetPlaneCount());
    for (size_t plane = 0; plane < c.planes.size(); ++plane) {
      BYTE* pointer = nullptr;
      INT stride = 0, height = 0;
      ASSERT_EQ(S_OK, memory->GetPlanePointer(static_cast<INT>(plane), &pointer));
      ASSERT_EQ(S_OK, memory->GetPlaneLayout(static_cast<INT>(plane), nullptr, &stride, &height));
      const PlaneBlack& black = c.planes[plane];
      // Rows are stepped by stride but compared only over rowBytes, so padding at the end of a row
      // may hold anything.
      for (INT row = 0; row < height; ++row)
        for (INT byte = 0; byte < black.rowBytes; ++byte)
          ASSERT_EQ(black.unit[size_t(byte) % black.unit.size()], pointer[row * stride + byte])
              << "plane " << plane << " row " << row << " byte " << byte << " frame " << index;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FourCCs, PlaceholderBlack, testing::ValuesIn(kBlackCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Placeholder, SilenceFillsExactlyTheAskedSamplesUpToTheLastPosition) {
  // 24 bits, 3 channels: block align 9, so a wrong size shows in the guard bytes.
  ComPtr<IRovaFileReader> reader = Placeholder(nullptr, AudioFormat(48000, 24, 3).Get(), kOneSecond);
  // 100 samples of 9 bytes make 900 bytes that must turn to zero; the 16 after them are the guard.
  std::vector<BYTE> buffer(100 * 9 + 16, 0x5A);
  INT delivered = -1;
  // 47999 is the last valid position of 48000 samples. Only the start position is limited: the
  // full 100 samples are delivered, not just the one that remains.
  ASSERT_EQ(S_OK, reader->GetAudioBuffer(47999, buffer.data(), 100, &delivered, 0));
  EXPECT_EQ(100, delivered);
  for (size_t i = 0; i < buffer.size(); ++i) ASSERT_EQ(i < 900 ? 0 : 0x5A, buffer[i]) << "byte " << i;

  std::fill(buffer.begin(), buffer.end(), BYTE{0x5A});
  delivered = -1;
  // The first position past the end is refused, with the delivered count set to 0 and the buffer
  // left alone.
  EXPECT_EQ(E_INVALIDARG, reader->GetAudioBuffer(48000, buffer.data(), 100, &delivered, 0));
  EXPECT_EQ(0, delivered);
  EXPECT_EQ(E_INVALIDARG, reader->GetAudioBuffer(-1, buffer.data(), 100, &delivered, 0));
  EXPECT_EQ(0x5A, buffer[0]);
}

TEST(Placeholder, AnswersInvalidArgForTheStreamItLacks) {
  ComPtr<IRovaFileReader> audioOnly = Placeholder(nullptr, AudioFormat(48000, 16, 2).Get(), kOneSecond);
  ComPtr<IRovaVideoInfo> video;
  INT frames = -1;
  EXPECT_EQ(E_INVALIDARG, audioOnly->GetVideoInfo(video.ReleaseAndGetAddressOf()));
  EXPECT_EQ(E_INVALIDARG, audioOnly->GetVideoBuffer(0, 0, nullptr, 0));
  // Asking for the frame count is no error without video; it succeeds with 0.
  ASSERT_EQ(S_OK, audioOnly->GetTotalFrames(&frames));
  EXPECT_EQ(0, frames);

  ComPtr<IRovaFileReader> videoOnly = Placeholder(VideoFormat(VideoFourCC_NV12, 25, 1).Get(), nullptr, kOneSecond);
  ComPtr<IRovaAudioInfo> audio;
  BYTE byte = 0x5A;
  INT delivered = -1;
  EXPECT_EQ(E_INVALIDARG, videoOnly->GetAudioInfo(audio.ReleaseAndGetAddressOf()));
  // Unlike the other calls for an absent stream, this one answers E_FAIL. It still sets the count
  // to 0 and leaves the buffer byte as it was.
  EXPECT_EQ(E_FAIL, videoOnly->GetAudioBuffer(0, &byte, 1, &delivered, 0));
  EXPECT_EQ(0, delivered);
  EXPECT_EQ(0x5A, byte);
}

TEST(Placeholder, DescribesItselfAsUncompressedWithoutAFile) {
  ComPtr<IRovaVideoInfo> format = VideoFormat(VideoFourCC_I420, 25, 1);
  ComPtr<IRovaFileReader> reader = Placeholder(format.Get(), AudioFormat(48000, 16, 2).Get(), kOneSecond);
  RovaStreamFormat streams{};
  ASSERT_EQ(S_OK, reader->GetStreamFormat(&streams));
  EXPECT_EQ(UINT{RovaVideo_Uncompressed}, streams.video);
  EXPECT_EQ(UINT{RovaAudio_Pcm}, streams.audio);
  EXPECT_EQ(UINT{RovaContainer_Unknown}, streams.container);
  EXPECT_EQ(E_NOTIMPL, reader->Open(L"/tmp/x.mp4", 0, nullptr, nullptr));
  const wchar_t* path = nullptr;
  EXPECT_EQ(E_NOTIMPL, reader->GetPath(&path));
  ComPtr<IRovaVideoInfo> given;
  ASSERT_EQ(S_OK, reader->GetVideoInfo(given.ReleaseAndGetAddressOf()));
  // Compares pointers: the reader hands back the very format object it was given, not an equal
  // copy.
  EXPECT_EQ(format.Get(), given.Get());
  ComPtr<IRovaUserData> data;
  ASSERT_EQ(S_OK, reader->GetUserData(data.ReleaseAndGetAddressOf()));
  EXPECT_TRUE(data);
}

}  // namespace
