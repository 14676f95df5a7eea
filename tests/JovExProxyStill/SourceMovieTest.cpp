/*
 * Checks how FindSourceMovie turns a track and a timeline frame into a movie path and a frame
 * inside that movie. The fixture lays out four scripted readers on two tracks, one for each
 * situation: a proxy with an original, a plain file, a proxy with an empty original path and a
 * proxy that names itself. The tests compare the result and also count log lines, because the log
 * shows which branch was taken.
 */
#include <gtest/gtest.h>

#include <string>

#include "JovExProxyStill/source/SourceMovie.h"
#include "ScriptedFileReader.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogWriter::Level;

class SourceMovieTest : public testing::Test {
 protected:
  // Track 0: a proxy of frames 0-99 that knows its original, a file of
  // 100-199 that is no proxy; track 1: proxies whose original is unset or
  // the proxy itself.
  void SetUp() override {
    const ComPtr<ScriptedFileReader> first = ScriptedFileReader::Create(L"/proxy/a_proxy.mp4");
    first->originalPath = L"/records/a.mxf";
    const ComPtr<ScriptedFileReader> second = ScriptedFileReader::Create(L"/records/b.mp4");
    const ComPtr<ScriptedFileReader> unset = ScriptedFileReader::Create(L"/proxy/c.mp4");
    unset->originalPath = L"";
    const ComPtr<ScriptedFileReader> same = ScriptedFileReader::Create(L"/proxy/D.mp4");
    // Differs from the reader's own path in letter case alone, and is still expected to count as
    // the same file.
    same->originalPath = L"/proxy/d.MP4";
    // Ranges are half open: end is the first frame after the file, so (0, 100) and (100, 200) meet
    // without overlapping.
    const auto file = [](INT start, INT end, const ComPtr<ScriptedFileReader>& reader) {
      FakeTimeLinePlayer::File entry;
      entry.start = start;
      entry.end = end;
      entry.reader = ComPtr<IRovaFileReader>(reader.Get());
      return entry;
    };
    player_->tracks.resize(2);
    player_->tracks[0].files = {file(0, 100, first), file(100, 200, second)};
    player_->tracks[1].files = {file(0, 50, unset), file(50, 80, same)};
  }

  ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  CJovLog log_{writer_.Get()};
};

TEST_F(SourceMovieTest, TheFileAtTheFrameOrTheOriginalBehindItsProxy) {
  struct Case {
    INT track;
    INT frame;
    const wchar_t* path;
    INT frameInFile;
  };
  // The frame in the file is the timeline frame less the file's start: on track 1 frame 79 falls
  // in the file that starts at 50, giving 29. Frames 99 and 100 check both sides of the border on
  // track 0.
  const Case cases[] = {
      {0, 0, L"/records/a.mxf", 0},    {0, 99, L"/records/a.mxf", 99}, {0, 100, L"/records/b.mp4", 0},
      {0, 150, L"/records/b.mp4", 50}, {1, 10, L"/proxy/c.mp4", 10},   {1, 79, L"/proxy/D.mp4", 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.track) + "/" + std::to_string(c.frame));
    const std::optional<SourceMovie> source = FindSourceMovie(*player_, c.track, c.frame, log_);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->path, c.path);
    EXPECT_EQ(source->frameInFile, c.frameInFile);
  }
  // Two of the six cases, frames 0 and 99, land on the first proxy, so its lines are counted
  // twice.
  EXPECT_EQ(writer_->Count(Level::Info, L"target movie file found : /proxy/a_proxy.mp4"), 2);
  EXPECT_EQ(writer_->Count(Level::Info, L"original movie file path : /records/a.mxf"), 2);
  EXPECT_EQ(writer_->Count(Level::Warn, L"original movie file path is not set"), 1);
  EXPECT_EQ(writer_->Count(Level::Warn, L"movie file path and original movie file path is same"), 1);
}

TEST_F(SourceMovieTest, AFrameOnAGapOrPastTheEndHasNoSource) {
  // Moving the start from 50 to 60 opens a gap at frames 50 to 59, where 55 falls. The other three
  // are the exclusive end, a negative frame and a track beyond the two that exist.
  player_->tracks[1].files[1].start = 60;
  for (const auto& [track, frame] : {std::pair{1, 55}, std::pair{0, 200}, std::pair{0, -1}, std::pair{5, 0}})
    EXPECT_FALSE(FindSourceMovie(*player_, track, frame, log_)) << track << "/" << frame;
  EXPECT_EQ(writer_->Count(Level::Info, L"target file reader couldn't be found"), 4);
}

}  // namespace
