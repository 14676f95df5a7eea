#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../encodersetup/TestJob.h"
#include "JovExEncode/encodesource/SourceFiles.h"
#include "TeskEncodeResult.h"
#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingTeskLogger::Level;

constexpr INT64 kSecond = 27000000;

// Two seconds of 25p video with 48 kHz sound, made by ffmpeg.
class SourceFiles : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder;
    const ProgramResult made =
        RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f",
                    "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=2", "-c:v", "libx264", "-c:a", "aac",
                    "-shortest", Clip().string()});
    ASSERT_EQ(0, made.exitCode) << made.errors;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::filesystem::path Clip() { return folder_->File("Müller 山田.mp4"); }
  static std::wstring ClipText() { return platform::WideFromPath(Clip()); }

  HRESULT Load(const std::vector<TestJobSource>& jobSources) {
    auto job = MakeTestJob(L"/tmp/out.mp4", jobSources);
    HRESULT hr = ReadJobSources(job.Get(), logger_.Get(), &sources_);
    if (SUCCEEDED(hr)) hr = LoadSourceFiles(sources_, 0, logger_.Get(), nullptr, &formats_);
    return hr;
  }

  static TemporaryFolder* folder_;
  platform::ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  EncodeSourceList sources_;
  LoadedSourceFormats formats_;
};

TemporaryFolder* SourceFiles::folder_ = nullptr;

TEST_F(SourceFiles, AJobWithoutSourcesIsRefused) {
  auto job = MakeTestJob(L"/tmp/out.mp4");
  EXPECT_EQ(TESK_E_INVALID_PATH, ReadJobSources(job.Get(), logger_.Get(), &sources_));
  EXPECT_TRUE(logger_->Contains(Level::Error, L"no source file"));
}

TEST_F(SourceFiles, MissingSourcesAreDroppedOneByOne) {
  EXPECT_EQ(E_FAIL, Load({{L"/nonexistent/a.mp4"}, {L"/nonexistent/b.mp4"}}));
  EXPECT_EQ(2u, logger_->Texts(Level::Warn).size());
  EXPECT_TRUE(logger_->Contains(Level::Error, L"cannot read source file at all"));
}

TEST_F(SourceFiles, OpensTheSameFileOnceAndPlacesEachRange) {
  ASSERT_EQ(S_OK, Load({{ClipText(), kSecond / 2, kSecond}, {L"/nonexistent/x.mp4"}, {ClipText(), kSecond, -1}}));
  ASSERT_EQ(2u, sources_.size());
  EXPECT_EQ(12, sources_[0]->inFrame);
  EXPECT_EQ(25, sources_[0]->outFrame);
  EXPECT_EQ(24000, sources_[0]->audioInSample);
  EXPECT_EQ(48000, sources_[0]->audioOutSample);
  EXPECT_EQ(25, sources_[1]->inFrame);
  EXPECT_EQ(50, sources_[1]->outFrame);
  // Only IN set: the sound ends where the video ends.
  EXPECT_EQ(96000, sources_[1]->audioOutSample);
  ASSERT_TRUE(formats_.firstVideo);
  ASSERT_TRUE(formats_.firstAudio);
  EXPECT_EQ(320, formats_.firstVideo->GetWidth());
  EXPECT_EQ(48000, formats_.firstAudio->GetSamplesPerSec());
  const auto info = logger_->Texts(Level::Info);
  EXPECT_EQ(1, std::count(info.begin(), info.end(), L"file reader skip. because same file"));
  EXPECT_EQ(1, std::count_if(info.begin(), info.end(),
                             [](const std::wstring& line) { return line.starts_with(L"file reader open : "); }));
  EXPECT_TRUE(logger_->Contains(Level::Warn, L"source file couldn't be found : x.mp4"));
}

TEST_F(SourceFiles, AnEmptyOrReversedRangeMeansTheWholeFile) {
  ASSERT_EQ(S_OK, Load({{ClipText(), 2 * kSecond, kSecond}}));
  ASSERT_EQ(1u, sources_.size());
  EXPECT_EQ(0, sources_[0]->inFrame);
  EXPECT_EQ(50, sources_[0]->outFrame);
  EXPECT_TRUE(logger_->Contains(Level::Warn, L"invalid IN/OUT range"));
}

TEST_F(SourceFiles, OutPastTheEndIsClampedWithAWarning) {
  ASSERT_EQ(S_OK, Load({{ClipText(), -1, 10 * kSecond}}));
  EXPECT_EQ(50, sources_[0]->outFrame);
  EXPECT_TRUE(logger_->Contains(Level::Warn, L"source video bad range : " + platform::WideFromPath(Clip().filename())));
}

}  // namespace
