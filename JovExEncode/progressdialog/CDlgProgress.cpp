/*
 * Runs a list of export jobs one at a time behind a modal progress dialog. Showing the dialog sets
 * a timer, whose tick posts the start message; the process made for the current job then reports
 * back through window messages handled in OnMessage. Each successful finish advances current_ and
 * posts the start message again, and after the last job the post action runs. ended_ shuts out
 * messages that arrive after the end, aborted_ keeps a finish from leading to another job, and
 * result_ holds the outcome apart from the dialog code.
 */
#include "JovExEncode/progressdialog/CDlgProgress.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "JovExEncode/logging/CTeskLoggerHelper.h"
#include "JovExEncode/progressdialog/ProgressText.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "common/importers/ReaderOpenFlags.h"
#include "common/log/UrlForLog.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Path.h"
#include "platform/ui/DocumentOpener.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"
#include "platform/ui/Timers.h"

namespace {

constexpr UINT_PTR kStartTimer = 1;
constexpr UINT kStartTimerMs = 100;
// One job is 1000 steps on either bar, so three jobs give the overall bar a range of 0 to 3000.
constexpr INT kPermille = 1000;
// Several channels per export: the overall bar is shown.
constexpr INT kFeatureMultiChannel = 6;

// The dialog is the parent and deletes the bar; the id in decimal becomes the object name.
QProgressBar* AddBar(QWidget& dialog, UINT id, int maximum) {
  auto* bar = new QProgressBar(&dialog);
  bar->setObjectName(QString::number(id));
  bar->setRange(0, maximum);
  bar->setValue(0);
  bar->setTextVisible(false);
  bar->setMinimumWidth(360);
  return bar;
}

QLabel* AddLabel(QWidget& dialog, UINT id, const std::wstring& text) {
  auto* label = new QLabel(QString::fromStdWString(text), &dialog);
  label->setObjectName(QString::number(id));
  return label;
}

// Cutting to 32 bits first makes the upper half of a 64-bit WPARAM irrelevant: 0x80004005 and
// 0xFFFFFFFF80004005 both give E_FAIL.
[[nodiscard]] HRESULT HresultOf(WPARAM value) { return static_cast<HRESULT>(static_cast<UINT>(value)); }

}  // namespace

// The initializers read params_ and not params, which has been moved from, so params_ must be
// declared before the members that use it.
CDlgProgress::CDlgProgress(ProgressDialogParams params, QWidget* parent, ProgressDialogEnvironment environment)
    : QDialog(parent),
      params_(std::move(params)),
      environment_(std::move(environment)),
      log_(params_.log.Get()),
      handle_(platform::ui::HandleOf(this)),
      overallLabel_(AddLabel(*this, 6041, ExEncodeDialogText(L"Overall progress", L"全体の進行状況"))),
      overallBar_(AddBar(*this, 6027, kPermille * static_cast<int>(params_.jobs.size()))),
      fileLabel_(AddLabel(*this, 6045, L"")),
      currentLabel_(AddLabel(*this, 6042, ExEncodeDialogText(L"Current progress", L"現在の進行状況"))),
      currentBar_(AddBar(*this, 6025, kPermille)) {
  setObjectName(QStringLiteral("6005"));
  setWindowTitle(QString::fromStdWString(ExEncodeDialogText(L"Encoding progress", L"エンコード進行状況")));
  auto* abort = new QPushButton(QString::fromStdWString(ExEncodeDialogText(L"Abort", L"中止")), this);
  abort->setObjectName(QString::number(IDCANCEL));
  // Without a default button Enter presses nothing.
  abort->setAutoDefault(false);
  // Escape and closing the window also lead to reject() in QDialog, so every way of cancelling
  // asks the same question.
  connect(abort, &QPushButton::clicked, this, &CDlgProgress::reject);

  auto* layout = new QVBoxLayout(this);
  fileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  for (QWidget* widget :
       std::initializer_list<QWidget*>{overallLabel_, overallBar_, fileLabel_, currentLabel_, currentBar_})
    layout->addWidget(widget);
  layout->addWidget(abort, 0, Qt::AlignRight);
  if (!params_.product || !params_.product->IsPlayerFeatureEnabled(kFeatureMultiChannel)) {
    overallLabel_->hide();
    overallBar_->hide();
  }
  // Comes after the hiding above, so that hidden widgets take no room in the dialog.
  adjustSize();
}

// Both objects were given this window's handle, so they are ended while the dialog still exists.
// After a cancel process_ is still set, so Stop is called on it a second time here.
CDlgProgress::~CDlgProgress() {
  if (process_) process_->Stop();
  installer_.reset();
}

int CDlgProgress::DoModal() { return platform::ui::CurrentServices().modal->Run(*this); }

void CDlgProgress::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once; without this check a later show would start the run
  // again.
  if (timerSet_) return;
  timerSet_ = true;
  platform::ui::SetTimer(handle_, kStartTimer, kStartTimerMs);
}

// Enter is swallowed so that it cannot close the dialog during an export. Other keys, Escape among
// them, keep their QDialog meaning.
void CDlgProgress::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Messages already queued when the dialog ends can still arrive, so every case that acts on the
// run checks ended_ first.
LRESULT CDlgProgress::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      // While the dialog is not visible the timer keeps ticking and tries again 100 ms later. It
      // must be killed before the start is posted, or the next tick would post another.
      if (wParam == kStartTimer && isVisible()) {
        platform::ui::KillTimer(handle_, kStartTimer);
        platform::ui::PostMessage(handle_, WM_START_CODING_PROCESS, 0, 0);
      }
      break;
    case WM_START_CODING_PROCESS:
      if (!ended_) StartCodingProcess();
      break;
    case WM_ENCODE_PROGRESS:
      if (!ended_) OnProgress(static_cast<INT>(wParam));
      break;
    case WM_ENCODE_STATUS:
      if (!ended_) OnStatus(static_cast<INT>(wParam), static_cast<HRESULT>(lParam));
      break;
    case WM_ENCODE_FINISHED:
      if (!ended_) OnFinished(HresultOf(wParam));
      break;
    case WM_ENCODE_ERROR_ABORT:
      if (!ended_) {
        log_.Info(L"OnErrorAbort()");
        aborted_.exchange(true);
        End(IDCANCEL);
      }
      break;
    case WM_CONTENT_INSTALLER_FINISHED:
      if (!ended_) OnInstallerFinished();
      break;
    default:
      break;
  }
  return 0;
}

UINT CDlgProgress::ReaderFlags() const {
  if (const wchar_t* text = ReaderTypeLogText(params_.fileReaderType)) log_.Info(L"%s", text);
  log_.Info(L"index mode : %d", params_.fileReaderIndexMode);
  return ::ReaderOpenFlags(params_.fileReaderType, params_.fileReaderIndexMode, params_.fileReaderTimeBasedSeek);
}

// Runs once for each job, with current_ naming the job. The preset's table tells makeProcess which
// process to create, and a failure before Start goes through CannotStart.
void CDlgProgress::StartCodingProcess() {
  log_.Info(L"create coding process");
  INT table = -1;
  INT id = -1;
  HRESULT hr = params_.preset ? params_.preset->GetEncoderTable(&table, &id) : E_POINTER;
  if (FAILED(hr)) return CannotStart(hr);
  if (current_ >= params_.jobs.size() || !params_.jobs[current_]) return CannotStart(E_INVALIDARG);
  ShowJob(*params_.jobs[current_]->job.Get());
  const UINT flags = ReaderFlags();
  platform::ComPtr<ITeskLogger> logger;
  // Without a log writer the logger stays null and nothing is logged.
  (void)CreateTeskLoggerHelper(params_.log.Get(), logger.ReleaseAndGetAddressOf());
  hr = environment_.makeProcess(table, logger.Get(), params_.preset.Get(), params_.jobs[current_]->job.Get(), flags,
                                process_.ReleaseAndGetAddressOf());
  if (FAILED(hr) || !process_) return CannotStart(FAILED(hr) ? hr : E_FAIL);
  // A start that fails has posted its failure as status 200, which is
  // shown when it arrives before the abort below.
  if (FAILED(process_->Start(handle_))) {
    // This result lasts only if no error status is handled before the abort; otherwise OnStatus
    // replaces it with the result belonging to the error.
    result_ = kExportResultInvalidParameter;
    aborted_.exchange(true);
    platform::ui::PostMessage(handle_, WM_ENCODE_ERROR_ABORT, 0, 0);
  }
}

// Resets the display for the next job, while the overall bar keeps its place. A job without a
// destination path gets an empty file line.
void CDlgProgress::ShowJob(ITeskDBRegisterJobInfo& job) {
  LPCWSTR path = nullptr;
  INT overwrite = 0;
  const bool named = SUCCEEDED(job.GetDestination(&path, &overwrite)) && path;
  fileLabel_->setText(QString::fromStdWString(named ? FormatExEncodeString(kExStringWritingFile, path) : L""));
  // The time left is the job's own.
  startTime_.reset();
  currentBar_->setValue(0);
  currentLabel_->setText(QString::fromStdWString(CurrentProgressText(0, 0)));
}

void CDlgProgress::CannotStart(HRESULT hr) {
  // The user is told why, since no process could report it.
  ShowFailure(hr);
  // The result ShowFailure returns is dropped here, so every failure to start reports the same
  // outcome, whatever its code.
  result_ = kExportResultInvalidParameter;
  aborted_.exchange(true);
  platform::ui::PostMessage(handle_, WM_ENCODE_ERROR_ABORT, 0, 0);
}

void CDlgProgress::OnProgress(INT permille) {
  const auto now = environment_.now();
  // The clock starts at a job's first progress report and not at its start, so that report counts
  // zero seconds.
  if (!startTime_) startTime_ = now;
  currentBar_->setValue(permille);
  // Finished jobs count in full: with current_ at 1 and permille at 250 the overall bar stands at
  // 1250.
  overallBar_->setValue(static_cast<int>(current_) * kPermille + permille);
  const LONGLONG elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - *startTime_).count();
  currentLabel_->setText(QString::fromStdWString(CurrentProgressText(permille, elapsed)));
}

void CDlgProgress::OnStatus(INT status, HRESULT code) {
  log_.Info(L"OnStatusUpdate() : %d", status);
  // An error status shows the message and keeps its result but does not end the dialog; that is
  // left to a finished or abort message.
  if (status == EncodeStatus_Error) result_ = ShowFailure(code);
}

// Shows and logs the error together with the files that were not written. The matching export
// result is returned, not stored, so each caller decides what to keep.
INT CDlgProgress::ShowFailure(HRESULT code) {
  log_.Info(L"GetEncodeErrorMessage(%08x)", static_cast<UINT>(code));
  const EncodeErrorMessage message = GetEncodeErrorMessage(code);
  log_.Info(L"error message : %s", message.text.c_str());
  log_.Error(L"%s", message.text.c_str());
  ShowCenteredMessageBox(handle_, message.text + NotWrittenText(), LoadExEncodeString(kExStringConfirm),
                         MB_OK | MB_ICONERROR);
  return message.result;
}

std::wstring CDlgProgress::NotWrittenText() const {
  std::wstring files;
  // current_ moves on only after a success, so the list starts with the job that failed or was
  // stopped. If the second of three jobs fails, the second and third are named. Jobs without a
  // destination path are skipped.
  for (size_t i = current_; i < params_.jobs.size(); ++i) {
    LPCWSTR path = nullptr;
    INT overwrite = 0;
    if (!params_.jobs[i] || !params_.jobs[i]->job || FAILED(params_.jobs[i]->job->GetDestination(&path, &overwrite)) ||
        !path || !*path)
      continue;
    files += L"\n";
    files += path;
  }
  if (files.empty()) return files;
  return L"\n\n" + LoadExEncodeString(kExStringNotWritten) + files;
}

void CDlgProgress::OnFinished(HRESULT code) {
  log_.Info(L"OnEncodeFinished(%08x)", static_cast<UINT>(code));
  // Only the running process finishes.
  if (!process_) return;
  // A failed or aborted run also closes with IDOK, so the dialog code alone does not tell success
  // from failure.
  if (FAILED(code) || aborted_.load()) return End(IDOK);
  (void)process_->GetResultFiles(&params_.jobs[current_]->outputFiles);  // a list to fill is given
  // The finished process is released before current_ moves on, so nothing is left to stop between
  // two jobs and a repeated finish message returns at the check above.
  process_ = nullptr;
  ++current_;
  if (current_ < params_.jobs.size()) {
    platform::ui::PostMessage(handle_, WM_START_CODING_PROCESS, 0, 0);
    return;
  }
  RunPostAction();
}

void CDlgProgress::RunPostAction() {
  switch (params_.postAction) {
    case ExportPostAction_OpenFileLocation:
      OpenFileLocation();
      return Completed();
    case ExportPostAction_RegisterToSorvand: {
      // The installer is kept as a member because it goes on working after this method returns and
      // is needed again in OnInstallerFinished.
      installer_ =
          std::make_unique<CContentInstallerRun>(handle_, params_.log.Get(), params_.fileReaderType,
                                                 environment_.installerTimeLimit, WM_CONTENT_INSTALLER_FINISHED);
      if (FAILED(installer_->RunContentInstaller(params_.contentParser.Get(), params_.tempFolder,
                                                 params_.serverInfo.get(), params_.jobs)))
        RegistrationFailed();
      // Otherwise the installer's end comes as WM_CONTENT_INSTALLER_FINISHED.
      return;
    }
    default:
      return Completed();
  }
}

// Opens one folder only, that of the first output file of the first job that has any. A failure to
// open it is logged and the export still counts as completed.
void CDlgProgress::OpenFileLocation() {
  for (const auto& job : params_.jobs) {
    if (!job || job->outputFiles.empty()) continue;
    const std::wstring folder = platform::WideFromPath(platform::PathFromWide(job->outputFiles.front()).parent_path());
    if (!platform::ui::OpenDocument(folder)) log_.Warn(L"failed to open the folder : %s", folder.c_str());
    return;
  }
}

void CDlgProgress::OnInstallerFinished() {
  if (FAILED(installer_->Finish())) return RegistrationFailed();
  Completed();
}

// The media files are already written at this point, so the user is told of the failure but the
// dialog closes with IDOK and result_ is left as it was.
void CDlgProgress::RegistrationFailed() {
  const std::wstring text = LoadExEncodeString(kExStringRegisterFailed);
  log_.Error(L"%s", text.c_str());
  ShowCenteredMessageBox(handle_, text, LoadExEncodeString(kExStringError), MB_OK | MB_ICONERROR);
  End(IDOK);
}

void CDlgProgress::Completed() {
  const std::wstring text = LoadExEncodeString(kExStringEncodingCompleted);
  log_.Info(L"%s", text.c_str());
  ShowCenteredMessageBox(handle_, text, LoadExEncodeString(kExStringConfirm), MB_OK | MB_ICONINFORMATION);
  End(IDOK);
}

// QDialog::reject is not called from here, so the dialog stays open unless End closes it. No is
// the default answer, and the export goes on while the question is shown.
void CDlgProgress::reject() {
  if (ended_) return;
  log_.Info(L"OnCancel()");
  const int answer =
      ShowCenteredMessageBox(handle_, LoadExEncodeString(kExStringStopQuestion), LoadExEncodeString(kExStringConfirm),
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  // The run may have ended while the question was open.
  if (ended_) return;
  if (answer != IDYES) {
    log_.Info(L"cancel aborted");
    return;
  }
  log_.Info(L"do cancel");
  // Set before Stop, so that a finish message handled from here on ends the dialog instead of
  // moving to the next job.
  aborted_.exchange(true);
  result_ = kExportResultAborted;
  // The process removes the file it was writing as it stops.
  if (process_) process_->Stop();
  // The job being stopped is listed as well, since current_ still points at it.
  const std::wstring text = LoadExEncodeString(kExStringEncodingStopped) + NotWrittenText();
  log_.Info(L"%s", text.c_str());
  ShowCenteredMessageBox(handle_, text, LoadExEncodeString(kExStringConfirm), MB_OK | MB_ICONINFORMATION);
  End(IDCANCEL);
}

// ended_ is set before done, so that a message handled while the dialog closes is already ignored.
void CDlgProgress::End(int code) {
  ended_ = true;
  done(code);
}
