// A multiplexer that overwrites, opened again before its file is closed,
// writes that file anew: the file stays one of the output, and the file
// after a split takes the next number.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RovaTool.h"
#include "TeskEncEngine/avi/CAviMultiplexer.h"
#include "TeskEncEngine/mcmux/CMcMp4Multiplexer.h"
#include "TeskEncEngine/mcmux/CMcMptsMultiplexer.h"
#include "TeskEncEngine/wave/CWaveMultiplexer.h"
#include "platform/text/Path.h"
#include "support/FormatOnlyEncoders.h"
#include "support/FormatRecords.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Opens each multiplexer twice in a row with the same encoders, then splits and closes it, and
// compares the reported paths after each stage. The cases supply the factory call, the codecs and
// both expected file names, and every factory call asks for overwriting. The encoders just
// describe formats, so no media data is written by the test itself.
ComPtr<IRovaVideoInfo> Picture() {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(RovaFourCC("NV12")), S_OK);
  format->SetSize(RovaMakePair(320, 240));
  EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(4, 3)), S_OK);
  format->SetFrameRate(RovaMakePair(25, 1));
  return format;
}

// Collects the reported paths in index order. A null path is stored as an empty string, which
// makes the comparison fail without constructing a wstring from null.
std::vector<std::wstring> ResultFiles(ITeskMultiplexer* multiplexer) {
  std::vector<std::wstring> files;
  for (INT i = 0; i < static_cast<INT>(multiplexer->GetResultOutputFileCount()); ++i) {
    const wchar_t* path = nullptr;
    EXPECT_EQ(multiplexer->GetResultOutputFilePath(i, &path), S_OK);
    files.emplace_back(path ? path : L"");
  }
  return files;
}

// Spells out both file names in full, so the expected numbering can be read from the case:
// again.wav is followed by again-0001.wav.
struct ReopenCase {
  const char* name;
  const char* file;
  const char* splitFile;
  std::function<HRESULT(ITeskMultiplexer**, const wchar_t*)> make;
  TeskCodecType video;  // TeskCodec_UnknownVideo: none
  TeskCodecType audio;
};

// The lambdas in kCases use these directly without capturing them, which works because they have
// static storage.
const TeskWaveContainerParam kWave{};
const TeskWmvContainerParam kAvi{};
const TeskMp4ContainerParam kMp4{};
const TeskMptsContainerParam kTs{};

const ReopenCase kCases[] = {
    {"Wave", "again.wav", "again-0001.wav",
     [](ITeskMultiplexer** out, const wchar_t* path) {
       return CWaveMultiplexer::CreateInstance(out, nullptr, path, 1, &kWave);
     },
     TeskCodec_UnknownVideo, TeskCodec_Pcm},
    {"Avi", "again.avi", "again-0001.avi",
     [](ITeskMultiplexer** out, const wchar_t* path) {
       return CAviMultiplexer::CreateInstance(out, nullptr, path, 1, &kAvi);
     },
     TeskCodec_MotionJpeg, TeskCodec_Pcm},
    {"Mp4", "again.mp4", "again-0001.mp4",
     [](ITeskMultiplexer** out, const wchar_t* path) {
       return CMcMp4Multiplexer::CreateInstance(out, nullptr, path, 1, &kMp4);
     },
     TeskCodec_H264, TeskCodec_Aac},
    {"TransportStream", "again.ts", "again-0001.ts",
     [](ITeskMultiplexer** out, const wchar_t* path) {
       return CMcMptsMultiplexer::CreateInstance(out, nullptr, path, 1, &kTs);
     },
     TeskCodec_H264, TeskCodec_Aac},
};

// Each test gets its own fixture and so its own folder; the fixed file names of the cases cannot
// collide.
class ReopenedOutputTest : public testing::TestWithParam<ReopenCase> {
 protected:
  std::wstring Path(const char* name) const { return platform::WideFromPath(folder_.File(name)); }
  TemporaryFolder folder_;
};

TEST_P(ReopenedOutputTest, AFileOpenedTwiceIsListedOnceAndTheSplitFileTakesTheNextNumber) {
  const ReopenCase& c = GetParam();
  ComPtr<ITeskMultiplexer> multiplexer;
  ASSERT_EQ(c.make(multiplexer.ReleaseAndGetAddressOf(), Path(c.file).c_str()), S_OK);
  ComPtr<ITeskVideoEncoder> video;
  // Without a video codec the pointer stays null and Open is given audio alone.
  if (c.video != TeskCodec_UnknownVideo)
    video = ComPtr<ITeskVideoEncoder>(new FormatOnlyVideoEncoder(c.video, Picture().Get(), 1000000));
  const ComPtr<ITeskAudioEncoder> audio(
      new FormatOnlyAudioEncoder(c.audio, MakeAudioFormat(48000, 16, 2).Get(), 128000));
  ASSERT_EQ(multiplexer->Open(video.Get(), audio.Get()), S_OK);
  // No Close comes between the two calls. The second must succeed as well, and must neither list
  // the file again nor use up a number.
  ASSERT_EQ(multiplexer->Open(video.Get(), audio.Get()), S_OK);
  EXPECT_EQ(ResultFiles(multiplexer.Get()), std::vector<std::wstring>{Path(c.file)});
  ASSERT_EQ(multiplexer->ResetForSplit(), S_OK);
  EXPECT_EQ(multiplexer->Close(), S_OK);
  // The first file keeps its place and the split adds one entry. Had the second Open counted as a
  // new file, the split would not be -0001.
  EXPECT_EQ(ResultFiles(multiplexer.Get()), (std::vector<std::wstring>{Path(c.file), Path(c.splitFile)}));
}

// Uses the case name as the test name suffix, which GoogleTest requires to be unique.
INSTANTIATE_TEST_SUITE_P(Multiplexers, ReopenedOutputTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReopenCase>& test) { return std::string(test.param.name); });

}  // namespace
