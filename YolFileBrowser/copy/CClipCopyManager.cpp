#include "YolFileBrowser/copy/CClipCopyManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <thread>

#include "YolFileBrowser/copy/ClipCopyTexts.h"
#include "YolFileBrowser/copy/CopyBandwidthLimiter.h"
#include "YolFileBrowser/copy/CopyNameRules.h"
#include "YolFileBrowser/dialogs/CDlgProgressWithCancel.h"
#include "common/files/ChunkedFileCopy.h"
#include "common/files/FileAccess.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/smb/ShareCallStop.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

// The first estimate waits until more than five seconds have passed, as a rate taken from very
// little work would be unreliable.
constexpr DWORD kEstimateDelayMs = 5000;
// Later estimates are more than a second apart, however often progress is reported.
constexpr DWORD kEstimateIntervalMs = 1000;
constexpr std::size_t kMissingFilesNamed = 10;

// Joins the worker when the step ends, however it ends. A share call of the
// worker gives up once the user cancels, even while its server has stalled.
class WorkerThread {
 public:
  template <typename Body>
  WorkerThread(CDlgProgressWithCancel& dialog, Body body)
      : thread_([stop = dialog.CancelEvent(), body = std::move(body)] {
          const platform::smb::ShareCallStop shareCallsStop(stop);
          body();
        }) {}
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// A worker starts once its dialog shows, or gives up when the modal run
// ended without it showing.
void WaitUntilShown(CDlgProgressWithCancel& dialog, const std::atomic<bool>& modalEnded) {
  while (!dialog.IsShown() && !modalEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::optional<std::uint64_t> OpenFileSize(const std::wstring& path) {
  std::unique_ptr<ReadableFile> file;
  FileFacts facts;
  if (OpenReadableFile(path, file, facts) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(facts.size);
}

// Builds the name from local time, padded so that names sort by time. tm_year counts from 1900 and
// tm_mon from 0, so raw values 100 and 0 give 2000 and 01.
std::wstring DatedFolderName() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return platform::FormatWide(L"%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                              local.tm_hour, local.tm_min, local.tm_sec);
}

bool IsZero(const GUID& guid) { return guid == GUID{}; }

std::wstring SystemErrorText(int error) { return platform::Utf8ToWide(std::strerror(error)); }

}  // namespace

// What the copy worker and its progress routine share.
struct CClipCopyManager::COPY_CLIP_PARAM {
  // The fields up to limiter are filled by position in CopyClipsWithProgress, so their order here
  // must match the list there.
  CDlgProgressWithCancel& dialog;
  ULONG fileCount;
  std::uint64_t byteTotal;
  // Either destination itself or the dated folder inside it. Files go below this one, while
  // destination stays the boundary that clip folders may not leave.
  std::wstring targetFolder;
  std::wstring destination;
  ClipCopyResultList& results;
  // The settings are read on the UI thread, before the worker starts.
  INT existsAction;
  bool createClipFolder;
  INT bandwidthMbps;
  // Null when no bandwidth limit is set.
  std::unique_ptr<CopyBandwidthLimiter> limiter;
  DWORD startTime = 0;
  DWORD lastEstimate = 0;
  // Bytes of the files this run has finished; the file in progress is added on top by
  // UpdateCopyProgress.
  std::uint64_t completedBytes = 0;
  ULONG filesDone = 0;
  bool sequenceOverflow = false;
  // Written by the worker, like sequenceOverflow, without a lock, so the UI thread may read both
  // only after Join.
  HRESULT result = S_OK;
};

ClipsByImporter SeparateClipsByImporter(const std::vector<IYolClipInfo*>& clips) {
  ClipsByImporter groups;
  for (IYolClipInfo* clip : clips) {
    const GUID* importer = clip->GetImporterGuid();
    const GUID id = importer ? *importer : GUID{};
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& each) { return each->importerGuid == id; });
    if (group == groups.end())
      group = groups.insert(groups.end(), std::make_shared<CLIPS_IN_IMPORTER>(CLIPS_IN_IMPORTER{id, {}}));
    (*group)->clips.emplace_back(clip);
  }
  return groups;
}

// The size count and the copy both take their files from here, so they agree on what a clip
// consists of. A clip without IYolClipCopyInfo has no files, and null or empty paths are dropped.
std::vector<std::wstring> DistinctCopyPaths(IYolClipInfo* clip) {
  std::vector<std::wstring> paths;
  if (auto copyInfo = QueryAs<IYolClipCopyInfo>(clip))
    for (ULONG index = 0; index < copyInfo->GetCopyPathCount(); ++index)
      if (LPCWSTR path = copyInfo->GetCopyPath(index); path && *path) paths.emplace_back(path);
  // std::unique removes only neighbouring duplicates, so the sort has to come first.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

// An empty title counts as none. A project path ending in "Trip.xml" then gives "Trip".
std::wstring ClipFolderName(IYolClipInfo* clip) {
  const LPCWSTR title = clip->GetTitle();
  if (title && *title) return SanitiseCopyComponent(title);
  const LPCWSTR project = clip->GetProjectPath();
  return SanitiseCopyComponent(project ? TextOf(PathOf(project).stem()) : std::wstring());
}

CClipCopyManager::CClipCopyManager(QWidget* owner, IJovLogWriter* log, std::shared_ptr<CBrowserSetting> settings,
                                   VolumeProbe volumes)
    : owner_(owner), log_(log), settings_(std::move(settings)), volumes_(volumes) {}

// The second button, No, is the default, so pressing Enter declines. Callers go on only with
// IDYES.
int CClipCopyManager::Ask(const std::wstring& text) {
  return ShowCenteredMessageBox(platform::ui::HandleOf(owner_), text, ClipCopyString(kCopyStringConfirm),
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

void CClipCopyManager::Show(const std::wstring& text, UINT captionId, UINT icon) {
  ShowCenteredMessageBox(platform::ui::HandleOf(owner_), text, ClipCopyString(captionId), MB_OK | icon);
}

// The target folder is made before the importer questions, so it remains when the user then
// declines. On failure, results may already hold the clips reached so far.
HRESULT CClipCopyManager::CopyClips(const std::vector<IYolClipInfo*>& clips, const std::wstring& destination,
                                    const GUID& expectedImporter, ClipCopyResultList& results) {
  if (!DestinationFormatAccepted(destination)) return E_FAIL;

  // Decided once, so all clips of this copy land in the same dated folder.
  const std::wstring targetFolder =
      settings_->GetCopyCreateDateRootFolder() ? TextOf(PathOf(destination) / PathOf(DatedFolderName())) : destination;
  log_.Info(L"start copy clips, dest folder path : %s, bandwidth : %d Mbps", destination.c_str(),
            settings_->GetCopyLimitBandWidthMbps());
  if (const int error = MakeFolders(targetFolder)) {
    log_.Error(L"cannot get file attribute. folder : %s, err : %d", targetFolder.c_str(), error);
    Show(ClipCopyString(kCopyStringDestinationMissing), kCopyStringError, MB_ICONERROR);
    return E_FAIL;
  }

  log_.Info(L"Separate clips by importer");
  const ClipsByImporter groups = SeparateClipsByImporter(clips);
  // No further message here, since the user has just answered No.
  if (!ImportersConfirmed(groups, expectedImporter)) return E_ABORT;
  log_.Info(L"condition check ok");

  ULONG fileCount = 0;
  std::uint64_t byteTotal = 0;
  if (const HRESULT hr = CalculateNeedDiskSpace(clips.size(), groups, destination, fileCount, byteTotal); FAILED(hr))
    return hr;
  if (const HRESULT hr = CopyClipsWithProgress(fileCount, byteTotal, groups, targetFolder, destination, results);
      FAILED(hr))
    return hr;

  log_.Info(L"copy done");
  // Missing source files still end in S_OK; they only turn the final message into a warning, and
  // the caller finds them in results.
  const bool complete =
      std::all_of(results.begin(), results.end(), [](const auto& r) { return r->missingFiles.empty(); });
  Show(FinishedText(results), kCopyStringConfirm, complete ? MB_ICONINFORMATION : MB_ICONWARNING);
  return S_OK;
}

// A volume whose format cannot be read is let through with a log entry; only a format known to be
// unsuitable stops the copy.
bool CClipCopyManager::DestinationFormatAccepted(const std::wstring& destination) {
  const std::optional<std::wstring> format = volumes_.FileSystemName(PathOf(destination));
  if (!format) {
    log_.Warn(L"GetVolumeInformation() failed. unknwon disk format");
    return true;
  }
  // The names are compared in full, so "exFAT" passes. FAT32 cannot hold a file of 4 GiB or more.
  if (*format == L"FAT" || *format == L"FAT32") {
    log_.Warn(L"disk format : %s. File creation may fail with this disk format due to file size limitations.",
              format->c_str());
    Show(platform::FormatWide(L"The disk format specified as the output destination is not supported (%s)",
                              format->c_str()),
         kCopyStringError, MB_ICONERROR);
    return false;
  }
  log_.Info(L"disk format : %s", format->c_str());
  return true;
}

// Asks once per group that differs from the expected importer, then once more if the groups are
// mixed. Expecting A with groups A, B and C means two mismatch questions and one about mixing; the
// first No ends it.
bool CClipCopyManager::ImportersConfirmed(const ClipsByImporter& groups, const GUID& expectedImporter) {
  if (!IsZero(expectedImporter)) {
    for (const auto& group : groups) {
      if (group->importerGuid == expectedImporter) continue;
      log_.Info(L"confirm importer guid not match");
      if (Ask(ClipCopyString(kCopyStringImporterMismatch)) != IDYES) {
        log_.Info(L"operation cancelled");
        return false;
      }
    }
  }
  if (groups.size() >= 2) {
    log_.Info(L"somc importers clips are mixed");
    if (Ask(ClipCopyString(kCopyStringMixedImporters)) != IDYES) {
      log_.Info(L"operation cancelled");
      return false;
    }
  }
  return true;
}

HRESULT CClipCopyManager::CalculateNeedDiskSpace(std::size_t clipCount, const ClipsByImporter& groups,
                                                 const std::wstring& destination, ULONG& fileCount,
                                                 std::uint64_t& byteTotal) {
  log_.Info(L"Calculate need disk space");
  fileCount = 0;
  byteTotal = 0;
  CDlgProgressWithCancel dialog(log_.Get(), owner_, ClipCopyString(kCopyStringSizeCaption),
                                ClipCopyString(kCopyStringSizeHeading), ClipCopyString(kCopyStringSourceLabel),
                                ClipCopyString(kCopyStringSizeLabel), std::wstring(),
                                ClipCopyString(kCopyStringAbortQuestion));
  std::atomic<bool> modalEnded = false;
  WorkerThread worker(dialog, [&] { CalcFileSizeThread(dialog, clipCount, groups, fileCount, byteTotal, modalEnded); });
  dialog.DoModal();
  modalEnded = true;

  if (dialog.IsCancelled()) {
    log_.Info(L"operation cancelled");
    Show(ClipCopyString(kCopyStringCancelled), kCopyStringConfirm, MB_ICONWARNING);
    worker.Join();
    return E_ABORT;
  }
  const std::optional<std::uint64_t> available = volumes_.AvailableBytes(PathOf(destination));
  if (!available) {
    log_.Error(L"cannot get disk free space : %s", destination.c_str());
    Show(ClipCopyString(kCopyStringFreeSpaceUnknown), kCopyStringError, MB_ICONERROR);
    worker.Join();
    return E_FAIL;
  }
  worker.Join();
  log_.Info(L"check disk free space : need %I64d byte, free %I64d byte", static_cast<LONGLONG>(byteTotal),
            static_cast<LONGLONG>(*available));
  if (*available < byteTotal) {
    log_.Error(L"cannot copy, need more disk free space");
    Show(platform::FormatWide(L"Insufficient free space on the destination disk\n%s required (current free space: %s)",
                              FormatCopyByteSize(byteTotal).c_str(), FormatCopyByteSize(*available).c_str()),
         kCopyStringConfirm, MB_ICONERROR);
    return E_FAIL;
  }
  return S_OK;
}

void CClipCopyManager::CalcFileSizeThread(CDlgProgressWithCancel& dialog, std::size_t clipCount,
                                          const ClipsByImporter& groups, ULONG& fileCount, std::uint64_t& byteTotal,
                                          const std::atomic<bool>& modalEnded) {
  platform::SetCurrentThreadName(L"CalcFileSizeThread");
  WaitUntilShown(dialog, modalEnded);
  dialog.SetTimeRemainingText(ClipCopyString(kCopyStringCalculating));
  const DWORD start = platform::GetTickCount();
  DWORD lastEstimate = start;
  std::size_t clipIndex = 0;
  for (const auto& group : groups) {
    for (const auto& clip : group->clips) {
      if (dialog.IsCancelled()) break;
      fileCount += GetClipFileSizes(dialog, clip.Get(), byteTotal);
      // Clips done, not counting this one.
      const std::size_t clipsDone = clipIndex++;
      if (clipsDone == 0) continue;
      const DWORD now = platform::GetTickCount();
      const DWORD elapsed = now - start;
      if (elapsed > kEstimateDelayMs && now - lastEstimate > kEstimateIntervalMs) {
        lastEstimate = now;
        const std::uint64_t whole = static_cast<std::uint64_t>(clipCount) * elapsed / clipsDone;
        dialog.SetTimeRemainingText(FormatRemainingTime(whole > elapsed ? whole - elapsed : 0));
      }
      dialog.SetOverallProgress(static_cast<INT>(clipsDone * kProgressRange / clipCount));
    }
  }
  platform::ui::PostMessage(dialog.Handle(), WM_PROGRESS_END, 0, 0);
}

ULONG CClipCopyManager::GetClipFileSizes(CDlgProgressWithCancel& dialog, IYolClipInfo* clip, std::uint64_t& byteTotal) {
  const std::vector<std::wstring> paths = DistinctCopyPaths(clip);
  for (const std::wstring& path : paths) AddFileSize(dialog, path, byteTotal);
  return static_cast<ULONG>(paths.size());
}

void CClipCopyManager::AddFileSize(CDlgProgressWithCancel& dialog, const std::wstring& path, std::uint64_t& byteTotal) {
  dialog.SetSourceText(path);
  if (const std::optional<std::uint64_t> size = OpenFileSize(path)) {
    byteTotal += *size;
    dialog.SetDestinationText(FormatCopyByteSize(byteTotal));
  } else {
    log_.Error(L"cannot open file : %s", path.c_str());
  }
}

HRESULT CClipCopyManager::CopyClipsWithProgress(ULONG fileCount, std::uint64_t byteTotal, const ClipsByImporter& groups,
                                                const std::wstring& targetFolder, const std::wstring& destination,
                                                ClipCopyResultList& results) {
  log_.Info(L"Copy clips");
  CDlgProgressWithCancel dialog(
      log_.Get(), owner_, ClipCopyString(kCopyStringCopyCaption), ClipCopyString(kCopyStringCopyHeading),
      ClipCopyString(kCopyStringSourceLabel), ClipCopyString(kCopyStringDestinationLabel),
      ClipCopyString(kCopyStringRemainingFilesLabel), ClipCopyString(kCopyStringAbortQuestion));
  COPY_CLIP_PARAM run{dialog,
                      fileCount,
                      byteTotal,
                      targetFolder,
                      destination,
                      results,
                      settings_->GetCopyAlreadyExistsAction(),
                      settings_->GetCopyCreateClipFolder() != 0,
                      settings_->GetCopyLimitBandWidthMbps(),
                      nullptr};
  std::atomic<bool> modalEnded = false;
  WorkerThread worker(dialog, [&] {
    platform::SetCurrentThreadName(L"CopyFileThread");
    log_.Info(L"Copy file thread start");
    WaitUntilShown(dialog, modalEnded);
    run.result = CopyAllClips(run, groups);
    platform::ui::PostMessage(dialog.Handle(), WM_PROGRESS_END, 0, 0);
  });
  dialog.DoModal();
  modalEnded = true;

  if (dialog.IsCancelled()) {
    log_.Info(L"operation cancelled");
    Show(ClipCopyString(kCopyStringCancelled), kCopyStringConfirm, MB_ICONWARNING);
    worker.Join();
    return E_ABORT;
  }
  worker.Join();
  if (FAILED(run.result)) {
    log_.Error(L"copy error");
    Show(ClipCopyString(run.sequenceOverflow ? kCopyStringSequenceOverflow : kCopyStringCopyFailed), kCopyStringError,
         MB_ICONERROR);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CClipCopyManager::CopyAllClips(COPY_CLIP_PARAM& run, const ClipsByImporter& groups) {
  run.dialog.SetTimeRemainingText(ClipCopyString(kCopyStringCalculating));
  run.startTime = platform::GetTickCount();
  run.lastEstimate = run.startTime;
  if (run.bandwidthMbps > 0)
    run.limiter = std::make_unique<CopyBandwidthLimiter>(
        run.bandwidthMbps, [] { return platform::GetTickCount(); },
        [](DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  for (const auto& group : groups) {
    if (run.dialog.IsCancelled()) return E_ABORT;
    for (const auto& clip : group->clips)
      if (const HRESULT hr = CopyClipFiles(run, clip.Get()); FAILED(hr)) return hr;
  }
  log_.Info(L"copy succeeded");
  return S_OK;
}

HRESULT CClipCopyManager::CopyClipFiles(COPY_CLIP_PARAM& run, IYolClipInfo* clip) {
  std::wstring clipFolder = run.targetFolder;
  if (run.createClipFolder) {
    if (const std::wstring name = ClipFolderName(clip); !name.empty())
      clipFolder = TextOf(PathOf(run.targetFolder) / PathOf(name));
  }
  if (const int error = MakeFolders(clipFolder)) {
    log_.Error(L"cannot get file attribute. folder : %s, err : %d", clipFolder.c_str(), error);
    return E_FAIL;
  }
  // A folder of that name may be a link that leads out of the destination.
  if (!ResolvesUnder(PathOf(clipFolder), PathOf(run.destination))) {
    log_.Error(L"clip folder outside the destination : %s", clipFolder.c_str());
    return E_FAIL;
  }
  auto result = std::make_shared<CLIP_COPY_RESULT>();
  result->clip = ComPtr<IYolClipInfo>(clip);
  result->clipFolder = clipFolder;
  run.results.push_back(result);

  for (const std::wstring& source : DistinctCopyPaths(clip)) {
    if (run.dialog.IsCancelled()) {
      log_.Info(L"cancel detected");
      return E_FAIL;
    }
    if (const HRESULT hr = CopyOneFile(run, source, clipFolder, *result); FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CClipCopyManager::CopyOneFile(COPY_CLIP_PARAM& run, const std::wstring& source, const std::wstring& clipFolder,
                                      CLIP_COPY_RESULT& result) {
  FileFacts sourceFacts;
  if (PathFacts(source, sourceFacts) != 0) {
    log_.Warn(L"source file couldn't be found : %s", source.c_str());
    result.missingFiles.push_back(source);
    return S_OK;
  }
  const std::wstring fileName = SanitiseCopyComponent(TextOf(PathOf(source).filename()));
  std::filesystem::path target = PathOf(clipFolder) / PathOf(fileName);
  bool replace = false;
  if (NameTaken(TextOf(target))) {
    if (run.existsAction == 1) {
      log_.Info(L"The destination file already exists. so the file is skipped : %s", TextOf(target).c_str());
      result.copiedFiles[source] = TextOf(target);
      return S_OK;
    }
    if (run.existsAction == 2) {
      log_.Info(L"The destination file already exists. so the file is overwritten");
      replace = true;
    } else {
      // 0, and any stored value the copy does not know, numbers the name.
      const std::optional<std::filesystem::path> free = MakeSequentialFileName(PathOf(clipFolder), fileName);
      if (!free) {
        log_.Error(L"file copy failed - file name sequence overflow");
        run.sequenceOverflow = true;
        return E_FAIL;
      }
      target = *free;
      log_.Info(L"The destination file already exists. so sequentially numbered file name is generated : %s",
                TextOf(target.filename()).c_str());
    }
  }

  run.dialog.SetSourceText(source);
  run.dialog.SetDestinationText(clipFolder);
  run.dialog.SetOthersText(platform::FormatWide(L"%d", static_cast<INT>(run.fileCount - run.filesDone)));
  log_.Info(L"  copy - src : %s, dst : %s", source.c_str(), TextOf(target).c_str());

  ChunkedCopyOptions options;
  options.replaceExisting = replace;
  if (run.limiter) options.chunkBytes = CopyBandwidthLimiter::ChunkBytes(run.bandwidthMbps);
  const int failure = CopyFileInChunks(
      PathOf(source), target, options,
      [&](std::uint64_t transferred, std::uint64_t size) { return CopyProgressRoutine(run, transferred, size); });
  if (failure != 0) {
    log_.Error(L"  copy failed. error code : %d (%s)", failure, SystemErrorText(failure).c_str());
    return E_FAIL;
  }
  log_.Debug(L"  copy succeeded");
  const std::optional<std::uint64_t> copied = OpenFileSize(TextOf(target));
  if (!copied) {
    log_.Error(L"cannot open file : %s", TextOf(target).c_str());
    return E_FAIL;
  }
  run.completedBytes += *copied;
  ++run.filesDone;
  result.copiedFiles[source] = TextOf(target);
  return S_OK;
}

bool CClipCopyManager::CopyProgressRoutine(COPY_CLIP_PARAM& run, std::uint64_t transferred, std::uint64_t size) {
  if (run.dialog.IsCancelled()) return false;
  if (run.limiter) run.limiter->OnProgress(transferred, size);
  if (run.dialog.IsCancelled()) return false;
  UpdateCopyProgress(run, transferred, size);
  return true;
}

void CClipCopyManager::UpdateCopyProgress(COPY_CLIP_PARAM& run, std::uint64_t transferred, std::uint64_t size) {
  const std::uint64_t copied = run.completedBytes + transferred;
  const DWORD now = platform::GetTickCount();
  const DWORD elapsed = now - run.startTime;
  if (elapsed > kEstimateDelayMs && now - run.lastEstimate > kEstimateIntervalMs && copied != 0) {
    run.lastEstimate = now;
    const std::uint64_t whole = static_cast<std::uint64_t>(elapsed) * run.byteTotal / copied;
    run.dialog.SetTimeRemainingText(FormatRemainingTime(whole > elapsed ? whole - elapsed : 0));
  }
  if (run.byteTotal != 0)
    run.dialog.SetOverallProgress(static_cast<INT>(std::min(copied, run.byteTotal) * kProgressRange / run.byteTotal));
  if (size != 0) run.dialog.SetCurrentProgress(static_cast<INT>(transferred * kProgressRange / size));
}

std::wstring CClipCopyManager::FinishedText(const ClipCopyResultList& results) const {
  std::wstring text = ClipCopyString(kCopyStringFinished);
  std::vector<std::wstring> missing;
  for (const auto& result : results)
    missing.insert(missing.end(), result->missingFiles.begin(), result->missingFiles.end());
  if (missing.empty()) return text;
  text += L"\n\n" + ClipCopyString(kCopyStringMissingSources);
  // Keeps the message box to a readable size: of 12 missing files ten are named, followed by "and
  // 2 more".
  for (std::size_t index = 0; index < missing.size() && index < kMissingFilesNamed; ++index)
    text += L"\n" + missing[index];
  if (missing.size() > kMissingFilesNamed)
    text += L"\n" + platform::FormatWide(L"and %d more", static_cast<INT>(missing.size() - kMissingFilesNamed));
  return text;
}
