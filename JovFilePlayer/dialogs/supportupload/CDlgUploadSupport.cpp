#include "JovFilePlayer/dialogs/supportupload/CDlgUploadSupport.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/plugins/PluginProcess.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Path.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"
#include "platform/win/Module.h"
#include "platform/win/Thread.h"

namespace {

constexpr wchar_t kProgramName[] = L"Sorvand6ClientSupport";
constexpr UINT kStringError = 137;
constexpr UINT kStringConfirm = 175;
constexpr UINT kStringStartFailed = 349;
constexpr UINT kStringTimedOut = 351;
constexpr UINT kStringFailed = 352;
constexpr UINT kStringAskUpload = 353;
// Its number in the string table already holds another text.
constexpr wchar_t kUploaded[] = L"Support information uploaded successfully.";

}  // namespace

SupportUploadOptions ProductSupportUploadOptions() { return {platform::ProgramFolder()}; }

CDlgUploadSupport::CDlgUploadSupport(QWidget* parent, IJovLogWriter* log, SupportUploadOptions options)
    : QDialog(parent),
      log_(log),
      options_(std::move(options)),
      progress_(new QProgressBar(this)),
      self_(platform::ui::HandleOf(this)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Upload Support Files"));
  progress_->setObjectName(QString::number(kProgressId));
  progress_->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Uploading support information to the SORVAND server."), this));
  layout->addWidget(progress_);
  layout->addWidget(
      new QLabel(QStringLiteral("Collecting support information takes time. Please wait for a while."), this));
  setMinimumWidth(360);
}

CDlgUploadSupport::~CDlgUploadSupport() { JoinWorker(); }

int CDlgUploadSupport::DoModal() {
  const int result = platform::ui::CurrentServices().modal->Run(*this);
  JoinWorker();
  return result == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgUploadSupport::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

void CDlgUploadSupport::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (worker_.joinable() || done_) return;
  // A range of nothing makes the bar move without end.
  progress_->setRange(0, 0);
  worker_ = std::thread([this] {
    platform::SetCurrentThreadName(L"ExecSupportThread");
    ExecSupportThread();
  });
}

void CDlgUploadSupport::ExecSupportThread() {
  log_.Info(L"upload support file start");
  PluginRunOptions run;
  run.argumentsAsGiven = true;
  run.leaveRunningAtTimeLimit = true;
  run.timeLimit = options_.wait;
  PluginRunReport report;
  const std::wstring program = platform::WideFromPath(options_.folder / kProgramName);
  const HRESULT result = ExecuteProcessWithStopControl(program, {L"-us"}, log_.Get(), run, &report);
  if (!report.started) {
    log_.Error(L"ShellExecuteEx() failed. err : %d", HRESULT_CODE(result));
    error_ = LoadPlayerString(kStringStartFailed);
  } else if (result == S_OK) {
    log_.Info(L"Registration succeeded");
  } else if (result == HRESULT_FROM_WIN32(ERROR_TIMEOUT)) {
    log_.Warn(L"Process wait timeout");
    error_ = LoadPlayerString(kStringTimedOut);
  } else if (result == E_FAIL) {
    // Ended by a signal: there is no exit code to read.
    log_.Error(L"GetExitCodeProcess() failed");
    error_ = LoadPlayerString(kStringFailed);
  } else {
    log_.Error(L"Registration failed. ExitCode : %d", HRESULT_CODE(result));
    error_ = LoadPlayerString(kStringFailed);
  }
  platform::ui::PostMessage(self_, WM_SUPPORT_UPLOAD_DONE, 0, 0);
}

LRESULT CDlgUploadSupport::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message != WM_SUPPORT_UPLOAD_DONE || done_) return 0;
  JoinWorker();
  done_ = true;
  if (!error_.empty()) {
    log_.Error(L"%s", error_.c_str());
    ShowCenteredMessageBox(self_, error_, LoadPlayerString(kStringError), MB_OK | MB_ICONERROR);
  } else {
    log_.Info(L"upload support file done");
    ShowCenteredMessageBox(self_, kUploaded, LoadPlayerString(kStringConfirm), MB_OK | MB_ICONINFORMATION);
  }
  accept();
  return 0;
}

void CDlgUploadSupport::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Only the outcome closes the dialog.
void CDlgUploadSupport::reject() {
  if (done_) QDialog::reject();
}

void UploadSupportFiles(QWidget* parent, IJovLogWriter* log, const SupportUploadOptions& options) {
  const CJovLog logger(log);
  logger.Info(L"upload support file menu selected");
  const int answer =
      ShowCenteredMessageBox(platform::ui::HandleOf(parent), LoadPlayerString(kStringAskUpload),
                             LoadPlayerString(kStringConfirm), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (answer != IDYES) {
    logger.Info(L"upload support file cancelled");
    return;
  }
  logger.Info(L"do upload support file");
  CDlgUploadSupport(parent, log, options).DoModal();
}
