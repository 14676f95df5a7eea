/*
 * Checks the conversion of sound samples between sizes and channel counts. Short byte strings go
 * through Convert, which builds both formats, works out the number of frames from the source and
 * returns the bytes written, so the rules can be compared exactly. The last test goes a longer
 * way: a file made by ffmpeg is read through the reader library, converted to 16 bits and compared
 * sample by sample with ffmpeg's own decoding.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "RovaPlayer/timelineaudio/ConvertAudioSamples.h"
#include "RovaReader.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

platform::ComPtr<IRovaAudioInfo> Format(INT channels, INT bits) {
  platform::ComPtr<IRovaAudioInfo> format;
  EXPECT_EQ(CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  format->SetChannels(channels);
  format->SetBitsPerSample(bits);
  format->SetSamplesPerSec(48000);
  return format;
}

Bytes Convert(const Bytes& source, INT inChannels, INT inBits, INT outChannels, INT outBits) {
  const auto in = Format(inChannels, inBits);
  const auto out = Format(outChannels, outBits);
  // A frame is one sample of every channel: four bytes are two frames of 16-bit mono but one of
  // 16-bit stereo. The division drops bytes that don't fill a frame.
  const INT frames = static_cast<INT>(source.size()) / in->GetBlockAlign();
  // Filled with a marker, so a byte left unwritten shows.
  Bytes destination(static_cast<size_t>(frames * out->GetBlockAlign()), 0xEE);
  EXPECT_EQ(ConvertAudioSamples(frames, source.data(), in.Get(), destination.data(), out.Get()), 0);
  return destination;
}

// Tests compare the bytes and not the value, which lets the NaN cases match; as a float, NaN never
// equals itself.
Bytes FloatBytes(float value) {
  Bytes bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

Bytes Int16Bytes(int value) { return {static_cast<BYTE>(value & 0xFF), static_cast<BYTE>((value >> 8) & 0xFF)}; }

TEST(ConvertAudioSamplesTest, SamplesConvertByTheirSizes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 8-bit samples are unsigned around 128: 255 becomes (255 - 128) * 256 = 32512, and 192 becomes
  // 64 / 128 = 0.5. Wider integers are signed, and narrowing keeps the high bytes, so 0x123456
  // gives 0x1234 at 16 bits and 0x12 + 0x80 = 0x92 at 8. In this table 32 bits means float: 0.5 *
  // 32768 = 16384, while 1.0 would reach 32768 and is held at 32767.
  const struct {
    const char* name;
    Bytes source;
    INT inBits, outBits;
    Bytes expected;
  } cases[] = {
      {"8-bit 128 to 16", {128}, 8, 16, Int16Bytes(0)},
      {"8-bit 0 to 16", {0}, 8, 16, Int16Bytes(-32768)},
      {"8-bit 255 to 16", {255}, 8, 16, Int16Bytes(32512)},
      {"8-bit 0 to 24", {0}, 8, 24, {0, 0, 0x80}},
      {"8-bit 192 to float", {192}, 8, 32, FloatBytes(0.5f)},
      {"16-bit -32768 to 8", Int16Bytes(-32768), 16, 8, {0}},
      {"16-bit 32767 to 8", Int16Bytes(32767), 16, 8, {255}},
      {"16-bit to 24", Int16Bytes(0x1234), 16, 24, {0, 0x34, 0x12}},
      {"16-bit to float", Int16Bytes(-16384), 16, 32, FloatBytes(-0.5f)},
      {"24-bit to 8", {0x56, 0x34, 0x12}, 24, 8, {0x92}},
      {"24-bit to 16", {0x56, 0x34, 0x12}, 24, 16, {0x34, 0x12}},
      {"24-bit negative to float", {0, 0, 0xC0}, 24, 32, FloatBytes(-0.5f)},
      {"float 1 to 16", FloatBytes(1.0f), 32, 16, Int16Bytes(32767)},
      {"float -1 to 16", FloatBytes(-1.0f), 32, 16, Int16Bytes(-32768)},
      {"float 0.5 to 16", FloatBytes(0.5f), 32, 16, Int16Bytes(16384)},
      {"float 2 to 16", FloatBytes(2.0f), 32, 16, Int16Bytes(32767)},
      {"float NaN to 16", FloatBytes(nan), 32, 16, Int16Bytes(-32768)},
      {"float 1 to 8", FloatBytes(1.0f), 32, 8, {255}},
      {"float -1 to 8", FloatBytes(-1.0f), 32, 8, {0}},
      {"float 0 to 8", FloatBytes(0.0f), 32, 8, {128}},
      {"float 1 to 24", FloatBytes(1.0f), 32, 24, {0xFF, 0xFF, 0x7F}},
      {"float -1 to 24", FloatBytes(-1.0f), 32, 24, {0, 0, 0x80}},
      {"float copied as it is", FloatBytes(nan), 32, 32, FloatBytes(nan)},
      {"no rule for 64-bit", Bytes(8, 0x11), 64, 16, Int16Bytes(0)},
  };
  // The 64-bit case also passes the check in Convert: with no rule the call still returns 0 and
  // writes silence over the marker.
  for (const auto& c : cases) EXPECT_EQ(Convert(c.source, 1, c.inBits, 1, c.outBits), c.expected) << c.name;
}

TEST(ConvertAudioSamplesTest, ChannelsAreCopiedDroppedOrLeftSilent) {
  const Bytes left = Int16Bytes(1000);
  const Bytes right = Int16Bytes(-1000);
  // The same four bytes serve as two mono frames and, further down, as one stereo frame of 1000
  // and -1000.
  Bytes monoTwoFrames = left;
  monoTwoFrames.insert(monoTwoFrames.end(), right.begin(), right.end());
  // Mono to stereo copies each sample into both channels.
  EXPECT_EQ(Convert(monoTwoFrames, 1, 16, 2, 16), (Bytes{0xE8, 0x03, 0xE8, 0x03, 0x18, 0xFC, 0x18, 0xFC}));
  // Stereo to mono keeps the left channel, unmixed.
  EXPECT_EQ(Convert(monoTwoFrames, 2, 16, 1, 16), left);
  // Six channels to stereo keep channels 0 and 1.
  Bytes six;
  // Channel c holds c + 1, so the result shows which channels it came from.
  for (int c = 0; c < 6; ++c) {
    const Bytes sample = Int16Bytes(c + 1);
    six.insert(six.end(), sample.begin(), sample.end());
  }
  EXPECT_EQ(Convert(six, 6, 16, 2, 16), (Bytes{1, 0, 2, 0}));
  // Mono to three channels: the channels beyond stay silent.
  EXPECT_EQ(Convert(left, 1, 16, 3, 16), (Bytes{0xE8, 0x03, 0, 0, 0, 0}));
}

}  // namespace

namespace {

// Sound of 32-bit integer samples, read through the real reader engine and
// converted to the engine's 16-bit samples, is the sound ffmpeg decodes to
// 16 bits, not full-scale noise. (The WAVE, Matroska and AVI readers refuse
// such sound; the QuickTime reader opens it.)
TEST(ConvertAudioSamplesTest, ThirtyTwoBitIntegerSoundReadsAsItsLevel) {
  const TemporaryFolder folder;
  const std::string path = folder.File("tone32.mov").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "0.5", "-ac", "2",
                              "-c:a", "pcm_s32le", path}));
  // The reader's code lives in this library, so the library is declared before the reader and
  // outlives it.
  platform::Module library;
  ASSERT_EQ(library.Load(L"RovaReader.dll"), S_OK);
  const auto create = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  ASSERT_TRUE(create);
  platform::ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(create(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(reader->Open(platform::Utf8ToWide(path).c_str(), 0, nullptr, nullptr), S_OK);
  platform::ComPtr<IRovaAudioInfo> format;
  ASSERT_EQ(reader->GetAudioInfo(format.ReleaseAndGetAddressOf()), S_OK);
  // The reader may hand the samples over at 16 bits or as they are; either
  // way the engine's conversion gives the sound's own level.
  ASSERT_TRUE(format->GetBitsPerSample() == 16 || format->GetBitsPerSample() == 32) << format->GetBitsPerSample();
  // A tenth of a second, well inside the half second of sound, so a full delivery can be demanded.
  constexpr INT kFrames = 4800;
  Bytes read(static_cast<size_t>(kFrames * format->GetBlockAlign()));
  INT delivered = 0;
  ASSERT_EQ(reader->GetAudioBuffer(0, read.data(), kFrames, &delivered, 0), S_OK);
  ASSERT_EQ(delivered, kFrames);
  const Bytes converted = [&] {
    const auto out = Format(2, 16);
    Bytes bytes(static_cast<size_t>(kFrames * out->GetBlockAlign()));
    ConvertAudioSamples(kFrames, read.data(), format.Get(), bytes.data(), out.Get());
    return bytes;
  }();
  const Bytes reference = TrackPcm(path, 0);
  ASSERT_GE(reference.size(), converted.size());
  int largest = 0;
  for (size_t i = 0; i + 1 < converted.size(); i += 2) {
    // The cast restores the sign: bytes 0x18, 0xFC join to 64536 and become -1000. The difference
    // is taken in int, where two 16-bit values cannot overflow.
    const int ours = static_cast<std::int16_t>(converted[i] | converted[i + 1] << 8);
    const int theirs = static_cast<std::int16_t>(reference[i] | reference[i + 1] << 8);
    largest = std::max(largest, std::abs(ours - theirs));
  }
  // One step of difference leaves room for the two sides rounding differently.
  EXPECT_LE(largest, 1);
}

}  // namespace
