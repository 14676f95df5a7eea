/*
 * Finds the result files for the timeline's movies and puts their findings on the timeline as
 * markers and in/out ranges. Start collects the movies, then the worker lists each folder, parses
 * the files that match a movie and places every result on each timeline entry of that movie.
 * Markers go straight to the marker manager, while ranges wait in pending_ until the UI thread
 * takes them. The dialog's lock paces the worker against the stop question; pendingLock_ guards
 * only the waiting ranges.
 */
#include "JovFilePlayer/services/analysis/CDlgOpenAnalysisMarkFile.h"

#include <QLabel>
#include <QProgressBar>

#include "JovFilePlayer/services/analysis/AnalysisFileNames.h"
#include "JovFilePlayer/services/analysis/AnalysisMovies.h"
#include "JovFilePlayer/services/analysis/AnalysisPlacement.h"
#include "JovFilePlayer/services/analysis/AnalysisResultFile.h"
#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "platform/text/Format.h"

namespace {

constexpr UINT kStringStopReading = 139;

}  // namespace

CDlgOpenAnalysisMarkFile::CDlgOpenAnalysisMarkFile(QWidget* parent, IJovLogWriter* log, IJovPlayerSetting* settings,
                                                   IJovMarkerManager* markers, INOUT_MANAGER_PTR inOuts,
                                                   IRovaTimeLineFilePlayer* player, Load load)
    : CAnalysisProgressDialog(parent, kDialogId, QStringLiteral("Loading analysis files"), kStringStopReading, log),
      settings_(settings),
      markers_(markers),
      inOuts_(std::move(inOuts)),
      player_(player),
      load_(load) {}

CDlgOpenAnalysisMarkFile::~CDlgOpenAnalysisMarkFile() {
  // The worker uses the members of this object, so it must be told to stop and be joined before
  // they are destroyed.
  stop_.Set();
  JoinWorker();
}

void CDlgOpenAnalysisMarkFile::Start() {
  CollectAnalysisMovies(player_.Get(), movies_, count_);
  Progress().setRange(0, count_);
  Progress().setValue(0);
  ShowCount(0);
  StartWorker(L"OpenFileThread", [this] { OpenFileThread(); });
}

void CDlgOpenAnalysisMarkFile::ShowCount(INT done) {
  Count().setText(QString::fromStdWString(platform::FormatWide(L"%d / %d", done, count_)));
}

// done counts the movies finished before the one now being read: three movies report 0, 1 and 2.
void CDlgOpenAnalysisMarkFile::OnProgress(WPARAM done, LPARAM) {
  Progress().setValue(static_cast<int>(done));
  ShowCount(static_cast<INT>(done));
  // Takes the ranges of the movies already read; those of the last movie have no later report and
  // are left to OnWorkEnded.
  ExecutePendingInOuts();
}

void CDlgOpenAnalysisMarkFile::OpenFileThread() {
  log_.Info(L"open analysis file thread");
  LoadAnalysisFiles();
  // A zero wait only asks whether the event is set. A stopped run posts no finished message.
  if (stop_.Wait(0) != WAIT_OBJECT_0) Post(WM_ANALYSIS_FINISHED);
}

void CDlgOpenAnalysisMarkFile::LoadAnalysisFiles() {
  INT done = 0;
  for (const auto& folder : movies_) {
    std::vector<std::wstring> resultFiles;
    {
      WaitForQuestion();
      CAutoLock held(&Lock());
      // Only an abort ends the loading here. After another failure the folder's movies are still
      // gone through and counted, with whatever names were found.
      if (FindAnalysisFiles(log_.Get(), &stop_, folder->folderPath, resultFiles) == E_ABORT) return;
    }
    for (const std::wstring& movie : folder->fileNames) {
      WaitForQuestion();
      CAutoLock held(&Lock());
      // Asked after the lock is taken, so that a stop decided while the worker was waiting takes
      // effect before another movie is read.
      if (stop_.Wait(0) == WAIT_OBJECT_0) {
        log_.Info(L"cancelled by user");
        return;
      }
      Post(WM_ANALYSIS_PROGRESS, static_cast<WPARAM>(done));
      std::vector<ANALYSIS_DATA_PTR> parsed;
      for (const std::wstring& file : resultFiles) {
        ANALYSIS_DATA_PTR analysis;
        // The name is matched first, so a file that belongs to another movie is not parsed here.
        if (MatchAnalysisFile(log_.Get(), movie, file) &&
            SUCCEEDED(ParseAnalysisMarkFile(log_.Get(), file, *folder, analysis)))
          parsed.push_back(std::move(analysis));
      }
      if (parsed.empty()) log_.Info(L"no associated analysis mark file found : %s", movie.c_str());
      const std::wstring moviePath = JoinAnalysisPath(folder->folderPath, movie);
      for (const ANALYSIS_DATA_PTR& analysis : parsed) {
        // Each analysis stands alone: one that adds nothing leaves the others.
        (void)AddAnalysisMarkers(*analysis, moviePath);
        if (load_ == Load::MarkersAndInOuts) (void)AddAnalysisInOuts(*analysis, moviePath);
      }
      ++done;
    }
  }
}

HRESULT CDlgOpenAnalysisMarkFile::AddAnalysisMarkers(const ANALYSIS_DATA& analysis, const std::wstring& moviePath) {
  const auto markers = platform::QueryAs<IJovMarkerManager2>(markers_.Get());
  if (!markers) return E_NOINTERFACE;
  const std::wstring stillBase = AnalysisStillBaseName(analysis);
  const INT stillType = settings_ ? settings_->GetStillFileFormatType() : 1;
  // A movie with 3 results that lies on two tracks gets up to 6 markers, each placed by the start
  // and end of its own entry.
  for (const AnalysisMovieEntry& entry : TimelineEntriesOf(player_.Get(), moviePath)) {
    INT trackID = -1;
    player_->GetFileTag(entry.track, &trackID);
    INT dropped = 0;
    for (const ANALYSIS_RESULT_PTR& result : analysis.results) {
      const auto placement = PlaceAnalysisResult(*result, entry.start, entry.end);
      if (!placement) {
        ++dropped;
        continue;
      }
      std::wstring still;
      // A still path that cannot be made ends the work on this analysis; the markers added before
      // it stay.
      if (const HRESULT hr =
              markers->MakeStillFilePathWithBase(stillBase.c_str(), 0, -1, placement->frame, stillType, still);
          FAILED(hr))
        return hr;
      // The manager logs a result it refuses (a path or comment too long); the
      // others are added all the same.
      (void)markers->AddCustomMarker(JOV_MARKER_TYPE_CUSTOM, analysis.displayName.c_str(), analysis.description.c_str(),
                                     trackID, entry.track, placement->frame, still.c_str(), 0, -1,
                                     result->comment.c_str());
    }
    if (dropped > 0)
      log_.Warn(L"analysis results outside the movie left out. file : %s, track : %d, count : %d",
                analysis.filePath.c_str(), entry.track, dropped);
  }
  return S_OK;
}

HRESULT CDlgOpenAnalysisMarkFile::AddAnalysisInOuts(const ANALYSIS_DATA& analysis, const std::wstring& moviePath) {
  // Collected without the lock, which is then held only for the append, so the UI thread does not
  // wait for the placing.
  std::vector<PendingInOut> found;
  for (const AnalysisMovieEntry& entry : TimelineEntriesOf(player_.Get(), moviePath)) {
    for (const ANALYSIS_RESULT_PTR& result : analysis.results) {
      const auto placement = PlaceAnalysisResult(*result, entry.start, entry.end);
      // A result without an out point gives no range.
      if (placement && placement->out) found.push_back({entry.track, placement->frame, *placement->out});
    }
  }
  std::lock_guard<std::mutex> held(pendingLock_);
  pending_.insert(pending_.end(), found.begin(), found.end());
  return S_OK;
}

void CDlgOpenAnalysisMarkFile::ExecutePendingInOuts() {
  std::vector<PendingInOut> ranges;
  {
    // The list is swapped out under the lock and executed after its release, so the worker can
    // append while the commands run.
    std::lock_guard<std::mutex> held(pendingLock_);
    ranges.swap(pending_);
  }
  // Checked after the swap: without a manager the waiting ranges are dropped instead of piling up.
  if (!inOuts_) return;
  for (const PendingInOut& range : ranges)
    (void)inOuts_->Execute(std::make_shared<CCommandAddInOut>(inOuts_, range.track, range.in, range.out));
}
