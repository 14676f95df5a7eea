// Remux jobs of transport streams made by ffmpeg, through the remux engine
// beside the program: table 9 into MP4, table 10 copied byte for byte (as
// dd cuts it) or re-multiplexed by the preset's rule, sections by split
// duration, failures, a stop, and a stop racing the engine's statuses.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "EncodeJob.h"
#include "JovExEncode/remuxprocess/CRemuxProcess.h"
#include "TeskEncodeParam.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"
#include "support/WholeFile.h"

namespace {

using platform::ComPtr;

class RemuxProcess : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    clips_ = new TemporaryFolder;
    // H.264 with a key picture every second and AAC, 4 s.
    clip_ = MakeClip(clips_->Path(), "clip.ts",
                     {"-f",    "lavfi",   "-i",        "testsrc2=size=320x240:rate=25:duration=4",
                      "-f",    "lavfi",   "-i",        "sine=frequency=440:sample_rate=48000:duration=4",
                      "-c:v",  "libx264", "-preset",   "veryfast",
                      "-g",    "25",      "-pix_fmt",  "yuv420p",
                      "-c:a",  "aac",     "-shortest", "-f",
                      "mpegts"});
  }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
  }

  ComPtr<FakePreset> Preset(INT table) {
    auto preset = ComPtr(new FakePreset);
    preset->encoderTable = table;
    preset->audioCode = 0x20000002;
    if (table == 9) {
      preset->containerCode = 0x40000003;
      preset->containerRecord = &mp4_;
    } else {
      preset->containerCode = 0x40000002;
      preset->containerRecord = &mpts_;
    }
    return preset;
  }

  // Runs the remux job to its end; the messages are in log_.
  JobOutcome Run(FakePreset* preset, const std::filesystem::path& output, const std::vector<TestJobSource>& sources) {
    JobOutcome outcome;
    auto job = MakeTestJob(platform::WideFromPath(output), sources);
    ComPtr<ICodingProcess> process;
    EXPECT_EQ(S_OK, CreateRemuxProcess(process.ReleaseAndGetAddressOf(), logger_.Get(), preset, job.Get(), 0));
    log_.clear();
    outcome.started = process->Start(window_.Handle());
    if (SUCCEEDED(outcome.started)) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return Finished(); }, 120000));
    }
    process->Stop();
    Settle();
    outcome.messages = log_;
    for (const auto& message : log_) {
      if (message.message == WM_ENCODE_FINISHED)
        outcome.finished = static_cast<HRESULT>(static_cast<UINT>(message.wParam));
    }
    EXPECT_EQ(S_OK, process->GetResultFiles(&outcome.files));
    return outcome;
  }

  bool Finished() const {
    return std::any_of(log_.begin(), log_.end(), [](const auto& m) { return m.message == WM_ENCODE_FINISHED; });
  }
  // Lets every message posted so far arrive.
  void Settle() {
    constexpr UINT kMarker = WM_APP + 21;
    platform::ui::PostMessage(window_.Handle(), kMarker, 0, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log_.empty() && log_.back().message == kMarker; }, kWaitCapMs));
    log_.pop_back();
  }
  bool Logged(const wchar_t* text) const { return logger_->Contains(RecordingTeskLogger::Level::Info, text); }

  static TemporaryFolder* clips_;
  static std::filesystem::path clip_;
  TemporaryFolder folder_;
  TeskMp4ContainerParam mp4_;
  TeskMptsContainerParam mpts_;
  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  std::vector<RecordedMessage> log_;
  MessageRecorder window_{log_};
};

TemporaryFolder* RemuxProcess::clips_ = nullptr;
std::filesystem::path RemuxProcess::clip_;

TEST_F(RemuxProcess, Table9RemuxesIntoOneMp4NamedAsTheJobsOutput) {
  auto preset = Preset(9);
  const auto output = folder_.File("remuxed.mp4");
  const JobOutcome outcome = Run(preset.Get(), output, {{platform::WideFromPath(clip_)}});
  ASSERT_EQ(S_OK, outcome.finished);
  EXPECT_EQ(std::vector<std::wstring>{platform::WideFromPath(output)}, outcome.files);
  EXPECT_TRUE(Logged(L"CRemuxProcess::PrepareMp4Remux()"));
  EXPECT_EQ("h264,320,240", ProbeStream(output, "v:0", "codec_name,width,height"));
  EXPECT_EQ("aac", ProbeStream(output, "a:0", "codec_name"));
  EXPECT_NEAR(4.0, ProbeDuration(output, "v:0"), 0.1);
  // Progress rises to 1000 and the status ends as finished.
  std::vector<WPARAM> progress;
  for (const auto& message : outcome.messages)
    if (message.message == WM_ENCODE_PROGRESS) progress.push_back(message.wParam);
  ASSERT_FALSE(progress.empty());
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(1000u, progress.back());
}

TEST_F(RemuxProcess, Table10CopiesTheTransportStreamsBytesAsDdCutsThem) {
  // Each copy is a run of whole packets of the source (from the tables
  // before the IN to the key frame after the OUT), as dd copies them.
  auto preset = Preset(10);
  struct Case {
    const char* name;
    TestJobSource source;
  };
  const Case cases[] = {
      {"the whole stream", {platform::WideFromPath(clip_)}},
      {"one to three seconds", {platform::WideFromPath(clip_), kTicksPerSecond, 3 * kTicksPerSecond}}};
  const std::string source = ReadWholeFile(clip_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logger_ = RecordingTeskLogger::Create();
    const auto copy = folder_.File("copy.m2ts");
    const JobOutcome outcome = Run(preset.Get(), copy, {c.source});
    ASSERT_EQ(S_OK, outcome.finished);
    EXPECT_TRUE(Logged(L"CRemuxProcess::PrepareMptsPartialCopy()"));
    const std::string bytes = ReadWholeFile(copy);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(0u, bytes.size() % 188);
    const size_t offset = source.find(bytes.substr(0, 188 * 4));
    ASSERT_NE(std::string::npos, offset);
    ASSERT_EQ(0u, offset % 188);
    const auto cut = folder_.File("dd.m2ts");
    const ProgramResult dd = RunProgram({"dd", "if=" + clip_.string(), "of=" + cut.string(), "bs=188",
                                         "skip=" + std::to_string(offset / 188),
                                         "count=" + std::to_string(bytes.size() / 188), "status=none"});
    ASSERT_EQ(0, dd.exitCode) << dd.errors;
    EXPECT_TRUE(ReadWholeFile(cut) == bytes)
        << "the copy is not the source's packets " << offset / 188 << " to " << (offset + bytes.size()) / 188;
  }
}

TEST_F(RemuxProcess, Table10IsRemultiplexedWhenThePresetChangesTheStreams) {
  struct Case {
    const char* name;
    std::function<void(FakePreset&, TeskMptsContainerParam&)> change;
    bool audio;
  };
  const Case cases[] = {
      {"audio removed", [](FakePreset& p, TeskMptsContainerParam&) { p.audioCode = 0x20001000; }, false},
      {"an audio level", [](FakePreset& p, TeskMptsContainerParam&) { p.audioLevel = 30; }, true},
      {"a channel map",
       [](FakePreset& p, TeskMptsContainerParam&) {
         p.channelMapping = _TeskEncodeAudioChannelMappingInfo{1, 2, {0x01, 0x01}};
       },
       true},
      {"forced", [](FakePreset&, TeskMptsContainerParam& ts) { ts.bForceRemux = 1; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logger_ = RecordingTeskLogger::Create();
    mpts_ = TeskMptsContainerParam{};
    auto preset = Preset(10);
    c.change(*preset, mpts_);
    const auto output = folder_.File("remuxed.m2ts");
    ASSERT_EQ(S_OK, Run(preset.Get(), output, {{platform::WideFromPath(clip_)}}).finished);
    EXPECT_TRUE(Logged(L"CRemuxProcess::PrepareMptsRemux()"));
    EXPECT_EQ("h264", ProbeStream(output, "v:0", "codec_name"));
    EXPECT_EQ(c.audio ? "aac" : "", ProbeStream(output, "a", "codec_name"));
  }
}

TEST_F(RemuxProcess, ASplitDurationMakesSectionsWithNumberedFiles) {
  mp4_.FileSplitDurationSec = 1;
  auto preset = Preset(9);
  const auto output = folder_.File("split.mp4");
  const JobOutcome outcome = Run(preset.Get(), output, {{platform::WideFromPath(clip_)}});
  ASSERT_EQ(S_OK, outcome.finished);
  EXPECT_TRUE(Logged(L"set split duration sec : 1sec"));
  const std::vector<std::wstring> expected{
      platform::WideFromPath(output), platform::WideFromPath(folder_.File("split-0001.mp4")),
      platform::WideFromPath(folder_.File("split-0002.mp4")), platform::WideFromPath(folder_.File("split-0003.mp4"))};
  ASSERT_EQ(expected, outcome.files);
  // Each section is cut within a group of pictures (one a second here), so
  // it holds a little more than its second.
  for (const std::wstring& file : outcome.files) {
    const double seconds = ProbeDuration(platform::PathFromWide(file), "v:0");
    EXPECT_GE(seconds, 0.95) << platform::PathFromWide(file);
    EXPECT_LE(seconds, 1.3) << platform::PathFromWide(file);
  }
}

TEST_F(RemuxProcess, ADestinationThatTakesNoFileIsToldAsAFileThatCannotBeCreated) {
  std::ofstream(folder_.File("file")) << "a file, not a folder";
  const JobOutcome outcome = Run(Preset(9).Get(), folder_.File("file") / "out.mp4", {{platform::WideFromPath(clip_)}});
  EXPECT_EQ(platform::ItfError(0x6106), outcome.started) << "the remux engine's code for a file it cannot create";
  EXPECT_TRUE(logger_->Contains(RecordingTeskLogger::Level::Error, L"cannot create dest folder"));
}

TEST_F(RemuxProcess, AJobWithNothingToRemuxOrASourceTheEngineRefusesFails) {
  // OUT 0: the source has no length, so no section and no file.
  auto preset = Preset(9);
  JobOutcome outcome = Run(preset.Get(), folder_.File("none.mp4"), {{platform::WideFromPath(clip_), -1, 0}});
  EXPECT_EQ(S_OK, outcome.started);
  EXPECT_EQ(E_FAIL, outcome.finished);
  EXPECT_TRUE(outcome.files.empty());
  EXPECT_TRUE(std::any_of(outcome.messages.begin(), outcome.messages.end(), [](const auto& m) {
    return m.message == WM_ENCODE_STATUS && m.wParam == EncodeStatus_Error;
  }));

  // A sound file: the reader opens it, the remux engine has no source for it.
  const auto sound =
      MakeClip(folder_.Path(), "tone.wav",
               {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-c:a", "pcm_s16le"});
  outcome = Run(preset.Get(), folder_.File("sound.mp4"), {{platform::WideFromPath(sound)}});
  EXPECT_TRUE(FAILED(outcome.finished));
  EXPECT_TRUE(std::any_of(outcome.messages.begin(), outcome.messages.end(), [&](const auto& m) {
    return m.message == WM_ENCODE_STATUS && m.wParam == EncodeStatus_Error &&
           static_cast<HRESULT>(m.lParam) == outcome.finished;
  }));

  // Not a remux table.
  auto encode = Preset(9);
  encode->encoderTable = 0;
  outcome = Run(encode.Get(), folder_.File("table0.mp4"), {{platform::WideFromPath(clip_)}});
  EXPECT_EQ(E_FAIL, outcome.started);
  EXPECT_TRUE(logger_->Contains(RecordingTeskLogger::Level::Error, L"not support encode setting"));
}

// The first section is written; the engine has no source for the second.
// The job leaves none of its files.
TEST_F(RemuxProcess, AJobThatFailsAtALaterSectionLeavesNoneOfItsFiles) {
  const auto sound =
      MakeClip(folder_.Path(), "tone.wav",
               {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-c:a", "pcm_s16le"});
  const auto output = folder_.File("out/two.mp4");
  const JobOutcome outcome =
      Run(Preset(9).Get(), output, {{platform::WideFromPath(clip_)}, {platform::WideFromPath(sound)}});
  EXPECT_EQ(S_OK, outcome.started);
  EXPECT_TRUE(FAILED(outcome.finished));
  EXPECT_TRUE(outcome.files.empty());
  EXPECT_TRUE(Logged((L"unfinished output removed : " + platform::WideFromPath(output)).c_str()));
  EXPECT_TRUE(std::filesystem::is_empty(folder_.File("out")));
}

// The same over old files of the job's names (the job overwrites): the
// first section's part replaced one, and every old file is as it was after.
TEST_F(RemuxProcess, AJobThatFailsAtALaterSectionLeavesTheOldFilesItReplacedAsTheyWere) {
  const auto sound =
      MakeClip(folder_.Path(), "tone.wav",
               {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-c:a", "pcm_s16le"});
  const auto out = folder_.File("out");
  std::filesystem::create_directory(out);
  const char* const names[] = {"two-0001.mp4", "two.mp4"};
  for (const char* name : names) std::ofstream(out / name, std::ios::binary) << "old " << name;
  const JobOutcome outcome =
      Run(Preset(9).Get(), out / "two.mp4", {{platform::WideFromPath(clip_)}, {platform::WideFromPath(sound)}});
  EXPECT_TRUE(FAILED(outcome.finished));
  EXPECT_TRUE(outcome.files.empty());
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(out)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(std::vector<std::string>(std::begin(names), std::end(names)), left);
  for (const char* name : names) EXPECT_EQ(std::string("old ") + name, ReadWholeFile(out / name)) << name;
}

// A round costs some 0.3 s before and after the race itself (the reader's
// open of the source in the start, the engine's parse of the stream, which
// its stop waits for), so the rounds are fewer than the encode run's.
#ifdef __SANITIZE_THREAD__
constexpr int kRemuxStopRounds = 25;
#else
constexpr int kRemuxStopRounds = 100;
#endif

// A stop at any moment of a run, against the engine's statuses coming on its
// own thread while it parses, remuxes and closes: WM_ENCODE_FINISHED once,
// and no progress after it.
TEST_F(RemuxProcess, AStopRacingTheEnginesStatusesEndsTheRunOnce) {
  // A small second of stream, so that a round is quick to open and to run.
  const auto small = MakeClip(folder_.Path(), "small.ts",
                              {"-f",    "lavfi",   "-i",        "testsrc2=size=64x48:rate=25:duration=1",
                               "-f",    "lavfi",   "-i",        "sine=frequency=440:sample_rate=48000:duration=1",
                               "-c:v",  "libx264", "-preset",   "veryfast",
                               "-g",    "5",       "-pix_fmt",  "yuv420p",
                               "-c:a",  "aac",     "-shortest", "-f",
                               "mpegts"});
  auto preset = Preset(9);
  // The stops fall anywhere up to half again as long as a run takes after
  // its start on this machine now (the quicker of two); the last round's
  // comes once its run has ended, so that one round at least ends before its
  // stop however loaded the machine is.
  auto wholeRunUs = std::chrono::microseconds::max().count();
  for (int run = 0; run < 2; ++run) {
    TemporaryFolder folder;
    auto job = MakeTestJob(platform::WideFromPath(folder.File("whole.mp4")), {{platform::WideFromPath(small)}});
    ComPtr<ICodingProcess> process;
    ASSERT_EQ(S_OK, CreateRemuxProcess(process.ReleaseAndGetAddressOf(), nullptr, preset.Get(), job.Get(), 0));
    log_.clear();
    ASSERT_EQ(S_OK, process->Start(window_.Handle()));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Finished(); }, kWaitCapMs));
    wholeRunUs = std::min<decltype(wholeRunUs)>(
        wholeRunUs,
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
  }
  std::mt19937 random(20240120);
  std::uniform_int_distribution<int> delayUs(0, static_cast<int>(wholeRunUs * 3 / 2));
  int stopped = 0;
  for (int round = 0; round < kRemuxStopRounds; ++round) {
    TemporaryFolder folder;
    auto job = MakeTestJob(platform::WideFromPath(folder.File("race.mp4")), {{platform::WideFromPath(small)}});
    ComPtr<ICodingProcess> process;
    ASSERT_EQ(S_OK, CreateRemuxProcess(process.ReleaseAndGetAddressOf(), nullptr, preset.Get(), job.Get(), 0));
    log_.clear();
    ASSERT_EQ(S_OK, process->Start(window_.Handle())) << "round " << round;
    if (round == kRemuxStopRounds - 1)
      ASSERT_TRUE(QTest::qWaitFor([&] { return Finished(); }, kWaitCapMs));
    else
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    process->Stop();
    Settle();
    ASSERT_FALSE(log_.empty());
    ASSERT_EQ(1, std::count_if(log_.begin(), log_.end(), [](const auto& m) { return m.message == WM_ENCODE_FINISHED; }))
        << "round " << round;
    ASSERT_EQ(WM_ENCODE_FINISHED, log_.back().message) << "nothing after WM_ENCODE_FINISHED, round " << round;
    const auto result = static_cast<HRESULT>(static_cast<UINT>(log_.back().wParam));
    ASSERT_TRUE(result == S_OK || result == E_ABORT) << std::hex << result << ", round " << round;
    if (result == E_ABORT) ++stopped;
  }
  RecordProperty("stopped", stopped);
  EXPECT_GT(stopped, kRemuxStopRounds / 4);
  EXPECT_LT(stopped, kRemuxStopRounds) << "some rounds end before their stop";
}

}  // namespace
