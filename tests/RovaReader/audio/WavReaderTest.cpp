// The WAVE reader against ffmpeg's decode of the same files, and against
// files put together chunk by chunk: the chunk walk, the format checks and
// their log lines, the end of the data chunk, and the read cache.

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "AudioFixtures.h"
#include "RovaReader.h"
#include "RovaReader/audio/CWavReader.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

// The tests take WAVE files from ffmpeg or build them with RiffWaveWriter, open them through
// OpenWave and compare what is read with the bytes of the data chunk, which the reader hands out
// unconverted. OpenWave passes the result of Open back without judging it, so accepted, refused
// and cancelled files share one path. Ramp16 supplies samples in which a shift by a byte or a
// frame shows up. Later tests overwrite the file behind an open reader to see what was cached, and
// load the built library to go through its exported function.
std::wstring Wide(const std::filesystem::path& path) { return platform::Utf8ToWide(path.string()); }

// Carries the reader next to the result, because a test may still query a reader whose Open
// failed.
struct OpenedWave {
  HRESULT result;
  ComPtr<IRovaFileReader> reader;
};

// The E_FAIL set first is only a placeholder until Open has returned. A null `cancel` means the
// open cannot be cancelled.
OpenedWave OpenWave(const std::filesystem::path& path, IRovaLogger* logger = nullptr,
                    platform::Event* cancel = nullptr) {
  OpenedWave opened{E_FAIL, {}};
  EXPECT_EQ(CWavReader::CreateInstance(opened.reader.ReleaseAndGetAddressOf(), logger), S_OK);
  opened.result = opened.reader->Open(Wide(path).c_str(), RovaOpen_AudioOnly, nullptr, cancel);
  return opened;
}

// Each sample is its index times 7, cut to 16 bits: sample 9,363 is 65,541 and wraps to 5. As 7 is
// odd, values repeat only after 65,536 samples, so a read from a slightly wrong position cannot
// look right.
Bytes Ramp16(int frames, int channels) {
  Bytes samples;
  for (int i = 0; i < frames * channels; ++i) PutLe(samples, static_cast<std::uint16_t>(i * 7), 2);
  return samples;
}

// `codec` decides how ffmpeg writes the file, `pcmFormat` how the reference is decoded. Both name
// the same sample layout, so the reference is the content of the data chunk.
struct FfmpegWaveCase {
  const char* name;
  const char* codec;
  int channels;
  const char* pcmFormat;
  INT bits;
};

const FfmpegWaveCase kFfmpegWaves[] = {
    {"Pcm16", "pcm_s16le", 2, "s16le", 16},
    // ffmpeg writes these with the extensible record: PCM and float sub-formats.
    {"ExtensiblePcm24", "pcm_s24le", 2, "s24le", 24},
    {"ExtensibleFloat", "pcm_f32le", 2, "f32le", 32},
    {"ExtensibleSixChannels", "pcm_s16le", 6, "s16le", 16},
};

class WaveAgainstFfmpegTest : public testing::TestWithParam<FfmpegWaveCase> {};

TEST_P(WaveAgainstFfmpegTest, RandomReadsEqualFfmpegsSamples) {
  TemporaryFolder folder;
  const auto file = folder.File("tone.wav");
  ASSERT_TRUE(MakeTone(file, 3.3, 44100, GetParam().channels, {"-c:a", GetParam().codec}));
  const Bytes reference = FfmpegPcm(file, GetParam().pcmFormat);
  ASSERT_FALSE(reference.empty());
  const auto opened = OpenWave(file);
  ASSERT_EQ(opened.result, S_OK);
  ComPtr<IRovaAudioInfo> info;
  ASSERT_EQ(opened.reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(info->GetSamplesPerSec(), 44100);
  EXPECT_EQ(info->GetBitsPerSample(), GetParam().bits);
  EXPECT_EQ(info->GetChannels(), GetParam().channels);
  const INT blockAlign = info->GetBlockAlign();
  INT64 length = 0;
  ASSERT_EQ(opened.reader->GetAudioLength(&length), S_OK);
  // A missing or extra frame at the end shows up here, before the random reads depend on `length`.
  EXPECT_EQ(static_cast<size_t>(length * blockAlign), reference.size());
  ComPtr<IRovaAudioStreamInfo> stream;
  ASSERT_EQ(opened.reader->GetAudioStreamInfo(stream.ReleaseAndGetAddressOf()), S_OK);
  // Float files report the PCM code too; the sample width does not tell them from integers.
  EXPECT_EQ(stream->GetFormatCode(), static_cast<INT>(RovaAudio_Pcm));
  // For 16-bit samples this is 1,411,200 in stereo and 44,100 * 12 * 8 = 4,233,600 with six
  // channels.
  EXPECT_EQ(stream->GetBitrate(), 44100 * blockAlign * 8);

  std::mt19937 random(7);
  for (int i = 0; i < 40; ++i) {
    const INT64 position = static_cast<INT64>(random() % static_cast<std::uint32_t>(length));
    // Up to 70,000 frames, more than the 44,100 of one second, so some reads are longer than a
    // second of audio and others are far shorter.
    const INT count = 1 + static_cast<INT>(random() % 70000);
    // The direction is only a hint about what to read ahead. It is mixed in at random because it
    // must never change the bytes delivered.
    const auto backwards = static_cast<INT>(random() % 2);
    const AudioRead read = ReadAudio(opened.reader.Get(), position, count, blockAlign, backwards);
    const INT expected = static_cast<INT>(std::min<INT64>(count, length - position));
    // S_FALSE marks a read that was cut short by the end, and only that: a read ending exactly on
    // the last frame is still S_OK.
    ASSERT_EQ(read.result, expected == count ? S_OK : S_FALSE);
    ASSERT_EQ(read.delivered, expected) << "at " << position;
    const Bytes delivered(read.bytes.begin(), read.bytes.begin() + expected * blockAlign);
    ASSERT_EQ(delivered, FramesOf(reference, position, count, blockAlign)) << "at " << position;
    // Past the end of the audio the buffer stays silent.
    EXPECT_TRUE(
        std::all_of(read.bytes.begin() + expected * blockAlign, read.bytes.end(), [](auto b) { return b == 0; }));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, WaveAgainstFfmpegTest, testing::ValuesIn(kFfmpegWaves),
                         [](const auto& test) { return std::string(test.param.name); });

// `logLine` is the reason that has to reach the log. Since each refusal returns the same E_FAIL,
// the log is the only place where the cases can be told apart.
struct RefusedWaveCase {
  const char* name;
  Bytes file;
  const wchar_t* logLine;
};

// Apart from NotRiff and NoDataChunk, the files carry the same 400 bytes of samples, so the
// refusal comes from the header under test. 17 is the tag 0x11 in decimal and 65534 the extensible
// tag 0xFFFE. Two channels of 16 bits need a block align of 4, so both 0 and 8 are refused. A
// 12-byte fmt chunk is shorter than the 16-byte basic record and counts as not found.
// DataBeforeFormat expects the same line as a file without data: a data chunk counts only behind
// the fmt chunk.
std::vector<RefusedWaveCase> RefusedWaves() {
  const Bytes data = Ramp16(100, 2);
  return {
      {"NotPcmTag", RiffWaveWriter().Chunk("fmt ", FormatRecord(0x11, 2, 48000, 4, 2048)).Chunk("data", data).Finish(),
       L"format tag is not PCM. (17)"},
      {"Float24Bit", RiffWaveWriter().Chunk("fmt ", FormatRecord(3, 2, 48000, 24)).Chunk("data", data).Finish(),
       L"Floating-point audio supports only 32-bit. wBitsPerSample : 24"},
      {"ExtensibleFloat24Bit",
       RiffWaveWriter().Chunk("fmt ", ExtensibleRecord(2, 48000, 24, 3)).Chunk("data", data).Finish(),
       L"Floating-point audio supports only 32-bit. wBitsPerSample : 24"},
      {"ExtensibleInteger32Bit",
       RiffWaveWriter().Chunk("fmt ", ExtensibleRecord(2, 48000, 32, 1)).Chunk("data", data).Finish(),
       L"invalid wave format. 32-bit integer data types are not supported"},
      {"ExtensibleAdpcmSubFormat",
       RiffWaveWriter().Chunk("fmt ", ExtensibleRecord(2, 48000, 16, 2)).Chunk("data", data).Finish(),
       L"format tag is not PCM. (65534)"},
      {"BlockAlignZero", RiffWaveWriter().Chunk("fmt ", FormatRecord(1, 2, 48000, 16, 0)).Chunk("data", data).Finish(),
       L"invalid wave format. nSamplesPerSec : 48000, wBitsPerSample : 16, nChannels : 2"},
      {"BlockAlignWiderThanFrames",
       RiffWaveWriter().Chunk("fmt ", FormatRecord(1, 2, 48000, 16, 8)).Chunk("data", data).Finish(),
       L"invalid wave format. nSamplesPerSec : 48000, wBitsPerSample : 16, nChannels : 2"},
      {"NoChannels", RiffWaveWriter().Chunk("fmt ", FormatRecord(1, 0, 48000, 16, 0)).Chunk("data", data).Finish(),
       L"invalid wave format. nSamplesPerSec : 48000, wBitsPerSample : 16, nChannels : 0"},
      {"NotRiff", Bytes(200, 'x'), L"no riff chunk or riff chunk is not wave"},
      {"NoFormatChunk", RiffWaveWriter().Chunk("LIST", Bytes(9, 1)).Chunk("data", data).Finish(),
       L"fmt chunk not found"},
      {"FormatRecordCut", RiffWaveWriter().Chunk("fmt ", Bytes(12, 1)).Chunk("data", data).Finish(),
       L"fmt chunk not found"},
      {"DataBeforeFormat", RiffWaveWriter().Chunk("data", data).Chunk("fmt ", FormatRecord(1, 2, 48000, 16)).Finish(),
       L"chunk read error. file might be broken"},
      {"NoDataChunk", RiffWaveWriter().Chunk("fmt ", FormatRecord(1, 2, 48000, 16)).Chunk("LIST", Bytes(3, 1)).Finish(),
       L"chunk read error. file might be broken"},
  };
}

TEST(WaveReaderTest, RefusesFilesItCannotDeliverWithTheirReason) {
  TemporaryFolder folder;
  for (const auto& refused : RefusedWaves()) {
    // Names the case in each failure message, since all of them run through the same lines.
    SCOPED_TRACE(refused.name);
    const auto file = folder.File(std::string(refused.name) + ".wav");
    WriteBytes(file, refused.file);
    // A logger for each case, so that a reason logged for an earlier file cannot pass for this
    // one.
    const auto logger = RecordingLogger::Create();
    const auto opened = OpenWave(file, logger.Get());
    EXPECT_EQ(opened.result, E_FAIL);
    EXPECT_TRUE(logger->Contains(Level::Error, refused.logLine));
    const wchar_t* path = nullptr;
    ASSERT_EQ(opened.reader->GetPath(&path), S_OK);
    EXPECT_STREQ(path, L"");
  }
}

// A file whose data chunk ends before a LIST chunk, after odd-sized chunks.
Bytes WaveWithOddChunks(const Bytes& samples, std::uint16_t tag, std::uint16_t bits) {
  // RIFF chunks start at even offsets, and the pad byte after an odd chunk is not part of its
  // size. A walk that added only the 5 or 13 bytes would land one byte early and miss the next
  // chunk header. The LIST chunk at the end puts bytes behind the samples that must not be taken
  // for audio.
  return RiffWaveWriter()
      .Chunk("junk", Bytes(5, 0x77))
      .Chunk("fmt ", FormatRecord(tag, 2, 48000, bits))
      .Chunk("LIST", Bytes(13, 0x55))
      .Chunk("data", samples)
      .Chunk("LIST", Bytes(400, 0x66))
      .Finish();
}

TEST(WaveReaderTest, SmallFileWithOddChunksDeliversExactlyItsDataChunk) {
  TemporaryFolder folder;
  const auto file = folder.File("odd.wav");
  const Bytes samples = Ramp16(1000, 2);
  WriteBytes(file, WaveWithOddChunks(samples, 1, 16));
  const auto opened = OpenWave(file);
  ASSERT_EQ(opened.result, S_OK);
  INT64 length = 0;
  ASSERT_EQ(opened.reader->GetAudioLength(&length), S_OK);
  EXPECT_EQ(length, 1000);
  // Asks for 200 frames, or 800 bytes, too many. That would reach over the whole LIST chunk behind
  // the data if the reader did not stop at the end of the data chunk.
  const AudioRead all = ReadAudio(opened.reader.Get(), 0, 1200, 4);
  EXPECT_EQ(all.result, S_FALSE);
  EXPECT_EQ(all.delivered, 1000);
  EXPECT_EQ(Bytes(all.bytes.begin(), all.bytes.begin() + 4000), samples);
  // The LIST chunk after the data is never played as noise.
  EXPECT_TRUE(std::all_of(all.bytes.begin() + 4000, all.bytes.end(), [](auto b) { return b == 0; }));
  // Starts exactly at the length: nothing is delivered, and the result is again S_FALSE and not an
  // error.
  const AudioRead past = ReadAudio(opened.reader.Get(), 1000, 50, 4);
  EXPECT_EQ(past.result, S_FALSE);
  EXPECT_EQ(past.delivered, 0);
}

// Tag 3 is float and tag 1 integer PCM. With the plain format record 32-bit integers do open,
// unlike the extensible record, for which RefusedWaves expects a refusal.
TEST(WaveReaderTest, PlainFloatAndThirtyTwoBitIntegerFilesOpen) {
  TemporaryFolder folder;
  for (const std::uint16_t tag : {std::uint16_t{3}, std::uint16_t{1}}) {
    const auto file = folder.File("wide" + std::to_string(tag) + ".wav");
    Bytes samples;
    // As floats these are 0.5 and the 63 values right above it, one step apart, so a conversion
    // that loses precision would be noticed. The 64 samples make 32 stereo frames of 8 bytes.
    for (int i = 0; i < 64; ++i) PutLe(samples, 0x3F000000u + static_cast<std::uint32_t>(i), 4);
    WriteBytes(file, WaveWithOddChunks(samples, tag, 32));
    const auto opened = OpenWave(file);
    ASSERT_EQ(opened.result, S_OK) << tag;
    ComPtr<IRovaAudioInfo> info;
    ASSERT_EQ(opened.reader->GetAudioInfo(info.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(info->GetBitsPerSample(), 32);
    const AudioRead read = ReadAudio(opened.reader.Get(), 0, 32, 8);
    // The bytes must be the same for both tags: nothing is scaled or converted.
    EXPECT_EQ(read.bytes, samples);
  }
}

TEST(WaveReaderTest, DataChunkLongerThanTheFileEndsWithItsLastWholeFrame) {
  TemporaryFolder folder;
  const auto file = folder.File("cut.wav");
  Bytes samples = Ramp16(500, 2);
  // Leaves 1,997 of 2,000 bytes, which is 499 whole frames of 4 bytes and one byte over.
  samples.resize(samples.size() - 3);  // the last frame is cut
  WriteBytes(
      file,
      RiffWaveWriter().Chunk("fmt ", FormatRecord(1, 2, 48000, 16)).ChunkClaiming("data", 1000000, samples).Finish());
  const auto opened = OpenWave(file);
  ASSERT_EQ(opened.result, S_OK);
  INT64 length = 0;
  ASSERT_EQ(opened.reader->GetAudioLength(&length), S_OK);
  // The length follows from the bytes really in the file, not from the 1,000,000 its chunk header
  // claims, and the odd byte at the end is not rounded up to a frame.
  EXPECT_EQ(length, 499);
  // Frame 498 is the last whole one, so only one of the ten frames asked for can come.
  const AudioRead read = ReadAudio(opened.reader.Get(), 498, 10, 4);
  EXPECT_EQ(read.result, S_FALSE);
  EXPECT_EQ(read.delivered, 1);
}

// Creates the reader without OpenWave, so that the line logged by CreateInstance can be checked
// before Open adds its own.
TEST(WaveReaderTest, AudioFormatAndStreamOfAStereoFile) {
  TemporaryFolder folder;
  const auto file = folder.File("stereo.wav");
  ASSERT_TRUE(MakeTone(file, 1, 44100, 2, {"-c:a", "pcm_s16le"}));
  const auto logger = RecordingLogger::Create();
  ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(CWavReader::CreateInstance(reader.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
  EXPECT_TRUE(logger->Contains(Level::Info, L"CWavReader::CreateInstance()"));
  ASSERT_EQ(reader->Open(Wide(file).c_str(), RovaOpen_AudioOnly, nullptr, nullptr), S_OK);
  RovaStreamFormat format{};
  ASSERT_EQ(reader->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_None));
  EXPECT_EQ(format.audio, static_cast<UINT>(RovaAudio_Pcm));
  EXPECT_EQ(format.container, static_cast<UINT>(RovaContainer_Wave));
  ComPtr<IRovaAudioStreamInfo> stream;
  ASSERT_EQ(reader->GetAudioStreamInfo(stream.ReleaseAndGetAddressOf()), S_OK);
  // 44,100 frames of 4 bytes, times 8 bits.
  EXPECT_EQ(stream->GetBitrate(), 1411200);
}

TEST(WaveReaderTest, SetCancelEventStopsTheOpen) {
  TemporaryFolder folder;
  const auto file = folder.File("cancel.wav");
  WriteBytes(file, WaveWithOddChunks(Ramp16(10, 2), 1, 16));
  // Set from the start, so the open finds it set at its first check and the outcome does not
  // depend on timing. With manual reset it stays set however often it is waited on.
  platform::Event cancel(platform::Event::ResetMode::Manual, true);
  const auto logger = RecordingLogger::Create();
  // E_ABORT tells a cancelled open from one that failed, which gives E_FAIL. The file itself is
  // valid.
  EXPECT_EQ(OpenWave(file, logger.Get(), &cancel).result, E_ABORT);
  EXPECT_TRUE(logger->Contains(Level::Info, L"mfimportFileOpenW() cancelled"));
}

// Rewrites the samples of a file in place, so that a later read shows
// whether it came from the cache or from the file.
void OverwriteSamples(const std::filesystem::path& file, size_t dataOffset, size_t bytes) {
  // Opening for both reading and writing keeps the content, whereas `out` alone would truncate the
  // file. The reader still has it open, so this works only as long as the reader lets others
  // write.
  std::fstream stream(file, std::ios::binary | std::ios::in | std::ios::out);
  stream.seekp(static_cast<std::streamoff>(dataOffset));
  // A stereo 16-bit frame read after this is four bytes of 1, which is what the test below
  // compares with.
  const std::string ones(bytes, '\x01');
  stream.write(ones.data(), static_cast<std::streamsize>(ones.size()));
}

TEST(WaveReaderTest, BackwardsReadCachesTheSecondBeforeTheRequest) {
  TemporaryFolder folder;
  const auto file = folder.File("back.wav");
  // Two seconds of audio, so that the file goes on behind the second that is expected in the
  // cache.
  const Bytes samples = Ramp16(96000, 2);
  WriteBytes(file, RiffWaveWriter().Chunk("fmt ", FormatRecord(1, 2, 48000, 16)).Chunk("data", samples).Finish());
  const auto opened = OpenWave(file);
  ASSERT_EQ(opened.result, S_OK);
  // The last argument asks for reading backwards. A second reaching back from frame 1,000 would
  // begin before the file, so the cached range begins at frame 0. If it began at the request,
  // frames 0 to 999 would be missing from it and the comparison below would meet overwritten
  // bytes.
  ASSERT_EQ(ReadAudio(opened.reader.Get(), 1000, 100, 4, 1).delivered, 100);
  // The samples begin at byte 44: 12 for the RIFF header, 8 + 16 for the fmt chunk and 8 for the
  // header of the data chunk.
  OverwriteSamples(file, 44, samples.size());
  // Frames 0 to 47,999 came in with that read; frame 48,000 is read anew.
  EXPECT_EQ(ReadAudio(opened.reader.Get(), 0, 48000, 4).bytes, FramesOf(samples, 0, 48000, 4));
  // The first frame behind the cached second shows the new bytes. This also proves that the
  // overwrite reached the file, without which the check before it would mean nothing.
  EXPECT_EQ(ReadAudio(opened.reader.Get(), 48000, 1, 4).bytes, Bytes(4, 1));
}

TEST(WaveReaderTest, TheLibrarysBridgeOpensWaveFilesAsAudioOnly) {
  TemporaryFolder folder;
  const auto file = folder.File("bridge.wav");
  WriteBytes(file, WaveWithOddChunks(Ramp16(48000, 2), 1, 16));
  // Declared before `bridge` and so destroyed after it: releasing the reader runs code inside this
  // library, which must still be loaded then.
  platform::Module library;
  ASSERT_EQ(library.Load(L"RovaReader.dll"), S_OK);
  // decltype takes only the function's type from the header; the call goes to the address exported
  // by the loaded library.
  const auto create = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  ASSERT_TRUE(create);
  ComPtr<IRovaFileReader> bridge;
  ASSERT_EQ(create(bridge.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // Flags of 0 do not ask for audio only, yet a WAVE file must still report that it has no video.
  ASSERT_EQ(bridge->Open(Wide(file).c_str(), 0, nullptr, nullptr), S_OK);
  RovaStreamFormat format{};
  ASSERT_EQ(bridge->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.video, static_cast<UINT>(RovaVideo_None));
  EXPECT_EQ(format.container, static_cast<UINT>(RovaContainer_Wave));
  INT frames = 0;
  ASSERT_EQ(bridge->GetTotalFrames(&frames), S_OK);
  // The file holds 48,000 samples at 48,000 Hz. That one second counts as 30 frames, although the
  // format names no video.
  EXPECT_EQ(frames, 30);
}

}  // namespace
