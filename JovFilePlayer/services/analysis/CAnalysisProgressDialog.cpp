/*
 * Runs a worker thread behind a modal progress dialog and settles how the two end together. The
 * first show calls the derived Start, which starts the worker; its posted messages come back
 * through OnMessage on the UI thread, where the finish message accepts the dialog. Cancel goes
 * through reject, which holds the lock while it asks and on Yes calls Stop. Either way DoModal
 * joins the worker before it returns.
 */
#include "JovFilePlayer/services/analysis/CAnalysisProgressDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "JovFilePlayer/dialogs/input/DialogButtons.h"
#include "JovFilePlayer/services/analysis/AnalysisData.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"
#include "platform/win/Thread.h"

namespace {

constexpr UINT kStringConfirm = 175;

}  // namespace

CAnalysisProgressDialog::CAnalysisProgressDialog(QWidget* parent, int dialogId, const QString& title,
                                                 UINT stopQuestionId, IJovLogWriter* log)
    : QDialog(parent),
      log_(log),
      stopQuestionId_(stopQuestionId),
      progress_(new QProgressBar(this)),
      count_(new QLabel(QStringLiteral("NNN / NNN"), this)),
      self_(platform::ui::HandleOf(this)) {
  setObjectName(QString::number(dialogId));
  setWindowTitle(title);
  progress_->setObjectName(QString::number(kProgressId));
  progress_->setTextVisible(false);
  count_->setObjectName(QString::number(kCountId));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(progress_);
  layout->addWidget(count_);
  layout->addLayout(MakeDialogButtonRow(*this, {{IDCANCEL, QStringLiteral("Cancel")}}, 0));
  connect(DialogButtonOf(*this, IDCANCEL), &QPushButton::clicked, this, &CAnalysisProgressDialog::reject);
  setMinimumWidth(320);
}

int CAnalysisProgressDialog::DoModal() {
  const int result = platform::ui::CurrentServices().modal->Run(*this);
  // The join blocks the UI thread, so the work must return soon after Stop. OnWorkEnded may
  // already have run in Finish and runs again here, so an override must bear being called twice.
  JoinWorker();
  OnWorkEnded();
  return result == QDialog::Accepted ? IDOK : IDCANCEL;
}

// The name is copied, as the pointer need not outlive this call. Assigning to a thread that is
// still joinable ends the process, so a second call needs JoinWorker first.
void CAnalysisProgressDialog::StartWorker(const wchar_t* threadName, std::function<void()> work) {
  started_ = true;
  worker_ = std::thread([this, name = std::wstring(threadName), work = std::move(work)] {
    platform::SetCurrentThreadName(name);
    work();
  });
}

void CAnalysisProgressDialog::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

void CAnalysisProgressDialog::WaitForQuestion() {
  std::unique_lock<std::mutex> waiting(questionLock_);
  questionDone_.wait(waiting, [this] { return !questionWaiting_; });
}

void CAnalysisProgressDialog::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  platform::ui::PostMessage(self_, message, wParam, lParam);
}

LRESULT CAnalysisProgressDialog::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A report that arrives after the dialog ended changes nothing.
  if (!isVisible()) return 0;
  if (message == WM_ANALYSIS_PROGRESS) OnProgress(wParam, lParam);
  if (message == WM_ANALYSIS_FINISHED) {
    // The answer to an open stop question decides how the dialog ends.
    if (asking_)
      finishedWhileAsking_ = true;
    else
      Finish();
  }
  return 0;
}

// Called from OnMessage, or from reject when the finish message came during the question.
void CAnalysisProgressDialog::Finish() {
  OnWorkEnded();
  accept();
}

void CAnalysisProgressDialog::reject() {
  if (!started_) {
    QDialog::reject();
    return;
  }
  {
    // Set before lock_ is requested, so a worker that reaches WaitForQuestion stays there and
    // leaves the lock to the question.
    std::lock_guard<std::mutex> waiting(questionLock_);
    questionWaiting_ = true;
  }
  // Declared before the lock holder and so destroyed after it: on every return lock_ is free
  // before the worker is woken.
  struct QuestionEnd {
    CAnalysisProgressDialog& dialog;
    ~QuestionEnd() {
      std::lock_guard<std::mutex> waiting(dialog.questionLock_);
      dialog.questionWaiting_ = false;
      dialog.questionDone_.notify_all();
    }
  } questionEnd{*this};
  CAutoLock held(&lock_);
  log_.Info(L"confirm cancel");
  // The message box handles messages while it is open, so the finish message can arrive in the
  // middle of this function; the flag makes OnMessage only note it.
  asking_ = true;
  const int answer = ShowCenteredMessageBox(self_, LoadPlayerString(stopQuestionId_), LoadPlayerString(kStringConfirm),
                                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  asking_ = false;
  if (answer != IDYES) {
    log_.Info(L"cancel aborted");
    // With No, a finish noted meanwhile is carried out now, as no second message will come. With
    // Yes the dialog is rejected even if the work had finished.
    if (finishedWhileAsking_) Finish();
    return;
  }
  log_.Info(L"do cancel");
  Stop();
  QDialog::reject();
}

void CAnalysisProgressDialog::keyPressEvent(QKeyEvent* event) {
  // QDialog would click the default button on Return, so the key is consumed here; Escape still
  // reaches the base class and from there reject.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CAnalysisProgressDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can get more than one show event, and a second Start would replace a running worker.
  if (shown_) return;
  shown_ = true;
  Start();
}
