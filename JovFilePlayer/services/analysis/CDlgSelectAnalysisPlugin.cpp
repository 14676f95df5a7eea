/*
 * Offers the registered plug-ins that can be started, and on OK runs the chosen one and swaps the
 * timeline's ranges and markers for its results. The constructor fills the combo box and offered_
 * side by side, so the selected index leads straight to the plug-in. accept then goes through
 * fixed stages: run, check that something started, clear, load. Nothing is cleared before that
 * check, and the loading dialog only adds, so the order of the stages matters.
 */
#include "JovFilePlayer/services/analysis/CDlgSelectAnalysisPlugin.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "JovFilePlayer/dialogs/input/DialogButtons.h"
#include "JovFilePlayer/services/analysis/CDlgExecAnalysisPlugin.h"
#include "JovFilePlayer/services/analysis/CDlgOpenAnalysisMarkFile.h"
#include "JovFilePlayer/services/marks/CCommandDeleteInOut.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Utf.h"
#include "platform/ui/Handle.h"
#include "platform/ui/Services.h"

namespace {

constexpr UINT kStringNoPlugin = 365;

// The registry names the program to start: only an absolute path to an
// executable regular file is started, never one looked up or relative to
// wherever the player runs.
bool IsRunnableProgram(const std::wstring& path) {
  // The absolute path is required first, so an empty or relative one never reaches the file
  // system.
  if (path.empty() || path.front() != L'/') return false;
  const std::string file = platform::WideToUtf8(path);
  struct stat status {};
  // The regular file test is needed beside the access test, because a directory can carry the
  // execute permission too. stat follows symbolic links, so a link to a program passes.
  return ::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

}  // namespace

CDlgSelectAnalysisPlugin::CDlgSelectAnalysisPlugin(QWidget* parent, IJovLogWriter* log, IJovPlayerSetting* settings,
                                                   IJovMarkerManager* markers, INOUT_MANAGER_PTR inOuts,
                                                   IRovaTimeLineFilePlayer* player)
    : QDialog(parent),
      log_(log),
      settings_(settings),
      markers_(markers),
      inOuts_(std::move(inOuts)),
      player_(player),
      plugins_(new QComboBox(this)),
      description_(new QLabel(QStringLiteral("#### Analysis plugin description is displayed here ####"), this)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Analysis plugin"));
  plugins_->setObjectName(QString::number(kPluginListId));
  description_->setObjectName(QString::number(kDescriptionId));
  description_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Run analysis plugin. Please select the plugin to use."), this));
  layout->addWidget(plugins_);
  layout->addWidget(description_);
  layout->addLayout(
      MakeDialogButtonRow(*this, {{IDOK, QStringLiteral("OK")}, {IDCANCEL, QStringLiteral("Cancel")}}, IDOK));
  // The buttons are looked up in the dialog, so the button row must have been made before this.
  connect(DialogButtonOf(*this, IDOK), &QPushButton::clicked, this, &CDlgSelectAnalysisPlugin::accept);
  connect(DialogButtonOf(*this, IDCANCEL), &QPushButton::clicked, this, &CDlgSelectAnalysisPlugin::reject);
  setMinimumWidth(360);

  AnalysisPluginList registered;
  EnumAnalysisPlugins(log, registered);
  for (auto& plugin : registered) {
    if (plugin->PluginName.empty()) continue;
    if (!IsRunnableProgram(plugin->InstallPath)) {
      log_.Warn(L"analysis plugin not offered, its program is no executable file given by an absolute path : %s",
                plugin->PluginName.c_str());
      continue;
    }
    plugins_->addItem(QString::fromStdWString(plugin->DisplayName.empty() ? plugin->PluginName : plugin->DisplayName));
    // Added in step with the combo box item: a skipped plug-in enters neither list, so index 2
    // means the same plug-in in both.
    offered_.push_back(std::move(plugin));
  }
  // The placeholder text takes index 0 while offered_ stays empty, which is why ShowDescription
  // and accept compare the index with the size of offered_.
  if (offered_.empty()) {
    plugins_->addItem(QString::fromStdWString(LoadPlayerString(kStringNoPlugin)));
    plugins_->setEnabled(false);
    DialogButtonOf(*this, IDOK)->setEnabled(false);
  }
  plugins_->setCurrentIndex(0);
  connect(plugins_, &QComboBox::currentIndexChanged, this, &CDlgSelectAnalysisPlugin::ShowDescription);
  // Called directly, since the signal was connected only after the first item had been selected.
  ShowDescription();
}

int CDlgSelectAnalysisPlugin::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgSelectAnalysisPlugin::ShowDescription() {
  const int index = plugins_->currentIndex();
  description_->setText(index >= 0 && static_cast<std::size_t>(index) < offered_.size()
                            ? QString::fromStdWString(offered_[static_cast<std::size_t>(index)]->Description)
                            : QString());
}

void CDlgSelectAnalysisPlugin::accept() {
  const int index = plugins_->currentIndex();
  if (index < 0 || static_cast<std::size_t>(index) >= offered_.size()) return;
  // The dialog run below keeps only a reference; the entry stays in offered_ and so outlives it.
  const ANALYSIS_PLUGIN_INFO& plugin = *offered_[static_cast<std::size_t>(index)];
  CDlgExecAnalysisPlugin run(this, log_.Get(), player_.Get(), plugin);
  run.DoModal();
  // With 4 movies attempted and none started the error is shown; one start among the 4 is enough
  // to go on. A stopped run goes on to the loading whatever its counts.
  if (!run.Stopped() && run.AttemptedCount() > 0 && run.StartedCount() == 0) {
    // Nothing ran, so the ranges and markers the user has stay as they are.
    log_.Error(L"analysis plugin could not be started : %s", plugin.PluginName.c_str());
    ShowCenteredMessageBox(platform::ui::HandleOf(this), L"The analysis plugin could not be started.", L"Error",
                           MB_OK | MB_ICONERROR);
    // Returns without QDialog::accept, so the dialog stays open and another plug-in can be chosen.
    return;
  }
  // The old ranges and markers go before the loading, or they would remain among the new results.
  ClearAllInOuts();
  if (const auto custom = platform::QueryAs<IJovMarkerManager2>(markers_.Get())) custom->ClearCustomMarker();
  CDlgOpenAnalysisMarkFile load(this, log_.Get(), settings_.Get(), markers_.Get(), inOuts_, player_.Get());
  // A cancelled loading still ends this dialog with OK: the old marks are already gone, and the
  // results loaded so far are kept.
  if (load.DoModal() != IDOK) log_.Info(L"loading analysis mark file cancelled");
  QDialog::accept();
}

void CDlgSelectAnalysisPlugin::ClearAllInOuts() {
  if (!inOuts_) return;
  for (INT track = 0; track < inOuts_->GetTrackCount(); ++track) {
    std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges;
    {
      // The ranges are gathered completely before the command runs, because deleting while
      // counting would shift the indexes. The lock is released before Execute.
      CAutoLock held(&inOuts_->GetLock());
      const INT count = inOuts_->GetInOutCount(track);
      for (INT i = 0; i < count; ++i) {
        IN_OUT_W_IMAGE_INFO_PTR range;
        if (SUCCEEDED(inOuts_->GetInOutInTimeOrder(track, i, range)) && range) ranges.push_back(std::move(range));
      }
    }
    // Five ranges on a track make one command, and a track without ranges makes none, so no empty
    // undo step appears.
    if (!ranges.empty())
      (void)inOuts_->Execute(std::make_shared<CCommandDeleteInOut>(inOuts_, track, std::move(ranges)));
  }
}
