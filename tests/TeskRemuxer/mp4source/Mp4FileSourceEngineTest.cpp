// The MP4 source engine as its caller drives it: MP4 and QuickTime files
// made by ffmpeg remuxed through both MP4 outputs and read back by ffprobe
// and ffmpeg (packet times, pictures, parameter sets, sound levels, the
// picture's shape); in and out points; no FFmpeg warning on the way;
// audio-only sources; sources without a sample table or whose seek fails;
// the server's engine order for a file whose extension lies; and Stop
// racing the run thread.

#include "TeskRemuxer/mp4source/CMp4FileSourceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>
#include <thread>

#include "EngineRun.h"
#include "MediaProbe.h"
#include "SourceEngineFixture.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/codecsdk/engine/FfmpegLog.h"
#include "platform/com/ServerClient.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/DebugOutput.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/StressRounds.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingTeskLogger::Level;
using platform::ComPtr;

constexpr INT64 kSecond = 27'000'000;

// Those shown: an edit list hides the packets before time 0 (the AAC
// encoder's priming), and the run begins at the stream's first shown one.
std::vector<double> StreamTimes(const std::string& path, const std::string& stream) {
  std::vector<double> times;
  for (const std::string& line : Lines(Probe(path, stream, "packet=pts_time")))
    if (const double time = std::stod(line); time >= 0) times.push_back(time);
  return RelativeTimes(times);
}

class Mp4FileSourceEngineTest : public SourceEngineFixture {
 protected:
  static void SetUpTestSuite() {
    MakeSourceFolder();
    MakeMp4FamilySources();
    // The same sound as twos.mov's, little-endian ("sowt").
    ASSERT_TRUE(RunFfmpegQuietly({"-i", Path("twos.mov"), "-c:v", "copy", "-c:a", "pcm_s16le", Path("sowt.mov")}));
    ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=1:size=160x120:rate=25", "-c:v", "libx264",
                                  "-g", "5", Path("short.mp4")}));
  }
  RemuxEngineSettings Settings(const std::string& source, const std::string& output = "out.mp4",
                               INT multiplexerType = 1) {
    return Mp4Settings(source, output, multiplexerType);
  }

  ComPtr<ITeskFileRemuxerEngine> Make(const RemuxEngineSettings& settings) {
    return MakeWith([&](ITeskFileRemuxerEngine** out) { return CreateMp4FileSourceEngine(settings, out); });
  }
};

// Both MP4 outputs: the multiplexer library's (MultiplexerType 1, H.264)
// and the codec SDK's.
TEST_F(Mp4FileSourceEngineTest, AvcWithBPicturesAndAacKeepTheirPacketsAndTimes) {
  const std::string source = Path("avc-aac.mp4");
  for (const INT type : {1, 0}) {
    SCOPED_TRACE(type == 1 ? "multiplexer library" : "codec SDK");
    recorder_.Clear();
    logger_ = RecordingTeskLogger::Create();
    auto engine = Make(Settings(source, "whole.mp4", type));
    ASSERT_TRUE(engine);
    INT64 duration = 0;
    EXPECT_EQ(engine->GetDuration(&duration), S_OK);
    EXPECT_NEAR(static_cast<double>(duration) / kSecond, std::stod(Probe(source, "v:0", "format=duration")), 0.001);
    const std::string output = RunToEnd(engine.Get());
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(recorder_.Milestones().back(), (std::pair<DWORD, INT>{8, 0}));
    EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(source));
    ExpectSameTimes(StreamTimes(output, "v:0"), StreamTimes(source, "v:0"));
    ExpectSameTimes(StreamTimes(output, "a:0"), StreamTimes(source, "a:0"));
    EXPECT_EQ(Lines(Probe(output, "a:0", "stream=codec_name")), std::vector<std::string>{"aac"});
    EXPECT_NE(FirstPacketHeaders(output).find("Sequence Parameter Set"), std::string::npos);
    // The first samples wait for the sample map, then go out one a step.
    EXPECT_TRUE(logger_->Contains(Level::Info, L"apply timestamp. preserved ES data count is 5"));
    EXPECT_TRUE(logger_->Contains(Level::Info, L"all preserved ES data is delivered"));
    EXPECT_EQ(logger_->Contains(Level::Info, L"CPaxMp4Multiplexer::AddDemuxVideoInfo()"), type == 1);
  }
}

TEST_F(Mp4FileSourceEngineTest, InAndOutCutWithinOneGroupOfPictures) {
  RemuxEngineSettings settings = Settings(Path("avc-aac.mp4"));
  settings.in = 2 * kSecond;
  settings.out = 4 * kSecond;
  auto engine = Make(settings);
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  const double seconds = std::stod(Probe(output, "v:0", "stream=duration"));
  // OUT - IN, plus up to a group of pictures before IN and a picture past OUT.
  EXPECT_GE(seconds, 2.0);
  EXPECT_LE(seconds, 2.0 + 1.0 + 0.1);
  EXPECT_EQ(Lines(Probe(output, "v:0", "packet=flags")).front().substr(0, 1), "K");
  auto written = VideoPacketHashes(output);
  const auto source = VideoPacketHashes(Path("avc-aac.mp4"));
  ASSERT_GT(written.size(), 3u);
  written.resize(written.size() - 3);
  EXPECT_NE(std::search(source.begin(), source.end(), written.begin(), written.end()), source.end());
  EXPECT_NEAR(std::stod(Probe(output, "a:0", "stream=duration")), seconds, 0.2);
}

TEST_F(Mp4FileSourceEngineTest, OutBeforeInTakesTheWholeStream) {
  RemuxEngineSettings settings = Settings(Path("avc-aac.mp4"));
  settings.in = 5 * kSecond;
  settings.out = 3 * kSecond;
  auto engine = Make(settings);
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(Path("avc-aac.mp4")));
  bool warned = false;
  for (const auto& line : logger_->Texts(Level::Warn)) warned |= line.starts_with(L"IN PTS is greater than OUT PTS");
  EXPECT_TRUE(warned);
}

// FFmpeg's warnings and errors, through the process's route for them, for
// as long as the object lives.
class FfmpegLines {
 public:
  FfmpegLines() {
    platform::codecsdk::RouteFfmpegLog();
    previous_ = platform::SetDebugOutputSink([this](const std::wstring& line) {
      const std::lock_guard hold(lock_);
      lines_.push_back(line);
    });
  }
  ~FfmpegLines() { platform::SetDebugOutputSink(std::move(previous_)); }
  FfmpegLines(const FfmpegLines&) = delete;
  FfmpegLines& operator=(const FfmpegLines&) = delete;

  std::vector<std::wstring> Lines() {
    const std::lock_guard hold(lock_);
    return lines_;
  }

 private:
  std::mutex lock_;
  std::vector<std::wstring> lines_;
  platform::DebugOutputSink previous_;
};

// The sample map is read from the tables alone: no library parser is handed
// the blanks in place of the samples' bytes, so no line tells of NAL units
// of a wrong size or of pictures missing, once for every picture.
TEST_F(Mp4FileSourceEngineTest, AnMp4RemuxLogsNoFfmpegWarningAndKeepsEveryPacket) {
  for (const auto& [name, type] :
       {std::pair{"avc-aac.mp4", 1}, std::pair{"avc-aac.mp4", 0}, std::pair{"hevc.mp4", 0}}) {
    SCOPED_TRACE(std::string(name) + (type == 1 ? " multiplexer library" : " codec SDK"));
    logger_ = RecordingTeskLogger::Create();
    FfmpegLines ffmpeg;
    auto engine = Make(Settings(Path(name), "remuxed.mp4", type));
    ASSERT_TRUE(engine);
    const std::string output = RunToEnd(engine.Get());
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(ffmpeg.Lines(), std::vector<std::wstring>{});
    EXPECT_TRUE(logger_->Texts(Level::Error).empty());
    EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(Path(name)));
    ExpectSameTimes(StreamTimes(output, "v:0"), StreamTimes(Path(name), "v:0"));
  }
}

// The library output's sample entry takes the picture's shape from the
// source's description: 720x576 shown 16:9, pixels 64:45.
TEST_F(Mp4FileSourceEngineTest, AnAnamorphicPictureKeepsItsSizeAndPixelAspectInTheLibraryOutput) {
  const std::string source = folder_.File("wide.mp4").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=2:size=720x576:rate=25", "-vf", "setsar=64/45",
                                "-c:v", "libx264", "-preset", "veryfast", "-g", "25", source}));
  auto engine = Make(Settings(source, "wide-out.mp4", 1));
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(Lines(Probe(output, "v:0", "stream=width,height,sample_aspect_ratio")),
            std::vector<std::string>{"720,576,64:45"});
}

// HEVC goes to the codec SDK's multiplexer whatever MultiplexerType says.
TEST_F(Mp4FileSourceEngineTest, HevcNeverGoesToTheMultiplexerLibrary) {
  const std::string source = Path("hevc.mp4");
  auto engine = Make(Settings(source, "hevc-out.mp4", 1));
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  EXPECT_FALSE(logger_->Contains(Level::Info, L"CPaxMp4Multiplexer::AddDemuxVideoInfo()"));
  EXPECT_EQ(Lines(Probe(output, "v:0", "stream=codec_name")), std::vector<std::string>{"hevc"});
  EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(source));
  ExpectSameTimes(StreamTimes(output, "v:0"), StreamTimes(source, "v:0"));
  const std::string headers = FirstPacketHeaders(output);
  EXPECT_NE(headers.find("Video Parameter Set"), std::string::npos);
  EXPECT_NE(headers.find("Sequence Parameter Set"), std::string::npos);
}

// "twos" samples are big-endian and must be swapped before the encoder;
// read the other way they would be loud noise, not the tone.
TEST_F(Mp4FileSourceEngineTest, QuickTimePcmOfEitherByteOrderBecomesTheSameAac) {
  for (const char* name : {"twos.mov", "sowt.mov"}) {
    SCOPED_TRACE(name);
    recorder_.Clear();
    logger_ = RecordingTeskLogger::Create();
    auto engine = Make(Settings(Path(name), std::string(name) + ".mp4"));
    ASSERT_TRUE(engine);
    const std::string output = RunToEnd(engine.Get());
    ASSERT_FALSE(output.empty());
    EXPECT_TRUE(logger_->Contains(Level::Info, L"audio media type is 230, need AAC encode"));
    EXPECT_EQ(Lines(Probe(output, "a:0", "stream=codec_name")), std::vector<std::string>{"aac"});
    EXPECT_NEAR(RmsLevel(output), RmsLevel(Path(name)), 1.0);
    EXPECT_NEAR(std::stod(Probe(output, "a:0", "stream=duration")), 3.0, 0.1);
  }
}

TEST_F(Mp4FileSourceEngineTest, AnAudioOnlyM4aPassesItsAac) {
  const std::string source = Path("sound.m4a");
  auto engine = Make(Settings(source, "sound-out.m4a", 0));
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  EXPECT_TRUE(logger_->Contains(Level::Info, L"parse stream succeeded - video : 0, audio : 1"));
  EXPECT_TRUE(logger_->Contains(Level::Info, L"audio media type is 141"));
  EXPECT_EQ(Lines(Probe(output, "v", "stream=codec_name")).size(), 0u);
  ExpectSameTimes(StreamTimes(output, "a:0"), StreamTimes(source, "a:0"));
}

// A video track whose chunk offsets or whole sample table is missing has
// no samples to place: the stream choice finds nothing and the run fails.
TEST_F(Mp4FileSourceEngineTest, AVideoWithoutSampleTableFailsTheRun) {
  struct Case {
    const char* box;
    const wchar_t* line;
  };
  const Case cases[] = {
      {"stco", L"mp4DemuxGetSampleMap(video) error - err : -2147467259"},
      {"stbl", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    recorder_.Clear();
    logger_ = RecordingTeskLogger::Create();
    std::string bytes = ReadAll(Path("short.mp4"));
    const auto at = bytes.find(c.box);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'x';
    const std::string source = folder_.File(std::string("no-") + c.box + ".mp4").string();
    std::ofstream(source, std::ios::binary) << bytes;
    auto engine = Make(Settings(source));
    ASSERT_TRUE(engine);
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_TRUE(WaitForEnd(engine.Get()));
    EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Error);
    EXPECT_EQ(recorder_.Milestones(), (std::vector<std::pair<DWORD, INT>>{{1, 0}, {9, static_cast<INT>(E_FAIL)}}));
    EXPECT_TRUE(logger_->Contains(Level::Error, L"video and audio stream nou found"));
    if (c.line) {
      EXPECT_TRUE(logger_->Contains(Level::Error, c.line));
    }
  }
}

TEST_F(Mp4FileSourceEngineTest, AFileWithoutItsMovieBoxFailsToOpen) {
  // Without fast start the movie box is written last.
  const std::string bytes = ReadAll(Path("short.mp4"));
  const auto moov = bytes.rfind("moov");
  ASSERT_NE(moov, std::string::npos);
  const std::string source = folder_.File("cut.mp4").string();
  std::ofstream(source, std::ios::binary) << bytes.substr(0, moov - 4);
  ComPtr<ITeskFileRemuxerEngine> engine;
  EXPECT_EQ(CreateMp4FileSourceEngine(Settings(source), engine.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_FALSE(engine);
  bool logged = false;
  for (const auto& line : logger_->Texts(Level::Error)) logged |= line.starts_with(L"mp4DemuxOpenW error - ret : ");
  EXPECT_TRUE(logged);
}

// A stream whose only sync sample lies late cannot be positioned at its
// start: the run fails instead of writing every time moved by a seek that
// never happened.
TEST_F(Mp4FileSourceEngineTest, ASeekThatFailsFailsTheRun) {
  std::string bytes = ReadAll(Path("short.mp4"));
  const auto stss = bytes.find("stss");
  ASSERT_NE(stss, std::string::npos);
  // Version and flags, the entry count, then the sample numbers (1, 6, ...):
  // the first becomes the second.
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(stss + 16), 4,
              bytes.begin() + static_cast<std::ptrdiff_t>(stss + 12));
  const std::string source = folder_.File("late-sync.mp4").string();
  std::ofstream(source, std::ios::binary) << bytes;
  auto engine = Make(Settings(source));
  ASSERT_TRUE(engine);
  RunToEnd(engine.Get(), TeskRemuxerEngineState_Error);
  EXPECT_EQ(recorder_.Statuses().back().status, 9u);
  EXPECT_EQ(recorder_.Statuses().back().value, static_cast<INT>(E_FAIL));
  bool logged = false;
  for (const auto& line : logger_->Texts(Level::Error)) logged |= line.starts_with(L"mp4DemuxSeek() error");
  EXPECT_TRUE(logged);
}

// The server's MP4 remuxer tries the engines by extension and falls
// through to the other when a file is not what its name says.
TEST_F(Mp4FileSourceEngineTest, AFileNamedWronglyFallsThroughToTheOtherEngine) {
  const std::string ts = folder_.File("really-ts.mp4").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-i", Path("avc-aac.mp4"), "-c", "copy", "-f", "mpegts", ts}));
  const std::string mp4 = folder_.File("really-mp4.ts").string();
  std::filesystem::copy_file(Path("avc-aac.mp4"), mp4);
  struct Case {
    std::string source;
    const wchar_t* fallThrough;
  };
  const Case cases[] = {
      {ts, L"mp4 file source engine open failed. next, open mp2 file source engine"},
      {mp4, L"mp2 file source engine open failed. next, open mp4 file source engine"},
  };
  platform::ServerClient server(L"TeskRemuxer.dll", CLSID_TeskRemuxer);
  ASSERT_EQ(server.Load(), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    logger_ = RecordingTeskLogger::Create();
    ComPtr<ITeskMp4FileRemuxer> remuxer;
    ASSERT_EQ(server.CreateInstance(remuxer.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(remuxer->SetLogger(logger_.Get()), S_OK);
    ASSERT_EQ(remuxer->SetSourceFile(platform::Utf8ToWide(c.source).c_str(), -1, -1), S_OK);
    TeskMp4ContainerParam container{};
    const std::wstring output = platform::WideFromPath(folder_.File("fallen.mp4"));
    ASSERT_EQ(remuxer->SetOutputParam(output.c_str(), 1, &container), S_OK);
    ComPtr<ITeskFileRemuxerEngine> engine;
    ASSERT_EQ(remuxer->PrepareFileRemux(engine.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(logger_->Contains(Level::Info, c.fallThrough));
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_TRUE(WaitForEnd(engine.Get()));
    EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
    EXPECT_EQ(VideoPacketHashes(platform::WideToUtf8(output)), VideoPacketHashes(Path("avc-aac.mp4")));
  }
}

// Over HTTP: the same pictures as from disk, and a server that stops
// answering in the middle fails the run with the read's error instead of
// a short file reported done. The movie box is in front, so only the
// samples lie behind the failure.
TEST_F(Mp4FileSourceEngineTest, OverHttpTheSamePicturesAndAFailingServerFailsTheRun) {
  const std::string source = folder_.File("fast.mp4").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-i", Path("avc-aac.mp4"), "-c", "copy", "-movflags", "+faststart", source}));
  const std::string body = ReadAll(source);
  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "failing server" : "good server");
    recorder_.Clear();
    logger_ = RecordingTeskLogger::Create();
    LoopbackHttpServer::Behaviour behaviour;
    behaviour.replyLimit = 64 * 1024;  // many requests, so that the failure meets one
    LoopbackHttpServer server(body, behaviour);
    auto engine = Make(Settings(server.Url("/fast.mp4"), failing ? "failed.mp4" : "remote.mp4"));
    ASSERT_TRUE(engine);
    EXPECT_TRUE(logger_->Contains(Level::Info, L"use native file access"));
    if (failing) server.MakeUnavailable(body.size() / 2, 1'000'000);
    const std::string output =
        RunToEnd(engine.Get(), failing ? TeskRemuxerEngineState_Error : TeskRemuxerEngineState_Done);
    if (failing) {
      EXPECT_EQ(recorder_.Statuses().back().status, 9u);
      EXPECT_EQ(recorder_.Statuses().back().value, ROVA_E_HTTP_TRANSFER_FAILED);
    } else {
      ASSERT_FALSE(output.empty());
      EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(source));
    }
  }
}

// Stop racing the run thread's reads, the held samples' delivery and the
// pushes into the multiplexer: every round ends aborted or done, with no
// status after the final state.
TEST_F(Mp4FileSourceEngineTest, StopRacesTheRunThread) {
  const int rounds = StressRounds(500);
  for (int round = 0; round < rounds; ++round) {
    recorder_.Clear();
    RemuxEngineSettings settings = Settings(Path("short.mp4"), "race.mp4", round % 2);
    settings.overwrite = 1;
    auto engine = Make(settings);
    ASSERT_TRUE(engine);
    ExpectStopEndsTheRun(engine.Get(), std::chrono::microseconds((round % 50) * 100));
  }
}

}  // namespace
