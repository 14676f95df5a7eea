// The MPEG-2 source engine as its caller drives it: transport streams made
// by ffmpeg remuxed into MP4 through the multiplexer library and read back
// by ffprobe and ffmpeg; statuses and states; in and out points; splits;
// stopping; output folders that go or fill; sources that cannot be used or
// that are read over a failing HTTP server.

#include "TeskRemuxer/mpeg2source/CMp2FileSourceEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "MediaProbe.h"
#include "SourceEngineFixture.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using Level = RecordingTeskLogger::Level;
using platform::ComPtr;
using Milestones = std::vector<std::pair<DWORD, INT>>;

constexpr INT64 kSecond = 27'000'000;

int SmallVolumeStatVfs(const char*, struct statvfs* result) {
  *result = {};
  result->f_bsize = result->f_frsize = 4096;
  result->f_blocks = 1 << 20;
  result->f_bavail = result->f_bfree = (1u << 30) / 4096 - 1;  // one block short of 1 GiB
  return 0;
}

int GibVolumeStatVfs(const char*, struct statvfs* result) {
  *result = {};
  result->f_bsize = result->f_frsize = 4096;
  result->f_blocks = 1 << 20;
  result->f_bavail = result->f_bfree = (1u << 30) / 4096;  // exactly 1 GiB
  return 0;
}

class Mp2FileSourceEngineTest : public SourceEngineFixture {
 protected:
  static void SetUpTestSuite() {
    MakeSourceFolder();
    // H.264 with a key picture every second and two AAC tracks, 6 s.
    ASSERT_TRUE(RunFfmpegQuietly({"-f",      "lavfi",    "-i",    "testsrc2=duration=6:size=320x240:rate=25",
                                  "-f",      "lavfi",    "-i",    "sine=frequency=440:duration=6:sample_rate=48000",
                                  "-f",      "lavfi",    "-i",    "sine=frequency=880:duration=6:sample_rate=44100",
                                  "-map",    "0",        "-map",  "1",
                                  "-map",    "2",        "-c:v",  "libx264",
                                  "-preset", "veryfast", "-bf",   "2",
                                  "-g",      "25",       "-c:a",  "aac",
                                  "-f",      "mpegts",   TsPath()}));
    ASSERT_TRUE(RunFfmpegQuietly({"-i", TsPath(), "-map", "0:v", "-c", "copy", "-f", "mpegts", VideoOnlyPath()}));
    ASSERT_TRUE(RunFfmpegQuietly({"-i", TsPath(), "-t", "1", "-c", "copy", "-f", "mpegts", ShortPath()}));
  }
  static std::string TsPath() { return Path("two-audio.ts"); }
  static std::string VideoOnlyPath() { return Path("video.ts"); }
  static std::string ShortPath() { return Path("short.ts"); }

  std::wstring Wide(const std::filesystem::path& path) const { return platform::WideFromPath(path); }

  RemuxEngineSettings Settings(const std::string& source, const std::string& output = "out.mp4") {
    return Mp4Settings(source, output, 1);
  }

  // The split looks at the size on disk, and the multiplexer library holds
  // up to 10 MiB of pictures and a 2 MiB write cache before its writer
  // thread stores them: a source of about 24 MiB, damaged at 3/4, splits at
  // 2 MiB before the damage however far that writer lags. Empty if it cannot
  // be made.
  std::string LargeTs(const char* name) {
    const std::string path = folder_.File(name).string();
    const bool made =
        RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=40:size=640x360:rate=25", "-c:v", "libx264",
                          "-preset", "ultrafast", "-b:v", "6M", "-g", "25", "-f", "mpegts", path});
    return made ? path : std::string();
  }

  ComPtr<ITeskFileRemuxerEngine> Make(const RemuxEngineSettings& settings, CRemuxerEngine::Clock clock = nullptr,
                                      VolumeProbe volume = VolumeProbe()) {
    return MakeWith([&](ITeskFileRemuxerEngine** out) {
      return CreateMp2FileSourceEngine(settings, std::move(clock), volume, out);
    });
  }

  void Run(ITeskFileRemuxerEngine* engine) {
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_TRUE(WaitForEnd(engine));
  }

  // The last status is the final one, and no status follows the final state.
  void ExpectFinal(DWORD status, INT state) {
    const auto statuses = recorder_.Statuses();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().status, status);
    for (const EngineStatus& seen : statuses) EXPECT_NE(seen.stateDuring, state) << "status after the final state";
  }
};

TEST_F(Mp2FileSourceEngineTest, WholeTransportStreamBecomesMp4WithTheSameVideoPackets) {
  auto engine = Make(Settings(TsPath()));
  ASSERT_TRUE(engine);
  INT64 duration = 0;
  EXPECT_EQ(engine->GetDuration(&duration), S_OK);
  EXPECT_NEAR(static_cast<double>(duration) / kSecond, 6.0, 0.2);
  Run(engine.Get());
  EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
  ExpectFinal(TeskRemuxerEngineStatus_RemuxDone, TeskRemuxerEngineState_Done);

  const Milestones milestones = recorder_.Milestones();
  ASSERT_GE(milestones.size(), 7u);
  const Milestones head(milestones.begin(), milestones.begin() + 5);
  EXPECT_EQ(head, (Milestones{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
  EXPECT_EQ(milestones[milestones.size() - 2], (std::pair<DWORD, INT>{6, 1000}));
  INT last = -1;
  for (std::size_t i = 5; i + 2 < milestones.size(); ++i) {
    EXPECT_EQ(milestones[i].first, 6u);
    EXPECT_GT(milestones[i].second, last) << "progress only rises";
    EXPECT_LE(milestones[i].second, 1000);
    last = milestones[i].second;
  }

  const auto files = OutputFiles(engine.Get());
  ASSERT_EQ(files.size(), 1u);
  const std::string output = platform::WideToUtf8(files[0]);
  EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(TsPath()));
  EXPECT_EQ(Lines(Probe(output, "a", "stream=sample_rate")), std::vector<std::string>{"48000"})
      << "the first audio track is taken, the second left out";
  EXPECT_TRUE(logger_->Contains(Level::Info, L"parse stream succeeded - video : 1, audio : 1"));
}

// The stream table tells a picture's sample aspect; the library output's
// sample entry must carry that same shape, not one derived from it twice.
TEST_F(Mp2FileSourceEngineTest, ThePicturesShapeReachesTheLibraryOutput) {
  struct ShapeCase {
    const char* name;
    const char* size;
    const char* sampleAspect;
    const char* probed;
  };
  const ShapeCase cases[] = {
      {"wide", "720x576", "64/45", "720,576,64:45"},
      {"hdv", "1440x1080", "4/3", "1440,1080,4:3"},
      {"square", "640x360", "1/1", "640,360,1:1"},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = folder_.File(std::string(c.name) + ".ts").string();
    ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", std::string("testsrc2=duration=1:rate=25:size=") + c.size, "-vf",
                                  std::string("setsar=") + c.sampleAspect, "-c:v", "libx264", "-preset", "ultrafast",
                                  "-g", "25", "-f", "mpegts", source}));
    auto engine = Make(Settings(source, std::string(c.name) + "-out.mp4"));
    ASSERT_TRUE(engine);
    const std::string output = RunToEnd(engine.Get());
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(Lines(Probe(output, "v:0", "stream=width,height,sample_aspect_ratio")),
              std::vector<std::string>{c.probed});
  }
}

TEST_F(Mp2FileSourceEngineTest, TransportStreamOutputHoldsTheSameVideoAndTheAudio) {
  RemuxEngineSettings settings = Settings(TsPath(), "out.m2ts");
  settings.mptsParam = std::make_shared<TeskMptsContainerParam>();
  auto engine = Make(settings);
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(Probe(output, "v", "format=format_name"), "mpegts\n");
  // The stand-in multiplexer writes 188-byte transport packets.
  const std::string bytes = ReadWholeFile(output);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.size() % 188, 0u);
  for (std::size_t i = 0; i < bytes.size(); i += 188) ASSERT_EQ(bytes[i], '\x47') << i;
  EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(TsPath()));
  // One video and one audio stream; ffprobe lists a program's streams twice.
  EXPECT_EQ(Probe(output, "a", "format=nb_streams"), "2\n");
  EXPECT_EQ(Lines(Probe(output, "a", "stream=codec_name")).front(), "aac");
}

// The codec SDK's MP4 multiplexer, with and without the index in front.
TEST_F(Mp2FileSourceEngineTest, CodecSdkMp4OutputHoldsTheSameVideoWithTheIndexInFrontOnFastStart) {
  for (const bool fastStart : {false, true}) {
    SCOPED_TRACE(fastStart ? "fast start" : "index at the end");
    recorder_.Clear();
    RemuxEngineSettings settings = Settings(TsPath(), fastStart ? "fast.mp4" : "plain.mp4");
    auto mp4 = std::make_shared<TeskMp4ContainerParam>();
    mp4->bFastStartMoov = fastStart ? 1 : 0;
    settings.mp4Param = mp4;
    auto engine = Make(settings);
    ASSERT_TRUE(engine);
    const std::string output = RunToEnd(engine.Get());
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(TsPath()));
    EXPECT_EQ(Lines(Probe(output, "a", "stream=codec_name")), std::vector<std::string>{"aac"});
    const std::string bytes = ReadWholeFile(output);
    const auto moov = bytes.find("moov");
    const auto mdat = bytes.find("mdat");
    ASSERT_NE(moov, std::string::npos);
    ASSERT_NE(mdat, std::string::npos);
    EXPECT_EQ(moov < mdat, fastStart);
    if (fastStart) {
      const auto statuses = recorder_.Statuses();
      const auto closing = std::find_if(statuses.rbegin(), statuses.rend(),
                                        [](const EngineStatus& status) { return status.status == 11; });
      ASSERT_NE(closing, statuses.rend()) << "closing progress is reported";
      EXPECT_EQ(closing->value, 1000);
    }
  }
}

// MPEG-2 video and MPEG audio in a program stream: the video passes, the
// audio is transcoded to AAC, through the codec SDK's MP4 multiplexer.
TEST_F(Mp2FileSourceEngineTest, ProgramStreamWithMpegAudioBecomesMp4WithAac) {
  const std::string source = folder_.File("source.mpg").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=3:size=352x288:rate=25", "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=3:sample_rate=48000", "-c:v", "mpeg2video", "-g", "12",
                                "-c:a", "mp2", "-f", "mpeg", source}));
  RemuxEngineSettings settings = Settings(source);
  settings.mp4Param = std::make_shared<TeskMp4ContainerParam>();
  auto engine = Make(settings);
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(source));
  EXPECT_EQ(Lines(Probe(output, "a", "stream=codec_name")), std::vector<std::string>{"aac"});
  EXPECT_TRUE(logger_->Contains(Level::Info, L"audio media type is 131, need AAC encode"));
}

// The transcoded AAC is heard against the pictures where ffmpeg hears the
// source's sound: the encoder's priming is carried into every output (the
// MP4 edit list skips it, a transport stream's sound times start that much
// earlier), for MPEG audio and AC-3 alike.
TEST_F(Mp2FileSourceEngineTest, TranscodedAacIsHeardInSyncWithThePicturesInEveryOutput) {
  for (const char* codec : {"mp2", "ac3"}) {
    SCOPED_TRACE(codec);
    const std::string source = folder_.File(std::string("onset-") + codec + ".ts").string();
    ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=3:size=352x288:rate=25", "-f", "lavfi", "-i",
                                  ToneAfterHalfSecond(1000, "3"), "-ac", "2", "-c:v", "mpeg2video", "-g", "12", "-c:a",
                                  codec, "-f", "mpegts", source}));
    const double heard = HeardSoundOnset(source);
    ASSERT_FALSE(std::isnan(heard));
    const struct {
      const char* output;
      INT multiplexerType;
      bool transportStream;
    } outputs[] = {{"library.mp4", 1, false}, {"sdk.mp4", 0, false}, {"out.m2ts", 0, true}};
    for (const auto& o : outputs) {
      SCOPED_TRACE(o.output);
      recorder_.Clear();
      RemuxEngineSettings settings = Settings(source, std::string(codec) + "-" + o.output);
      auto mp4 = std::make_shared<TeskMp4ContainerParam>();
      mp4->MultiplexerType = o.multiplexerType;
      settings.mp4Param = mp4;
      if (o.transportStream) settings.mptsParam = std::make_shared<TeskMptsContainerParam>();
      auto engine = Make(settings);
      ASSERT_TRUE(engine);
      const std::string output = RunToEnd(engine.Get());
      ASSERT_FALSE(output.empty());
      EXPECT_EQ(Lines(Probe(output, "a", "stream=codec_name")).front(), "aac");
      EXPECT_NEAR(HeardSoundOnset(output), heard, 0.002);
    }
  }
}

TEST_F(Mp2FileSourceEngineTest, InAndOutCutTheVideoWithinOneGroupOfPictures) {
  RemuxEngineSettings settings = Settings(TsPath());
  settings.in = 2 * kSecond;
  settings.out = 4 * kSecond;
  auto engine = Make(settings);
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  const double seconds = std::stod(Probe(output, "v", "stream=duration"));
  // OUT - IN, plus up to a group of pictures before IN; nothing shown from
  // OUT on.
  EXPECT_GE(seconds, 2.0);
  EXPECT_LE(seconds, 2.0 + 1.0 + 0.1);
  const auto flags = Lines(Probe(output, "v", "packet=flags"));
  ASSERT_FALSE(flags.empty());
  EXPECT_EQ(flags.front().substr(0, 1), "K") << "the first video packet is a key picture";
  // The pictures written are a run of the source's pictures; the last few
  // may lack the later picture they refer to.
  auto written = VideoPacketHashes(output);
  ASSERT_GT(written.size(), 3u);
  written.resize(written.size() - 3);
  const auto source = VideoPacketHashes(TsPath());
  ASSERT_FALSE(written.empty());
  EXPECT_NE(std::search(source.begin(), source.end(), written.begin(), written.end()), source.end());
  EXPECT_FALSE(Lines(Probe(output, "a", "stream=start_time")).empty()) << "the audio is there";
}

TEST_F(Mp2FileSourceEngineTest, InAfterOutTakesTheWholeStream) {
  RemuxEngineSettings settings = Settings(TsPath());
  settings.in = 5 * kSecond;
  settings.out = 3 * kSecond;
  auto engine = Make(settings);
  ASSERT_TRUE(engine);
  const std::string output = RunToEnd(engine.Get());
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(TsPath()));
  bool warned = false;
  for (const auto& line : logger_->Texts(Level::Warn)) warned |= line.starts_with(L"IN PTS is greater than OUT PTS");
  EXPECT_TRUE(warned);
}

TEST_F(Mp2FileSourceEngineTest, IgnoringAStreamKindRemuxesTheOther) {
  for (const bool ignoreVideo : {true, false}) {
    SCOPED_TRACE(ignoreVideo ? "audio only" : "video only");
    recorder_.Clear();
    RemuxEngineSettings settings = Settings(TsPath(), ignoreVideo ? "audio.mp4" : "video.mp4");
    settings.ignoreVideo = ignoreVideo ? 1 : 0;
    settings.ignoreAudio = ignoreVideo ? 0 : 1;
    auto engine = Make(settings);
    ASSERT_TRUE(engine);
    const std::string output = RunToEnd(engine.Get());
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(Lines(Probe(output, "v", "stream=codec_name")).size(), ignoreVideo ? 0u : 1u);
    EXPECT_EQ(Lines(Probe(output, "a", "stream=codec_name")).size(), ignoreVideo ? 1u : 0u);
    const double seconds = std::stod(Probe(output, ignoreVideo ? "a" : "v", "stream=duration"));
    EXPECT_NEAR(seconds, 6.0, 0.3);
    EXPECT_EQ(recorder_.Milestones().back(), (std::pair<DWORD, INT>{8, 0}));
  }
}

TEST_F(Mp2FileSourceEngineTest, SplitsBySizeIntoNumberedFilesWithRisingProgress) {
  const std::string source = LargeTs("large.ts");
  ASSERT_FALSE(source.empty());
  auto engine = Make(Settings(source));
  ASSERT_TRUE(engine);
  ASSERT_EQ(engine->SetSplitSize(2 * 1024 * 1024), S_OK);
  Run(engine.Get());
  ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
  const auto files = OutputFiles(engine.Get());
  ASSERT_GE(files.size(), 2u);
  for (const auto& file : files) {
    const std::string path = platform::WideToUtf8(file);
    const auto flags = Lines(Probe(path, "v", "packet=flags"));
    ASSERT_FALSE(flags.empty()) << path;
    EXPECT_EQ(flags.front().substr(0, 1), "K") << "each file begins with a key picture: " << path;
  }
  INT last = -1;
  for (const auto& [status, value] : recorder_.Milestones())
    if (status == 6) {
      EXPECT_GT(value, last);
      last = value;
    }
  EXPECT_EQ(last, 1000);
}

TEST_F(Mp2FileSourceEngineTest, StopMidRunAbortsAndKeepsTheFilesListed) {
  auto engine = Make(Settings(TsPath()));
  ASSERT_TRUE(engine);
  // Held past a tenth, so the stop surely meets the run half done.
  recorder_.SetHook(
      [](void* user, const EngineStatus& status) {
        if (status.status == 6 && status.value > 100 && status.stateDuring == TeskRemuxerEngineState_Running) {
          EXPECT_EQ(static_cast<ITeskFileRemuxerEngine*>(user)->Pause(), S_OK);
        }
      },
      engine.Get());
  ASSERT_EQ(engine->Start(), S_OK);
  ASSERT_TRUE(WaitForState(engine.Get(), TeskRemuxerEngineState_Paused));
  recorder_.SetHook(nullptr, nullptr);
  ASSERT_EQ(engine->Stop(), S_OK);
  ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Aborted);
  ExpectFinal(TeskRemuxerEngineStatus_RemuxAbort, TeskRemuxerEngineState_Aborted);
  EXPECT_EQ(OutputFiles(engine.Get()).size(), 1u);
}

// How each kind of end shows itself: the statuses in order (throughput left
// out), the final state, and the files listed. Progress only rises and
// never passes 1000, also in an audio-only run that reads past OUT.
TEST_F(Mp2FileSourceEngineTest, EachEndHasItsStatusesAndState) {
  const std::string damaged = LargeTs("damaged.ts");
  ASSERT_FALSE(damaged.empty());
  struct Case {
    const char* name;
    std::string source;
    bool ignoreVideo;
    bool ignoreAudio;
    INT64 out;
    bool damage;
    Milestones head;
    std::pair<DWORD, INT> last;
    INT state;
    std::size_t leastFiles;
  };
  const Case cases[] = {
      {"done", TsPath(), false, false, -1, false, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, {8, 0}, 3, 1},
      {"audio only, up to OUT",
       TsPath(),
       true,
       false,
       3 * kSecond,
       false,
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}},
       {8, 0},
       3,
       1},
      {"no stream to take", TsPath(), true, true, -1, false, {{1, 0}}, {9, E_FAIL}, 4, 0},
      // Zeros where packets were, after the engine has indexed the source:
      // the demuxer finds no packet there. The files closed before stay listed.
      {"damaged after opening",
       damaged,
       false,
       false,
       -1,
       true,
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}},
       {9, E_FAIL},
       4,
       2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    recorder_.Clear();
    RemuxEngineSettings settings = Settings(test.source, std::string(test.name) + ".mp4");
    settings.ignoreVideo = test.ignoreVideo ? 1 : 0;
    settings.ignoreAudio = test.ignoreAudio ? 1 : 0;
    settings.out = test.out;
    auto engine = Make(settings);
    ASSERT_TRUE(engine);
    if (test.damage) {
      ASSERT_EQ(engine->SetSplitSize(2 * 1024 * 1024), S_OK);
      const auto size = std::filesystem::file_size(test.source);
      std::fstream file(test.source, std::ios::binary | std::ios::in | std::ios::out);
      file.seekp(static_cast<std::streamoff>(size * 3 / 4));
      const std::string zeros(256 * 1024, '\0');
      file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    Run(engine.Get());
    EXPECT_EQ(engine->GetState(), test.state);
    ExpectFinal(test.last.first, test.state);
    const Milestones milestones = recorder_.Milestones();
    ASSERT_GE(milestones.size(), test.head.size() + 1);
    EXPECT_EQ(Milestones(milestones.begin(), milestones.begin() + static_cast<std::ptrdiff_t>(test.head.size())),
              test.head);
    EXPECT_EQ(milestones.back(), test.last);
    // The loop's end reports 1000 once more.
    std::vector<INT> progress;
    for (const auto& [status, value] : milestones)
      if (status == 6) progress.push_back(value);
    if (test.state == 3) {
      ASSERT_FALSE(progress.empty());
      EXPECT_EQ(progress.back(), 1000);
      progress.pop_back();
    }
    for (std::size_t i = 0; i < progress.size(); ++i) {
      EXPECT_LE(progress[i], 1000);
      EXPECT_TRUE(i == 0 || progress[i] > progress[i - 1]) << "progress only rises";
    }
    EXPECT_GE(OutputFiles(engine.Get()).size(), test.leastFiles);
  }
}

// The folders are looked at when more than 10 s have passed: the clock
// moves 4 s a call here.
TEST_F(Mp2FileSourceEngineTest, OutputFolderThatGoesOrFillsFailsTheRun) {
  struct Case {
    const char* name;
    StatVfsFunction statVfs;
    bool removeFolder;
    HRESULT expected;
  };
  const Case cases[] = {
      {"low free space", &SmallVolumeStatVfs, false, TESK_REMUX_E_DISK_FULL},
      {"exactly 1 GiB free", &GibVolumeStatVfs, false, S_OK},
      {"folder removed", &::statvfs, true, TESK_REMUX_E_WRITE},
      // Checked whole: a folder cut to its first 260 characters is not there.
      {"a folder path of more than 260 characters", &::statvfs, false, S_OK},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    recorder_.Clear();
    std::atomic<std::uint64_t> now{0};
    std::filesystem::path folder = folder_.File(test.name);
    if (std::string(test.name).starts_with("a folder path")) {
      for (int level = 0; level < 3; ++level) folder /= std::string(100, static_cast<char>('a' + level));
      ASSERT_GT(folder.native().size(), 260u);
    }
    std::filesystem::create_directories(folder);
    RemuxEngineSettings settings = Settings(TsPath());
    settings.outputPath = Wide(folder / "out.mp4");
    auto engine = Make(
        settings, [&now] { return now += 4000; }, VolumeProbe(&::statfs, test.statVfs));
    ASSERT_TRUE(engine);
    if (test.removeFolder)
      recorder_.SetHook(
          [](void* user, const EngineStatus& status) {
            if (status.status == 5) std::filesystem::remove_all(*static_cast<std::filesystem::path*>(user));
          },
          &folder);
    Run(engine.Get());
    if (test.expected == S_OK) {
      EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
    } else {
      EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Error);
      ExpectFinal(TeskRemuxerEngineStatus_RemuxErrorStop, TeskRemuxerEngineState_Error);
      EXPECT_EQ(recorder_.Statuses().back().value, test.expected);
    }
  }
}

TEST_F(Mp2FileSourceEngineTest, SourcesWithoutUsableStreamsFailToOpen) {
  const std::string garbage = folder_.File("noise.ts").string();
  std::ofstream(garbage, std::ios::binary) << std::string(188 * 50, '\x47');
  for (const std::string& source : {garbage, folder_.File("missing.ts").string()}) {
    SCOPED_TRACE(source);
    ComPtr<ITeskFileRemuxerEngine> engine;
    EXPECT_TRUE(FAILED(CreateMp2FileSourceEngine(Settings(source), engine.ReleaseAndGetAddressOf())));
    EXPECT_FALSE(engine);
  }
}

// The multiplexer library's MP4 carries the time it was written, so only
// its size and pictures are compared; the transport stream byte for byte.
TEST_F(Mp2FileSourceEngineTest, TheSameSourceOverHttpGivesTheSameBytes) {
  LoopbackHttpServer server(ReadWholeFile(VideoOnlyPath()), {});
  for (const char* kind : {"mp4", "m2ts"}) {
    SCOPED_TRACE(kind);
    const bool transport = std::string(kind) == "m2ts";
    std::string outputs[2];
    for (const bool remote : {false, true}) {
      recorder_.Clear();
      RemuxEngineSettings settings = Settings(remote ? server.Url("/video.ts") : VideoOnlyPath(),
                                              std::string(remote ? "remote." : "local.") + kind);
      if (transport) settings.mptsParam = std::make_shared<TeskMptsContainerParam>();
      auto engine = Make(settings);
      ASSERT_TRUE(engine);
      outputs[remote] = RunToEnd(engine.Get());
      ASSERT_FALSE(outputs[remote].empty());
    }
    const std::string local = ReadWholeFile(outputs[0]);
    const std::string remote = ReadWholeFile(outputs[1]);
    ASSERT_FALSE(remote.empty());
    if (transport) {
      EXPECT_TRUE(remote == local) << "the bytes differ";
    } else {
      EXPECT_EQ(remote.size(), local.size());
      EXPECT_EQ(VideoPacketHashes(outputs[1]), VideoPacketHashes(VideoOnlyPath()));
    }
  }
  EXPECT_TRUE(logger_->Contains(Level::Info, L"use native file access"));
  bool opened = false;
  for (const auto& line : logger_->Texts(Level::Info)) opened |= line.starts_with(L"CMCExtIO::Init : http://");
  EXPECT_TRUE(opened) << "the external read I/O logs through the engine's logger";
}

// Servers that fail from the middle of the source on, after the engine has
// indexed it. The reader asks three times for a block: a server that
// recovers within that gives the same pictures; one that does not fails
// the run with the read's error, never a short file reported done.
TEST_F(Mp2FileSourceEngineTest, AServerThatFailsMidRunFailsTheRunUnlessItRecovers) {
  enum class Fault { Unavailable, Drops };
  struct Case {
    const char* name;
    Fault fault;
    int refusals;
    bool done;
  };
  const Case cases[] = {
      {"unavailable once", Fault::Unavailable, 1, true},
      {"unavailable three times", Fault::Unavailable, 3, false},
      {"unavailable from then on", Fault::Unavailable, 1'000'000, false},
      {"dropping every connection", Fault::Drops, 0, false},
  };
  const std::string body = ReadWholeFile(VideoOnlyPath());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    recorder_.Clear();
    LoopbackHttpServer::Behaviour behaviour;
    behaviour.replyLimit = 64 * 1024;  // many requests, so that the fault meets one
    LoopbackHttpServer server(body, behaviour);
    auto engine = Make(Settings(server.Url("/video.ts")));
    ASSERT_TRUE(engine);
    if (test.fault == Fault::Unavailable)
      server.MakeUnavailable(body.size() / 2, test.refusals);
    else
      server.DropConnectionsFrom(body.size() / 2);
    Run(engine.Get());
    if (test.done) {
      ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
      const auto files = OutputFiles(engine.Get());
      ASSERT_EQ(files.size(), 1u);
      EXPECT_EQ(VideoPacketHashes(platform::WideToUtf8(files[0])), VideoPacketHashes(VideoOnlyPath()));
    } else {
      EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Error);
      ExpectFinal(TeskRemuxerEngineStatus_RemuxErrorStop, TeskRemuxerEngineState_Error);
      EXPECT_EQ(recorder_.Statuses().back().value, ROVA_E_HTTP_TRANSFER_FAILED);
      EXPECT_EQ(OutputFiles(engine.Get()).size(), 1u) << "the file written is still listed";
    }
  }
}

// Stop racing the run thread's reads and its pushes into the multiplexer:
// every round ends aborted or done, with no status after the final state.
TEST_F(Mp2FileSourceEngineTest, StopRacesTheRunThread) {
  // Each round makes an engine, which indexes the source first; the race
  // detector makes a round far slower, and a fifth of the rounds still
  // stops the run at every point.
#ifdef __SANITIZE_THREAD__
  constexpr int kRounds = 100;
#else
  constexpr int kRounds = 500;
#endif
  for (int round = 0; round < kRounds; ++round) {
    recorder_.Clear();
    RemuxEngineSettings settings = Settings(ShortPath(), "race.mp4");
    settings.overwrite = 1;
    auto engine = Make(settings);
    ASSERT_TRUE(engine);
    ExpectStopEndsTheRun(engine.Get(), std::chrono::microseconds((round % 50) * 200));
  }
}

}  // namespace
