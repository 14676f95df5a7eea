// The reader engine's bridge opens each audio extension with its reader,
// as audio only, whatever flags the caller gave.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "AudioFixtures.h"
#include "RovaReader.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

// One row of the test below: MakeTone encodes `fileName` with the `encoding` arguments, and
// `audio` and `container` are what GetStreamFormat must then report. Both are UINT, the type the
// RovaStreamFormat values are compared as.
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
  // The library is declared before the loop, so each bridge, whose code lives in the DLL, is
  // released before `library` goes out of scope.
  platform::Module library;
  ASSERT_EQ(library.Load(L"RovaReader.dll"), S_OK);
  // The function type comes from the header's declaration, so the compiler checks the arguments of
  // `create`. The name inside decltype is not evaluated; the address itself comes from the loaded
  // DLL.
  const auto create = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  ASSERT_TRUE(create);
  TemporaryFolder folder;
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.fileName);
    const auto file = folder.File(c.fileName);
    ASSERT_TRUE(MakeTone(file, 1, 48000, 2, c.encoding));
    platform::ComPtr<IRovaFileReader> bridge;
    ASSERT_EQ(create(bridge.ReleaseAndGetAddressOf(), nullptr), S_OK);
    // The flags are 0, so the caller does not ask for audio only, and the missing video stream
    // below must come from the bridge itself.
    ASSERT_EQ(bridge->Open(platform::Utf8ToWide(file.string()).c_str(), 0, nullptr, nullptr), S_OK);
    RovaStreamFormat format{};
    ASSERT_EQ(bridge->GetStreamFormat(&format), S_OK);
    EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_None));
    EXPECT_EQ(format.audio, c.audio);
    EXPECT_EQ(format.container, c.container);
    platform::ComPtr<IRovaAudioInfo> info;
    ASSERT_EQ(bridge->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
    // One second at 48,000 Hz holds frames 1000 to 1099 well before its end, so a full S_OK read
    // is due. The block size is asked of the reader because the rows state no sample width.
    const AudioRead read = ReadAudio(bridge.Get(), 1000, 100, info->GetBlockAlign());
    EXPECT_EQ(read.result, S_OK);
    EXPECT_EQ(read.delivered, 100);
  }
}

// Clinical folders carry patients' names: the log shows the file's name.
TEST(AudioReaderBridgeTest, TheLogShowsTheFilesNameWithoutItsFolders) {
  // `reader` is the class name that the log must show for the extension, which proves the bridge's
  // choice without a look at its internals.
  const struct {
    const char* fileName;
    std::vector<std::string> encoding;
    const wchar_t* reader;
  } cases[] = {
      {"tone.wav", {"-c:a", "pcm_s16le"}, L"CWavReader"},
      {"tone.flac", {"-c:a", "flac"}, L"CFlacReader"},
      {"tone.ogg", {"-c:a", "libvorbis"}, L"COggVorbisReader"},
      {"tone.opus", {"-c:a", "libopus"}, L"COggOpusReader"},
  };
  platform::Module library;
  ASSERT_EQ(library.Load(L"RovaReader.dll"), S_OK);
  const auto create = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  ASSERT_TRUE(create);
  TemporaryFolder folder;
  const auto patient = folder.File("Doe Jane 1970-01-01");
  // The folder has to exist before MakeTone writes the encoded file into it.
  std::filesystem::create_directory(patient);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileName);
    const auto file = patient / c.fileName;
    ASSERT_TRUE(MakeTone(file, 1, 48000, 2, c.encoding));
    // A new logger for each file keeps the lines of an earlier case from satisfying the checks of
    // this one.
    const platform::ComPtr<RecordingLogger> logger = RecordingLogger::Create();
    platform::ComPtr<IRovaFileReader> bridge;
    ASSERT_EQ(create(bridge.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
    ASSERT_EQ(bridge->Open(platform::Utf8ToWide(file.string()).c_str(), 0, nullptr, nullptr), S_OK);
    const std::wstring name = platform::Utf8ToWide(c.fileName);
    // The name must stand directly between the opening parenthesis and the comma, so a path with
    // folders in front of it would not match.
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"CReaderBridge::Open(" + name + L", "));
    EXPECT_TRUE(
        logger->Contains(RecordingLogger::Level::Info, std::wstring(c.reader) + L"::OpenAudioFile(" + name + L")"));
    // The two checks above look at single messages; this one goes through the whole log, whatever
    // the level, and prints the line that gave the folder away.
    for (const auto& line : logger->Lines()) EXPECT_EQ(line.text.find(L"Doe Jane"), std::wstring::npos) << line.text;
  }
}

}  // namespace

namespace {

// The largest difference between two runs of 16-bit samples.
int LargestDifference(const Bytes& a, const Bytes& b) {
  // Two 16-bit samples differ by at most 65535 (32767 against -32768), so 65536 exceeds any real
  // difference and runs of unequal size fail the caller's tolerance.
  if (a.size() != b.size()) return 65536;
  int largest = 0;
  // Samples are read low byte first: FF FF becomes -1. The condition on `i + 1` keeps the second
  // index inside the run when its size is odd.
  for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
    const auto x = static_cast<std::int16_t>(a[i] | a[i + 1] << 8);
    const auto y = static_cast<std::int16_t>(b[i] | b[i + 1] << 8);
    largest = std::max(largest, std::abs(x - y));
  }
  return largest;
}

// MP4 and QuickTime files that hold only sound open as sound in every mode,
// read as ffmpeg decodes them (within the rounding of float samples to 16
// bits) away from the first and last AAC frames, whose decoder warm-up and
// padding are another matter.
TEST(AudioReaderBridgeTest, SoundOnlyMp4FilesOpenAsSoundInEveryMode) {
  platform::Module library;
  ASSERT_EQ(library.Load(L"RovaReader.dll"), S_OK);
  const auto create = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  ASSERT_TRUE(create);
  TemporaryFolder folder;
  for (const char* name : {"memo.mp4", "memo.m4a", "memo.mov"}) {
    SCOPED_TRACE(name);
    const auto file = folder.File(name);
    ASSERT_TRUE(MakeTone(file, 2, 48000, 2, {"-c:a", "aac"}));
    // ffmpeg's decode is the reference for all four modes, so it is made once per file. A frame
    // takes 4 bytes, two channels of 16 bits.
    const Bytes pcm = FfmpegPcm(file, "s16le");
    ASSERT_GT(pcm.size(), 48000u * 4);
    for (const UINT flags : {0u, 0x4u, 0x800u, 0x8u}) {
      SCOPED_TRACE(flags);
      platform::ComPtr<IRovaFileReader> bridge;
      ASSERT_EQ(create(bridge.ReleaseAndGetAddressOf(), nullptr), S_OK);
      ASSERT_EQ(bridge->Open(platform::Utf8ToWide(file.string()).c_str(), flags, nullptr, nullptr), S_OK);
      RovaStreamFormat format{};
      ASSERT_EQ(bridge->GetStreamFormat(&format), S_OK);
      EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_None));
      EXPECT_EQ(format.audio, static_cast<UINT>(RovaAudio_Aac));
      INT64 length = 0;
      ASSERT_EQ(bridge->GetAudioLength(&length), S_OK);
      // The reader may count fewer frames than ffmpeg decodes, by at most 1024, the length of one
      // AAC frame, but never more.
      EXPECT_LE(length, static_cast<INT64>(pcm.size() / 4));
      EXPECT_GE(length, static_cast<INT64>(pcm.size() / 4) - 1024);
      // In order, then out of order.
      constexpr INT64 kEdge = 3 * 1024;
      std::vector<INT64> positions;
      // Each read begins where the one before ended: 3072, 7872, 12672 and so on. With 96,000
      // frames the last would start at 84672, as 89472 + 4800 runs past 92928.
      for (INT64 at = kEdge; at + 4800 <= length - kEdge; at += 4800) positions.push_back(at);
      // These force jumps back to 60000 and 4000, then forward to 33333, which is no multiple of
      // 1024 and so lies inside an AAC frame. The last position ends exactly at the trailing edge.
      for (const INT64 at : {INT64{60000}, INT64{4000}, INT64{33333}, length - kEdge - 4800}) positions.push_back(at);
      for (const INT64 at : positions) {
        const AudioRead read = ReadAudio(bridge.Get(), at, 4800, 4);
        ASSERT_EQ(read.result, S_OK) << at;
        ASSERT_LE(LargestDifference(read.bytes, FramesOf(pcm, at, 4800, 4)), 1) << at;
      }
    }
  }
}

}  // namespace
