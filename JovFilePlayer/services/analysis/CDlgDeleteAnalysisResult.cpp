/*
 * Lists the analysis results of the timeline's movies, one entry per tag, and empties all result
 * files of the chosen tag. FillList rebuilds items_ and the combo box together: CollectResults
 * pairs movies with files, and AddResultFile parses each file and groups it. Each real entry
 * carries its index in items_ as item data, which ShowDescription and OnDelete use to find the
 * files, so the two must only change together. After a deletion the markers are loaded again and
 * the list is rebuilt from disk.
 */
#include "JovFilePlayer/services/analysis/CDlgDeleteAnalysisResult.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "JovFilePlayer/services/analysis/AnalysisFileNames.h"
#include "JovFilePlayer/services/analysis/AnalysisMovies.h"
#include "JovFilePlayer/services/analysis/AnalysisResultFile.h"
#include "JovFilePlayer/services/analysis/CDlgOpenAnalysisMarkFile.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/log/UrlForLog.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"

namespace {

constexpr UINT kStringNoResult = 113;
constexpr UINT kStringDeleteQuestion = 114;
constexpr UINT kStringConfirm = 175;

}  // namespace

CDlgDeleteAnalysisResult::CDlgDeleteAnalysisResult(QWidget* parent, IJovLogWriter* log, IJovPlayerSetting* settings,
                                                   IJovMarkerManager* markers, INOUT_MANAGER_PTR inOuts,
                                                   IRovaTimeLineFilePlayer* player)
    : QDialog(parent),
      log_(log),
      settings_(settings),
      markers_(markers),
      inOuts_(std::move(inOuts)),
      player_(player),
      results_(new QComboBox(this)),
      description_(new QLabel(this)),
      delete_(new QPushButton(QStringLiteral("Delete"), this)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Deleting analysis results from analysis plugins"));
  results_->setObjectName(QString::number(kResultListId));
  description_->setObjectName(QString::number(kDescriptionId));
  description_->setWordWrap(true);
  delete_->setObjectName(QString::number(kDeleteId));
  // Push buttons in a dialog are auto-default unless told otherwise, and Return could then press
  // Delete.
  delete_->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(
      new QLabel(QStringLiteral("Delete the analysis results of analysis plugins. Select the items to delete."), this));
  auto* row = new QHBoxLayout();
  row->addWidget(results_, 1);
  row->addWidget(delete_);
  layout->addLayout(row);
  layout->addWidget(description_);
  setMinimumWidth(360);

  connect(results_, &QComboBox::currentIndexChanged, this, &CDlgDeleteAnalysisResult::ShowDescription);
  connect(delete_, &QPushButton::clicked, this, &CDlgDeleteAnalysisResult::OnDelete);
  FillList();
}

// The modal result is dropped: closing the dialog is its only way to end, and deletions have been
// carried out by then.
int CDlgDeleteAnalysisResult::DoModal() {
  platform::ui::CurrentServices().modal->Run(*this);
  return IDCANCEL;
}

void CDlgDeleteAnalysisResult::FillList() {
  items_.clear();
  {
    // Clearing and filling change the current index, which would call ShowDescription while items_
    // and the box do not match. It is called once by hand at the end instead.
    const QSignalBlocker quiet(results_);
    results_->clear();
  }
  CollectResults();
  const QSignalBlocker quiet(results_);
  for (std::size_t i = 0; i < items_.size(); ++i)
    results_->addItem(QString::fromStdWString(items_[i]->files.front()->displayName), static_cast<int>(i));
  const bool any = !items_.empty();
  // This entry gets no item data, so currentData is invalid and both ShowDescription and OnDelete
  // take it as no selection.
  if (!any) results_->addItem(QString::fromStdWString(LoadPlayerString(kStringNoResult)));
  results_->setCurrentIndex(0);
  results_->setEnabled(any);
  delete_->setEnabled(any);
  ShowDescription();
}

// A file is added at most once: its tag holds no dot, so the name before the tag fits one movie
// only, and CollectAnalysisMovies lists each movie of a folder once.
void CDlgDeleteAnalysisResult::CollectResults() {
  AnalysisMovieList movies;
  INT count = 0;
  CollectAnalysisMovies(player_.Get(), movies, count);
  for (const auto& folder : movies) {
    std::vector<std::wstring> resultFiles;
    if (FAILED(FindAnalysisFiles(log_.Get(), nullptr, folder->folderPath, resultFiles))) return;
    for (const std::wstring& movie : folder->fileNames) {
      bool any = false;
      for (const std::wstring& file : resultFiles) {
        if (!MatchAnalysisFile(log_.Get(), movie, file)) continue;
        any = true;
        AddResultFile(file, *folder);
      }
      if (!any) log_.Debug(L"no associated analysis mark file found : %s", movie.c_str());
    }
  }
}

// Files that do not parse or hold no findings are left out, so a tag whose files are all empty
// does not appear in the list.
void CDlgDeleteAnalysisResult::AddResultFile(const std::wstring& fileName, const ANALYSIS_MOVIE_PATH_INFO& folder) {
  ANALYSIS_DATA_PTR parsed;
  if (FAILED(ParseAnalysisMarkFile(log_.Get(), fileName, folder, parsed))) return;
  if (parsed->results.empty()) {
    log_.Debug(L"no result found in analysis mark file : %s", PathForLog(parsed->filePath.c_str()).c_str());
    return;
  }
  for (const auto& item : items_) {
    // "a.mp4.golf.tbtag" and "b.mp4.Golf.tbtag" become one item with two files, and deleting it
    // empties both. The first file found supplies the name and description shown.
    if (EqualsIgnoringCase(item->tag, parsed->tag)) {
      item->files.push_back(std::move(parsed));
      return;
    }
  }
  // An item is created with its first file in it, so files.front() always exists.
  items_.push_back(std::make_shared<ANALYSIS_COMBO_ITEM>(ANALYSIS_COMBO_ITEM{parsed->tag, {parsed}}));
}

void CDlgDeleteAnalysisResult::ShowDescription() {
  const QVariant item = results_->currentData();
  description_->setText(item.isValid() ? QString::fromStdWString(items_[item.toUInt()]->files.front()->description)
                                       : QString());
}

void CDlgDeleteAnalysisResult::OnDelete() {
  const QVariant selected = results_->currentData();
  if (!selected.isValid()) return;
  // A shared copy of the item, which stays valid even when items_ is rebuilt.
  const auto item = items_[selected.toUInt()];
  INT marks = 0;
  // Counts the findings as they were when the list was filled: files with 3 and 4 give 7 in the
  // question.
  for (const auto& file : item->files) marks += static_cast<INT>(file->results.size());
  if (ShowCenteredMessageBox(platform::ui::HandleOf(this), FormatPlayerString(kStringDeleteQuestion, marks),
                             LoadPlayerString(kStringConfirm), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    log_.Debug(L"analysis mark file deletion cancelled");
    return;
  }
  // A file that cannot be emptied keeps its results; the others go on.
  for (const auto& file : item->files) (void)DeleteAnalysisResults(log_.Get(), file->filePath);
  // Runs after the files are emptied and before the load, so that the load starts without the old
  // custom markers and reads the emptied files. A manager that lacks IJovMarkerManager2 is left as
  // it is.
  if (const auto custom = platform::QueryAs<IJovMarkerManager2>(markers_.Get())) custom->ClearCustomMarker();
  CDlgOpenAnalysisMarkFile load(this, log_.Get(), settings_.Get(), markers_.Get(), inOuts_, player_.Get(),
                                CDlgOpenAnalysisMarkFile::Load::MarkersOnly);
  // A cancelled load is only logged, because the files are already emptied: the main window is
  // still notified and the list rebuilt.
  if (load.DoModal() != IDOK) log_.Info(L"loading analysis mark file cancelled");
  platform::ui::PostMessage(platform::ui::MainWindow(), WM_MARKER_LIST_CHANGED, 0, 0);
  FillList();
  // Set after every confirmed deletion, also when some of the files could not be emptied.
  deleted_ = true;
}
