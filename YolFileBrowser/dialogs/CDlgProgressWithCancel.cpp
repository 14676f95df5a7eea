/*
 * Shows a worker thread's progress and carries the user's abort back to it. The setters store a
 * value and post a message without a payload; on the UI thread OnMessage hands it to ShowStored,
 * which reads whatever is stored by then, so late messages show the newest value. Display values
 * are guarded by one lock and the abort flag by another, so an open abort question does not block
 * the setters. Confirming the abort only signals the worker, and WM_PROGRESS_END is what ends the
 * dialog.
 */
#include "YolFileBrowser/dialogs/CDlgProgressWithCancel.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "YolFileBrowser/dialogs/BrowserDialogStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"

namespace {

QLabel* AddStatic(QWidget& dialog, UINT id, const QString& text = {}) {
  auto* label = new QLabel(text, &dialog);
  label->setObjectName(QString::number(id));
  return label;
}

// The range matches the thousandths the worker reports, so a position of 250 fills a quarter of
// the bar.
QProgressBar* AddBar(QWidget& dialog, UINT id) {
  auto* bar = new QProgressBar(&dialog);
  bar->setObjectName(QString::number(id));
  bar->setRange(0, kProgressRange);
  bar->setTextVisible(false);
  return bar;
}

}  // namespace

CDlgProgressWithCancel::CDlgProgressWithCancel(IJovLogWriter* log, QWidget* parent, const std::wstring& caption,
                                               const std::wstring& message, const std::wstring& sourceLabel,
                                               const std::wstring& destinationLabel, const std::wstring& othersLabel,
                                               const std::wstring& abortQuestion)
    : QDialog(parent),
      log_(log),
      parent_(parent),
      abortQuestion_(abortQuestion),
      handle_(platform::ui::HandleOf(this)),
      sourceStatic_(AddStatic(*this, 1280)),
      destinationStatic_(AddStatic(*this, 1281)),
      othersStatic_(AddStatic(*this, 1282)),
      timeRemainingStatic_(AddStatic(*this, 1283)),
      overallBar_(AddBar(*this, 1285)),
      currentBar_(AddBar(*this, 1212)) {
  setObjectName(QStringLiteral("733"));
  setWindowTitle(QString::fromStdWString(caption));
  auto* abort = new QPushButton(QStringLiteral("Abort"), this);
  abort->setObjectName(QString::number(IDCANCEL));
  // Without a default button Enter presses nothing, so it never closes the dialog.
  abort->setAutoDefault(false);
  // The button leads to the overridden reject, which asks first and does not close the dialog.
  connect(abort, &QPushButton::clicked, this, &CDlgProgressWithCancel::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(AddStatic(*this, 1178, QString::fromStdWString(message)), 0, 0, 1, 2);
  grid->addWidget(AddStatic(*this, 1277, QString::fromStdWString(sourceLabel)), 1, 0);
  grid->addWidget(sourceStatic_, 1, 1);
  grid->addWidget(AddStatic(*this, 1278, QString::fromStdWString(destinationLabel)), 2, 0);
  grid->addWidget(destinationStatic_, 2, 1);
  grid->addWidget(AddStatic(*this, 1279, QString::fromStdWString(othersLabel)), 3, 0);
  grid->addWidget(othersStatic_, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Time Remaining :"), this), 4, 0);
  grid->addWidget(timeRemainingStatic_, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Overall progress :"), this), 5, 0);
  grid->addWidget(overallBar_, 5, 1);
  grid->addWidget(new QLabel(QStringLiteral("Current progress :"), this), 6, 0);
  grid->addWidget(currentBar_, 6, 1);
  grid->addWidget(abort, 7, 1, Qt::AlignRight);
  grid->setColumnStretch(1, 1);
  // Long paths are elided, not allowed to widen the dialog.
  for (QLabel* path : {sourceStatic_, destinationStatic_}) path->setMinimumWidth(360);
  // Ignored drops the label's text width from the layout, so the 360 minimum and the stretched
  // column decide the width that ShowCompacted elides to.
  for (QLabel* path : {sourceStatic_, destinationStatic_})
    path->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// The result is the same after an abort, so a caller learns of one through IsCancelled.
int CDlgProgressWithCancel::DoModal() {
  platform::ui::CurrentServices().modal->Run(*this);
  return IDOK;
}

BOOL CDlgProgressWithCancel::IsCancelled() {
  CAutoLock lock(&cancelLock_);
  return cancelled_ ? TRUE : FALSE;
}

void CDlgProgressWithCancel::SetSourceText(const std::wstring& text) { SetText(sourceText_, text, WM_PROGRESS_SOURCE); }
void CDlgProgressWithCancel::SetDestinationText(const std::wstring& text) {
  SetText(destinationText_, text, WM_PROGRESS_DESTINATION);
}
void CDlgProgressWithCancel::SetOthersText(const std::wstring& text) { SetText(othersText_, text, WM_PROGRESS_OTHERS); }
void CDlgProgressWithCancel::SetTimeRemainingText(const std::wstring& text) {
  SetText(timeRemainingText_, text, WM_PROGRESS_TIME_REMAINING);
}
void CDlgProgressWithCancel::SetOverallProgress(INT position) { SetPosition(overall_, position, WM_PROGRESS_OVERALL); }
void CDlgProgressWithCancel::SetCurrentProgress(INT position) { SetPosition(current_, position, WM_PROGRESS_CURRENT); }

// Comparing, storing and posting happen under one lock, so two threads cannot interleave between
// the check and the write. An unchanged text posts nothing, which keeps a worker that repeats
// itself from filling the message queue.
void CDlgProgressWithCancel::SetText(std::wstring& stored, const std::wstring& text, UINT message) {
  CAutoLock lock(&stateLock_);
  if (stored == text) return;
  stored = text;
  platform::ui::PostMessage(handle_, message, 0, 0);
}

// The stored position starts at 0, so a first report of 0 posts nothing; the pass over all values
// in showEvent puts it on the bar. Reporting 500 twice posts one message.
void CDlgProgressWithCancel::SetPosition(INT& stored, INT position, UINT message) {
  CAutoLock lock(&stateLock_);
  if (stored == position) return;
  stored = position;
  platform::ui::PostMessage(handle_, message, 0, 0);
}

LRESULT CDlgProgressWithCancel::OnMessage(UINT message, WPARAM, LPARAM) {
  // Calling done directly bypasses reject, so the worker's end never raises the abort question.
  if (message == WM_PROGRESS_END) {
    done(QDialog::Accepted);
  } else if (message >= WM_PROGRESS_SOURCE && message <= WM_PROGRESS_CURRENT) {
    // The range test relies on the display messages being numbered without gaps from
    // WM_PROGRESS_SOURCE to WM_PROGRESS_CURRENT. A new one must lie inside that range and get a
    // case in ShowStored.
    ShowStored(message);
  }
  return 0;
}

void CDlgProgressWithCancel::ShowStored(UINT message) {
  CAutoLock lock(&stateLock_);
  switch (message) {
    case WM_PROGRESS_SOURCE:
      ShowCompacted(*sourceStatic_, sourceText_);
      break;
    case WM_PROGRESS_DESTINATION:
      ShowCompacted(*destinationStatic_, destinationText_);
      break;
    case WM_PROGRESS_OTHERS:
      othersStatic_->setText(QString::fromStdWString(othersText_));
      break;
    case WM_PROGRESS_TIME_REMAINING:
      timeRemainingStatic_->setText(QString::fromStdWString(timeRemainingText_));
      break;
    case WM_PROGRESS_OVERALL:
      // QProgressBar ignores a value outside its range, so such a position leaves the bar as it
      // was.
      overallBar_->setValue(overall_);
      break;
    case WM_PROGRESS_CURRENT:
      currentBar_->setValue(current_);
      break;
    default:
      break;
  }
}

void CDlgProgressWithCancel::ShowCompacted(QLabel& target, const std::wstring& text) {
  // The label's width is divided by the display scale before eliding: 540 at a scale of 1.5 gives
  // 360. The cut falls in the middle, so the start of a path and its file name both stay readable.
  const int width = static_cast<int>(static_cast<float>(target.width()) / scaleX_);
  target.setText(target.fontMetrics().elidedText(QString::fromStdWString(text), Qt::ElideMiddle, width));
}

void CDlgProgressWithCancel::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can receive several show events. Only the first may place it, or it would jump back
  // to the centre after the user moved it.
  if (initialised_) return;
  initialised_ = true;
  // The scale must be known before the stored texts are shown below, because eliding divides by
  // it.
  GetDpiScale(handle_, scaleX_, scaleY_);
  if (parent_) {
    const QRect outer = parent_->frameGeometry();
    // Centres on the parent's frame: a parent 1000 wide at left 200 puts a dialog 400 wide at 200
    // + 300 = 500.
    move(outer.left() + (outer.width() - width()) / 2, outer.top() + (outer.height() - height()) / 2);
  }
  findChild<QPushButton*>(QString::number(IDCANCEL))->setEnabled(true);
  // What the worker stored before the window showed.
  for (UINT message = WM_PROGRESS_SOURCE; message <= WM_PROGRESS_CURRENT; ++message) ShowStored(message);
  // Set last, so a worker that waits for IsShown starts only after the scale, the position and the
  // first values are in place.
  shown_ = true;
}

// QDialog::reject is deliberately not called: even after Yes the dialog stays until the worker has
// stopped and posted its end message. No is the default answer, so a stray Enter does not abort.
void CDlgProgressWithCancel::reject() {
  CAutoLock lock(&cancelLock_);
  log_.Info(L"show cancel messagebox");
  const int answer = ShowCenteredMessageBox(handle_, abortQuestion_, BrowserDialogString(kDialogStringConfirm),
                                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (answer == IDYES) {
    log_.Info(L"cancel confirm yes");
    // The flag answers a worker that polls, while the event reaches one that is waiting. The event
    // is of the manual-reset kind, so it stays set for later waits too.
    cancelled_ = true;
    cancelEvent_.Set();
  } else {
    log_.Info(L"cancel confirm no");
  }
}
