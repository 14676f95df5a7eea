/*
 * Turns the checked channels into jobs with output paths and runs them, or hands a single channel
 * to the smart renderer. StartExport is the way in: it settles the folder, which both branches
 * need to build their paths. PrepareJobInfo then plans all jobs, asks about existing files, and
 * runs the jobs between the host's start and end log entries. The run, the settings and the host's
 * log are reached through ExportRun, whose members may be empty.
 */
#include "JovExEncode/exportjob/ExportJobs.h"

#include "JovExEncode/exportjob/ChannelJobs.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "common/files/FileAccess.h"
#include "common/log/UrlForLog.h"
#include "common/ui/CenteredMessageBox.h"

namespace {

std::wstring PresetExtension(ITeskDBEncoderSetting& preset) {
  // The container number and record are fetched only because the call delivers them along with the
  // extension. A failure or a null extension gives an empty text.
  INT container = 0;
  void* record = nullptr;
  LPCWSTR extension = nullptr;
  return SUCCEEDED(preset.GetContainerParam(&container, &record, &extension)) && extension ? extension : L"";
}

// The host's encode log is a record beside the export: one it cannot write
// does not stop the export.
void LogNotifyFailure(const CJovLog& log, const wchar_t* which, HRESULT written) {
  if (FAILED(written)) log.Warn(L"the encode %s log could not be written (0x%08X)", which, static_cast<UINT>(written));
}

}  // namespace

HRESULT PlanExportJobs(const ExportJobsRequest& request, ExportJobPlan& plan) {
  const CJovLog& log = request.log;
  if (!request.preset) return E_POINTER;
  // Filled as a local and moved out at the end, so a failure on a later channel leaves the
  // caller's plan as it was.
  ExportJobPlan planned;
  for (const ExportChannel& channel : request.channels) {
    log.Info(L"PrepareJobInfo()");
    ChannelJobRequest build;
    build.player = request.player;
    build.channel = channel.index;
    // The sign is tested before the cast, which would turn -1 into a huge number. An index without
    // a list, such as 2 with two lists, leaves the ranges empty, and BuildChannelJobs answers that
    // with E_FAIL.
    if (channel.index >= 0 && static_cast<size_t>(channel.index) < request.inOuts.size())
      build.ranges = request.inOuts[static_cast<size_t>(channel.index)];
    build.masks = channel.masks;
    build.annotationImagePath = request.annotationImagePath;
    build.jobLibrary = request.jobLibrary;
    build.log = log;
    build.page = request.page;
    ChannelJobs jobs;
    HRESULT hr = BuildChannelJobs(build, jobs);
    if (FAILED(hr)) return hr;

    LPCWSTR name = nullptr;
    if (FAILED(request.preset->GetName(&name)) || !name) name = L"";
    INT table = -1;
    INT id = -1;
    (void)request.preset->GetEncoderTable(&table, &id);  // refuses only null pointers
    for (const auto& job : jobs) job->SetEncoder(table, id);
    log.Info(L"### encoder : %s - table : %d, id : %d", name, table, id);

    const OutputPathRequest output{request.folder,
                                   request.typedName,
                                   PresetExtension(*request.preset),
                                   {channel.index, channel.name},
                                   request.naming};
    for (const auto& job : jobs) {
      std::wstring path;
      // The same outputs list is carried through all channels, and AskOverwrite later checks
      // exactly that list.
      hr = MakeOutputFilePath(output, planned.outputs, log, request.page, request.checkOpticalDrive, path);
      if (FAILED(hr)) return hr;
      // A path too long for the job is not registered as an empty one.
      hr = job->SetDestination(path.c_str(), 0);
      if (FAILED(hr)) {
        log.Error(L"the output path does not fit the job : %s", PathForLog(path.c_str()).c_str());
        return hr;
      }
      auto info = std::make_shared<ENCODE_JOB_INFO>();
      info->job = job;
      planned.jobs.push_back(std::move(info));
    }
  }
  plan = std::move(planned);
  return S_OK;
}

OverwriteAnswer AskOverwrite(const PlannedPaths& outputs, const CJovLog& log, HWND page) {
  for (const std::wstring& path : outputs) {
    // The first taken path brings up the question, and its answer stands for all outputs: with
    // three paths of which two exist, the user is asked once.
    if (!NameTaken(path)) continue;
    const std::wstring question = LoadExEncodeString(kExStringOverwriteQuestion);
    log.Info(L"%s", question.c_str());
    const int answer = ShowCenteredMessageBox(page, question, LoadExEncodeString(kExStringConfirm),
                                              MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
    // No is the default button, and any answer but Yes keeps the files.
    if (answer == IDYES) return OverwriteAnswer::Replace;
    log.Info(L"export cancelled");
    return OverwriteAnswer::Keep;
  }
  return OverwriteAnswer::NothingExists;
}

void AllowReplacingExistingOutputs(const EncodeJobList& jobs) {
  for (const auto& info : jobs) {
    // Existence is looked up per job, so a job whose file is not there keeps the overwrite flag 0
    // it was planned with.
    LPCWSTR path = nullptr;
    INT overwrite = 0;
    if (!info || !info->job || FAILED(info->job->GetDestination(&path, &overwrite)) || !path || !NameTaken(path))
      continue;
    // Copied first, because path may point into the very text that SetDestination replaces.
    const std::wstring existing = path;
    (void)info->job->SetDestination(existing.c_str(), 1);  // the path the job took before
  }
}

HRESULT PrepareJobInfo(const ExportJobsRequest& request, const ExportRun& run) {
  ExportJobPlan plan;
  const HRESULT hr = PlanExportJobs(request, plan);
  if (FAILED(hr)) return hr;
  const OverwriteAnswer answer = AskOverwrite(plan.outputs, request.log, request.page);
  // Leaves before the start log, the run and the saving of settings, so a declined export changes
  // none of them.
  if (answer == OverwriteAnswer::Keep) return E_FAIL;
  if (answer == OverwriteAnswer::Replace) AllowReplacingExistingOutputs(plan.jobs);

  RECORD_LOG_ID* record = nullptr;
  if (run.notify) {
    std::vector<std::int32_t> indexes;
    for (const ExportChannel& channel : request.channels) indexes.push_back(channel.index);
    LogNotifyFailure(
        request.log, L"start",
        run.notify->WriteEncodeStartLog(static_cast<std::int32_t>(indexes.size()), indexes.data(), &record));
  }
  // The run's result goes only into the end log; this method returns S_OK even when the run
  // reports an error. Without a runner the result counts as 0.
  const INT result = run.runProgress ? run.runProgress(plan.jobs) : 0;
  if (run.saveSettings) run.saveSettings();
  // record can be set only through run.notify, so the callback needs no second test here.
  if (record) LogNotifyFailure(request.log, L"end", run.notify->WriteEncodeEndLog(record, result));
  return S_OK;
}

HRESULT ExportWithSmartRenderer(const ExportJobsRequest& request, const ExportRun& run) {
  const CJovLog& log = request.log;
  // The empty list has to be refused before front() is called below, which is undefined on an
  // empty vector.
  if (request.channels.empty() || !request.preset) return E_INVALIDARG;
  if (request.channels.size() > 1) log.Warn(L"TMSR supports only one channel. so some channels are ignored.");
  const ExportChannel& channel = request.channels.front();
  // Only one channel is written, so the request's naming of several channels' files is not
  // applied.
  const OutputPathRequest output{request.folder,
                                 request.typedName,
                                 PresetExtension(*request.preset),
                                 {channel.index, channel.name},
                                 kChannelNamingNone};
  PlannedPaths planned;
  std::wstring path;
  const HRESULT made = MakeOutputFilePath(output, planned, log, request.page, request.checkOpticalDrive, path);
  if (FAILED(made)) return made;
  // The hand-over comes before the start log, and its failure does not end the method: the code is
  // kept for the end log, where any success is written as 0.
  const HRESULT handedOff = run.smartRender ? run.smartRender(channel.index, path) : E_NOTIMPL;

  RECORD_LOG_ID* record = nullptr;
  if (run.notify) {
    const std::int32_t index = channel.index;
    LogNotifyFailure(log, L"start", run.notify->WriteEncodeStartLog(1, &index, &record));
  }
  if (run.saveSettings) run.saveSettings();
  if (record)
    LogNotifyFailure(log, L"end", run.notify->WriteEncodeEndLog(record, SUCCEEDED(handedOff) ? 0 : handedOff));
  return S_OK;
}

// The request is taken by value so that the resolved folder can be written into it without
// changing the caller's copy. An empty resolver or a failing one gives E_FAIL before any job is
// planned.
HRESULT StartExport(ExportJobsRequest request, const ExportRun& run, bool smartRenderer,
                    const std::function<HRESULT(std::wstring& folder)>& resolveFolder) {
  request.log.Info(L"StartExport()");
  if (!resolveFolder || FAILED(resolveFolder(request.folder))) return E_FAIL;
  return smartRenderer ? ExportWithSmartRenderer(request, run) : PrepareJobInfo(request, run);
}
