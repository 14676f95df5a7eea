/*
 * Runs an open as a modal dialog around a COpenFileJob on a worker thread. SetContent or
 * SetMovieFiles fills the shared tracks first; DoModal then shows the dialog, and its first show
 * creates and starts the job. The worker reports back by posted messages, which move the bar and
 * finally close the dialog. The flags started_, asking_, workDone_ and ended_ settle the order
 * when the end of the work, the cancel question and the closing overlap.
 */
#include "JovFilePlayer/frame/openflow/CDlgOpenFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "JovFilePlayer/frame/openflow/CDlgOpenFileError.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"

namespace {

constexpr UINT kStringStopReading = 139;
constexpr UINT kStringConfirm = 175;
constexpr int kProgressId = 1003;
constexpr int kCountId = 1004;

}  // namespace

CDlgOpenFile::CDlgOpenFile(QWidget* parent, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                           IJovLogWriter* log, IRovaTimeLineFilePlayer* player)
    : QDialog(parent),
      product_(product),
      settings_(settings),
      log_(log),
      player_(player),
      tracks_(std::make_shared<COpenFileTracks>(product, settings, log, player)),
      progress_(new QProgressBar(this)),
      count_(new QLabel(QStringLiteral("NNN / NNN"), this)) {
  setObjectName(QStringLiteral("405"));
  setWindowTitle(QStringLiteral("Loading files"));
  progress_->setObjectName(QString::number(kProgressId));
  progress_->setTextVisible(false);
  count_->setObjectName(QString::number(kCountId));
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  cancel->setObjectName(QString::number(IDCANCEL));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(progress_);
  auto* row = new QHBoxLayout();
  row->addWidget(count_, 1);
  row->addWidget(cancel);
  layout->addLayout(row);
  setMinimumWidth(360);
  connect(cancel, &QPushButton::clicked, this, &CDlgOpenFile::reject);
}

// On a timeout WaitForEnd has detached the thread, which holds its own reference to the job, so
// releasing job_ here does not free what the worker still uses.
CDlgOpenFile::~CDlgOpenFile() {
  if (job_ && !job_->WaitForEnd(kWorkerWaitMs))
    log_.Error(L"OpenFileThread did not end within %d ms; it finishes on its own", static_cast<int>(kWorkerWaitMs));
}

void CDlgOpenFile::SetContent(const std::wstring& contentPath, IPaxContentParser* parser, INT& movieFileCount,
                              std::vector<std::wstring>& channelNames) {
  // Handed to the job later, where it goes into the open flags; set this before the dialog is
  // shown.
  usesContentParser_ = parser != nullptr;
  tracks_->SetContent(contentPath, parser, movieFileCount, channelNames);
}

void CDlgOpenFile::SetMovieFiles(const std::vector<std::wstring>& paths, std::vector<std::wstring>& channelNames) {
  tracks_->SetMovieFiles(paths, channelNames);
}

int CDlgOpenFile::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgOpenFile::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once; the flag keeps a second show from starting a second
  // open.
  if (!started_) {
    started_ = true;
    OnInitDialog();
  }
}

void CDlgOpenFile::OnInitDialog() {
  const INT total = tracks_->TotalFileCount();
  progress_->setRange(0, total);
  progress_->setValue(0);
  ShowCount(0);
  job_ = std::make_shared<COpenFileJob>(product_.Get(), settings_.Get(), log_.Get(), player_.Get(), tracks_,
                                        usesContentParser_, platform::ui::HandleOf(this));
  // Without a worker no WM_WORK_DONE will come, so the dialog closes itself. The caller sees IDOK
  // from DoModal and the failure in OpenResult.
  if (FAILED(job_->Start())) {
    log_.Error(L"OpenFileThread cannot be started");
    openResult_ = E_FAIL;
    job_.reset();
    accept();
  }
}

void CDlgOpenFile::ShowCount(INT done) {
  count_->setText(QString::fromStdWString(
      platform::FormatWide(L"%d / %d", static_cast<int>(done), static_cast<int>(tracks_->TotalFileCount()))));
}

LRESULT CDlgOpenFile::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_WORK_PROGRESS) {
    progress_->setValue(static_cast<int>(wParam));
    ShowCount(static_cast<INT>(wParam));
  } else if (message == WM_WORK_DONE) {
    workDone_ = true;
    // A question about cancelling is open: its answer decides.
    if (!asking_) OnWorkDone();
  }
  return 0;
}

void CDlgOpenFile::OnWorkDone() {
  // A WM_WORK_DONE still queued when the dialog was closed finds ended_ set and does nothing. The
  // worker posts that message after its last write to the result and the errors, so both are final
  // here.
  if (!job_ || ended_) return;
  openResult_ = job_->Result();
  const std::vector<std::wstring> errors = job_->Errors();
  if (!errors.empty()) {
    CDlgOpenFileError list(this, errors);
    list.DoModal();
  }
  accept();
}

// QDialog's accept and reject both come through here, so ended_ covers every way of closing.
void CDlgOpenFile::done(int result) {
  ended_ = true;
  QDialog::done(result);
}

void CDlgOpenFile::reject() {
  if (ended_) return;
  // With no job or a finished one there is nothing to stop, so no question is asked.
  if (!job_ || workDone_) {
    QDialog::reject();
    return;
  }
  int answer = IDNO;
  {
    // OnStatus takes the job's lock, so the worker halts at its next status report while the
    // question is open, and a Yes is seen as soon as that report goes on. The inner block frees
    // the lock before the dialog closes; otherwise the worker could not go on to end.
    CAutoLock held(&job_->Lock());
    log_.Info(L"confirm cancel");
    asking_ = true;
    // No is the default button, so a stray Enter keeps the open running.
    answer = ShowCenteredMessageBox(platform::ui::HandleOf(this), LoadPlayerString(kStringStopReading),
                                    LoadPlayerString(kStringConfirm), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    asking_ = false;
    if (answer == IDYES) {
      log_.Info(L"do cancel");
      job_->Cancel();
    } else {
      log_.Info(L"cancel aborted");
    }
  }
  // A Yes wins even if the work ended while the question was open. After a No, the finish that
  // OnMessage put off is made up here.
  if (answer == IDYES) {
    QDialog::reject();
  } else if (workDone_) {
    OnWorkDone();
  }
}
