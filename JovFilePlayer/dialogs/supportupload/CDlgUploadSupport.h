#pragma once
// Dialog 521, "Upload Support Files": runs the product's support upload
// program "Sorvand6ClientSupport" with "-us" on its "ExecSupportThread"
// while an endless progress bar moves, waits for it up to 15 minutes and
// then reports the outcome in a message box and closes. Neither Return,
// Escape nor the close box ends it while the program runs.
//
// The program is started only by its absolute path in the program folder,
// never looked up on the search path or handed to a shell. One that
// outlasts the wait is left running and reaped once it ends.
//
// Threads: the dialog belongs to the UI thread; the worker writes the
// error text and then posts WM_SUPPORT_UPLOAD_DONE, after which the dialog
// joins it and reads the text.

#include <QDialog>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "common/log/JovLog.h"
#include "platform/ui/Message.h"

class QProgressBar;

constexpr UINT WM_SUPPORT_UPLOAD_DONE = 0xA000;

struct SupportUploadOptions {
  // The folder the program lies in.
  std::filesystem::path folder;
  std::chrono::milliseconds wait = std::chrono::minutes(15);
};

// The options of the product: the program folder and the full wait.
SupportUploadOptions ProductSupportUploadOptions();

class CDlgUploadSupport final : public QDialog, public platform::ui::MessageTarget {
 public:
  static constexpr int kDialogId = 521;
  static constexpr int kProgressId = 1113;

  CDlgUploadSupport(QWidget* parent, IJovLogWriter* log, SupportUploadOptions options);
  ~CDlgUploadSupport() override;

  int DoModal();
  QProgressBar& Progress() const { return *progress_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void ExecSupportThread();
  void JoinWorker();

  CJovLog log_;
  SupportUploadOptions options_;
  QProgressBar* progress_;
  HWND self_;
  std::thread worker_;
  // Written by the worker before it posts; read after the post arrives.
  std::wstring error_;
  bool done_ = false;
};

// The Help menu's upload command: asks first (No being the default) and
// runs the dialog on Yes.
void UploadSupportFiles(QWidget* parent, IJovLogWriter* log, const SupportUploadOptions& options);
