#pragma once
// A movie export from the checked channels to the progress dialog: one job
// description per channel, each with its own output path, the question
// before existing files are overwritten, the host's encode log around the
// run, and the page's settings kept for the next export.
//
// Threads: the UI thread.

#include <functional>
#include <string>
#include <vector>

#include "JovExEncode/codingprocess/EncodeJobInfo.h"
#include "JovExEncode/destination/OutputFilePath.h"
#include "JovExEncode/timelinesections/TimelineSections.h"
#include "JovExporter.h"
#include "RovaTimeLineFilePlayer.h"
#include "TeskDBEncoderSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ServerClient.h"
#include "platform/ui/Handle.h"
#include "platform/win/Records.h"

// One channel as the host described it.
struct ExportChannel {
  INT index = 0;
  std::wstring name;
  std::vector<RECT> masks;
};

struct ExportJobsRequest {
  CJovLog log;
  // The owner of every box.
  HWND page = nullptr;
  IRovaTimeLineFilePlayer* player = nullptr;
  platform::ComPtr<ITeskDBEncoderSetting> preset;
  // The checked channels, in ascending order, and every channel's ranges.
  std::vector<ExportChannel> channels;
  ChannelInOutLists inOuts;
  std::wstring annotationImagePath;
  const platform::ServerClient* jobLibrary = nullptr;
  std::wstring folder;
  std::wstring typedName;
  INT naming = kChannelNamingNone;
  OpticalDriveCheck checkOpticalDrive;
};

// The jobs in channel order and their output paths, the same order.
struct ExportJobPlan {
  EncodeJobList jobs;
  PlannedPaths outputs;
};

// Builds the jobs and their output paths; the first failure ends with its
// code and nothing planned is kept. No job may replace a file: its engine
// takes the next free name when the planned one is taken.
[[nodiscard]] HRESULT PlanExportJobs(const ExportJobsRequest& request, ExportJobPlan& plan);

enum class OverwriteAnswer { NothingExists, Replace, Keep };

// Asks once, at the first planned path that exists, whether to overwrite.
// Nothing is deleted: a job's engine replaces an old output only with its
// complete new file, so a failed export leaves every old file as it was.
OverwriteAnswer AskOverwrite(const PlannedPaths& outputs, const CJovLog& log, HWND page);

// After the user agreed: the jobs whose outputs exist now may replace them.
// A file that appears later under another job's name is kept.
void AllowReplacingExistingOutputs(const EncodeJobList& jobs);

struct ExportRun {
  // The host's encode log; may be null.
  IJovEncodeNotifyCallback* notify = nullptr;
  // Runs the progress dialog modally over the jobs and gives its result
  // value.
  std::function<INT(EncodeJobList jobs)> runProgress;
  std::function<void()> saveSettings;
  // The hand-off of one channel to the smart renderer, for its preset.
  std::function<HRESULT(INT channel, const std::wstring& outputPath)> smartRender;
};

// The whole export: E_FAIL when a job cannot be planned or the user keeps
// the existing files (nothing runs then); otherwise S_OK once the progress
// dialog has ended, whatever its result.
[[nodiscard]] HRESULT PrepareJobInfo(const ExportJobsRequest& request, const ExportRun& run);

// The smart renderer takes one channel: the first, with a warning when more
// are checked. No overwrite question. The end log has 0 only when the
// hand-off succeeded, else its code. S_OK unless no output path was made;
// a failed hand-off has told the user itself.
[[nodiscard]] HRESULT ExportWithSmartRenderer(const ExportJobsRequest& request, const ExportRun& run);

// E_FAIL when no destination folder is settled (resolveFolder gives the
// folder in request.folder); otherwise the smart-renderer export or the
// job run.
[[nodiscard]] HRESULT StartExport(ExportJobsRequest request, const ExportRun& run, bool smartRenderer,
                                  const std::function<HRESULT(std::wstring& folder)>& resolveFolder);
