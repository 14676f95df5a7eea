// Reads at and across the end of the sound, through the reader engine, for
// every container that carries audio: what exists is delivered, the rest of
// the buffer is silence, and S_FALSE tells a short read from a whole one
// (the AVI reader answers S_FALSE to both: its count tells them apart).

#include <gtest/gtest.h>

#include <algorithm>

#include "AudioFixtures.h"
#include "RovaReader.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/TemporaryFolder.h"

namespace {

struct EndCase {
  const char* fileName;
  bool withPictures;  // a short test picture beside the sound
  std::vector<std::string> encoding;
  HRESULT wholeRead = S_OK;
};

const EndCase kEndCases[] = {
    {"tone.wav", false, {"-c:a", "pcm_s16le"}},
    {"tone.flac", false, {"-c:a", "flac"}},
    {"tone.ogg", false, {"-c:a", "libvorbis"}},
    {"tone.opus", false, {"-c:a", "libopus"}},
    {"clip.webm", true, {"-c:v", "libvpx", "-c:a", "libopus"}},
    {"clip.mkv", true, {"-c:v", "libx264", "-c:a", "aac"}},
    {"clip.wmv", true, {"-c:v", "wmv2", "-c:a", "wmav2"}},
    {"clip.avi", true, {"-c:v", "mjpeg", "-c:a", "pcm_s16le"}, S_FALSE},
};

// Files made by ffmpeg, read through the engine's library.
class EngineSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(library_.Load(L"RovaReader.dll"), S_OK);
    create_ = library_.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
    ASSERT_TRUE(create_);
  }

  bool Make(const EndCase& c) {
    std::vector<std::string> arguments;
    if (c.withPictures) arguments = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2"};
    arguments.insert(arguments.end(),
                     {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t+1):d=2:s=48000"});
    arguments.insert(arguments.end(), c.encoding.begin(), c.encoding.end());
    arguments.push_back(folder_.File(c.fileName).string());
    return Ffmpeg(arguments);
  }

  platform::Module library_;
  decltype(&CreateRovaFileReader) create_ = nullptr;
  TemporaryFolder folder_;
};

class AudioEndReadTest : public EngineSoundTest, public ::testing::WithParamInterface<EndCase> {};

bool Silent(const Bytes& bytes, std::size_t from) {
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                     [](std::uint8_t b) { return b == 0; });
}

TEST_P(AudioEndReadTest, DeliversWhatExistsAndSilenceAfter) {
  const EndCase& c = GetParam();
  ASSERT_TRUE(Make(c));
  for (const UINT flags : {0u, 0x4u, 0x800u}) {
    SCOPED_TRACE(testing::Message() << "flags " << flags);
    platform::ComPtr<IRovaFileReader> reader;
    ASSERT_EQ(create_(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(reader->Open(platform::Utf8ToWide(folder_.File(c.fileName).string()).c_str(), flags, nullptr, nullptr),
              S_OK);
    platform::ComPtr<IRovaAudioInfo> info;
    ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
    const INT blockAlign = info->GetBlockAlign();
    INT64 length = 0;
    ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
    ASSERT_GT(length, 1000);

    // The last 100 frames on their own, then as the head of a longer read.
    const AudioRead tail = ReadAudio(reader.Get(), length - 100, 100, blockAlign);
    ASSERT_EQ(tail.result, c.wholeRead);
    ASSERT_EQ(tail.delivered, 100);
    const AudioRead across = ReadAudio(reader.Get(), length - 100, 256, blockAlign);
    EXPECT_EQ(across.result, S_FALSE);
    EXPECT_EQ(across.delivered, 100);
    EXPECT_TRUE(std::equal(tail.bytes.begin(), tail.bytes.end(), across.bytes.begin()));
    EXPECT_TRUE(Silent(across.bytes, tail.bytes.size()));

    for (const INT64 position : {length, length + 1, length + 48000}) {
      SCOPED_TRACE(position);
      const AudioRead after = ReadAudio(reader.Get(), position, 256, blockAlign);
      EXPECT_EQ(after.result, S_FALSE);
      EXPECT_EQ(after.delivered, 0);
      EXPECT_TRUE(Silent(after.bytes, 0));
    }
    // Reading on from inside the sound after that still works.
    const AudioRead again = ReadAudio(reader.Get(), length - 100, 100, blockAlign);
    EXPECT_EQ(again.result, c.wholeRead);
    EXPECT_EQ(again.bytes, tail.bytes);
  }
}

// The MPEG family's readers, the import readers and the low-level ones:
// their decoders run on into the padding of the last audio frame, which is
// not part of the sound.
TEST_F(EngineSoundTest, MpegFamilyReadersStopAtTheEndOfTheSound) {
  const EndCase files[] = {
      {"clip.mp4", true, {"-c:v", "libx264", "-c:a", "aac"}},
      {"clip.ts", true, {"-c:v", "mpeg2video", "-c:a", "mp2"}},
  };
  for (const EndCase& file : files) {
    ASSERT_TRUE(Make(file));
    for (const UINT flags : {0u, 0x4u, 0x800u}) {
      SCOPED_TRACE(testing::Message() << file.fileName << " flags " << flags);
      platform::ComPtr<IRovaFileReader> reader;
      ASSERT_EQ(create_(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
      ASSERT_EQ(
          reader->Open(platform::Utf8ToWide(folder_.File(file.fileName).string()).c_str(), flags, nullptr, nullptr),
          S_OK);
      platform::ComPtr<IRovaAudioInfo> info;
      ASSERT_EQ(reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
      const INT blockAlign = info->GetBlockAlign();
      INT64 length = 0;
      ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
      const AudioRead whole = ReadAudio(reader.Get(), length - 256, 256, blockAlign);
      EXPECT_EQ(whole.result, S_OK);
      EXPECT_EQ(whole.delivered, 256);
      const AudioRead across = ReadAudio(reader.Get(), length - 100, 256, blockAlign);
      EXPECT_EQ(across.result, S_FALSE);
      EXPECT_EQ(across.delivered, 100);
      EXPECT_TRUE(Silent(across.bytes, static_cast<std::size_t>(100 * blockAlign)));
      const AudioRead after = ReadAudio(reader.Get(), length, 256, blockAlign);
      EXPECT_EQ(after.result, S_FALSE);
      EXPECT_EQ(after.delivered, 0);
      EXPECT_TRUE(Silent(after.bytes, 0));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, AudioEndReadTest, ::testing::ValuesIn(kEndCases), [](const auto& test) {
  std::string name = test.param.fileName;
  std::replace(name.begin(), name.end(), '.', '_');
  return name;
});

}  // namespace
