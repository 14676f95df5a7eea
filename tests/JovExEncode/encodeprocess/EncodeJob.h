#pragma once
// One encode job run to its end through CEncodeProcess for the tests: the
// preset's records, the job's sources, the messages the run posted and the
// files it wrote, with ffprobe's view of them.

#include <filesystem>
#include <string>
#include <vector>

#include "FakePreset.h"
#include "JovExEncode/codingprocess/ICodingProcess.h"
#include "TestJob.h"
#include "support/MessageRecorder.h"
#include "support/RecordingTeskLogger.h"

// Usable records of every kind a test preset may name.
struct PresetRecords {
  TeskAvcEncodeParam avc;
  TeskHevcEncodeParam hevc;
  TeskAacEncodeParam aac;
  TeskMp4ContainerParam mp4;
  TeskMptsContainerParam mpts;
  TeskWaveContainerParam wave;
  PresetRecords();
};

// H.264 and AAC in MP4 at the size and rate given (0: the source's).
platform::ComPtr<FakePreset> AvcMp4Preset(PresetRecords& records, INT width = 0, INT height = 0, INT rateNumerator = 0,
                                          INT rateDenominator = 0, INT fieldOrder = -1);
// AAC in M4A, or PCM in WAVE, at 48 kHz stereo 16-bit.
platform::ComPtr<FakePreset> AacM4aPreset(PresetRecords& records);
platform::ComPtr<FakePreset> PcmWavePreset(PresetRecords& records);

struct JobOutcome {
  HRESULT started = E_FAIL;
  HRESULT finished = E_FAIL;  // WM_ENCODE_FINISHED's result
  std::vector<RecordedMessage> messages;
  std::vector<std::wstring> files;
};

// Runs the job to its WM_ENCODE_FINISHED (or its failed start) with the
// process's messages going to window.
JobOutcome RunJob(FakePreset* preset, const std::wstring& output, const std::vector<TestJobSource>& sources,
                  MessageRecorder& window, std::vector<RecordedMessage>& log, ITeskLogger* logger);

// ffprobe's entries of one stream ("v:0", "a:0") of file, one line each:
// -show_entries stream=<entries> or frame=<entries> with csv output.
std::vector<std::string> ProbeFrames(const std::filesystem::path& file, const char* stream, const char* entries);
std::string ProbeStream(const std::filesystem::path& file, const char* stream, const char* entries);
// From the stream's first frame to the end of its last (frames without a
// duration count for their time only).
double ProbeDuration(const std::filesystem::path& file, const char* stream);

// A clip made once by ffmpeg with these arguments after "-y -v error".
std::filesystem::path MakeClip(const std::filesystem::path& folder, const std::string& name,
                               const std::vector<std::string>& arguments);

constexpr INT64 kTicksPerSecond = 27000000;
