#pragma once
// The progress dialog of a movie export ("Encoding progress"): runs the
// jobs one after another, each through its coding process, shows the
// current job's progress (and, with several channels, the whole export's),
// tells the user of a failure, and after the last job runs the chosen post
// action: nothing, the output folder opened on the desktop, or the files
// registered through the content installer.
//
// The processes report only by posted messages (ICodingProcess.h); the
// dialog ends once, and every message that comes after its end is let go.
// Only one process exists at a time; one still running when the dialog is
// destroyed is stopped first.
//
// Threads: the UI thread.

#include <QDialog>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "JovExEncode/codingprocess/EncodeJobInfo.h"
#include "JovExEncode/codingprocess/ICodingProcess.h"
#include "JovExEncode/postaction/ContentInstaller.h"
#include "JovExEncode/postaction/ExportPostAction.h"
#include "JovExEncode/progressdialog/CodingProcessMaker.h"
#include "JovExEncode/progressdialog/EncodeErrorMessage.h"
#include "JovLogWriter.h"
#include "JovProductPlayerSetting.h"
#include "TeskDBEncoderSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class QLabel;
class QProgressBar;

// Posted by the dialog to itself.
constexpr UINT WM_ENCODE_ERROR_ABORT = 0xA003;
constexpr UINT WM_START_CODING_PROCESS = 0xB000;
// Posted by the content installer's wait when the installer has ended.
constexpr UINT WM_CONTENT_INSTALLER_FINISHED = 0xB001;

struct ProgressDialogParams {
  platform::ComPtr<IJovProductPlayerSetting> product;
  platform::ComPtr<IJovLogWriter> log;
  platform::ComPtr<ITeskDBEncoderSetting> preset;
  EncodeJobList jobs;
  INT postAction = ExportPostAction_DoNothing;
  // The open content's IPaxContentParser and the installer's texts, for
  // the registration; either may be missing.
  platform::ComPtr<IUnknown> contentParser;
  std::shared_ptr<const CONTENT_INSTALLER_ARG_INFO> serverInfo;
  INT fileReaderType = 0;
  INT fileReaderIndexMode = 0;
  INT fileReaderTimeBasedSeek = 0;
  std::wstring tempFolder;
};

// What the dialog runs its jobs and post action with.
struct ProgressDialogEnvironment {
  CodingProcessMaker makeProcess = MakeCodingProcess;
  // What the time left is measured with.
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
  std::chrono::milliseconds installerTimeLimit = kContentInstallerTimeLimit;
};

class CDlgProgress final : public QDialog, public platform::ui::MessageTarget {
 public:
  explicit CDlgProgress(ProgressDialogParams params, QWidget* parent = nullptr,
                        ProgressDialogEnvironment environment = {});
  ~CDlgProgress() override;

  // Runs the dialog through the modal runner; IDOK after the last job or a
  // failure, IDCANCEL after an abort.
  int DoModal();
  // What the host's encode log receives: 0 all jobs done, -1 aborted,
  // another negative value for a failure (EncodeErrorMessage.h).
  INT Result() const { return result_; }
  HWND Handle() const { return handle_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The Abort button, Escape and the close box.
  void reject() override;

 private:
  void StartCodingProcess();
  // The job's file in its label, and its progress from nought.
  void ShowJob(ITeskDBRegisterJobInfo& job);
  UINT ReaderFlags() const;
  // A job whose process cannot be made or started ends the run.
  void CannotStart(HRESULT hr);
  void OnProgress(INT permille);
  void OnStatus(INT status, HRESULT code);
  void OnFinished(HRESULT code);
  void RunPostAction();
  void OpenFileLocation();
  void OnInstallerFinished();
  void RegistrationFailed();
  void Completed();
  // The failure's text, logged and shown with the files not written; its
  // result value.
  INT ShowFailure(HRESULT code);
  // Under a blank line, the outputs of the current job and of the jobs after
  // it; empty when there are none.
  std::wstring NotWrittenText() const;
  void End(int code);

  const ProgressDialogParams params_;
  const ProgressDialogEnvironment environment_;
  const CJovLog log_;
  const HWND handle_;
  size_t current_ = 0;
  platform::ComPtr<ICodingProcess> process_;
  std::atomic<bool> aborted_ = false;
  bool ended_ = false;
  bool timerSet_ = false;
  // The current job's first progress.
  std::optional<std::chrono::steady_clock::time_point> startTime_;
  std::unique_ptr<CContentInstallerRun> installer_;
  INT result_ = kExportResultDone;

  QLabel* overallLabel_;
  QProgressBar* overallBar_;
  QLabel* fileLabel_;
  QLabel* currentLabel_;
  QProgressBar* currentBar_;
};
