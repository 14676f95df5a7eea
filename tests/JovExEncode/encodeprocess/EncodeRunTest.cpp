// Whole encode jobs from clips made by ffmpeg, read through the reader
// engine and written by the encode engine beside the program (H.264 on the
// soft Quick Sync implementation, AAC, the MP4 multiplexer): frame counts,
// field order and times at every speed and through the frame-rate
// converter, the same output from two runs, splits, and a stop mid-run.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "EncodeJob.h"
#include "JovExEncode/encodeprocess/CEncodeProcess.h"
#include "TeskEncodeResult.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"
#include "support/Mp4TopBoxes.h"
#include "support/RunProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

class EncodeRun : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    clips_ = new TemporaryFolder;
    const auto folder = clips_->Path();
    clip25p_ = MakeClip(folder, "25p.mp4",
                        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
                         "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "2", "-c:v", "libx264", "-g", "25",
                         "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    clip2997i_ = MakeClip(folder, "2997i.ts",
                          {"-f",     "lavfi",       "-i",       "testsrc2=size=720x480:rate=30000/1001:duration=2",
                           "-f",     "lavfi",       "-i",       "sine=frequency=1000:sample_rate=48000:duration=2",
                           "-ac",    "2",           "-c:v",     "mpeg2video",
                           "-flags", "+ilme+ildct", "-top",     "1",
                           "-b:v",   "4M",          "-pix_fmt", "yuv420p",
                           "-c:a",   "mp2",         "-shortest"});
    noise4s25p_ = MakeClip(folder, "noise4s25p.mp4",
                           {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=4,noise=alls=80:allf=t+u",
                            "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=4", "-ac", "2", "-c:v",
                            "libx264", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    clip5994p_ = MakeClip(folder, "5994p.mp4",
                          {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=60000/1001:duration=2", "-f", "lavfi", "-i",
                           "sine=frequency=660:sample_rate=44100:duration=2", "-ac", "2", "-c:v", "libx264", "-g", "60",
                           "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
  }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
  }

  // Messages are appended to log_ and not cleared here, and the same logger serves each call
  // within a test.
  JobOutcome Run(FakePreset* preset, const std::filesystem::path& output, const std::vector<TestJobSource>& sources) {
    return RunJob(preset, platform::WideFromPath(output), sources, window_, log_, logger_.Get());
  }

  static TemporaryFolder* clips_;
  static std::filesystem::path clip25p_, clip2997i_, clip5994p_, noise4s25p_;
  TemporaryFolder folder_;
  PresetRecords records_;
  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  std::vector<RecordedMessage> log_;
  // Declared after log_, which it refers to: members are destroyed in reverse order, so the
  // recorder goes before the vector it writes to.
  MessageRecorder window_{log_};
};

TemporaryFolder* EncodeRun::clips_ = nullptr;
std::filesystem::path EncodeRun::clip25p_, EncodeRun::clip2997i_, EncodeRun::clip5994p_, EncodeRun::noise4s25p_;

struct FrameLine {
  double time;
  int interlaced;
  int topFieldFirst;
};

// Reads one line for each frame, such as "0.040000,1,1". A line that does not parse fails the
// expectation but still adds a frame, so the count stays that of the probe's lines.
std::vector<FrameLine> VideoFrames(const std::filesystem::path& file) {
  std::vector<FrameLine> frames;
  for (const std::string& line : ProbeFrames(file, "v:0", "pts_time,interlaced_frame,top_field_first")) {
    FrameLine frame{};
    EXPECT_EQ(3, std::sscanf(line.c_str(), "%lf,%d,%d", &frame.time, &frame.interlaced, &frame.topFieldFirst)) << line;
    frames.push_back(frame);
  }
  return frames;
}

// frames and frameSeconds describe the output, not the clip. The clip is held by pointer to the
// suite's static path, which is set before the test body runs.
struct SpeedCase {
  const char* name;
  const std::filesystem::path* clip;
  INT speed;
  INT rateNumerator, rateDenominator, fieldOrder;  // the preset's; 0 and -1: the source's
  size_t frames;
  double frameSeconds;
  int interlaced;
};

// The counts follow from the clips: 50 frames at speed 200 leave 25 and at speed 50 make 100; 60
// interlaced frames at speed 50 make 120, one for each field. 120 frames at 59.94 become 60 at
// 29.97, and 2 s of 25p also fill 60 frames at that rate.
TEST_F(EncodeRun, SpeedsAndFrameRateConversionGiveTheExpectedFramesFieldsAndTimes) {
  const double f25 = 1 / 25.0, f2997 = 1001 / 30000.0;
  const SpeedCase cases[] = {
      {"25p", &clip25p_, 100, 0, 0, -1, 50, f25, 0},
      {"25p at speed 200 reads every second frame", &clip25p_, 200, 0, 0, -1, 25, f25, 0},
      {"25p at speed 50 reads every frame twice", &clip25p_, 50, 0, 0, -1, 100, f25, 0},
      {"29.97i keeps its fields, top first", &clip2997i_, 100, 0, 0, -1, 60, f2997, 1},
      {"29.97i at speed 50 shows each field as a frame", &clip2997i_, 50, 0, 0, -1, 120, f2997, 1},
      {"29.97i deinterlaced for a progressive-only preset", &clip2997i_, 100, 0, 0, 2, 60, f2997, 0},
      {"59.94p converted to 29.97p", &clip5994p_, 100, 30000, 1001, 2, 60, f2997, 0},
      {"25p converted to 29.97p", &clip25p_, 100, 30000, 1001, 2, 60, f2997, 0},
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto preset = AvcMp4Preset(records_, 0, 0, c.rateNumerator, c.rateDenominator, c.fieldOrder);
    // At 100 the preset's speed is left untouched, so those cases also cover the value a preset
    // starts with.
    if (c.speed != 100) preset->speed = c.speed;
    const auto output = folder_.File("out.mp4");
    const JobOutcome outcome = Run(preset.Get(), output, {{platform::WideFromPath(*c.clip)}});
    // The assertions in this loop leave the whole test, so the cases after a failing one are not
    // run.
    ASSERT_EQ(S_OK, outcome.finished);
    ASSERT_EQ(std::vector<std::wstring>{platform::WideFromPath(output)}, outcome.files);
    const std::vector<FrameLine> frames = VideoFrames(output);
    ASSERT_EQ(c.frames, frames.size());
    for (size_t i = 1; i < frames.size(); ++i) {
      // A frame lasts 40 ms at 25 and about 33.4 ms at 29.97, so a tolerance of 1 ms tells the
      // rates apart and shows a dropped or doubled time stamp.
      EXPECT_NEAR(c.frameSeconds, frames[i].time - frames[i - 1].time, 0.001) << "frame " << i;
      EXPECT_EQ(c.interlaced, frames[i].interlaced) << "frame " << i;
      if (c.interlaced) {
        // The field order means something only for interlaced frames, so it is not looked at for
        // progressive ones.
        EXPECT_EQ(1, frames[i].topFieldFirst) << "frame " << i;
      }
    }
    // The sound lasts as long as the pictures, within a frame.
    const double pictures = frames.back().time - frames.front().time + c.frameSeconds;
    EXPECT_NEAR(pictures, ProbeDuration(output, "a:0"), c.frameSeconds);
  }
}

// Each section is converted on its own, from its first picture: a job cut
// into sections has as many pictures as one section of their length (the
// pictures that start before its end), not a section's rounding more at
// every seam.
TEST_F(EncodeRun, AConvertedJobOfSeveralSectionsHasThePicturesOfOneSectionOfTheirLength) {
  struct SectionsCase {
    const char* name;
    const std::filesystem::path* clip;
    INT rateNumerator, rateDenominator;
    std::vector<std::pair<INT64, INT64>> frames;  // IN and OUT of each section
    size_t pictures;
  };
  const std::vector<std::pair<INT64, INT64>> oneFrameEach{{0, 1},   {5, 6},   {10, 11}, {15, 16},
                                                          {20, 21}, {25, 26}, {30, 31}};
  // 35 frames at 25/s are 42 pictures at 30/s; 7 at 59.94/s are 2.92 at 25/s.
  const SectionsCase cases[] = {
      {"25p to 30p, one section", &clip25p_, 30, 1, {{0, 35}}, 42},
      {"25p to 30p, five sections of 7 frames", &clip25p_, 30, 1, {{0, 7}, {10, 17}, {20, 27}, {30, 37}, {43, 50}}, 42},
      {"25p to 30p, seven sections of a frame", &clip25p_, 30, 1, oneFrameEach, 9},
      {"59.94p to 25p, seven sections of a frame", &clip5994p_, 25, 1, oneFrameEach, 3},
  };
  for (const SectionsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool from25 = c.clip == &clip25p_;
    const auto ticks = [&](INT64 frame) { return from25 ? frame * kTicksPerSecond / 25 : frame * 450450; };
    std::vector<TestJobSource> sources;
    for (const auto& [in, out] : c.frames) sources.push_back({platform::WideFromPath(*c.clip), ticks(in), ticks(out)});
    auto preset = AvcMp4Preset(records_, 0, 0, c.rateNumerator, c.rateDenominator, 2);
    const auto output = folder_.File("sections.mp4");
    const JobOutcome outcome = Run(preset.Get(), output, sources);
    ASSERT_EQ(S_OK, outcome.finished);
    const std::vector<FrameLine> frames = VideoFrames(output);
    EXPECT_EQ(c.pictures, frames.size());
    for (size_t i = 1; i < frames.size(); ++i)
      EXPECT_NEAR(1.0 / c.rateNumerator, frames[i].time - frames[i - 1].time, 0.001) << "frame " << i;
  }
}

TEST_F(EncodeRun, TwoRunsOfAJobWriteTheSameFrames) {
  // Deinterlacing, frame-rate conversion, scaling and the sound's conversion
  // are all on the way. The encoder runs at a constant quantiser: its bitrate
  // control on several threads is not repeatable by itself.
  records_.avc.RateControlMode = 2;
  records_.avc.ConstantQP = 26;
  // Lists a checksum for each decoded frame, so the two runs are compared by pictures and sound
  // and not by container data, such as a creation time, that may differ between files.
  const auto framemd5 = [](const std::filesystem::path& file) {
    const ProgramResult result = RunProgram({"ffmpeg", "-v", "error", "-i", file.string(), "-f", "framemd5", "-"});
    EXPECT_EQ(0, result.exitCode) << result.errors;
    return result.output;
  };
  std::string first;
  for (int run = 0; run < 2; ++run) {
    // The source is 720x480, interlaced, at 29.97; the output is 640x360, progressive, at 25, so
    // each of the conversions has work to do.
    auto preset = AvcMp4Preset(records_, 640, 360, 25, 1, 2);
    const auto output = folder_.File("run" + std::to_string(run) + ".mp4");
    ASSERT_EQ(S_OK, Run(preset.Get(), output, {{platform::WideFromPath(clip2997i_)}}).finished);
    const std::string sums = framemd5(output);
    // Two empty listings would compare equal, so the listing has to hold something before it is
    // compared.
    EXPECT_NE(std::string::npos, sums.find("0,")) << "no video frame listed";
    if (run == 0) {
      first = sums;
    } else {
      EXPECT_EQ(first, sums);
    }
  }
}

TEST_F(EncodeRun, SplitsBySizeAndByDurationGiveTheExpectedFiles) {
  struct SplitCase {
    const char* name;
    INT sizeMB, durationSec;
    const std::filesystem::path& clip;
    size_t frames;
  };
  // Two seconds of noise at a fine quantiser are some 4 MB: files of 1 MB
  // end once 0.95 MB are written. The engine reports what its multiplexer
  // has written, and up to the encode queue's 16 frames and the encoder's
  // own delay lie between the reads and the multiplexer, so a file ends
  // later than that (and the first second later than one second), by as
  // much as the encoder lags behind, but never earlier, and no frame is
  // lost. Both splits take four seconds, so that the first limit is
  // reached before the last frame is handed over however slowly the
  // encoder runs.
  const SplitCase cases[] = {{"by size", 1, 0, noise4s25p_, 100}, {"by duration", 0, 1, noise4s25p_, 100}};
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    PresetRecords records;
    records.avc.RateControlMode = 2;
    records.avc.ConstantQP = 4;
    records.mp4.FileSplitSizeMB = c.sizeMB;
    records.mp4.FileSplitDurationSec = c.durationSec;
    auto preset = AvcMp4Preset(records);
    TemporaryFolder folder;
    const JobOutcome outcome = Run(preset.Get(), folder.File("split.mp4"), {{platform::WideFromPath(c.clip)}});
    ASSERT_EQ(S_OK, outcome.finished);
    ASSERT_GE(outcome.files.size(), 2u);
    EXPECT_TRUE(logger_->Contains(RecordingTeskLogger::Level::Info, L"split output file, current "));
    size_t frames = 0;
    for (size_t i = 0; i < outcome.files.size(); ++i) {
      const std::filesystem::path file = platform::PathFromWide(outcome.files[i]);
      const size_t own = VideoFrames(file).size();
      EXPECT_GT(own, 0u) << file;
      frames += own;
      if (i + 1 == outcome.files.size()) continue;
      if (c.sizeMB) {
        EXPECT_GE(std::filesystem::file_size(file), 0.95 * 1024 * 1024) << file;
      } else {
        EXPECT_GE(own, 25u) << file;
      }
    }
    EXPECT_EQ(c.frames, frames) << "every frame is in one of the files";
  }
}

// A fast-start file keeps room for its index in front of its media. The job
// tells how long its output will be, so that room fits the pictures written
// (the multiplexer's 64 KiB, 72 bytes a picture and 2 KiB), not a whole
// file at the job's low bit rate.
TEST_F(EncodeRun, AShortLowRateFastStartJobKeepsRoomForItsOwnPicturesOnly) {
  struct RoomCase {
    const char* name;
    std::vector<TestJobSource> sources;
    INT speed;
    INT rateNumerator, rateDenominator;
    size_t pictures;
  };
  const auto at = [](const std::filesystem::path& clip, double in, double out) {
    return TestJobSource{platform::WideFromPath(clip), static_cast<INT64>(in * kTicksPerSecond),
                         static_cast<INT64>(out * kTicksPerSecond)};
  };
  const RoomCase cases[] = {
      {"a whole clip", {{platform::WideFromPath(clip25p_)}}, 100, 0, 0, 50},
      {"a section of a longer clip", {at(noise4s25p_, 1, 3.5)}, 100, 0, 0, 62},
      {"two sections", {at(clip25p_, 0, 1), at(noise4s25p_, 2, 3)}, 100, 0, 0, 50},
      {"at half speed", {{platform::WideFromPath(clip25p_)}}, 50, 0, 0, 100},
      {"converted to 29.97p", {{platform::WideFromPath(clip25p_)}}, 100, 30000, 1001, 60},
  };
  for (const RoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    PresetRecords records;
    records.avc.Bitrate = 100000;
    records.mp4.bFastStartMoov = 1;
    auto preset = AvcMp4Preset(records, 0, 0, c.rateNumerator, c.rateDenominator, c.rateNumerator ? 2 : -1);
    if (c.speed != 100) preset->speed = c.speed;
    TemporaryFolder folder;
    const auto output = folder.File("room.mp4");
    const JobOutcome outcome = Run(preset.Get(), output, c.sources);
    ASSERT_EQ(S_OK, outcome.finished);
    ASSERT_EQ(std::vector<std::wstring>{platform::WideFromPath(output)}, outcome.files);
    EXPECT_EQ(c.pictures, VideoFrames(output).size());
    std::ifstream file(output, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::string order;
    std::uint64_t kept = 0, media = 0;
    for (const Mp4TopBox& box : Mp4TopBoxes(bytes)) {
      order += box.type + " ";
      if (box.type == "moov" || box.type == "skip") kept += box.size;
      if (box.type == "mdat") media += box.size;
    }
    EXPECT_LT(order.find("moov"), order.find("mdat")) << order;
    EXPECT_LE(kept, 0x10000 + 72 * (c.pictures + 1) + 2048) << order << "with " << media << " bytes of media";
  }
}

// Over an old file the job may replace, that file stays as it was.
TEST_F(EncodeRun, AStopMidRunLeavesNothingUnderTheOutputsNameOrBesideIt) {
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old ? "over an old file" : "to a free name");
    log_.clear();
    auto preset = AvcMp4Preset(records_);
    preset->speed = 50;
    const auto output = folder_.File("stopped.mp4");
    if (old) std::ofstream(output, std::ios::binary) << "the old recording";
    auto job = MakeTestJob(platform::WideFromPath(output), {{platform::WideFromPath(clip2997i_)}});
    ASSERT_EQ(S_OK, job->SetDestination(platform::WideFromPath(output).c_str(), old ? 1 : 0));
    ComPtr<ICodingProcess> process;
    ASSERT_EQ(S_OK, CreateEncodeProcess(process.ReleaseAndGetAddressOf(), logger_.Get(), preset.Get(), job.Get(), 0));
    ASSERT_EQ(S_OK, process->Start(window_.Handle()));
    // Stopped once a fifth of the job is reported done.
    WPARAM reached = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          for (const auto& message : log_)
            if (message.message == WM_ENCODE_PROGRESS && message.wParam >= 200) reached = message.wParam;
          return reached != 0;
        },
        120000));
    process->Stop();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return std::any_of(log_.begin(), log_.end(), [](const auto& m) { return m.message == WM_ENCODE_FINISHED; });
        },
        10000));
    const RecordedMessage& finished = log_.back();
    EXPECT_EQ(WM_ENCODE_FINISHED, finished.message);
    EXPECT_EQ(E_ABORT, static_cast<HRESULT>(static_cast<UINT>(finished.wParam)));
    process.Reset();
    if (old) {
      EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(folder_.Path()), {}),
                std::vector<std::filesystem::path>{output});
      std::ifstream in(output, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old recording");
      std::filesystem::remove(output);
    } else {
      EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
    }
  }
}

// The refusal may come from the start or from the run itself, and either is accepted. What counts
// is that the folder is empty afterwards.
TEST_F(EncodeRun, AnEncoderThatRefusesThePictureSizeLeavesNoFileOfHeaders) {
  // DV takes standard-definition pictures only.
  TeskVfwEncodeParam dv{};
  TeskWmvContainerParam avi{};
  auto preset = ComPtr(new FakePreset);
  preset->encoderTable = 6;
  preset->videoCode = 0x10000005;
  preset->audioCode = 0x20000004;
  preset->containerCode = 0x40000004;
  preset->videoRecord = &dv;
  preset->containerRecord = &avi;
  _TeskEncodeVideoFormatInfo video;
  // The size refused is the preset's: the clip itself is only 320x240.
  video.width = 1920;
  video.height = 1080;
  video.dar_x = 16;
  video.dar_y = 9;
  preset->videoFormat = video;
  const JobOutcome outcome =
      Run(preset.Get(), folder_.File("dv.avi"), {{platform::WideFromPath(clip25p_), 0, kTicksPerSecond}});
  EXPECT_TRUE(FAILED(outcome.started) || FAILED(outcome.finished));
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path()));
}

TEST_F(EncodeRun, ASourceThatCannotBeOpenedAtItsTurnFailsTheJob) {
  const std::filesystem::path second = folder_.File("second.mp4");
  // A copy, because the test deletes this source while the job runs and the suite's clip is needed
  // by other tests.
  std::filesystem::copy_file(clip25p_, second);
  auto preset = AvcMp4Preset(records_);
  auto job = MakeTestJob(platform::WideFromPath(folder_.File("out.mp4")),
                         {{platform::WideFromPath(clip2997i_)}, {platform::WideFromPath(second)}});
  ComPtr<ICodingProcess> process;
  ASSERT_EQ(S_OK, CreateEncodeProcess(process.ReleaseAndGetAddressOf(), logger_.Get(), preset.Get(), job.Get(), 0));
  ASSERT_EQ(S_OK, process->Start(window_.Handle()));
  // Gone after the start read it, while the first source is encoded.
  std::filesystem::remove(second);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::any_of(log_.begin(), log_.end(), [](const auto& m) { return m.message == WM_ENCODE_FINISHED; });
      },
      120000));
  const HRESULT result = static_cast<HRESULT>(static_cast<UINT>(log_.back().wParam));
  EXPECT_TRUE(FAILED(result));
  // The error status must carry in its lParam the very code that WM_ENCODE_FINISHED carries in its
  // wParam, so that a receiver of either learns the same reason.
  EXPECT_TRUE(std::any_of(log_.begin(), log_.end(), [&](const auto& m) {
    return m.message == WM_ENCODE_STATUS && m.wParam == EncodeStatus_Error && static_cast<HRESULT>(m.lParam) == result;
  }));
  EXPECT_TRUE(logger_->Contains(RecordingTeskLogger::Level::Error, L"file reader open error"));
  // The run has already ended here, so this stop cannot alter the result read above.
  process->Stop();
  EXPECT_TRUE(std::filesystem::is_empty(folder_.Path())) << "the part of the first source is not kept";
}

// A job split by duration over old files of its names: the one that fails
// at its second source, after its first part replaced an old file, leaves
// every old file as it was and none of its parts; the one that ends well
// leaves its own two files and the old third one.
TEST_F(EncodeRun, AJobOverOldFilesThatFailsAfterASplitLeavesTheOldFilesAsTheyWere) {
  const char* const names[] = {"split-0001.mp4", "split-0002.mp4", "split.mp4"};
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "a failing job" : "a job that ends well");
    log_.clear();
    TemporaryFolder folder;
    const std::filesystem::path out = folder.File("out");
    std::filesystem::create_directory(out);
    for (const char* name : names) std::ofstream(out / name, std::ios::binary) << "old " << name;
    const std::filesystem::path second = folder.File("second.mp4");
    std::filesystem::copy_file(clip25p_, second);
    // Two files from the first source: it lasts twice the split, so the
    // first file is split off long before its last frame is handed over,
    // even while the encoder lags far behind on a busy machine.
    PresetRecords records;
    records.avc.RateControlMode = 2;
    records.avc.ConstantQP = 4;
    records.mp4.FileSplitDurationSec = 2;
    auto preset = AvcMp4Preset(records);
    std::vector<TestJobSource> sources{{platform::WideFromPath(noise4s25p_)}};
    if (fails) sources.push_back({platform::WideFromPath(second)});
    auto job = MakeTestJob(platform::WideFromPath(out / "split.mp4"), sources);
    ComPtr<ICodingProcess> process;
    ASSERT_EQ(S_OK, CreateEncodeProcess(process.ReleaseAndGetAddressOf(), logger_.Get(), preset.Get(), job.Get(), 0));
    ASSERT_EQ(S_OK, process->Start(window_.Handle()));
    // Gone after the start read it, while the first source is encoded.
    std::filesystem::remove(second);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return std::any_of(log_.begin(), log_.end(), [](const auto& m) { return m.message == WM_ENCODE_FINISHED; });
        },
        120000));
    const HRESULT result = static_cast<HRESULT>(static_cast<UINT>(log_.back().wParam));
    process->Stop();
    process.Reset();
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(out)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(std::vector<std::string>(std::begin(names), std::end(names)), left);
    for (const char* name : names) {
      std::ifstream in(out / name, std::ios::binary);
      const std::string bytes(std::istreambuf_iterator<char>(in), {});
      const bool replaced = !fails && name != names[1];
      EXPECT_EQ(!replaced, bytes == std::string("old ") + name) << name;
    }
    if (fails) {
      EXPECT_TRUE(FAILED(result));
      EXPECT_TRUE(logger_->Contains(RecordingTeskLogger::Level::Info, L"split output file, current "))
          << "the first source's part was finished";
    } else {
      EXPECT_EQ(S_OK, result);
    }
  }
}

// One second of the 25p clip through each composite of the table, at the
// preset's size, rate and sound (the engine beside the program; HEVC on the
// emulated device's Quick Sync).
TEST_F(EncodeRun, EveryCompositeOfTheTableWritesOneSecondOfAClip) {
  // Owns the parameter records of all rows. The rows and the presets hold plain pointers into r,
  // so it has to live until the last run has ended.
  struct AllRecords {
    TeskAvcEncodeParam avc;
    TeskHevcEncodeParam hevc;
    TeskM2vEncodeParam m2v;
    TeskMJpegEncodeParam mjpeg;
    TeskWmvEncodeParam wmv{};
    TeskAacEncodeParam aac;
    TeskMpaEncodeParam mpa;
    TeskWmaEncodeParam wma{};
    TeskMp4ContainerParam mp4;
    TeskMptsContainerParam mpts;
    TeskM2psContainerParam m2ps;
    TeskWmvContainerParam wmvContainer;
    TeskWaveContainerParam wave;
    AllRecords() {
      avc.Bitrate = hevc.Bitrate = m2v.Bitrate = wmv.Bitrate = 2000000;
      hevc.EncodeDevice = 1;
      aac.Bitrate = wma.Bitrate = 128000;
      mpa.Bitrate = 192000;
      mp4.MultiplexerType = 1;
    }
  } r;
  // The records are passed as void*, so the compiler does not check them: in each row a record's
  // type must fit the code of the same row. A null record goes with a stream that is absent or has
  // no parameters here, such as PCM.
  struct Row {
    const char* name;
    INT video, audio, container;
    void* videoRecord;
    void* audioRecord;
    void* containerRecord;
    const char* extension;
    const char* videoCodec;  // null: no video
    const char* audioCodec;
  };
  const Row rows[] = {
      {"H.264 MP4", 0x10000002, 0x20000002, 0x40000003, &r.avc, &r.aac, &r.mp4, ".mp4", "h264", "aac"},
      {"H.264 TS", 0x10000002, 0x20000002, 0x40000002, &r.avc, &r.aac, &r.mpts, ".ts", "h264", "aac"},
      {"HEVC MP4", 0x10000015, 0x20000002, 0x40000003, &r.hevc, &r.aac, &r.mp4, ".mp4", "hevc", "aac"},
      {"HEVC TS", 0x10000015, 0x20000002, 0x40000002, &r.hevc, &r.aac, &r.mpts, ".ts", "hevc", "aac"},
      {"MPEG-2 TS", 0x10000001, 0x20000002, 0x40000002, &r.m2v, &r.aac, &r.mpts, ".ts", "mpeg2video", "aac"},
      {"MPEG-2 PS", 0x10000001, 0x20000001, 0x40000001, &r.m2v, &r.mpa, &r.m2ps, ".mpg", "mpeg2video", "mp2"},
      {"Motion JPEG AVI", 0x10000009, 0x20000004, 0x40000004, &r.mjpeg, nullptr, &r.wmvContainer, ".avi", "mjpeg",
       "pcm_s16le"},
      {"PCM WAVE", 0x10000000, 0x20000004, 0x40001001, nullptr, nullptr, &r.wave, ".wav", nullptr, "pcm_s16le"},
      {"AAC M4A", 0x10000000, 0x20000002, 0x40000003, nullptr, &r.aac, &r.mp4, ".m4a", nullptr, "aac"},
      {"Windows Media", 0x10000004, 0x20000005, 0x40000005, &r.wmv, &r.wma, &r.wmvContainer, ".wmv", "wmv2", "wmav2"},
  };
  ScopedEnvironment environment;
  environment.Set("VYRA_TEST_EMULATED_GPU", "1");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new preset for each row, so that nothing set for the row before carries over.
    auto preset = ComPtr(new FakePreset);
    preset->videoCode = row.video;
    preset->audioCode = row.audio;
    preset->containerCode = row.container;
    preset->videoRecord = row.videoRecord;
    preset->audioRecord = row.audioRecord;
    preset->containerRecord = row.containerRecord;
    _TeskEncodeVideoFormatInfo video;
    // The size, the frame rate and the sample rate all differ from the clip's 320x240, 25 and
    // 48000, so a match in the probe shows that the preset's format reached the file and not the
    // source's.
    video.width = 352;
    video.height = 288;
    video.dar_x = 4;
    video.dar_y = 3;
    video.field_order = 2;
    video.frame_rate_numerator = 30000;
    video.frame_rate_denominator = 1001;
    preset->videoFormat = video;
    _TeskEncodeAudioFormatInfo audio;
    audio.audio_samples_per_sec = 44100;
    audio.audio_channels = 2;
    preset->audioFormat = audio;
    TemporaryFolder folder;
    const auto output = folder.File(std::string("out") + row.extension);
    const JobOutcome outcome = Run(preset.Get(), output, {{platform::WideFromPath(clip25p_), 0, kTicksPerSecond}});
    ASSERT_EQ(S_OK, outcome.finished);
    if (row.videoCodec) {
      EXPECT_EQ(std::string(row.videoCodec) + ",352,288,30000/1001",
                ProbeStream(output, "v:0", "codec_name,width,height,r_frame_rate"));
      // One second at 30000/1001 is 29.97 frames; one frame more or less is allowed for the
      // rounding at the cut.
      EXPECT_NEAR(30.0, static_cast<double>(ProbeFrames(output, "v:0", "pts_time").size()), 1.0);
    } else {
      // The selector has no index, so a video stream at whatever position would be found. The
      // empty answer means there is none.
      EXPECT_EQ("", ProbeStream(output, "v", "codec_name"));
    }
    EXPECT_EQ(std::string(row.audioCodec) + ",44100,2", ProbeStream(output, "a:0", "codec_name,sample_rate,channels"));
    // Within a few of the codec's frames (Windows Media sound frames carry no duration).
    EXPECT_NEAR(1.0, ProbeDuration(output, "a:0"), 0.15);
  }
}

// A stop at any moment of runs whose pool is full (black frames of a
// source without video are read at once, while the engine takes its time):
// no report of the sanitizers, no hang, WM_ENCODE_FINISHED once and nothing
// after it. The stop racing a split is the run's own stress (encoderun).
#ifdef __SANITIZE_THREAD__
constexpr int kStopRounds = 100;
#else
// Fewer rounds are run under the thread sanitizer, whose instrumentation makes each of them much
// slower.
constexpr int kStopRounds = 500;
#endif

TEST_F(EncodeRun, StopRacingTheQueueThreadWithAFullPoolEndsEveryRunOnce) {
  const std::filesystem::path sound = MakeClip(
      folder_.Path(), "tone.wav",
      {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=4", "-ac", "2", "-c:a", "pcm_s16le"});
  TeskMJpegEncodeParam mjpeg;
  mjpeg.EncodeQuality = 50;
  TeskWmvContainerParam avi;
  auto preset = ComPtr(new FakePreset);
  // Video only, so that nothing but the pictures paces the run.
  preset->videoCode = 0x10000009;
  preset->audioCode = 0x20001000;
  preset->containerCode = 0x40000004;
  preset->videoRecord = &mjpeg;
  preset->containerRecord = &avi;
  _TeskEncodeVideoFormatInfo video;
  video.width = 64;
  video.height = 48;
  video.dar_x = 4;
  video.dar_y = 3;
  video.frame_rate_numerator = 25;
  video.frame_rate_denominator = 1;
  video.field_order = 2;
  preset->videoFormat = video;

  std::mt19937 random(20240118);
  std::uniform_int_distribution<int> delayUs(0, 10000);
  int stopped = 0;
  for (int round = 0; round < kStopRounds; ++round) {
    TemporaryFolder folder;
    auto job = MakeTestJob(platform::WideFromPath(folder.File("stress.avi")), {{platform::WideFromPath(sound)}});
    ComPtr<ICodingProcess> process;
    ASSERT_EQ(S_OK, CreateEncodeProcess(process.ReleaseAndGetAddressOf(), nullptr, preset.Get(), job.Get(), 0));
    log_.clear();
    ASSERT_EQ(S_OK, process->Start(window_.Handle())) << "round " << round;
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    process->Stop();
    // Whatever the run posted has arrived once this marker has.
    constexpr UINT kMarker = WM_APP + 11;
    platform::ui::PostMessage(window_.Handle(), kMarker, 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log_.empty() && log_.back().message == kMarker; }, kWaitCapMs));
    log_.pop_back();
    const auto finished =
        std::count_if(log_.begin(), log_.end(), [](const auto& m) { return m.message == WM_ENCODE_FINISHED; });
    ASSERT_EQ(1, finished) << "round " << round;
    ASSERT_EQ(WM_ENCODE_FINISHED, log_.back().message) << "nothing after WM_ENCODE_FINISHED, round " << round;
    const auto result = static_cast<HRESULT>(static_cast<UINT>(log_.back().wParam));
    ASSERT_TRUE(result == S_OK || result == E_ABORT) << std::hex << result << ", round " << round;
    if (result == E_ABORT) ++stopped;
  }
  RecordProperty("stopped", stopped);
  EXPECT_GT(stopped, kStopRounds * 9 / 10) << "the rounds are stopped mid-run";
}

}  // namespace
