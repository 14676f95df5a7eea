/*
 * Runs the still creation on a worker thread while a modal dialog shows its progress and offers to
 * abort it. The worker touches no widget: it posts progress and completion messages, which
 * OnMessage handles on the dialog's side. Completion and a confirmed cancel both end the dialog,
 * and done_ makes sure that only the first of them does. The worker is told to stop through
 * cancel_ and is joined in the destructor.
 */
#include "JovExProxyStill/copydialog/CDlgCopyFile.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "JovExProxyStill/copydialog/CDlgCopyFileError.h"
#include "JovExProxyStill/resources/ExProxyStillStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "common/ui/DialogUnits.h"
#include "platform/text/Format.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"
#include "platform/win/Thread.h"

CDlgCopyFile::CDlgCopyFile(StillMarkerRun run, QWidget* parent)
    : QDialog(parent), run_(std::move(run)), handle_(platform::ui::HandleOf(this)) {
  setObjectName(QStringLiteral("7515"));
  setWindowTitle(QString::fromStdWString(LoadExProxyStillString(kExProxyStillStringName)));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("7514"));
  bar_->setTextVisible(false);
  // Three steps of the bar belong to each marker.
  bar_->setRange(0, 3 * static_cast<int>(run_.markers.size()));
  bar_->setValue(0);
  text_ =
      new QLabel(QString::fromStdWString(platform::FormatWide(L"0 / %d", static_cast<int>(run_.markers.size()))), this);
  text_->setObjectName(QStringLiteral("7517"));
  text_->setAlignment(Qt::AlignCenter);
  auto* abort = new QPushButton(QString::fromStdWString(ExProxyStillDialogText(L"Abort", L"中止")), this);
  abort->setObjectName(QString::number(IDCANCEL));
  abort->setAutoDefault(false);
  connect(abort, &QPushButton::clicked, this, &CDlgCopyFile::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar_);
  layout->addWidget(text_);
  layout->addWidget(abort, 0, Qt::AlignHCenter);
  resize(DialogUnitsToPixels(*this, 223, 62));

  // The run points at this dialog's own flag, so the dialog must live as long as the worker does.
  run_.cancel = &cancel_;
  const HWND target = handle_;
  run_.progress = [target](int position) {
    platform::ui::PostMessage(target, WM_COPY_FILE_PROGRESS, static_cast<WPARAM>(position), 0);
  };
}

CDlgCopyFile::~CDlgCopyFile() {
  // After a cancel the worker may still be busy, so this waits until it has returned; it uses
  // run_, cancel_ and errors_ up to then.
  if (worker_.joinable()) worker_.join();
}

int CDlgCopyFile::DoModal() {
  // Call DoModal once per dialog: assigning to a std::thread that is still joinable terminates the
  // program.
  worker_ = std::thread([this] {
    platform::SetCurrentThreadName(L"CopyFileThread");
    // errors_ is written before the done message is posted and read only when that message is
    // handled, so it needs no lock.
    errors_ = RunStillMarkers(run_);
    platform::ui::PostMessage(handle_, WM_COPY_FILE_DONE, 0, 0);
  });
  return platform::ui::CurrentServices().modal->Run(*this);
}

LRESULT CDlgCopyFile::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COPY_FILE_PROGRESS) OnProgress(static_cast<int>(wParam));
  if (message == WM_COPY_FILE_DONE) OnDone();
  return 0;
}

void CDlgCopyFile::OnProgress(int position) {
  bar_->setValue(position);
  // Rounds up to the marker being worked on: position 0 gives 0, positions 1 to 3 give 1, and 4
  // gives (4 + 2) / 3 = 2.
  text_->setText(
      QString::fromStdWString(FormatCreatingText((position + 2) / 3, static_cast<int>(run_.markers.size()))));
}

void CDlgCopyFile::OnDone() {
  // A cancelled dialog has ended already.
  if (done_) return;
  // Set before the boxes below open, so that a reject arriving while they are shown returns at
  // once.
  done_ = true;
  run_.log.Info(L"file copy done");
  if (!errors_.empty()) {
    CDlgCopyFileError list(errors_, this);
    platform::ui::CurrentServices().modal->Run(list);
  } else if (cancel_.load() == 0) {
    const std::wstring text = LoadExProxyStillString(kExProxyStillStringStillsCreated);
    run_.log.Info(L"%s", text.c_str());
    ShowCenteredMessageBox(handle_, text, LoadExProxyStillString(kExProxyStillStringConfirm),
                           MB_OK | MB_ICONINFORMATION);
  }
  accept();
}

void CDlgCopyFile::keyPressEvent(QKeyEvent* event) {
  // Enter is swallowed here so that QDialog does not press a button with it; Escape goes on to
  // QDialog, which calls reject.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Reached from the Abort button and from Escape. The worker keeps running while the question is
// open, as the flag is set only after a yes.
void CDlgCopyFile::reject() {
  if (done_) return;
  const std::lock_guard<std::mutex> held(cancelQuestion_);
  run_.log.Info(L"confirm cancel");
  const int answer = ShowCenteredMessageBox(handle_, LoadExProxyStillString(kExProxyStillStringStopQuestion),
                                            LoadExProxyStillString(kExProxyStillStringConfirm),
                                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  // The run may have finished while the question was open; OnDone has then taken over the ending
  // and the answer no longer matters.
  if (done_) return;
  if (answer != IDYES) {
    run_.log.Info(L"cancel aborted");
    return;
  }
  run_.log.Info(L"do cancel");
  cancel_.store(1);
  done_ = true;
  // Ends the dialog with IDCANCEL as its result, where OnDone ends it through accept.
  done(IDCANCEL);
}
