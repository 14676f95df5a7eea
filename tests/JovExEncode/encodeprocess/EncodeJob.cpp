/*
 * Shared helpers for the encode tests: they build presets, run a whole job to its end and examine
 * the result with ffprobe. A test makes a clip with MakeClip, takes a preset whose records live in
 * a PresetRecords, passes both to RunJob and then probes the written file. RunJob relies on the
 * window recording into the same log that it is given, since it waits by watching that log.
 */
#include "EncodeJob.h"

#include <gtest/gtest.h>

#include <QTest>
#include <cstdio>
#include <sstream>

#include "JovExEncode/encodeprocess/CEncodeProcess.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "support/RunProgram.h"

namespace {

// Marks the end of a run in the window's log; it must differ from every message the process posts.
constexpr UINT kRoundEnd = WM_APP + 7;
constexpr int kJobCapMs = 240000;  // bounds a broken run only

// Trailing commas and carriage returns are cut and empty lines dropped, so "1.96,0.04," becomes
// "1.96,0.04".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    while (!line.empty() && (line.back() == ',' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

PresetRecords::PresetRecords() {
  avc.Bitrate = hevc.Bitrate = 2000000;
  hevc.EncodeDevice = 1;
  aac.Bitrate = 128000;
  mp4.MultiplexerType = 1;
}

// The preset points into records instead of copying them, so records must outlive it, and a later
// change to them also reaches presets already made. A width, height or rate of 0 leaves the
// matching dar or rate field at -1, while width and height themselves are stored as given.
platform::ComPtr<FakePreset> AvcMp4Preset(PresetRecords& records, INT width, INT height, INT rateNumerator,
                                          INT rateDenominator, INT fieldOrder) {
  auto preset = platform::ComPtr(new FakePreset);
  preset->videoCode = 0x10000002;
  preset->audioCode = 0x20000002;
  preset->containerCode = 0x40000003;
  preset->videoRecord = &records.avc;
  preset->audioRecord = &records.aac;
  preset->containerRecord = &records.mp4;
  _TeskEncodeVideoFormatInfo video;
  video.width = width;
  video.height = height;
  video.dar_x = width ? width : -1;
  video.dar_y = height ? height : -1;
  video.frame_rate_numerator = rateNumerator ? rateNumerator : -1;
  video.frame_rate_denominator = rateDenominator ? rateDenominator : -1;
  video.field_order = fieldOrder;
  preset->videoFormat = video;
  _TeskEncodeAudioFormatInfo audio;
  audio.audio_samples_per_sec = 48000;
  audio.audio_channels = 2;
  audio.audio_bits_per_sample = 16;
  preset->audioFormat = audio;
  return preset;
}

platform::ComPtr<FakePreset> AacM4aPreset(PresetRecords& records) {
  auto preset = platform::ComPtr(new FakePreset);
  preset->audioCode = 0x20000002;
  preset->containerCode = 0x40000003;
  preset->audioRecord = &records.aac;
  preset->containerRecord = &records.mp4;
  _TeskEncodeAudioFormatInfo audio;
  audio.audio_samples_per_sec = 48000;
  audio.audio_channels = 2;
  audio.audio_bits_per_sample = 16;
  preset->audioFormat = audio;
  return preset;
}

// Keeps the 48 kHz, 16-bit stereo format of the M4A preset and replaces only the codes and
// records.
platform::ComPtr<FakePreset> PcmWavePreset(PresetRecords& records) {
  auto preset = AacM4aPreset(records);
  preset->audioCode = 0x20000004;
  preset->containerCode = 0x40001001;
  preset->audioRecord = nullptr;
  preset->containerRecord = &records.wave;
  return preset;
}

JobOutcome RunJob(FakePreset* preset, const std::wstring& output, const std::vector<TestJobSource>& sources,
                  MessageRecorder& window, std::vector<RecordedMessage>& log, ITeskLogger* logger) {
  JobOutcome outcome;
  auto job = MakeTestJob(output, sources);
  EXPECT_TRUE(job);
  platform::ComPtr<ICodingProcess> process;
  EXPECT_EQ(S_OK, CreateEncodeProcess(process.ReleaseAndGetAddressOf(), logger, preset, job.Get(), 0));
  // The log may still hold the finish message of an earlier run, which would end the wait at once,
  // so it is cleared before Start.
  log.clear();
  outcome.started = process->Start(window.Handle());
  if (SUCCEEDED(outcome.started)) {
    // qWaitFor keeps handling events while it waits, which the posted messages need to reach the
    // window.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return std::any_of(log.begin(), log.end(), [](const auto& m) { return m.message == WM_ENCODE_FINISHED; });
        },
        kJobCapMs));
  }
  // Also called when Start failed. It has to come before the marker, so that what the process
  // posted is queued ahead of it.
  process->Stop();
  // Whatever else the process posted has arrived once the marker has.
  platform::ui::PostMessage(window.Handle(), kRoundEnd, 0, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !log.empty() && log.back().message == kRoundEnd; }, kJobCapMs));
  log.pop_back();
  outcome.messages = log;
  // The result travels in wParam; cutting it to 32 bits first restores the sign, so 0x80004005 is
  // E_FAIL again. With several finish messages the last one counts.
  for (const auto& message : log)
    if (message.message == WM_ENCODE_FINISHED)
      outcome.finished = static_cast<HRESULT>(static_cast<UINT>(message.wParam));
  EXPECT_EQ(S_OK, process->GetResultFiles(&outcome.files));
  return outcome;
}

std::vector<std::string> ProbeFrames(const std::filesystem::path& file, const char* stream, const char* entries) {
  const ProgramResult result = RunProgram({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                           std::string("frame=") + entries, "-of", "csv=p=0", file.string()});
  EXPECT_EQ(0, result.exitCode) << result.errors;
  return Lines(result.output);
}

// Gives the first matching line, or an empty string if the file has no such stream.
std::string ProbeStream(const std::filesystem::path& file, const char* stream, const char* entries) {
  const ProgramResult result = RunProgram({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                           std::string("stream=") + entries, "-of", "csv=p=0", file.string()});
  EXPECT_EQ(0, result.exitCode) << result.errors;
  const std::vector<std::string> lines = Lines(result.output);
  return lines.empty() ? std::string() : lines.front();
}

double ProbeDuration(const std::filesystem::path& file, const char* stream) {
  // From the first frame's time to the last one's end: transport and
  // program streams start their clocks where they like.
  double first = 0, end = 0;
  bool any = false;
  // ffprobe releases differ in which of the two duration names they know, so both are asked for
  // and the first two columns are read. Frames at 1.40 to 3.36, each 0.04 long, give 3.40 - 1.40 =
  // 2.00.
  for (const std::string& line : ProbeFrames(file, stream, "pts_time,pkt_duration_time,duration_time")) {
    double time = 0, duration = 0;
    // A line without a readable time is skipped; one with a time but no duration counts with
    // duration 0.
    if (std::sscanf(line.c_str(), "%lf,%lf", &time, &duration) < 1) continue;
    if (!any) first = time;
    any = true;
    end = std::max(end, time + duration);
  }
  return any ? end - first : 0;
}

// The arguments go before the output path because ffmpeg applies options to the file that follows
// them. An existing file of that name is overwritten, and the path is returned even if ffmpeg
// failed, with the failure recorded.
std::filesystem::path MakeClip(const std::filesystem::path& folder, const std::string& name,
                               const std::vector<std::string>& arguments) {
  const std::filesystem::path path = folder / name;
  std::vector<std::string> command{"ffmpeg", "-y", "-v", "error"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  command.push_back(path.string());
  const ProgramResult made = RunProgram(command);
  EXPECT_EQ(0, made.exitCode) << made.errors;
  return path;
}
