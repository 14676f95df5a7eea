// The Media Foundation source engine as its caller drives it: MP4-family
// files made by ffmpeg remuxed into MP4 and read back by ffprobe and
// ffmpeg (packet times, pictures, parameter sets, sound levels); a start
// inside a group of pictures; the ignore-video flag and an M4A; the
// bitrate estimate of a video without a declared one; the server's choice
// of this engine; and Stop racing the run thread.

#include "TeskRemuxer/mfsource/CMFFileSourceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "EngineRun.h"
#include "MediaProbe.h"
#include "SourceEngineFixture.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/com/ServerClient.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/StressRounds.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingTeskLogger::Level;
using platform::ComPtr;

constexpr INT64 kSecond = 27'000'000;

// The packets' presentation times in seconds from the first, in
// presentation order. The source reader hands out every sample, the AAC
// encoder's priming one that an edit list hides too.
std::vector<double> StreamTimes(const std::string& path, const std::string& stream) {
  std::vector<double> times;
  for (const std::string& line : Lines(Probe(path, stream, "packet=pts_time"))) times.push_back(std::stod(line));
  return RelativeTimes(times);
}

// The same times from the source's first packet, or from the one after it
// when the reader's move passed the AAC encoder's hidden priming packet.
void ExpectSameAudioTimes(const std::vector<double>& written, std::vector<double> source) {
  ASSERT_LE(written.size(), source.size());
  if (written.size() + 1 == source.size()) {
    source.erase(source.begin());
    const double first = source.front();
    for (double& time : source) time -= first;
  }
  ExpectSameTimes(written, source);
}

// The first logged number after a line's fixed beginning.
std::optional<long long> LoggedNumber(const RecordingTeskLogger& logger, Level level, const std::wstring& prefix) {
  for (const std::wstring& line : logger.Texts(level))
    if (line.starts_with(prefix)) return std::stoll(line.substr(prefix.size()));
  return std::nullopt;
}

class MFFileSourceEngineTest : public SourceEngineFixture {
 protected:
  static void SetUpTestSuite() {
    MakeSourceFolder();
    MakeMp4FamilySources();
    ASSERT_TRUE(RunFfmpegQuietly({"-i", Path("avc-aac.mp4"), "-c", "copy", "-write_btrt", "0", Path("no-btrt.mp4")}));
    ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=1:size=160x120:rate=25", "-f", "lavfi", "-i",
                                  "sine=duration=1", "-c:v", "libx264", "-g", "5", "-c:a", "aac", Path("short.mp4")}));
  }
  // The multiplexer library is asked for, and never used by this engine.
  RemuxEngineSettings Settings(const std::string& source, const std::string& output = "out.mp4") {
    RemuxEngineSettings settings = BaseSettings(source, output);
    auto mp4 = std::make_shared<TeskMp4ContainerParam>();
    mp4->MultiplexerType = 1;
    mp4->FileReaderType = 2;
    settings.mp4Param = mp4;
    return settings;
  }

  ComPtr<ITeskFileRemuxerEngine> Make(const RemuxEngineSettings& settings) {
    return MakeWith([&](ITeskFileRemuxerEngine** out) { return CreateMFFileSourceEngine(settings, out); });
  }
};

TEST_F(MFFileSourceEngineTest, AvcWithBPicturesAndAacKeepTheirPacketsAndTimes) {
  const std::string source = Path("avc-aac.mp4");
  auto engine = Make(Settings(source));
  ASSERT_TRUE(engine);
  INT64 duration = 0;
  EXPECT_EQ(engine->GetDuration(&duration), S_OK);
  EXPECT_NEAR(static_cast<double>(duration) / kSecond, std::stod(Probe(source, "v:0", "format=duration")), 0.001);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(recorder_.Milestones().back(), (std::pair<DWORD, INT>{8, 0}));
  EXPECT_FALSE(logger_->Contains(Level::Info, L"CPaxMp4Multiplexer::AddDemuxVideoInfo()"));
  EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(source));
  ExpectSameTimes(StreamTimes(output, "v:0"), StreamTimes(source, "v:0"));
  ExpectSameTimes(StreamTimes(output, "a:0"), StreamTimes(source, "a:0"));
  EXPECT_EQ(Lines(Probe(output, "a:0", "stream=codec_name")), std::vector<std::string>{"aac"});
  EXPECT_NE(FirstPacketHeaders(output).find("Sequence Parameter Set"), std::string::npos);
  EXPECT_TRUE(logger_->Contains(Level::Info, L"audio media type is 141"));
}

// A start inside a group of pictures begins at the key picture before it,
// the first sample with parameter sets.
TEST_F(MFFileSourceEngineTest, InAndOutCutWithinOneGroupOfPicturesFromParameterSets) {
  RemuxEngineSettings settings = Settings(Path("avc-aac.mp4"));
  settings.in = 2 * kSecond + kSecond / 5;
  settings.out = 4 * kSecond;
  auto engine = Make(settings);
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  const double seconds = std::stod(Probe(output, "v:0", "stream=duration"));
  EXPECT_GE(seconds, 1.8);
  EXPECT_LE(seconds, 1.8 + 1.0 + 0.1);
  EXPECT_EQ(Lines(Probe(output, "v:0", "packet=flags")).front().substr(0, 1), "K");
  EXPECT_NE(FirstPacketHeaders(output).find("Sequence Parameter Set"), std::string::npos);
  EXPECT_EQ(LoggedNumber(*logger_, Level::Info, L"found vps/sps data. timestamp : "), 20'000'000)
      << "the key picture at 2 s";
  auto written = VideoPacketHashes(output);
  const auto source = VideoPacketHashes(Path("avc-aac.mp4"));
  ASSERT_GT(written.size(), 3u);
  written.resize(written.size() - 3);
  EXPECT_NE(std::search(source.begin(), source.end(), written.begin(), written.end()), source.end());
}

TEST_F(MFFileSourceEngineTest, HevcBeginsAtItsVideoParameterSet) {
  const std::string source = Path("hevc.mp4");
  auto engine = Make(Settings(source, "hevc-out.mp4"));
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  bool vps = false;
  for (const auto& line : logger_->Texts(Level::Info))
    vps |= line.starts_with(L"found sps. offset : ") && line.ends_with(L"nal_unit_type : 20");
  EXPECT_TRUE(vps) << "found as HEVC type 32";
  EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(source));
  const std::string headers = FirstPacketHeaders(output);
  EXPECT_NE(headers.find("Video Parameter Set"), std::string::npos);
}

// An M4A has no video, and the ignore-video flag leaves a video out: both
// are remuxed as audio only.
TEST_F(MFFileSourceEngineTest, AudioOnlySourcesAndTheIgnoreVideoFlagGiveAudioOnlyRuns) {
  struct Case {
    const char* name;
    std::string source;
    INT ignoreVideo;
  };
  const Case cases[] = {{"m4a", Path("sound.m4a"), 0}, {"ignore video", Path("avc-aac.mp4"), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.Clear();
    logger_ = RecordingTeskLogger::Create();
    RemuxEngineSettings settings = Settings(c.source, std::string(c.name) + ".m4a");
    settings.ignoreVideo = c.ignoreVideo;
    auto engine = Make(settings);
    ASSERT_TRUE(engine);
    const std::string output = RunToEnd(engine.Get());
    ASSERT_FALSE(output.empty());
    EXPECT_TRUE(logger_->Contains(Level::Info, L"parse stream succeeded - video : 0, audio : 1"));
    EXPECT_EQ(Lines(Probe(output, "v", "stream=codec_name")).size(), 0u);
    ExpectSameAudioTimes(StreamTimes(output, "a:0"), StreamTimes(Path("avc-aac.mp4"), "a:0"));
    EXPECT_EQ(recorder_.Milestones().back(), (std::pair<DWORD, INT>{8, 0}));
  }
}

TEST_F(MFFileSourceEngineTest, QuickTimePcmIsTranscodedAtItsLevel) {
  auto engine = Make(Settings(Path("twos.mov"), "twos.mp4"));
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  EXPECT_TRUE(logger_->Contains(Level::Info, L"audio media type is 230, need AAC encode"));
  EXPECT_EQ(Lines(Probe(output, "a:0", "stream=codec_name")), std::vector<std::string>{"aac"});
  EXPECT_NEAR(RmsLevel(output), RmsLevel(Path("twos.mov")), 1.0);
}

// Without a declared average bitrate the first 3 s of video are measured:
// every sample before the first one shown more than 3 s after the first.
// The measure reads ahead; the run still begins with the first picture.
TEST_F(MFFileSourceEngineTest, AVideoWithoutDeclaredBitrateIsMeasured) {
  const std::string source = Path("no-btrt.mp4");
  auto engine = Make(Settings(source, "estimated.mp4"));
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(source));
  EXPECT_TRUE(logger_->Contains(Level::Info, L"MF_MT_AVG_BITRATE cannot get"));
  std::uint64_t bytes = 0;
  double first = -1;
  for (const std::string& line : Lines(Probe(source, "v:0", "packet=pts_time,size"))) {
    const double time = std::stod(line.substr(0, line.find(',')));
    if (first < 0) first = time;
    if (time > first + 3.0) break;
    bytes += std::stoull(line.substr(line.find(',') + 1));
  }
  const auto estimate = LoggedNumber(*logger_, Level::Info, L"approximate video bitrate : ");
  ASSERT_TRUE(estimate);
  // The samples come in Annex B form with the parameter sets before each
  // key picture: a little longer than the file's.
  EXPECT_NEAR(static_cast<double>(*estimate), static_cast<double>(bytes) * 8 / 3,
              static_cast<double>(bytes) * 8 / 3 * 0.02);
}

// The server's MP4 remuxer takes this engine for FileReaderType 2, and the
// MPEG-2 engine when the file is no MP4 whatever its name.
TEST_F(MFFileSourceEngineTest, TheServersRemuxerChoosesThisEngineAndFallsThroughForOtherFiles) {
  const std::string ts = folder_.File("really-ts.mp4").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-i", Path("avc-aac.mp4"), "-c", "copy", "-f", "mpegts", ts}));
  struct Case {
    std::string source;
    bool mediaFoundation;
  };
  const Case cases[] = {{Path("avc-aac.mp4"), true}, {ts, false}};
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
    container.FileReaderType = 2;
    const std::wstring output = platform::WideFromPath(folder_.File("chosen.mp4"));
    ASSERT_EQ(remuxer->SetOutputParam(output.c_str(), 1, &container), S_OK);
    ComPtr<ITeskFileRemuxerEngine> engine;
    ASSERT_EQ(remuxer->PrepareFileRemux(engine.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(logger_->Contains(Level::Info, L"create media foundation file source engine"));
    EXPECT_EQ(logger_->Contains(Level::Info, L"mp4 file source engine open failed. next, open mp2 file source engine"),
              !c.mediaFoundation);
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_TRUE(WaitForEnd(engine.Get()));
    EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
    EXPECT_EQ(VideoPacketHashes(platform::WideToUtf8(output)), VideoPacketHashes(Path("avc-aac.mp4")));
  }
}

// Stop racing the run thread's reads through both readers and its pushes
// into the multiplexer: every round ends aborted or done, with no status
// after the final state.
TEST_F(MFFileSourceEngineTest, StopRacesTheRunThread) {
  const int rounds = StressRounds(500);
  for (int round = 0; round < rounds; ++round) {
    recorder_.Clear();
    RemuxEngineSettings settings = Settings(Path("short.mp4"), "race.mp4");
    settings.overwrite = 1;
    auto engine = Make(settings);
    ASSERT_TRUE(engine);
    ExpectStopEndsTheRun(engine.Get(), std::chrono::microseconds((round % 50) * 100));
  }
}

}  // namespace
