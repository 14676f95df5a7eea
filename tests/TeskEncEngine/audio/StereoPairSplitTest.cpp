/*
 * Checks how multichannel PCM is cut into 16-bit stereo pairs and which source layouts are
 * accepted for it. Split hands the samples of each pair, with the pair's index, to a callback, and
 * SplitAll gathers them by index so that a test can compare whole streams. The expected bytes are
 * written out by hand for mono and stereo, and made by running ffmpeg for six 24-bit channels, so
 * that test needs ffmpeg on the machine.
 */
#include "TeskEncEngine/audio/StereoPairSplit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncodeResult.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using platform::ComPtr;

// Every pair's bytes, by stream index, over one block.
std::map<INT, std::vector<BYTE>> SplitAll(IRovaAudioInfo* format, const std::vector<BYTE>& block) {
  std::map<INT, std::vector<BYTE>> pairs;
  StereoPairSplitter splitter(format);
  EXPECT_EQ(splitter.Split(block.data(), static_cast<UINT>(block.size()),
                           [&](INT pair, const BYTE* samples, UINT length) {
                             // Appends instead of assigning, so the result is right even if a pair
                             // arrives in several pieces, and copies because the samples are only
                             // borrowed for the call.
                             pairs[pair].insert(pairs[pair].end(), samples, samples + length);
                             return S_OK;
                           }),
            S_OK);
  return pairs;
}

TEST(StereoPairSplit, OnlyTheLayoutsTheEncodersTakeAreAccepted) {
  const struct {
    INT channels;
    INT bits;
    HRESULT expected;
  } cases[] = {{1, 16, S_OK},
               {2, 16, S_OK},
               {4, 24, S_OK},
               {6, 24, S_OK},
               {8, 16, S_OK},
               {3, 16, TESK_E_INVALID_PARAMETER},
               {0, 16, TESK_E_INVALID_PARAMETER},
               {2, 8, TESK_E_INVALID_PARAMETER},
               {2, 32, TESK_E_INVALID_PARAMETER}};
  for (const auto& c : cases) {
    const auto logger = RecordingTeskLogger::Create();
    EXPECT_EQ(CheckStereoPairSource(logger.Get(), PcmFormat(c.channels, 48000, c.bits).Get()), c.expected)
        << c.channels << " channels, " << c.bits << " bits";
    // A refusal logs exactly one line and an accepted layout logs nothing.
    EXPECT_EQ(logger->Lines().size(), c.expected == S_OK ? 0u : 1u);
  }
  const auto logger = RecordingTeskLogger::Create();
  ASSERT_EQ(CheckStereoPairSource(logger.Get(), PcmFormat(3, 48000, 16).Get()), TESK_E_INVALID_PARAMETER);
  EXPECT_EQ(logger->Texts(RecordingTeskLogger::Level::Error),
            std::vector<std::wstring>{L"not supported source audio channel - 3ch"});
}

TEST(StereoPairSplit, StereoPassesByteForByteAndMonoGoesToBothSides) {
  std::vector<BYTE> stereo(4000);
  // 13 is odd, so the bytes run through all 256 values before repeating, and a shifted or swapped
  // sample would show.
  for (std::size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<BYTE>(i * 13);
  const auto pairs = SplitAll(PcmFormat(2, 48000, 16).Get(), stereo);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs.at(0), stereo);

  const std::vector<BYTE> mono = {0x01, 0x02, 0x03, 0x04};
  // Each 16-bit sample is written twice, once for left and once for right: 01 02 becomes 01 02 01
  // 02.
  EXPECT_EQ(SplitAll(PcmFormat(1, 48000, 16).Get(), mono).at(0), (std::vector<BYTE>{1, 2, 1, 2, 3, 4, 3, 4}));
}

TEST(StereoPairSplit, AFailingPairEndsTheBlock) {
  const auto format = PcmFormat(6, 48000, 16);
  StereoPairSplitter splitter(format.Get());
  // 120 bytes are ten sample frames of six 16-bit channels, 12 bytes each.
  const std::vector<BYTE> block(120);
  std::vector<INT> reached;
  EXPECT_EQ(splitter.Split(block.data(), 120,
                           [&](INT pair, const BYTE*, UINT) {
                             reached.push_back(pair);
                             // Pair 1 of 0 to 2 fails, so pair 2 must not be reached, and the
                             // callback's E_FAIL comes back from Split as TESK_E_AUDIO_ENCODE.
                             return pair == 1 ? E_FAIL : S_OK;
                           }),
            TESK_E_AUDIO_ENCODE);
  EXPECT_EQ(reached, (std::vector<INT>{0, 1}));
}

// Six channels of 24-bit PCM split into three pairs equal ffmpeg's pan
// filter picking the same two channels into 16-bit stereo.
TEST(StereoPairSplit, SixChannels24BitEqualFfmpegsPanPerPair) {
  TemporaryFolder folder;
  const std::string source = folder.File("six.raw").string();
  // Each channel gets its own frequency and amplitude, so a pair built from the wrong channels
  // cannot match by chance.
  const ProgramResult made =
      RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                  "aevalsrc=0.9*sin(440*2*PI*t)|0.7*sin(550*2*PI*t)|0.5*sin(660*2*PI*t)|0.3*sin(770*2*PI*t)|"
                  "-0.8*sin(880*2*PI*t)|0.6*sin(990*2*PI*t):s=48000:d=0.5",
                  "-f", "s24le", "-c:a", "pcm_s24le", source});
  ASSERT_EQ(made.exitCode, 0) << made.errors;
  const std::vector<BYTE> block = ReadWholeFileBytes(source);
  // Half a second at 48000 Hz is 24000 sample frames of six channels with 3 bytes each, 432000
  // bytes in all.
  ASSERT_EQ(block.size(), 24000u * 6 * 3);
  const auto pairs = SplitAll(PcmFormat(6, 48000, 24).Get(), block);
  ASSERT_EQ(pairs.size(), 3u);
  for (INT pair = 0; pair < 3; ++pair) {
    const std::string expectedPath = folder.File("pair" + std::to_string(pair) + ".raw").string();
    // Pair 1, for example, gives pan=stereo|c0=c2|c1=c3.
    const std::string pan = "pan=stereo|c0=c" + std::to_string(2 * pair) + "|c1=c" + std::to_string(2 * pair + 1);
    const ProgramResult panned =
        RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "s24le", "-ar", "48000", "-ac", "6", "-i", source, "-af",
                    pan, "-c:a", "pcm_s16le", "-f", "s16le", expectedPath});
    ASSERT_EQ(panned.exitCode, 0) << panned.errors;
    // The comparison is byte for byte, so the reduction from 24 to 16 bits must also give the same
    // values as ffmpeg's.
    EXPECT_EQ(pairs.at(pair), ReadWholeFileBytes(expectedPath)) << "pair " << pair;
  }
}

}  // namespace
