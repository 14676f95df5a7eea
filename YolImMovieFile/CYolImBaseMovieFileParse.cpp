// The parse of new and changed files: the reader engine opens each on a
// worker thread, which may already hold the next file while the check
// thread waits for one up to its time limit, and the outcome is entered into
// the check result.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <system_error>

#include "RovaReader.h"
#include "YolImMovieFile/CYolImBaseMovieFile.h"
#include "common/files/FileAccess.h"
#include "common/log/RovaLoggerHelper.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/smb/ShareCallStop.h"

namespace {

constexpr DWORD kRaisedKeyStep = 4096;
// The product restricts the formats it imports to H.264 and HEVC in MP4 and
// MPEG transport streams.
constexpr INT kFeatureLimitReaderFormats = 15;
constexpr UINT kAllowedVideoFormats[] = {RovaVideo_H264, RovaVideo_Hevc};
constexpr UINT kAllowedContainerFormats[] = {RovaContainer_Mp4, RovaContainer_MpegTs};

std::wstring ProjectPathOf(IYolClipInfo* clip) {
  const wchar_t* path = clip->GetProjectPath();
  return path ? path : L"";
}

// S_OK when either record lacks the face.
template <typename Face>
[[nodiscard]] HRESULT CopyUserFace(IYolClipInfo* from, IYolClipInfo* to) {
  platform::ComPtr<Face> source;
  platform::ComPtr<Face> destination;
  if (SUCCEEDED(from->QueryInterface(platform::IidOf<Face>(), source.ReleaseAndGetVoidAddress())) &&
      SUCCEEDED(to->QueryInterface(platform::IidOf<Face>(), destination.ReleaseAndGetVoidAddress())) && source &&
      destination)
    return source->CopyTo(destination.Get());
  return S_OK;
}

}  // namespace

// Shared by the check thread and the worker, so that a worker given up on
// still has its arguments and result slot until it ends.
struct CYolImBaseMovieFile::ParseJob {
  MovieClipOrigin origin;
  std::wstring path;
  DWORD checkSum = 0;
  LONGLONG fileSize = 0;
  bool changed = false;
  MovieReaderSettings reader;
  bool limitFormats = false;
  // Set when the parse is given up on; the reader's open ends soon after.
  platform::Event cancel{platform::Event::ResetMode::Manual};
  // Set by the worker after it wrote result.
  platform::Event done{platform::Event::ResetMode::Manual};
  HRESULT result = E_FAIL;
  // Under the list lock: nothing the worker does may reach the lists.
  bool abandoned = false;
};

HRESULT CYolImBaseMovieFile::StartParse(IYolWatchFolderSetting* folder, const std::wstring& path, DWORD checkSum,
                                        LONGLONG fileSize, bool changed) {
  ReapParseWorkers(false);
  auto job = std::make_shared<ParseJob>();
  const wchar_t* presetName = folder->GetCatalogName();
  const GUID* presetId = folder->GetCatalogGuid();
  job->origin = {presetName ? presetName : L"",
                 presetId ? *presetId : GUID{},
                 folder->GetCatalogInfoManager(),
                 name_,
                 id_,
                 log_.Get()};
  job->path = path;
  job->checkSum = checkSum;
  job->fileSize = fileSize;
  job->changed = changed;
  job->reader = reader_;
  job->limitFormats = product_ && product_->IsFeatureEnabled(kFeatureLimitReaderFormats) != FALSE;
  if (!PostParse(job)) return E_FAIL;
  parses_.push_back(std::move(job));
  return S_OK;
}

bool CYolImBaseMovieFile::PostParse(const std::shared_ptr<ParseJob>& job) {
  if (!readerThread_) {
    try {
      readerThread_ = std::make_unique<CParseWorkerThread>(L"MovieFileReader");
    } catch (const std::system_error&) {
      log_.Warn(L"[%s] file reader thread could not be started : %s", name_.c_str(),
                PathForLog(job->path.c_str()).c_str());
      return false;
    }
  }
  readerThread_->Post([this, job] { FileReaderThread(job); });
  return true;
}

void CYolImBaseMovieFile::CollectParses(std::size_t leftRunning) {
  while (parses_.size() > leftRunning)
    if (FinishParse() == S_OK) NotifyUpdateWhenDue();
}

HRESULT CYolImBaseMovieFile::FinishParse() {
  const std::shared_ptr<ParseJob> job = parses_.front();
  platform::Event* const waitFor[] = {&job->done, checkThread_.StopEvent()};
  platform::WaitForMultipleEvents(waitFor, false, ParseTimeLimit(job->fileSize));

  if (Stopping()) {
    AbandonParses();
    log_.Info(L"[%s] file parse cancelled", name_.c_str());
    return E_ABORT;
  }
  // The worker begins nothing more until it is known whether this parse
  // holds it.
  const std::size_t notBegun = job->done.Wait(0) == WAIT_OBJECT_0 ? 0 : readerThread_->DropWaiting();
  const bool finished = job->done.Wait(0) == WAIT_OBJECT_0;
  // The next parse gets a thread of its own.
  if (!finished) AbandonParse(job);
  parses_.pop_front();
  HRESULT hr = S_OK;
  if (finished) {
    if (SUCCEEDED(job->result))
      log_.Info(L"[%s] file parse succeeded", name_.c_str());
    else
      log_.Warn(L"[%s] file parse failed %08x", name_.c_str(), static_cast<unsigned>(job->result));
    hr = job->result;
  } else {
    log_.Warn(L"[%s] file parse timeout", name_.c_str());
    hr = EnterTimedOutFile(*job);
  }
  // After the record of the file before them, so that the clips are entered
  // in the order of the walk. A worker starved for the whole time limit may
  // not have begun this parse either: it was dropped with the others and is
  // entered as out of time.
  RepostParses(std::min(notBegun, parses_.size()));
  return hr;
}

void CYolImBaseMovieFile::AbandonParse(const std::shared_ptr<ParseJob>& job) {
  {
    CAutoLock held(&listLock_);
    job->abandoned = true;
  }
  job->cancel.Set();
  abandoned_.push_back({job, std::move(readerThread_)});
}

void CYolImBaseMovieFile::AbandonParses() {
  if (parses_.empty()) return;
  const std::size_t notBegun = readerThread_->DropWaiting();
  // The worker runs them in turn: of those that began, only the last may
  // still run.
  const std::size_t begun = parses_.size() - notBegun;
  if (begun != 0 && parses_[begun - 1]->done.Wait(0) != WAIT_OBJECT_0) AbandonParse(parses_[begun - 1]);
  parses_.clear();
}

void CYolImBaseMovieFile::RepostParses(std::size_t notBegun) {
  for (std::size_t i = parses_.size() - notBegun; i < parses_.size(); ++i) {
    if (PostParse(parses_[i])) continue;
    // Without a worker neither this file nor any after it is parsed.
    parses_.erase(parses_.begin() + static_cast<std::ptrdiff_t>(i), parses_.end());
    return;
  }
}

void CYolImBaseMovieFile::ReapParseWorkers(bool wait) {
  // Destroying a worker's thread waits for its parse to end.
  std::erase_if(abandoned_,
                [&](const ParseWorker& worker) { return wait || worker.job->done.Wait(0) == WAIT_OBJECT_0; });
}

HRESULT CYolImBaseMovieFile::EnterTimedOutFile(const ParseJob& job) {
  platform::ComPtr<IYolClipInfo> record;
  const HRESULT hr = CreateMovieClipRecord<CClipInfoParser>(record.ReleaseAndGetAddressOf(), job.origin, job.path,
                                                            nullptr, kMovieNotParsed, job.checkSum);
  if (FAILED(hr)) return hr;
  CAutoLock held(&listLock_);
  // A key already taken keeps its clip.
  if (lists_.EnterChecked(job.checkSum, record.Get())) IndexClipPaths(record.Get(), job.checkSum);
  return S_OK;
}

void CYolImBaseMovieFile::FileReaderThread(const std::shared_ptr<ParseJob>& job) {
  // A parse given up on gives up its share calls too, so that Term does not
  // wait for a server that has stalled.
  const platform::smb::ShareCallStop shareCallsStop(&job->cancel);
  job->result = platform::GuardResult([&] {
    platform::ComPtr<IRovaLogger> logger;
    // A logger that cannot be made stays null, and nothing is logged.
    if (log_.Get()) (void)CreateRovaLoggerHelper(log_.Get(), logger.ReleaseAndGetAddressOf());
    platform::ComPtr<IRovaFileReader> reader;
    HRESULT hr = CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), logger.Get());
    if (FAILED(hr)) return hr;
    const UINT flags = MovieReaderOpenFlags(job->reader, IsStillImageAllowed() != 0, log_);
    platform::ComPtr<IRovaFileReader4> allowed;
    if (job->limitFormats &&
        SUCCEEDED(reader->QueryInterface(IID_IRovaFileReader4, allowed.ReleaseAndGetVoidAddress()))) {
      hr = allowed->AddAllowedVideoFormats(kAllowedVideoFormats, 2);
      if (SUCCEEDED(hr)) hr = allowed->AddAllowedContainerFormats(kAllowedContainerFormats, 2);
      if (FAILED(hr)) return hr;
    }
    hr = reader->Open(job->path.c_str(), flags, nullptr, &job->cancel);
    if (job->cancel.Wait(0) == WAIT_OBJECT_0) return E_ABORT;
    if (SUCCEEDED(hr))
      log_.Info(L"[%s] file reader open succeeded %s", name_.c_str(), PathForLog(job->path.c_str()).c_str());
    else
      log_.Warn(L"[%s] file reader open failed %08x %s", name_.c_str(), static_cast<unsigned>(hr),
                PathForLog(job->path.c_str()).c_str());
    if (hr == ROVA_E_FORMAT_NOT_ALLOWED)
      log_.Warn(
          L"[%s] passed over, this product imports only H.264 and HEVC video in MP4 files and MPEG transport "
          L"streams : %s",
          name_.c_str(), job->path.c_str());
    FileFacts facts;
    // A file removed since its head was read is left out, as one whose head
    // cannot be read is.
    if (FAILED(hr) && PathFacts(job->path, facts) == ENOENT) return hr;
    if (SUCCEEDED(hr)) hr = CheckStreamFormat(reader.Get());
    const LONG status = SUCCEEDED(hr) ? kMovieParsed : kMovieNotParsed;
    return job->changed ? UpdateClip(*job, reader.Get(), status) : CreateClip(*job, reader.Get(), status);
  });
  job->done.Set();
}

HRESULT CYolImBaseMovieFile::CreateClip(const ParseJob& job, IRovaFileReader* reader, LONG status) {
  platform::ComPtr<IYolClipInfo> record;
  const HRESULT hr =
      CreateClipInfo(record.ReleaseAndGetAddressOf(), job.origin, job.path, reader, status, job.checkSum);
  if (FAILED(hr)) return hr;
  CAutoLock held(&listLock_);
  if (job.abandoned) return E_ABORT;
  DWORD key = job.checkSum;
  while (IYolClipInfo* taken = lists_.FindChecked(key)) {
    // The same file reached again (through overlapping folders) is kept once.
    if (ProjectPathOf(taken) == job.path) return S_FALSE;
    key += kRaisedKeyStep;
  }
  // The record answers the key it is listed under, so that removing it later
  // removes this clip and no other.
  if (key != job.checkSum) {
    platform::ComPtr<IYolClipInfoSetter> setter;
    if (SUCCEEDED(record->QueryInterface(IID_IYolClipInfoSetter, setter.ReleaseAndGetVoidAddress())))
      setter->SetCheckSum(static_cast<LONG>(key));
  }
  // A key already taken keeps the clip entered first.
  (void)lists_.EnterChecked(key, record.Get());
  IndexClipPaths(record.Get(), key);
  return S_OK;
}

HRESULT CYolImBaseMovieFile::UpdateClip(const ParseJob& job, IRovaFileReader* reader, LONG status) {
  platform::ComPtr<IYolClipInfo> record;
  if (FAILED(CreateClipInfo(record.ReleaseAndGetAddressOf(), job.origin, job.path, reader, status, job.checkSum)))
    return E_FAIL;
  CAutoLock held(&listLock_);
  if (job.abandoned) return E_ABORT;
  // The key is the one the changed clip was found under.
  DWORD key = job.checkSum;
  IYolClipInfo* old = nullptr;
  while ((old = lists_.FindChecked(key)) && ProjectPathOf(old) != job.path) key += kRaisedKeyStep;
  if (!old) return S_OK;

  // A changed clip whose user data cannot be carried over keeps its old record.
  HRESULT copied = CopyUserFace<IYolClipAdditionalInfo>(old, record.Get());
  if (SUCCEEDED(copied)) copied = CopyUserFace<IYolClipUserMovieChapterInfo>(old, record.Get());
  if (SUCCEEDED(copied)) copied = CopyUserFace<IYolClipUserMovieInOutInfo>(old, record.Get());
  if (SUCCEEDED(copied)) copied = CopyUserFace<IYolClipSceneMovieChapterInfo>(old, record.Get());
  if (FAILED(copied)) return copied;
  // The parse decides whether the clip is valid and shown, not the old record.
  platform::ComPtr<IYolClipAdditionalInfo> info;
  if (SUCCEEDED(record->QueryInterface(IID_IYolClipAdditionalInfo, info.ReleaseAndGetVoidAddress())) && info) {
    info->SetClipValid(status);
    info->SetHideFlag(status == kMovieParsed ? 0 : 1);
  }
  platform::ComPtr<IYolClipInfoSetter> setter;
  if (SUCCEEDED(record->QueryInterface(IID_IYolClipInfoSetter, setter.ReleaseAndGetVoidAddress()))) {
    if (FAILED(setter->SetTitle(old->GetTitle()))) return E_FAIL;
    setter->SetCheckSum(static_cast<LONG>(key));
  }
  // A key no longer in the check result has nothing to replace.
  (void)lists_.ReplaceChecked(key, record.Get());
  return S_OK;
}
