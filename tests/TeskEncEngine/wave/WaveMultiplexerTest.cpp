// The WAVE multiplexer: PCM made by ffmpeg, pushed through the PCM
// pass-through encoder, read back sample for sample by ffmpeg and by the
// header readers of ffprobe and sox; splitting, the size limit of the
// header, bad pushes and a disk that fills up.

#include "TeskEncEngine/wave/CWaveMultiplexer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine/audio/CPcmEncoder.h"
#include "TeskEncodeResult.h"
#include "platform/text/Path.h"
#include "support/RunProgram.h"
#include "support/SmallVolume.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using platform::ComPtr;

// Only the layout test pushes samples through the encoder it gets; the others hand it to the
// multiplexer's Open and push bytes to the multiplexer themselves.
ComPtr<ITeskAudioEncoder> PcmEncoder(INT rate, INT bits, INT channels) {
  ComPtr<ITeskAudioEncoder> audio;
  EXPECT_EQ(CPcmEncoder::CreateInstance(audio.ReleaseAndGetAddressOf(), nullptr, PcmFormat(channels, rate, bits).Get()),
            S_OK);
  return audio;
}

// Reads a little-endian number, as RIFF stores its sizes, from the highest byte down: E8 03 00 00
// gives 0x3E8 = 1000. The cast to uint8_t keeps a char of 0x80 or more from being sign-extended
// over the upper bits. The four bytes from at on must exist, since nothing here checks the length.
std::uint32_t ReadU32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// Interleaved raw PCM of ffmpeg's: a different tone in every channel.
std::string MakePcm(int rate, int channels, const char* rawFormat, double seconds) {
  // aevalsrc takes one expression per channel, parted by a bar: channel 0 sounds at 300 Hz,
  // channel 1 at 410 Hz and so on, so swapped channels would not compare equal.
  std::string tones;
  for (int c = 0; c < channels; ++c)
    tones += (c ? "|" : "") + std::string("0.6*sin(") + std::to_string(300 + 110 * c) + "*2*PI*t)";
  const ProgramResult made = RunProgram(
      {"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
       "aevalsrc=" + tones + ":s=" + std::to_string(rate) + ":d=" + std::to_string(seconds), "-f", rawFormat, "-"});
  EXPECT_EQ(made.exitCode, 0) << made.errors;
  return made.output;
}

// A 44-byte header has no channel mask, so ffmpeg always says which layout
// it takes; anything else it says is a fault of the file.
std::string WarningsBesideTheLayoutGuess(const std::string& errors) {
  // rfind with position 0 matches only at the start of a line. The result is empty only if ffmpeg
  // said nothing else; even a blank line would leave its newline here.
  std::string rest;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Guessed Channel Layout", 0) != 0) rest += line + "\n";
  return rest;
}

// container_ is passed to Init by address; as a fixture member it outlives the multiplexers, which
// the test bodies hold as locals.
class WaveMultiplexerTest : public testing::Test {
 protected:
  std::wstring WidePath(const std::string& name) const { return platform::WideFromPath(folder_.File(name)); }

  ComPtr<ITeskMultiplexer> Make(const std::string& name, INT overwrite = 0,
                                std::uint64_t maxDataBytes = wave::kMaxDataBytes) {
    // The data limit goes in through the constructor, so the object is built with new and then
    // initialised here. The ComPtr takes hold of it before Init runs.
    auto* object = new CWaveMultiplexer(nullptr, maxDataBytes);
    ComPtr<ITeskMultiplexer> multiplexer(object);
    EXPECT_EQ(object->Init(WidePath(name).c_str(), overwrite, &container_), S_OK);
    return multiplexer;
  }

  TemporaryFolder folder_;
  TeskWaveContainerParam container_{};
};

TEST_F(WaveMultiplexerTest, PcmOfEachLayoutDecodesSampleForSample) {
  const struct {
    INT rate;
    INT bits;
    INT channels;
    const char* rawFormat;
  } cases[] = {{48000, 16, 2, "s16le"}, {44100, 24, 6, "s24le"}, {96000, 32, 1, "s32le"}, {8000, 8, 5, "u8"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rawFormat);
    const std::string pcm = MakePcm(c.rate, c.channels, c.rawFormat, 2.35);
    // Bytes of one sample frame, that is one sample of every channel: 24 bits and 6 channels give
    // 3 * 6 = 18. Blocks are multiples of it, so no push cuts a frame in two.
    const std::size_t blockAlign = static_cast<std::size_t>(c.bits / 8 * c.channels);
    ASSERT_EQ(pcm.size() % blockAlign, 0u);
    // The name has a space and characters outside ASCII. The multiplexer gets it as a wide path
    // and the tools as a narrow one, so a wrong conversion would leave the tools without their
    // file.
    const std::string name = std::string("山田 ") + c.rawFormat + ".wav";
    const auto audio = PcmEncoder(c.rate, c.bits, c.channels);
    const auto multiplexer = Make(name);
    ASSERT_EQ(audio->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(multiplexer->Open(nullptr, audio.Get()), S_OK);
    ASSERT_EQ(audio->Open(), S_OK);
    // 100 ms blocks as the encode operator hands them, the last one short.
    const std::size_t block = blockAlign * static_cast<std::size_t>(c.rate / 10);
    // In the first case a block is 4 * 4800 = 19200 bytes and the whole is 451200, so 23 full
    // blocks and one of 9600 are pushed.
    for (std::size_t at = 0; at < pcm.size(); at += block) {
      const std::size_t bytes = std::min(block, pcm.size() - at);
      ASSERT_EQ(audio->SetAudioBuffer(0, reinterpret_cast<const BYTE*>(pcm.data() + at), static_cast<UINT>(bytes)),
                S_OK);
    }
    // Asked before Close, the size already includes the 44 header bytes. The duration is in whole
    // seconds, rounded down: 2.35 s reads as 2.
    EXPECT_EQ(multiplexer->GetCurrentOutputFileSize(), static_cast<INT64>(44 + pcm.size()));
    EXPECT_EQ(multiplexer->GetCurrentOutputDurationSec(), 2u);
    ASSERT_EQ(multiplexer->Close(), S_OK);
    EXPECT_EQ(multiplexer->GetMuxErrorStatus(), S_OK);
    EXPECT_EQ(audio->SetMultiplexer(nullptr), S_OK);

    const std::string path = folder_.File(name).string();
    const std::string frames = std::to_string(pcm.size() / blockAlign);
    const ProgramResult decoded = RunProgram({"ffmpeg", "-v", "warning", "-i", path, "-f", c.rawFormat, "-"});
    EXPECT_EQ(decoded.exitCode, 0);
    EXPECT_EQ(WarningsBesideTheLayoutGuess(decoded.errors), "");
    // EXPECT_EQ would print both strings on a mismatch, well over a megabyte of binary in the
    // 24-bit case.
    EXPECT_TRUE(decoded.output == pcm) << "decoded PCM differs from what was pushed";
    // duration_ts counts in the stream's time base, which for this PCM is one sample, so it equals
    // the number of sample frames: 112800 in the first case. ffprobe prints the fields in its own
    // order, not in the order asked for.
    const ProgramResult probed =
        RunProgram({"ffprobe", "-v", "error", "-show_entries",
                    "stream=channels,sample_rate,bits_per_sample,duration_ts", "-of", "default=nw=1", path});
    EXPECT_EQ(probed.output, "sample_rate=" + std::to_string(c.rate) + "\nchannels=" + std::to_string(c.channels) +
                                 "\nbits_per_sample=" + std::to_string(c.bits) + "\nduration_ts=" + frames + "\n");
    EXPECT_EQ(RunProgram({"soxi", "-s", path}).output, frames + "\n");
    EXPECT_EQ(RunProgram({"soxi", "-c", path}).output, std::to_string(c.channels) + "\n");
  }
}

TEST_F(WaveMultiplexerTest, ASplitMakesTwoCompleteFiles) {
  const auto audio = PcmEncoder(48000, 16, 2);
  const auto multiplexer = Make("split.wav");
  ASSERT_EQ(multiplexer->Open(nullptr, audio.Get()), S_OK);
  // 48000 Hz with two 16-bit channels takes 192000 bytes a second, so first lasts 3 s and second 1
  // s. Their fill bytes differ, so data that landed in the wrong file would show.
  const std::vector<BYTE> first(4 * 48000 * 3, 1);
  const std::vector<BYTE> second(4 * 48000, 2);
  ASSERT_EQ(multiplexer->SetAudioEsBuffer(0, 0, first.data(), static_cast<UINT>(first.size())), S_OK);
  EXPECT_EQ(multiplexer->GetCurrentOutputDurationSec(), 3u);
  // The split starts a new file, so the duration goes back to 0 and the size to the bare header.
  ASSERT_EQ(multiplexer->ResetForSplit(), S_OK);
  EXPECT_EQ(multiplexer->GetCurrentOutputDurationSec(), 0u);
  EXPECT_EQ(multiplexer->GetCurrentOutputFileSize(), 44);
  ASSERT_EQ(multiplexer->SetAudioEsBuffer(0, 0, second.data(), static_cast<UINT>(second.size())), S_OK);
  ASSERT_EQ(multiplexer->Close(), S_OK);
  // A second Close answers S_OK again and, as the count below shows, adds no file.
  EXPECT_EQ(multiplexer->Close(), S_OK);

  ASSERT_EQ(multiplexer->GetResultOutputFileCount(), 2);
  const wchar_t* paths[2] = {};
  ASSERT_EQ(multiplexer->GetResultOutputFilePath(0, &paths[0]), S_OK);
  ASSERT_EQ(multiplexer->GetResultOutputFilePath(1, &paths[1]), S_OK);
  // Index 2 is one past the last file. The call is handed paths[1], which is still needed below,
  // so a refusal must leave the pointer as it was.
  EXPECT_EQ(multiplexer->GetResultOutputFilePath(2, &paths[1]), E_INVALIDARG);
  EXPECT_EQ(std::wstring(paths[0]), WidePath("split.wav"));
  EXPECT_NE(std::wstring(paths[1]), std::wstring(paths[0]));
  for (const auto& [path, data] : {std::pair{paths[0], &first}, std::pair{paths[1], &second}}) {
    const std::string file = ReadWholeFile(platform::PathFromWide(path));
    ASSERT_EQ(file.size(), 44 + data->size());
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file, so it is the data plus 44 - 8 = 36:
    // for first, 576000 + 36 = 576036. The size at offset 40 is that of the data alone.
    EXPECT_EQ(ReadU32(file, 4), data->size() + 36);
    EXPECT_EQ(ReadU32(file, 40), data->size());
    EXPECT_TRUE(std::equal(data->begin(), data->end(), file.begin() + 44,
                           [](BYTE a, char b) { return a == static_cast<BYTE>(b); }));
  }
}

TEST_F(WaveMultiplexerTest, ABlockPastTheHeaderLimitIsRefusedAndASplitTakesIt) {
  const auto audio = PcmEncoder(48000, 16, 2);
  // The limit of 1000 counts data bytes without the header. Two blocks make 800; a third would
  // make 1200 and is refused whole, not cut to fit.
  const auto multiplexer = Make("limit.wav", 0, 1000);
  ASSERT_EQ(multiplexer->Open(nullptr, audio.Get()), S_OK);
  const std::vector<BYTE> block(400, 5);
  ASSERT_EQ(multiplexer->SetAudioEsBuffer(0, 0, block.data(), 400), S_OK);
  ASSERT_EQ(multiplexer->SetAudioEsBuffer(0, 0, block.data(), 400), S_OK);
  EXPECT_EQ(multiplexer->SetAudioEsBuffer(0, 0, block.data(), 400), TESK_E_WRITE_FILE);
  // The refusal is no failure of the job: the file stays as it was and a split goes on.
  EXPECT_EQ(multiplexer->GetMuxErrorStatus(), S_OK);
  EXPECT_EQ(multiplexer->GetCurrentOutputFileSize(), 844);
  // 800 + 200 reaches the limit exactly, which is still allowed.
  EXPECT_EQ(multiplexer->SetAudioEsBuffer(0, 0, block.data(), 200), S_OK);
  // The count starts again with the new file, so a block of the size refused before now fits.
  ASSERT_EQ(multiplexer->ResetForSplit(), S_OK);
  EXPECT_EQ(multiplexer->SetAudioEsBuffer(0, 0, block.data(), 400), S_OK);
  ASSERT_EQ(multiplexer->Close(), S_OK);
  const wchar_t* path = nullptr;
  ASSERT_EQ(multiplexer->GetResultOutputFilePath(0, &path), S_OK);
  const std::string file = ReadWholeFile(platform::PathFromWide(path));
  // 44 + 1000: the refused block left nothing in the first file.
  EXPECT_EQ(file.size(), 1044u);
  EXPECT_EQ(ReadU32(file, 40), 1000u);
}

TEST_F(WaveMultiplexerTest, BadOpensAndPushes) {
  const auto audio = PcmEncoder(48000, 16, 2);
  {
    auto* object = new CWaveMultiplexer(nullptr);
    const ComPtr<ITeskMultiplexer> noContainer(object);
    // Init accepts a missing container; the refusal comes from Open.
    ASSERT_EQ(object->Init(WidePath("none.wav").c_str(), 0, nullptr), S_OK);
    EXPECT_EQ(noContainer->Open(nullptr, audio.Get()), TESK_E_INVALID_PARAMETER);
  }
  ComPtr<ITeskMultiplexer> empty;
  EXPECT_EQ(CWaveMultiplexer::CreateInstance(empty.ReleaseAndGetAddressOf(), nullptr, L"", 0, &container_),
            TESK_E_INVALID_PARAMETER);
  EXPECT_FALSE(empty);
  const auto multiplexer = Make("bad.wav");
  EXPECT_EQ(multiplexer->Open(nullptr, nullptr), TESK_E_INVALID_PARAMETER);
  // The refused Open counts no output file, and the same object opens properly on the next try.
  EXPECT_EQ(multiplexer->GetResultOutputFileCount(), 0);
  ASSERT_EQ(multiplexer->Open(nullptr, audio.Get()), S_OK);
  const BYTE unit[4] = {1, 2, 3, 4};
  // Neither of these two pushes adds a byte, as the size of 44 shows. S_FALSE is a success code,
  // so a caller that tests with SUCCEEDED would not notice that the audio was passed over.
  EXPECT_EQ(multiplexer->SetAudioEsBuffer(1, 0, unit, 4), S_FALSE);
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 0, unit, 4), S_OK);
  EXPECT_EQ(multiplexer->GetCurrentOutputFileSize(), 44);
  ASSERT_EQ(multiplexer->SetAudioEsBuffer(0, 0, unit, 4), S_OK);
  ASSERT_EQ(multiplexer->Close(), S_OK);
  // Nothing is written after Close; the file keeps its one sample frame.
  EXPECT_EQ(multiplexer->SetAudioEsBuffer(0, 0, unit, 4), TESK_E_WRITE_FILE);
  // Unlike the refusal at the header limit, a push after Close also sets the error status.
  EXPECT_EQ(multiplexer->GetMuxErrorStatus(), TESK_E_WRITE_FILE);
  const std::string file = ReadWholeFile(folder_.File("bad.wav"));
  ASSERT_EQ(file.size(), 48u);
  EXPECT_EQ(ReadU32(file, 40), 4u);
}

TEST_F(WaveMultiplexerTest, AVolumeThatFillsUpIsADiskFullAndTheReplacedFileComesBack) {
  const std::filesystem::path mountPoint = folder_.Path();
  // The lambda returns 0 for success and a different number for each step that can fail, so the
  // number names the step.
  ExpectOnSmallVolume(mountPoint, "size=4m", [&]() -> int {
    // The temporary stream is destroyed at the end of the statement, so the old text is in the
    // file before the multiplexer opens it for overwriting.
    std::ofstream(folder_.File("full.wav")) << "old take";
    const auto audio = PcmEncoder(48000, 16, 2);
    const auto multiplexer = Make("full.wav", 1);
    if (multiplexer->Open(nullptr, audio.Get()) != S_OK) return 3;
    // 100 pushes of 100000 bytes are 10 MB for a 4 MB volume, so the disk fills well before the
    // loop's bound, which only ends a run whose status never changes.
    const std::vector<BYTE> block(100000, 7);
    // The loop ends on the writer's sticky status, which is judged below.
    for (int i = 0; i < 100 && multiplexer->GetMuxErrorStatus() == S_OK; ++i)
      (void)multiplexer->SetAudioEsBuffer(0, 0, block.data(), 100000);
    if (multiplexer->GetMuxErrorStatus() != TESK_E_DISK_FULL) return 4;
    // Even four bytes are refused now with the same code, and Close repeats it instead of
    // reporting a finished file.
    if (multiplexer->SetAudioEsBuffer(0, 0, block.data(), 4) != TESK_E_DISK_FULL) return 5;
    if (multiplexer->Close() != TESK_E_DISK_FULL) return 6;
    // Read while the multiplexer still lives, so the old file must be back once Close returns and
    // not only after destruction.
    return ReadWholeFile(folder_.File("full.wav")) == "old take" ? 0 : 7;
  });
}

TEST_F(WaveMultiplexerTest, AFullVolumeOrAnAbandonedFileLeavesNothingUnderTheName) {
  const std::filesystem::path mountPoint = folder_.Path();
  ExpectOnSmallVolume(mountPoint, "size=4m", [&]() -> int {
    const auto audio = PcmEncoder(48000, 16, 2);
    const auto multiplexer = Make("new.wav");
    if (multiplexer->Open(nullptr, audio.Get()) != S_OK) return 3;
    const std::vector<BYTE> block(100000, 7);
    // Stops at the first push that is not S_OK; the cause is judged by what Close returns.
    for (int i = 0; i < 100 && multiplexer->SetAudioEsBuffer(0, 0, block.data(), 100000) == S_OK; ++i) {
    }
    if (multiplexer->Close() != TESK_E_DISK_FULL) return 4;
    // Looks at the whole folder, so a leftover under a temporary name would count too.
    if (!std::filesystem::is_empty(folder_.Path())) return 5;

    const auto stopped = Make("stopped.wav");
    if (stopped->Open(nullptr, audio.Get()) != S_OK) return 6;
    if (stopped->SetAudioEsBuffer(0, 0, block.data(), 1000) != S_OK) return 7;
    // Abandon takes the place of Close here: although 1000 bytes were accepted, the folder must be
    // empty as soon as it returns.
    if (stopped->Abandon() != S_OK) return 8;
    return std::filesystem::is_empty(folder_.Path()) ? 0 : 9;
  });
}

}  // namespace
