// The output files of every multiplexer: the names of a split, an old file
// under the name with and without overwrite, a file opened again before and
// after it is closed, and opens that fail.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine/avi/CAviMultiplexer.h"
#include "TeskEncEngine/mcmux/CMcMp4Multiplexer.h"
#include "TeskEncEngine/mcmux/CMcMptsMultiplexer.h"
#include "TeskEncEngine/paxmp4/CPaxMp4Multiplexer.h"
#include "TeskEncEngine/wave/CWaveMultiplexer.h"
#include "TeskEncEngine/webm/CWebmMultiplexer.h"
#include "TeskEncodeResult.h"
#include "platform/text/Path.h"
#include "support/FormatOnlyEncoders.h"
#include "support/FormatRecords.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

ComPtr<IRovaVideoInfo> Picture() {
  auto format = Nv12Format(320, 240);
  EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(4, 3)), S_OK);
  return format;
}

// Asks for each index below the reported count and expects every one to succeed. A null path
// becomes an empty string, because building a wstring from null is undefined; the caller's
// comparison then fails instead of the test crashing.
std::vector<std::wstring> ResultFiles(ITeskMultiplexer* multiplexer) {
  std::vector<std::wstring> files;
  for (INT i = 0; i < static_cast<INT>(multiplexer->GetResultOutputFileCount()); ++i) {
    const wchar_t* path = nullptr;
    EXPECT_EQ(multiplexer->GetResultOutputFilePath(i, &path), S_OK);
    files.emplace_back(path ? path : L"");
  }
  return files;
}

// Reads in binary mode so that no line ending is translated. A file that cannot be opened gives an
// empty string, not an error.
std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the multiplexer on path; without container its settings are missing.
using MakeMultiplexer = std::function<HRESULT(ITeskMultiplexer**, const wchar_t* path, INT overwrite, bool container)>;

// One multiplexer with streams it accepts. The answers to a repeated Open are kept per case
// because the multiplexers do not agree on them.
struct MultiplexerCase {
  const char* name;
  const char* extension;
  MakeMultiplexer make;
  TeskCodecType video;  // TeskCodec_UnknownVideo: none
  TeskCodecType audio;
  // The answer to an Open while the file is open, and after it was closed.
  HRESULT openAgain;
  HRESULT openAfterClose;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const MultiplexerCase& c, std::ostream* out) { *out << c.name; }

// These settings live at namespace scope because the makers below keep references to them and run
// much later, inside the tests.
const TeskWaveContainerParam kWave{};
const TeskWmvContainerParam kAvi{};
const TeskMp4ContainerParam kMp4{};
const TeskMptsContainerParam kTs{};
const TeskWebmContainerParam kWebm{};

// Binds a multiplexer class to its settings and hides both behind MakeMultiplexer. Container is
// deduced from the argument, so a call names just the multiplexer class.
template <typename Multiplexer, typename Container>
MakeMultiplexer Maker(const Container& settings) {
  // The lambda captures settings by reference, so the object passed to Maker must outlive the
  // returned function; a temporary would leave it dangling. With container false the factory gets
  // a null settings pointer.
  return [&settings](ITeskMultiplexer** out, const wchar_t* path, INT overwrite, bool container) {
    return Multiplexer::CreateInstance(out, nullptr, path, overwrite, container ? &settings : nullptr);
  };
}

// Both MP4 multiplexers share kMp4 and the same codecs, and differ just in the class that is made.
// Wave is the one case without video.
const MultiplexerCase kCases[] = {
    {"Wave", ".wav", Maker<CWaveMultiplexer>(kWave), TeskCodec_UnknownVideo, TeskCodec_Pcm, S_OK, S_OK},
    {"Avi", ".avi", Maker<CAviMultiplexer>(kAvi), TeskCodec_MotionJpeg, TeskCodec_Pcm, S_OK, S_OK},
    {"Mp4", ".mp4", Maker<CMcMp4Multiplexer>(kMp4), TeskCodec_H264, TeskCodec_Aac, S_OK, S_OK},
    {"TransportStream", ".ts", Maker<CMcMptsMultiplexer>(kTs), TeskCodec_H264, TeskCodec_Aac, S_OK, S_OK},
    {"LibraryMp4", ".mp4", Maker<CPaxMp4Multiplexer>(kMp4), TeskCodec_H264, TeskCodec_Aac, S_OK, S_OK},
    // It refuses an Open while its file is open.
    {"Webm", ".webm", Maker<CWebmMultiplexer>(kWebm), TeskCodec_Vp9, TeskCodec_Opus, E_UNEXPECTED, S_OK},
};

// GoogleTest builds a new fixture for each test and parameter, so each one starts with its own
// folder_.
class MultiplexerOutputFiles : public testing::TestWithParam<MultiplexerCase> {
 protected:
  // Adds the extension of the case to the stem, so "job-0001" becomes job-0001.webm for the Webm
  // case.
  std::filesystem::path File(const char* stem) const { return folder_.File(stem + std::string(GetParam().extension)); }
  std::wstring Path(const char* stem) const { return platform::WideFromPath(File(stem)); }

  // Drops whatever out held before making the new multiplexer. The temporary string from Path
  // lives until the end of the full expression, so the pointer stays valid throughout the call to
  // make.
  HRESULT Make(ComPtr<ITeskMultiplexer>& out, INT overwrite, bool container = true) const {
    return GetParam().make(out.ReleaseAndGetAddressOf(), Path("job").c_str(), overwrite, container);
  }
  // Builds new encoders on each call, so a second Open gets other objects with the same formats.
  HRESULT Open(ITeskMultiplexer* multiplexer) const {
    const MultiplexerCase& c = GetParam();
    ComPtr<ITeskVideoEncoder> video;
    // For a case without video the pointer stays null, and Open receives null as its video
    // encoder.
    if (c.video != TeskCodec_UnknownVideo)
      video = ComPtr<ITeskVideoEncoder>(new FormatOnlyVideoEncoder(c.video, Picture().Get(), 1000000));
    const ComPtr<ITeskAudioEncoder> audio(
        new FormatOnlyAudioEncoder(c.audio, MakeAudioFormat(48000, 16, 2).Get(), 128000));
    return multiplexer->Open(video.Get(), audio.Get());
  }

  TemporaryFolder folder_;
};

TEST_P(MultiplexerOutputFiles, AFileOpenedTwiceIsListedOnceAndTheSplitFileTakesTheNextNumber) {
  ComPtr<ITeskMultiplexer> multiplexer;
  ASSERT_EQ(Make(multiplexer, 1), S_OK);
  ASSERT_EQ(Open(multiplexer.Get()), S_OK);
  // Four cases accept the second Open and Webm answers E_UNEXPECTED. In both situations the list
  // must still hold the one name, and the split that follows must work.
  EXPECT_EQ(Open(multiplexer.Get()), GetParam().openAgain);
  EXPECT_EQ(ResultFiles(multiplexer.Get()), std::vector<std::wstring>{Path("job")});
  ASSERT_EQ(multiplexer->ResetForSplit(), S_OK);
  EXPECT_EQ(multiplexer->Close(), S_OK);
  // The split file is numbered from the base name: job is followed by job-0001. The repeated Open
  // must not have used up a number.
  EXPECT_EQ(ResultFiles(multiplexer.Get()), (std::vector<std::wstring>{Path("job"), Path("job-0001")}));
}

TEST_P(MultiplexerOutputFiles, AFileOpenedAgainAfterItsCloseIsWrittenAnewUnderTheSameName) {
  ComPtr<ITeskMultiplexer> multiplexer;
  ASSERT_EQ(Make(multiplexer, 1), S_OK);
  ASSERT_EQ(Open(multiplexer.Get()), S_OK);
  ASSERT_EQ(multiplexer->Close(), S_OK);
  // The same multiplexer object is used again after Close, with new encoders.
  ASSERT_EQ(Open(multiplexer.Get()), GetParam().openAfterClose);
  (void)multiplexer->Close();
  EXPECT_EQ(ResultFiles(multiplexer.Get()), std::vector<std::wstring>{Path("job")});
  EXPECT_TRUE(std::filesystem::is_regular_file(File("job")));
  // Counts every directory entry, hidden ones included, so a leftover temporary file would make
  // this 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1) << "one file, no hidden one";
}

TEST_P(MultiplexerOutputFiles, AnOldFileIsReplacedWhenOverwritingAndPassedOverOtherwise) {
  // Without overwrite the old job keeps its name, so the first file becomes job-0001 and the split
  // moves on to job-0002. With overwrite the names start at job itself.
  const struct {
    INT overwrite;
    std::vector<const char*> files;
    bool oldFileStays;
  } modes[] = {
      {1, {"job", "job-0001"}, false},
      {0, {"job-0001", "job-0002"}, true},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.overwrite);
    // Both modes share the fixture's folder. Without emptying it, the job-0001 left by the first
    // mode would already be taken in the second and shift the expected names.
    std::filesystem::remove_all(folder_.Path());
    std::filesystem::create_directories(folder_.Path());
    // The temporary stream is closed at the end of this statement, so the old file is complete on
    // disk before Make looks at the folder.
    std::ofstream(File("job")) << "old";
    ComPtr<ITeskMultiplexer> multiplexer;
    ASSERT_EQ(Make(multiplexer, mode.overwrite), S_OK);
    ASSERT_EQ(Open(multiplexer.Get()), S_OK);
    ASSERT_EQ(multiplexer->ResetForSplit(), S_OK);
    ASSERT_EQ(multiplexer->Close(), S_OK);
    std::vector<std::wstring> expected;
    for (const char* stem : mode.files) expected.push_back(Path(stem));
    EXPECT_EQ(ResultFiles(multiplexer.Get()), expected);
    // Compares two booleans: the content is still "old" exactly when the mode passes the old file
    // over.
    EXPECT_EQ(Contents(File("job")) == "old", mode.oldFileStays);
    for (const char* stem : mode.files) EXPECT_TRUE(std::filesystem::is_regular_file(File(stem))) << stem;
  }
}

TEST_P(MultiplexerOutputFiles, AnOldOutputThatIsNoFileIsRefusedWhenOverwriting) {
  // A directory takes the output's name. The refusal is expected from the factory already, before
  // any Open, and the out pointer must stay null.
  std::filesystem::create_directory(File("job"));
  ComPtr<ITeskMultiplexer> multiplexer;
  EXPECT_EQ(Make(multiplexer, 1), TESK_E_INVALID_PATH);
  EXPECT_FALSE(multiplexer);
}

TEST_P(MultiplexerOutputFiles, AnOpenThatFailsListsNothingAndLeavesNoFile) {
  ComPtr<ITeskMultiplexer> multiplexer;
  // Missing container settings do not stop the creation; the error appears at Open.
  ASSERT_EQ(Make(multiplexer, 0, false), S_OK);
  EXPECT_EQ(Open(multiplexer.Get()), TESK_E_INVALID_PARAMETER);
  EXPECT_EQ(multiplexer->GetResultOutputFileCount(), 0);
  const wchar_t* path = nullptr;
  EXPECT_EQ(multiplexer->GetResultOutputFilePath(0, &path), E_INVALIDARG);
  // The current path is still available after the failed Open and names the file that would have
  // been written, although the list of results is empty.
  ASSERT_EQ(multiplexer->GetCurrentOutputFilePath(&path), S_OK);
  EXPECT_EQ(std::wstring(path), Path("job"));
  (void)multiplexer->Close();
  EXPECT_EQ(multiplexer->GetResultOutputFileCount(), 0);
  // Released before the folder is examined, so that anything the multiplexer does to its files on
  // destruction has already happened.
  multiplexer.Reset();
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

// A stream refused after the file was made: the codec-SDK and library
// multiplexers count the file among those written, the others do not.
TEST(MultiplexerRefusedStream, OnlyTheMultiplexersThatMadeTheFileFirstListIt) {
  // Each row pairs a multiplexer with a video codec it refuses, beside an audio codec it accepts
  // in kCases. The error differs by multiplexer, and listed tells whether the path is reported in
  // spite of the failure.
  const struct {
    const char* name;
    MakeMultiplexer make;
    TeskCodecType video;
    TeskCodecType audio;
    HRESULT open;
    bool listed;
  } cases[] = {
      {"Avi", Maker<CAviMultiplexer>(kAvi), TeskCodec_Vp9, TeskCodec_Pcm, TESK_E_INVALID_PARAMETER, false},
      {"TransportStream", Maker<CMcMptsMultiplexer>(kTs), TeskCodec_Vp9, TeskCodec_Aac, E_NOTIMPL, true},
      {"LibraryMp4", Maker<CPaxMp4Multiplexer>(kMp4), TeskCodec_Hevc, TeskCodec_Aac, TESK_E_INVALID_PARAMETER, true},
      {"Webm", Maker<CWebmMultiplexer>(kWebm), TeskCodec_H264, TeskCodec_Opus, TESK_E_WEBM_VIDEO_TRACK, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    // The name has no extension, and a listed path must equal it exactly, so none may be added.
    const std::wstring path = platform::WideFromPath(folder.File("refused"));
    ComPtr<ITeskMultiplexer> multiplexer;
    ASSERT_EQ(c.make(multiplexer.ReleaseAndGetAddressOf(), path.c_str(), 1, true), S_OK);
    const ComPtr<ITeskVideoEncoder> video(new FormatOnlyVideoEncoder(c.video, Picture().Get(), 1000000));
    const ComPtr<ITeskAudioEncoder> audio(
        new FormatOnlyAudioEncoder(c.audio, MakeAudioFormat(48000, 16, 2).Get(), 128000));
    EXPECT_EQ(multiplexer->Open(video.Get(), audio.Get()), c.open);
    EXPECT_EQ(ResultFiles(multiplexer.Get()), c.listed ? std::vector<std::wstring>{path} : std::vector<std::wstring>{});
    (void)multiplexer->Abandon();
  }
}

// The case name becomes the test name suffix, so names must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Multiplexers, MultiplexerOutputFiles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MultiplexerCase>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
