#pragma once
// Dialog 524, "Loading analysis files": reads the result files beside the
// timeline's movies on its "OpenFileThread" and turns each finding into a
// custom marker and, when it has a duration, into an in/out range. Each
// folder is listed once and each file parsed once. The worker adds the
// markers itself (the marker manager locks its lists); the ranges it finds
// are executed as one undoable command each on the UI thread, as the
// progress reports arrive and at the end. A stopped loading keeps what was
// added; the dialog then ends with Cancel.
//
// Threads: the dialog belongs to the UI thread; the worker takes the
// dialog's lock for each movie, so the stop question waits for the movie
// being read and the worker waits while the question is open.

#include <mutex>
#include <string>
#include <vector>

#include "JovFilePlayer/services/analysis/AnalysisData.h"
#include "JovFilePlayer/services/analysis/CAnalysisProgressDialog.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CDlgOpenAnalysisMarkFile final : public CAnalysisProgressDialog {
 public:
  static constexpr int kDialogId = 524;

  // After the results of an analysis were deleted only the markers are
  // loaded again: the ranges of the remaining results were never cleared.
  enum class Load { MarkersAndInOuts, MarkersOnly };

  CDlgOpenAnalysisMarkFile(QWidget* parent, IJovLogWriter* log, IJovPlayerSetting* settings, IJovMarkerManager* markers,
                           INOUT_MANAGER_PTR inOuts, IRovaTimeLineFilePlayer* player,
                           Load load = Load::MarkersAndInOuts);
  ~CDlgOpenAnalysisMarkFile() override;

  // A custom marker for every finding of the file that lies within an entry
  // of the movie on the timeline, on every track the movie is on.
  // E_NOINTERFACE when the marker manager keeps no custom markers.
  [[nodiscard]] HRESULT AddAnalysisMarkers(const ANALYSIS_DATA& analysis, const std::wstring& moviePath);
  // The same for the in/out ranges of the findings with a duration; they
  // are executed on the UI thread.
  [[nodiscard]] HRESULT AddAnalysisInOuts(const ANALYSIS_DATA& analysis, const std::wstring& moviePath);

 private:
  struct PendingInOut {
    INT track;
    INT in;
    INT out;
  };

  void Start() override;
  void OnProgress(WPARAM done, LPARAM) override;
  void Stop() override { stop_.Set(); }
  void OnWorkEnded() override { ExecutePendingInOuts(); }

  void OpenFileThread();
  void LoadAnalysisFiles();
  void ExecutePendingInOuts();
  void ShowCount(INT done);

  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovMarkerManager> markers_;
  INOUT_MANAGER_PTR inOuts_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  Load load_;
  AnalysisMovieList movies_;
  INT count_ = 0;
  platform::Event stop_{platform::Event::ResetMode::Manual};
  std::mutex pendingLock_;
  std::vector<PendingInOut> pending_;
};
