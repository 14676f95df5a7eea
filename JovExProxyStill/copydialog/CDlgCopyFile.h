#pragma once
// The modal progress dialog of a proxy-still export ("Create still images
// from original videos"): its worker thread runs the marker loop and
// reports only by posting WM_COPY_FILE_PROGRESS and WM_COPY_FILE_DONE to
// the dialog. At the end the dialog lists the failures, or confirms the
// stills when there was none and the user did not cancel. Abort, Escape
// and the close box ask first; a confirmed cancel stops the worker before
// its next marker. The dialog waits for its worker when it is destroyed;
// posts to a dialog that is gone are dropped.
//
// Threads: the UI thread, and the worker it starts.

#include <QDialog>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JovExProxyStill/markerloop/StillMarkerLoop.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class QLabel;
class QProgressBar;

// wParam: the new progress position.
constexpr UINT WM_COPY_FILE_PROGRESS = 0xA000;
constexpr UINT WM_COPY_FILE_DONE = 0xA001;

class CDlgCopyFile final : public QDialog, public platform::ui::MessageTarget {
 public:
  // run.progress is the dialog's own; run.cancel its flag.
  explicit CDlgCopyFile(StillMarkerRun run, QWidget* parent = nullptr);
  ~CDlgCopyFile() override;

  // Starts the worker and runs the dialog through the modal runner.
  int DoModal();
  HWND Handle() const { return handle_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  void OnProgress(int position);
  void OnDone();

  StillMarkerRun run_;
  const HWND handle_;
  std::atomic<int> cancel_{0};
  // Held around the cancel question.
  std::mutex cancelQuestion_;
  // Written by the worker, read after WM_COPY_FILE_DONE.
  std::vector<std::wstring> errors_;
  std::thread worker_;
  bool done_ = false;

  QProgressBar* bar_;
  QLabel* text_;
};
