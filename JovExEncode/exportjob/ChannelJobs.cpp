/*
 * Walks the channel's ranges and, within each, the files of its track, and collects the overlaps
 * as sources of a single job description. A source gets its section, channel map, crop and
 * composites before it is added to the job. The caller's list is touched only at the very end, so
 * a failure leaves it as it was. A file whose reader or source object cannot be had is skipped,
 * whereas a failed section or composite ends the whole build.
 */
#include "JovExEncode/exportjob/ChannelJobs.h"

#include "JovExEncode/exportjob/JobComposites.h"
#include "JovExEncode/exportjob/JobSourceSection.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "RovaVideoInfo.h"
#include "common/log/UrlForLog.h"
#include "common/ui/CenteredMessageBox.h"

namespace {

[[nodiscard]] HRESULT CreateJob(const ChannelJobRequest& request, platform::ComPtr<ITeskDBRegisterJobInfo>& job) {
  // This starting value makes a null or unloaded library fail the same way as a factory without
  // the interface.
  HRESULT result = E_NOINTERFACE;
  if (request.jobLibrary && request.jobLibrary->IsLoaded())
    result = request.jobLibrary->CreateInstance(job.ReleaseAndGetAddressOf());
  // Success without an object is turned into a failure, so the caller can use job without testing
  // it.
  if (SUCCEEDED(result) && !job) result = E_NOINTERFACE;
  if (FAILED(result)) {
    const std::wstring text = LoadExEncodeString(kExStringJobInterfaceMissing);
    request.log.Error(L"%s", text.c_str());
    ShowCenteredMessageBox(request.page, text, LoadExEncodeString(kExStringError), MB_OK | MB_ICONERROR);
  }
  return result;
}

// The file name without folder and extension.
std::wstring FileTitle(const std::wstring& path) {
  // The folder goes first, so that a dot in its name is not taken for an extension: "C:\v1.2\clip"
  // gives "clip". Only the last extension is cut: "a.b.mp4" gives "a.b", and ".mp4" gives an empty
  // title.
  const size_t slash = path.find_last_of(L"/\\");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  return name;
}

// The picture the file's frames come in; empty without video.
SIZE PictureOf(IRovaFileReader& reader) {
  platform::ComPtr<IRovaVideoInfo> format;
  if (FAILED(reader.GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return SIZE{0, 0};
  return SIZE{format->GetWidth(), format->GetHeight()};
}

[[nodiscard]] HRESULT AddComposites(const ChannelJobRequest& request, ITeskDBRegisterSourceInfo& source,
                                    IRovaFileReader& reader, const FileSpan& span) {
  HRESULT result = AddMaskComposites(source, request.masks, PictureOf(reader));
  if (FAILED(result)) return result;
  result = AddAnnotationComposite(source, request.annotationImagePath);
  if (FAILED(result)) return result;
  result = AddTimedOverlay(source, reader, span.first, span.end, request.log);
  // Other success codes are folded into S_OK.
  return FAILED(result) ? result : S_OK;
}

}  // namespace

HRESULT BuildChannelJobs(const ChannelJobRequest& request, ChannelJobs& jobs) {
  const CJovLog& log = request.log;
  IRovaTimeLineFilePlayer& player = *request.player;
  const std::optional<TimelineRate> rate = TimelineFrameRate(player);
  INT fileCount = 0;
  // An unreadable count becomes zero files; each range then finds nothing and the build ends in
  // E_FAIL.
  if (FAILED(player.GetFileCount(request.channel, &fileCount))) fileCount = 0;
  if (!rate) {
    log.Error(L"the timeline has no frame rate");
    return E_FAIL;
  }
  if (request.ranges.empty()) {
    log.Warn(L"no in/out section in track");
    return E_FAIL;
  }
  const INT threeDMode = player.Get3DMode(request.channel);

  platform::ComPtr<ITeskDBRegisterJobInfo> job;
  std::wstring jobName;
  // Counts over all ranges, while covered starts afresh for each. A first range over two files and
  // a second over one of them give three sources in one job.
  int added = 0;
  for (const _JOV_IN_OUT_INFO& range : request.ranges) {
    log.Info(L"timeline in/out section - in : %d, out : %d", range.in, range.out);
    bool covered = false;
    for (INT file = 0; file < fileCount; ++file) {
      // Made at the first file and reused for all ranges, so a track without files never brings up
      // the error box for a missing job library.
      if (!job) {
        const HRESULT created = CreateJob(request, job);
        if (FAILED(created)) return created;
      }
      INT fileStart = 0;
      INT fileEnd = 0;
      platform::ComPtr<IRovaFileReader> reader;
      if (FAILED(player.GetFileInfo(request.channel, file, &fileStart, &fileEnd, reader.ReleaseAndGetAddressOf(),
                                    nullptr)) ||
          !reader)
        continue;
      platform::ComPtr<ITeskDBRegisterSourceInfo> source;
      if (FAILED(job->CreateSourceInfo(source.ReleaseAndGetAddressOf())) || !source) continue;

      FileSpan span;
      const HRESULT section = AddSourceSection(*source, *reader, fileStart, fileEnd, *rate, range, log, span);
      if (FAILED(section)) return section;
      // Any other success code means that the file adds nothing to this range; the source object
      // is dropped without reaching the job.
      if (section != kSourceSectionAdded) continue;
      covered = true;
      const LPCWSTR sourcePath = source->GetFilePath();
      const std::wstring path = sourcePath ? sourcePath : L"";
      ApplyAudioChannelMapping(*source, *reader);
      ApplyCrop(*source, *reader, threeDMode);
      const HRESULT composed = AddComposites(request, *source, *reader, span);
      if (FAILED(composed)) return composed;

      HRESULT hr = job->AddSourceInfo(source.Get());
      if (FAILED(hr)) return hr;
      ++added;
      log.Info(L"add source - file : %s", PathForLog(path.c_str()).c_str());
      // The first source with a usable title names the job, and later ones do not rename it. While
      // the title is empty the job is called "Untitled Job" and the next source gets a try.
      if (jobName.empty()) jobName = FileTitle(path);
      hr = job->SetName(jobName.empty() ? L"Untitled Job" : jobName.c_str());
      if (FAILED(hr)) return hr;
      log.Info(L"job name - %s", job->GetName());
    }
    if (!covered) log.Warn(L"not found in/out section in all files - in : %d, out : %d", range.in, range.out);
  }
  if (added == 0) {
    log.Warn(L"no in/out section in track");
    return E_FAIL;
  }
  jobs.push_back(std::move(job));
  return S_OK;
}
