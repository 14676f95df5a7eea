// The reader engine's bridge opens each audio extension with its reader,
// as audio only, whatever flags the caller gave.

#include <gtest/gtest.h>

#include "AudioFixtures.h"
#include "RovaReader.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/TemporaryFolder.h"

namespace {

struct ExtensionCase {
  const char* fileName;
  std::vector<std::string> encoding;
  UINT audio;
  UINT container;
};

TEST(AudioReaderBridgeTest, EachAudioExtensionOpensWithItsReader) {
  const ExtensionCase cases[] = {
      {"tone.wav", {"-c:a", "pcm_s16le"}, RovaAudio_Pcm, RovaContainer_Wave},
      {"tone.flac", {"-c:a", "flac"}, RovaAudio_Flac, RovaContainer_Flac},
      {"tone.ogg", {"-c:a", "libvorbis"}, RovaAudio_Vorbis, RovaContainer_Ogg},
      {"tone.opus", {"-c:a", "libopus"}, RovaAudio_Opus, RovaContainer_Ogg},
  };
  platform::Module library;
  ASSERT_EQ(library.Load(L"RovaReader.dll"), S_OK);
  const auto create = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  ASSERT_TRUE(create);
  TemporaryFolder folder;
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.fileName);
    const auto file = folder.File(c.fileName);
    ASSERT_TRUE(MakeTone(file, 1, 48000, 2, c.encoding));
    platform::ComPtr<IRovaFileReader> bridge;
    ASSERT_EQ(create(bridge.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(bridge->Open(platform::Utf8ToWide(file.string()).c_str(), 0, nullptr, nullptr), S_OK);
    RovaStreamFormat format{};
    ASSERT_EQ(bridge->GetStreamFormat(&format), S_OK);
    EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_None));
    EXPECT_EQ(format.audio, c.audio);
    EXPECT_EQ(format.container, c.container);
    platform::ComPtr<IRovaAudioInfo> info;
    ASSERT_EQ(bridge->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
    const AudioRead read = ReadAudio(bridge.Get(), 1000, 100, info->GetBlockAlign());
    EXPECT_EQ(read.result, S_OK);
    EXPECT_EQ(read.delivered, 100);
  }
}

}  // namespace
