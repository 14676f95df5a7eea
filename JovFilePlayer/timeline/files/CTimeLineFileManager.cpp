/*
 * Keeps the timeline's files per track and runs two background workers over the same file records.
 * Refresh rebuilds the lists from the player, and each file it accepts goes into one queue per
 * worker. Neither worker goes back to a queue it has found empty, so files added after that need a
 * new start. Records are shared pointers, so a worker can finish a file the lists have already
 * dropped. Results are stored in the record under a lock, then a message is posted to the target
 * window, and the getters hand them out by track and index.
 */
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <filesystem>

#include "JovFilePlayer/services/fileutil/FolderCleanup.h"
#include "JovFilePlayer/timeline/files/TimelineThumbnail.h"
#include "JovFilePlayer/timeline/waveform/CWaveformCacheResampler.h"
#include "JovFilePlayer/timeline/waveform/CWaveformCacheWriter.h"
#include "JovFilePlayer/timeline/waveform/WaveformCacheCheck.h"
#include "JovFilePlayer/timeline/waveform/WaveformCachePath.h"
#include "RovaImageOverlay.h"
#include "RovaReaderControls.h"
#include "common/log/RovaLoggerHelper.h"
#include "platform/com/Result.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/FileBeingWritten.h"
#include "platform/win/Thread.h"

namespace {

constexpr DWORD kHiddenWaitMs = 1000;
constexpr DWORD kPlayingWaitMs = 1000;
constexpr INT kDefaultThumbnailDeleteDays = 30;
constexpr LONGLONG kDefaultThumbnailDeleteTimeoutMs = 1000;
constexpr INT kMaxTrack = 3;

// The overload with an error code does not throw; a path that cannot be examined counts as not
// there.
bool Exists(const std::wstring& path) {
  std::error_code error;
  return std::filesystem::exists(platform::PathFromWide(path), error);
}

// A wait of 0 only polls. The stop events are manual reset, so asking does not use up the signal
// and later checks still see it.
bool IsSet(platform::Event* stop) { return stop->Wait(0) == WAIT_OBJECT_0; }

}  // namespace

CTimeLineFileManager::CTimeLineFileManager(IJovLogWriter* log, IJovProductPlayerSetting* product,
                                           IJovPlayerSetting* setting, std::wstring contentKey,
                                           IRovaTimeLineFilePlayer* player, std::vector<std::wstring> channelNames,
                                           ReaderFactory readerFactory)
    : log_(log),
      product_(product),
      setting_(setting),
      contentKey_(std::move(contentKey)),
      player_(player),
      channelNames_(std::move(channelNames)),
      readerFactory_(std::move(readerFactory)) {
  platform::ComPtr<IRovaLogger> logger;
  // A logger that cannot be made stays null, and nothing is logged.
  (void)CreateRovaLoggerHelper(log, logger.ReleaseAndGetAddressOf());
  // A null stretcher or encoder does not stop the manager: MakeTimelineThumbnailFile then returns
  // E_POINTER, but only for pictures not yet on disk.
  CreateRovaStretch(stretcher_.ReleaseAndGetAddressOf(), logger.Get());
  CreateRovaImageEncoder(encoder_.ReleaseAndGetAddressOf(), logger.Get());
}

CTimeLineFileManager::~CTimeLineFileManager() {
  // Both workers run on this object's members, and destroying a std::thread that is still joinable
  // ends the program, so they are joined first. The clean-ups then run with no worker of this
  // manager writing files.
  StopHeadTailThumbnailThread();
  StopWaveformCacheThread();
  DeleteOldTimelineThumbnails();
  DeleteOldWaveformCaches(log_.Get(), product_.Get(), setting_.Get());
}

void CTimeLineFileManager::DeleteOldTimelineThumbnails() {
  // Without a thumbnail folder the path would be relative to wherever the
  // player runs, and the clean-up would delete there.
  const wchar_t* root = product_ ? product_->GetThumbnailFolder() : nullptr;
  if (!root || root[0] == L'\0') return;
  const auto began = std::chrono::steady_clock::now();
  INT days = kDefaultThumbnailDeleteDays;
  LONGLONG timeout = kDefaultThumbnailDeleteTimeoutMs;
  // Both values are set again on failure, because a failed call may have changed one of them.
  if (!setting_ || FAILED(setting_->GetOldThumbnailFileDeleteSetting(&days, &timeout))) {
    days = kDefaultThumbnailDeleteDays;
    timeout = kDefaultThumbnailDeleteTimeoutMs;
  }
  // The subfolder name must stay the one MakeTimelineThumbnailPath uses, or the clean-up looks in
  // the wrong place.
  const std::wstring folder = platform::WideFromPath(platform::PathFromWide(root) / "TimelineThumbnail");
  // A negative timeout becomes 0 before the cast; as an unsigned number it would turn into a huge
  // one.
  DeleteOldFiles(log_.Get(), folder, days, static_cast<ULONGLONG>(std::max<LONGLONG>(timeout, 0)));
  // Runs after the deletion, so that folders which just lost their last file go too.
  RemoveEmptyFolders(folder);
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
  log_.Info(L"delete old timeline thumbnail elapsed time %dms", static_cast<int>(elapsed));
}

HRESULT CTimeLineFileManager::Refresh(INT* recording) {
  if (recording) *recording = 0;
  positions_.clear();
  // This drops only the manager's hold on the lists. A caller that still keeps one from
  // GetTrackFiles goes on reading the old list unchanged.
  tracks_.clear();
  if (!player_) return E_POINTER;
  INT trackCount = 0;
  HRESULT hr = player_->GetTrackCount(&trackCount);
  if (FAILED(hr)) return hr;
  // Each track gets its list before any file is read, so a track without files, or whose file
  // count fails, still keeps its index.
  for (INT i = 0; i < trackCount; ++i) tracks_.push_back(std::make_shared<std::vector<FilePtr>>());
  for (INT i = 0; i < trackCount; ++i) {
    INT fileCount = 0;
    hr = player_->GetFileCount(i, &fileCount);
    if (FAILED(hr)) continue;
    for (INT j = 0; j < fileCount; ++j) {
      INT start = 0, end = 0;
      platform::ComPtr<IRovaFileReader> reader;
      hr = player_->GetFileInfo(i, j, &start, &end, reader.ReleaseAndGetAddressOf(), nullptr);
      if (FAILED(hr) || !reader) continue;
      const wchar_t* path = nullptr;
      if (FAILED(reader->GetPath(&path)) || !path) continue;
      // Only files that were accepted add their start and end, so each position belongs to a
      // listed file.
      if (SUCCEEDED(AddFile(i, path, start, end, reader.Get(), recording))) {
        positions_.push_back(start);
        positions_.push_back(end);
      }
    }
  }
  std::sort(positions_.begin(), positions_.end());
  // unique removes only neighbours that are equal, hence the sort before it. Files from 0 to 100
  // and from 100 to 250 give 0, 100, 100, 250 and end as 0, 100, 250.
  positions_.erase(std::unique(positions_.begin(), positions_.end()), positions_.end());
  return hr;
}

HRESULT CTimeLineFileManager::AddFile(INT track, const std::wstring& path, INT start, INT end, IRovaFileReader* reader,
                                      INT* recording) {
  // Tracks 0 to 3 are accepted. For a refused file Refresh leaves the positions out as well.
  if (track < 0 || track > kMaxTrack) return E_INVALIDARG;
  while (static_cast<INT>(tracks_.size()) <= track) tracks_.push_back(std::make_shared<std::vector<FilePtr>>());
  auto file = std::make_shared<_MOVIE_FILE_INFO_EX>();
  file->path = path;
  file->track = track;
  file->startFrame = start;
  file->endFrame = end;
  file->reader = platform::ComPtr<IRovaFileReader>(reader);
  // Asks about writing only when the product has the feature and the file exists. The caller's
  // flag is only ever raised here and Refresh clears it beforehand, so one growing file marks the
  // whole content.
  if (product_ && product_->IsPlayerFeatureEnabled(kPlayerFeatureRecordingCheck) && Exists(path) &&
      platform::IsFileBeingWritten(path)) {
    file->recording = 1;
    if (recording) *recording = 1;
  }
  auto& list = *tracks_[static_cast<std::size_t>(track)];
  list.push_back(file);
  // The index the getters take is the place in this sorted list, so an earlier file moves the
  // later ones up by one. Stable sorting keeps files with the same start in the order they were
  // added.
  std::stable_sort(list.begin(), list.end(),
                   [](const FilePtr& a, const FilePtr& b) { return a->startFrame < b->startFrame; });
  // Workers from an earlier start may be taking files out at this moment, so both queues change
  // under the lock.
  CAutoLock held(&queueLock_);
  headTailQueue_.push_back(file);
  waveformQueue_.push_back(file);
  return S_OK;
}

// Takes no lock: the track lists are used on the UI thread only, and the workers reach files
// through the queues, not through the lists. On false the caller's pointer is left as it was.
bool CTimeLineFileManager::FindFile(INT track, INT index, FilePtr& file) const {
  if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return false;
  const auto& list = *tracks_[static_cast<std::size_t>(track)];
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return false;
  file = list[static_cast<std::size_t>(index)];
  return true;
}

HRESULT CTimeLineFileManager::GetHeadTailThumbnail(INT track, INT index, INT head, std::shared_ptr<QImage>& thumbnail) {
  FilePtr file;
  if (!FindFile(track, index, file)) return E_INVALIDARG;
  CAutoLock held(&thumbnailLock_);
  // Only 1 means the head; any other value asks for the tail.
  const auto& made = head == 1 ? file->headThumbnail : file->tailThumbnail;
  if (!made) return E_FAIL;
  thumbnail = made;
  return S_OK;
}

HRESULT CTimeLineFileManager::GetWaveformCache(INT track, INT index, std::shared_ptr<CWaveformReader>& reader,
                                               std::shared_ptr<CWaveformDisplayCache>& displayCache) {
  FilePtr file;
  if (!FindFile(track, index, file)) return E_INVALIDARG;
  CAutoLock held(&waveformLock_);
  // The display cache is stored before the first reader is published, so once a reader is there
  // the caller gets both. The copied pointers stay usable when a later pass puts a new reader in
  // the record.
  if (!file->waveformReader) return E_NOINTERFACE;
  reader = file->waveformReader;
  displayCache = file->waveformDisplayCache;
  return S_OK;
}

HRESULT CTimeLineFileManager::GetImageOverlayState(INT track, INT index, INT frame, INT* covered, INT* enabled) {
  if (covered) *covered = 0;
  FilePtr file;
  if (!FindFile(track, index, file)) return E_INVALIDARG;
  if (!file->reader) return E_NOINTERFACE;
  const auto overlays = platform::QueryAs<IRovaFileReaderImageOverlayControl>(file->reader.Get());
  if (!overlays) return S_FALSE;
  if (enabled) *enabled = 0;
  // Overlay ranges count from the start of the file and leave out their end. In a file that starts
  // at 500, an overlay from 10 to 20 covers timeline frames 510 to 519.
  const INT local = frame - file->startFrame;
  const INT count = overlays->GetOverlayCount();
  for (INT i = 0; i < count; ++i) {
    INT start = 0, end = 0;
    platform::ComPtr<IRovaImageOverlay> image;
    if (FAILED(overlays->GetOverlay(i, &start, &end, image.ReleaseAndGetAddressOf(), nullptr))) continue;
    if (local < start || local >= end || !image) continue;
    const RovaImageOverlayParam* param = nullptr;
    if (FAILED(image->GetParam(&param)) || !param || param->filePath[0] == L'\0') continue;
    if (covered) *covered = 1;
    if (enabled) *enabled = param->enable;
    // The first overlay with a file path that covers the frame decides, even if it is disabled and
    // a later one is enabled.
    break;
  }
  return S_OK;
}

void CTimeLineFileManager::StartHeadTailThumbnailThread() {
  // Assigning to a std::thread that is still joinable ends the program, so an earlier worker is
  // stopped and joined first, even one that has already run out of files.
  StopHeadTailThumbnailThread();
  headTailStop_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  // The thread gets a plain pointer; the member keeps owning the event and releases it only after
  // the join.
  platform::Event* stop = headTailStop_.get();
  headTailThread_ = std::thread([this, stop] { MovieHeadTailThumbnailThread(stop); });
}

// The order matters: signal, join, then destroy the event, which the worker reads until it
// returns. With no thread there is nothing to wait for. The caller blocks until the file in hand
// is done.
void CTimeLineFileManager::StopHeadTailThumbnailThread() {
  if (headTailThread_.joinable()) {
    headTailStop_->Set();
    headTailThread_.join();
  }
  headTailStop_.reset();
}

bool CTimeLineFileManager::MakeThumbnails(const FilePtr& file) {
  const wchar_t* folder = product_ ? product_->GetThumbnailFolder() : nullptr;
  if (!folder || folder[0] == L'\0') return false;
  // The head is stored before the tail is tried. If the tail fails, the result is false and no
  // message is posted, yet the head can already be fetched.
  for (const bool head : {true, false}) {
    const std::wstring path = MakeTimelineThumbnailPath(folder, contentKey_, file->path, file->reader.Get(), head);
    if (FAILED(MakeTimelineThumbnailFile(player_.Get(), stretcher_.Get(), encoder_.Get(), file->track, file->startFrame,
                                         file->reader.Get(), path, head)))
      return false;
    // New and reused pictures both come from the file, so they take the same way into memory.
    auto thumbnail = LoadTimelineThumbnail(path);
    if (!thumbnail) return false;
    // The lock covers only the pointer store; decoding and loading stay outside so that the UI
    // thread does not wait for them.
    CAutoLock held(&thumbnailLock_);
    (head ? file->headThumbnail : file->tailThumbnail) = std::move(thumbnail);
  }
  return true;
}

void CTimeLineFileManager::MovieHeadTailThumbnailThread(platform::Event* stop) {
  platform::SetCurrentThreadName(L"MovieHeadTailThumbnailThread");
  while (!IsSet(stop)) {
    // Decoding pictures would take from the playback.
    PlayState state = PlayState_Stopped;
    // Checked once before each file, so playback that starts midway does not interrupt the file in
    // hand. A state that cannot be read counts as not playing.
    if (player_ && SUCCEEDED(player_->GetPlayState(&state)) && state == PlayState_Playing) {
      // Waiting on the stop event instead of sleeping lets a stop end the pause at once.
      stop->Wait(kPlayingWaitMs);
      continue;
    }
    FilePtr file;
    {
      // The scope frees the queue lock before the slow work, since AddFile needs it on the UI
      // thread. A file taken out is not put back, so a failure is not tried again by this worker.
      CAutoLock held(&queueLock_);
      if (headTailQueue_.empty()) return;
      file = headTailQueue_.front();
      headTailQueue_.pop_front();
    }
    INT frames = 0;
    if (!file->reader || FAILED(file->reader->GetTotalFrames(&frames)) || frames == 0) continue;
    if (MakeThumbnails(file) && window_)
      platform::ui::PostMessage(window_, WM_HEAD_TAIL_THUMBNAILS_READY, static_cast<WPARAM>(file->startFrame),
                                static_cast<LPARAM>(file->endFrame));
  }
}

void CTimeLineFileManager::StartWaveformCacheThread() {
  StopWaveformCacheThread();
  waveformStop_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  platform::Event* stop = waveformStop_.get();
  waveformThread_ = std::thread([this, stop] { WaveformCacheThread(stop); });
}

void CTimeLineFileManager::StopWaveformCacheThread() {
  if (waveformThread_.joinable()) {
    waveformStop_->Set();
    waveformThread_.join();
  }
  waveformStop_.reset();
}

// True means that one pause has passed and the caller must check the stop event again before doing
// work. Without a setting object the waveform counts as shown.
bool CTimeLineFileManager::WaitWhileHidden(platform::Event* stop) {
  if (!setting_ || setting_->GetWaveformShowType() != 0) return false;
  stop->Wait(kHiddenWaitMs);
  return true;
}

// Each call opens a new reader and swaps it in, so whoever holds the previous one is not
// disturbed. If the cache cannot be opened, the record keeps the reader it had and no message goes
// out.
std::shared_ptr<CWaveformReader> CTimeLineFileManager::Publish(const FilePtr& file, const std::wstring& cachePath) {
  auto reader = std::make_shared<CWaveformReader>(log_.Get());
  if (!reader->Open(cachePath)) return nullptr;
  {
    CAutoLock held(&waveformLock_);
    file->waveformReader = reader;
  }
  if (window_)
    platform::ui::PostMessage(window_, WM_WAVEFORM_DATA_READY, static_cast<WPARAM>(file->startFrame),
                              static_cast<LPARAM>(file->endFrame));
  return reader;
}

void CTimeLineFileManager::LookAtCache(const FilePtr& file, std::deque<Job>& jobs) {
  platform::ComPtr<IRovaAudioInfo> info;
  if (!file->reader || FAILED(file->reader->GetAudioInfo(info.ReleaseAndGetAddressOf())) || !info) return;
  {
    CAutoLock held(&waveformLock_);
    // Must come before Publish, so that a reader is never handed out without its display cache.
    file->waveformDisplayCache = std::make_shared<CWaveformDisplayCache>();
  }
  const std::wstring cachePath = MakeWaveformCachePath(log_.Get(), file->path, product_.Get(), setting_.Get());
  if (cachePath.empty()) return;
  bool growing = false;
  if (CheckWaveformCacheFile(log_.Get(), file->path, file->reader.Get(), cachePath, growing)) {
    const auto published = Publish(file, cachePath);
    // Only a complete cache of a file that no longer grows needs no job. A valid partial cache is
    // shown now and still queued for more passes.
    if (published && published->IsComplete() && !growing) return;
  }
  // The job starts without a movie reader; RunPass opens it on the first turn, so jobs that have
  // not had a turn hold no open movie.
  jobs.push_back(Job{file, {}});
}

// Does one turn of a job and returns true if it should get another.
bool CTimeLineFileManager::RunPass(Job& job, platform::Event* stop) {
  const std::wstring& moviePath = job.file->path;
  // The opened reader stays in the job between turns, so later passes do not open the movie again.
  if (!job.movieReader) {
    HRESULT hr = readerFactory_ ? readerFactory_(job.movieReader.ReleaseAndGetAddressOf()) : E_POINTER;
    if (SUCCEEDED(hr)) hr = job.movieReader->Open(moviePath.c_str(), 0, nullptr, stop);
    if (FAILED(hr)) {
      // Open is given the stop event, so a failure after a stop is taken as a cancelled open and
      // not logged as an error.
      if (!IsSet(stop)) log_.Error(L"Failed to open source file : %s", moviePath.c_str());
      return false;
    }
  }
  const std::wstring cachePath = MakeWaveformCachePath(log_.Get(), moviePath, product_.Get(), setting_.Get());
  CWaveformCacheWriter writer(log_.Get(), player_.Get());
  HRESULT hr = S_OK;
  // Looked up anew on each pass: usually the first one creates the file and the following ones
  // find it and carry on.
  if (Exists(cachePath)) {
    log_.Debug(L"Existing cache file found : %s", cachePath.c_str());
    bool growing = false;
    if (CheckWaveformCacheFile(log_.Get(), moviePath, job.movieReader.Get(), cachePath, growing)) {
      log_.Debug(L"Cache file is valid. Resuming processing");
      if (growing)
        hr = writer.Regrow(moviePath, cachePath, job.movieReader.Get(), stop);
      else
        hr = writer.Resume(cachePath, job.movieReader.Get(), stop);
    } else {
      log_.Warn(L"Cache file is invalid. Generating new cache");
      hr = writer.Create(moviePath, cachePath, job.movieReader.Get(), stop);
    }
  } else {
    log_.Info(L"Generating waveform cache : %s", cachePath.c_str());
    hr = writer.Create(moviePath, cachePath, job.movieReader.Get(), stop);
  }
  // Published whatever the pass returned, so that a partial cache shows up after each turn.
  const auto published = Publish(job.file, cachePath);
  // A pass ends complete or with E_ABORT (its time is up, or a stop); any
  // other failure would fail again on every turn, so the job ends.
  return hr == E_ABORT && published && !published->IsComplete();
}

void CTimeLineFileManager::WaveformCacheThread(platform::Event* stop) {
  platform::SetCurrentThreadName(L"WaveformCacheThread");
  platform::SetCurrentThreadLowestPriority();
  std::deque<Job> jobs;
  // All queued files are looked at before any cache is built, so caches already on disk appear
  // without waiting for a long build of another file.
  while (!IsSet(stop)) {
    if (WaitWhileHidden(stop)) continue;
    FilePtr file;
    {
      CAutoLock held(&queueLock_);
      if (waveformQueue_.empty()) break;
      file = waveformQueue_.front();
      waveformQueue_.pop_front();
    }
    LookAtCache(file, jobs);
  }
  while (!IsSet(stop)) {
    if (WaitWhileHidden(stop)) continue;
    if (jobs.empty()) return;
    Job job = std::move(jobs.front());
    jobs.pop_front();
    // An unfinished job goes to the back, so files take turns: with A and B waiting, A gets a
    // pass, then B, then A again.
    if (RunPass(job, stop)) jobs.push_back(std::move(job));
  }
}
