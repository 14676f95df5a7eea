#pragma once
// Dialog 526, "Running analysis plugin": runs the chosen plug-in once on
// every movie of the timeline, folder by folder, on its "ExecPluginThread",
// and moves its progress bar with the plug-in's progress lines (a share of
// 1000 per movie). Cancel asks, then ends the running plug-in and skips
// the rest. A plug-in that fails or cannot start is only logged; the next
// movie follows.
//
// Threads: the dialog belongs to the UI thread; the worker runs the
// plug-ins and reports by posted messages and the counts.

#include <atomic>
#include <string>
#include <string_view>

#include "JovFilePlayer/services/analysis/AnalysisData.h"
#include "JovFilePlayer/services/analysis/CAnalysisProgressDialog.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/plugins/AnalysisPlugins.h"
#include "common/plugins/PluginProcess.h"
#include "platform/com/ComPtr.h"

class CDlgExecAnalysisPlugin final : public CAnalysisProgressDialog {
 public:
  static constexpr int kDialogId = 526;

  // plugin must outlive the dialog.
  CDlgExecAnalysisPlugin(QWidget* parent, IJovLogWriter* log, IRovaTimeLineFilePlayer* player,
                         const ANALYSIS_PLUGIN_INFO& plugin);
  ~CDlgExecAnalysisPlugin() override;

  // After the run: the movies the plug-in was run on, those on which it
  // started, and whether the user stopped the run.
  int AttemptedCount() const { return attempted_; }
  int StartedCount() const { return started_; }
  bool Stopped() const { return stop_.IsSet(); }

  // Runs the plug-in on the movie until it ends or the run is stopped,
  // posting its progress to the dialog; the runner's result.
  [[nodiscard]] HRESULT WaitAndReadProgress(const std::wstring& moviePath);

 private:
  void Start() override;
  // lParam: the movies finished before the one the position is of.
  void OnProgress(WPARAM position, LPARAM finished) override;
  void Stop() override { stop_.Set(); }

  void ExecPluginThread();
  void ReadProgressLine(std::string_view line);

  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  const ANALYSIS_PLUGIN_INFO& plugin_;
  AnalysisMovieList movies_;
  INT count_ = 0;
  // Worker only; each progress report carries it to the dialog.
  int finished_ = 0;
  std::atomic<int> attempted_{0};
  std::atomic<int> started_{0};
  PluginStopEvent stop_;
};
