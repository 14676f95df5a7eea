/*
 * Makes missing marker stills again, one at a time, on a background thread. Start filters the
 * markers into a job list and hands it to Run, which goes through it once and then ends. For each
 * missing file Run calls Recreate; after a success it releases the outdated thumbnails and
 * notifies the main window. A job that is skipped or fails is not tried again, and markers added
 * later are picked up only by another Start.
 */
#include "JovFilePlayer/timeline/seekbar/CUserMarkerStillWorker.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

namespace {

// Waited before each job, which is also where a stop request is noticed; a still already being
// written is finished first.
constexpr DWORD kIdleWaitMs = 1;
constexpr DWORD kPlayingWaitMs = 1000;
constexpr INT kDetailNotRecreated = 0x04 | kMarkerDetailClipped;

bool Exists(const std::wstring& path) {
  std::error_code error;
  // The error_code overload does not throw; a path that cannot be examined counts as missing.
  return std::filesystem::exists(platform::PathFromWide(path), error);
}

// Marker paths come from exchange and project files as well: only a path
// that stays inside the content's still folder, after "..", is written.
bool IsInsideFolder(const std::wstring& folder, const std::wstring& file) {
  std::error_code failed;
  const auto base = std::filesystem::weakly_canonical(platform::PathFromWide(folder), failed);
  if (failed || base.empty()) return false;
  // weakly_canonical also accepts a path whose last parts do not exist, which is the normal case
  // here because the still is missing.
  const auto target = std::filesystem::weakly_canonical(platform::PathFromWide(file), failed);
  if (failed) return false;
  // Compares whole path components, not characters, so a folder "still2" does not pass as lying
  // inside "still". The target must also have something left after the base, which rules out the
  // folder itself.
  const auto [inBase, inTarget] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
  return inBase == base.end() && inTarget != target.end();
}

}  // namespace

CUserMarkerStillWorker::~CUserMarkerStillWorker() { Stop(); }

void CUserMarkerStillWorker::Start(IJovPlayerSetting* settings, const CSeekBarStills::Content& content) {
  if (!settings || !settings->GetServerSaveUserMark() || !settings->GetRecreateUserMarkStillFile() ||
      !content.markers || !content.player)
    return;
  // Reached only when the call is accepted: a refused Start returns above and leaves a running
  // worker with its old jobs.
  Stop();
  std::vector<Job> jobs;
  const INT count = content.markers->GetMarkerCount();
  for (INT i = 0; i < count; ++i) {
    JOV_UI_STATE_MARKER_INFO_PTR marker;
    if (FAILED(content.markers->GetMarker(i, marker)) || !marker) continue;
    if (marker->markerType != JOV_MARKER_TYPE_USER && marker->markerType != JOV_MARKER_TYPE_CUSTOM) continue;
    jobs.push_back(Job{marker, marker->filePath, marker->trackNo, marker->markerFrame, marker->stillFileType,
                       marker->userMarkerDetailType, marker->previewLayoutType});
  }
  thread_.Start(
      [content, jobs = std::move(jobs), folder = content.markers->GetStillFolder()](platform::Event& stop) mutable {
        Run(&stop, std::move(content), std::move(jobs), std::move(folder));
      });
}

void CUserMarkerStillWorker::Stop() { thread_.Stop(); }

void CUserMarkerStillWorker::Run(platform::Event* stop, CSeekBarStills::Content content, std::vector<Job> jobs,
                                 std::wstring stillFolder) {
  platform::SetCurrentThreadName(L"UserMarkerFileThread");
  const CJovLog log(content.log.Get());
  INT total = 0;
  // A count that cannot be read stays 0.
  (void)content.player->GetTotalFrameCount(&total);
  const HWND mainWindow = content.mainWindow;
  // The composed stills are made again as they were taken, without annotations.
  content.annotation.reset();
  CSeekBarStills stills(content);
  std::size_t next = 0;
  while (stop->Wait(kIdleWaitMs) != WAIT_OBJECT_0) {
    PlayState state = PlayState_Stopped;
    if (SUCCEEDED(content.player->GetPlayState(&state)) && state == PlayState_Playing) {
      // Waits on the stop event instead of sleeping, so a stop request cuts the second short.
      stop->Wait(kPlayingWaitMs);
      continue;
    }
    if (next == jobs.size()) return;
    // Moves on before any of the checks below, so a skipped job cannot come up again; next - 1 is
    // the current job from here on.
    const Job& job = jobs[next++];
    if (job.path.empty() || Exists(job.path)) continue;
    // Still paths name patients: the log keeps to tracks and frames.
    log.Info(L"recreate still : track %d, frame %d, marker type : %08x", job.trackNo, job.frame, job.detail);
    // Frames count from 0, so frame 300 of 300 is already past the end. If the total could not be
    // read it is 0, and every job with a frame of 0 or more is skipped.
    if (job.frame >= total) {
      log.Warn(L"frame index is greater than total frame");
      continue;
    }
    if (!IsInsideFolder(stillFolder, job.path)) {
      log.Warn(L"still outside the still folder not recreated : track %d, frame %d", job.trackNo, job.frame);
      continue;
    }
    if (!Recreate(stills, log, job)) continue;
    ReleaseThumbnails(jobs, next - 1);
    // Sent after the thumbnails are released, so a window that reacts to it does not find the old
    // ones.
    if (mainWindow) platform::ui::PostMessage(mainWindow, WM_MARKER_LIST_CHANGED, 0, 0);
  }
}

// Later jobs with the same path will find the file present and be skipped, so their thumbnails
// have to be released now. Paths are compared without regard to case, as Windows file names are.
void CUserMarkerStillWorker::ReleaseThumbnails(const std::vector<Job>& jobs, std::size_t from) {
  const std::wstring& path = jobs[from].path;
  const auto samePath = [&path](const std::wstring& other) {
    return std::equal(path.begin(), path.end(), other.begin(), other.end(), [](wchar_t a, wchar_t b) {
      return std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
    });
  };
  for (std::size_t i = from; i < jobs.size(); ++i) {
    if (!jobs[i].marker || !samePath(jobs[i].path)) continue;
    // Holds one record's lock at a time, and only for the reset.
    std::lock_guard held(jobs[i].marker->lock);
    jobs[i].marker->thumbnail.reset();
  }
}

bool CUserMarkerStillWorker::Recreate(CSeekBarStills& stills, const CJovLog& log, const Job& job) {
  // Only a note in the log: the still is made anyway, without those parts.
  if (job.detail & kDetailNotRecreated) log.Info(L"annotation and trim are not supported");
  HRESULT hr = S_OK;
  if (job.detail & kStillDetailComposite) {
    hr = stills.RecreateCompositeStill(job.frame, job.stillFileType, job.path);
    if (SUCCEEDED(hr))
      log.Info(L"recreate composite still : track %d, frame %d, layout %08x", job.trackNo, job.frame, job.layout);
    else
      log.Warn(L"cannot recreate composite still : track %d, frame %d, layout %08x", job.trackNo, job.frame,
               job.layout);
  } else {
    hr = stills.RecreateTrackStill(job.trackNo, job.frame, job.stillFileType, job.path);
    if (SUCCEEDED(hr))
      log.Info(L"recreate track still : track %d, frame %d", job.trackNo, job.frame);
    else
      log.Warn(L"cannot recreate track still : track %d, frame %d", job.trackNo, job.frame);
  }
  return SUCCEEDED(hr);
}
