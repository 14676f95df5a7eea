/*
 * Runs one plug-in over the timeline's movies on a worker thread and shows how far it has come.
 * Start takes the movie list and the count before the worker begins, and the worker then goes
 * through that list one movie at a time. It touches no widget: it posts a position together with
 * the number of movies finished, and OnProgress turns the pair into bar and text. The stop event
 * carries the signal the other way.
 */
#include "JovFilePlayer/services/analysis/CDlgExecAnalysisPlugin.h"

#include <QLabel>
#include <QProgressBar>

#include "JovFilePlayer/services/analysis/AnalysisFileNames.h"
#include "JovFilePlayer/services/analysis/AnalysisMovies.h"
#include "JovFilePlayer/services/analysis/PluginProgressLine.h"
#include "platform/text/Format.h"

namespace {

constexpr UINT kStringStopRunning = 366;
// The progress bar's share of one movie.
constexpr int kMovieShare = 1000;

}  // namespace

CDlgExecAnalysisPlugin::CDlgExecAnalysisPlugin(QWidget* parent, IJovLogWriter* log, IRovaTimeLineFilePlayer* player,
                                               const ANALYSIS_PLUGIN_INFO& plugin)
    : CAnalysisProgressDialog(parent, kDialogId, QStringLiteral("Running analysis plugin"), kStringStopRunning, log),
      player_(player),
      plugin_(plugin) {}

CDlgExecAnalysisPlugin::~CDlgExecAnalysisPlugin() {
  // Set before joining, or the join would wait until the remaining movies had been run.
  stop_.Set();
  JoinWorker();
}

void CDlgExecAnalysisPlugin::Start() {
  CollectAnalysisMovies(player_.Get(), movies_, count_);
  Progress().setRange(0, count_ * kMovieShare);
  Progress().setValue(0);
  Count().setText(QString::fromStdWString(platform::FormatWide(L"0 / %d", count_)));
  Count().hide();
  StartWorker(L"ExecPluginThread", [this] { ExecPluginThread(); });
}

void CDlgExecAnalysisPlugin::OnProgress(WPARAM position, LPARAM finishedBefore) {
  // The count travels with each report: one read here could already count
  // the movie the report is of.
  const int finished = static_cast<int>(finishedBefore);
  // Position 450 with 2 movies finished gives 2450, and the text counts the running movie as the
  // third.
  Progress().setValue(static_cast<int>(position) + finished * kMovieShare);
  Count().setText(QString::fromStdWString(platform::FormatWide(L"%d / %d", finished + 1, count_)));
}

void CDlgExecAnalysisPlugin::ExecPluginThread() {
  log_.Info(L"exec analysis plugin thread");
  finished_ = 0;
  for (const auto& folder : movies_) {
    for (const std::wstring& movie : folder->fileNames) {
      if (stop_.IsSet()) {
        log_.Info(L"cancelled by user");
        return;
      }
      // Moves the bar to the start of this movie's share, even if the last line for the movie
      // before stayed below 1000.
      Post(WM_ANALYSIS_PROGRESS, 0, finished_);
      // Whatever the plug-in did, the next movie follows.
      (void)WaitAndReadProgress(JoinAnalysisPath(folder->folderPath, movie));
      ++finished_;
    }
  }
  if (!stop_.IsSet()) Post(WM_ANALYSIS_FINISHED);
}

HRESULT CDlgExecAnalysisPlugin::WaitAndReadProgress(const std::wstring& moviePath) {
  PluginRunOptions options;
  options.stop = &stop_;
  options.onLine = [this](std::string_view line) { ReadProgressLine(line); };
  PluginRunReport report;
  ++attempted_;
  const HRESULT result = ExecuteProcessWithStopControl(
      plugin_.InstallPath,
      moviePath.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{moviePath, L"/f"}, log_.Get(),
      options, &report);
  // Also counts a plug-in that started and then failed, so zero after a run means that no process
  // started.
  if (report.started) ++started_;
  return result;
}

void CDlgExecAnalysisPlugin::ReadProgressLine(std::string_view line) {
  const PluginLine read = ReadPluginLine(line);
  if (read.kind == PluginLineKind::Progress) Post(WM_ANALYSIS_PROGRESS, static_cast<WPARAM>(read.position), finished_);
  if (read.kind == PluginLineKind::Unexpected)
    log_.Warn(L"Unexpected progress string. %s", PluginLineForLog(line).c_str());
}
