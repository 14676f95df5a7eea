#pragma once
// What the loading dialog and the plug-in run dialog share: a progress bar
// (1003), a count text (1004), Cancel (2) and a worker thread that reports
// only by posting WM_ANALYSIS_PROGRESS and WM_ANALYSIS_FINISHED to the
// dialog. The worker starts when the dialog first shows. Cancel (the
// button, Escape or the close box) while the worker exists asks first, No
// being the default, centred over the dialog and under the dialog's lock,
// so that only one question is open at a time; Return never closes the
// dialog. DoModal returns only after the worker has ended.
//
// Threads: the dialog belongs to the UI thread; the worker posts, takes
// Lock() and waits in WaitForQuestion.

#include <QDialog>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/ui/Message.h"

class QLabel;
class QProgressBar;

class CAnalysisProgressDialog : public QDialog, public platform::ui::MessageTarget {
 public:
  static constexpr int kProgressId = 1003;
  static constexpr int kCountId = 1004;

  // IDOK when the work ran to its end, IDCANCEL when the user stopped it.
  int DoModal();
  QProgressBar& Progress() const { return *progress_; }
  QLabel& Count() const { return *count_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  CAnalysisProgressDialog(QWidget* parent, int dialogId, const QString& title, UINT stopQuestionId, IJovLogWriter* log);
  // A derived dialog calls JoinWorker in its destructor, while what its
  // worker uses still exists.
  ~CAnalysisProgressDialog() override = default;

  // When the dialog first shows: sets the range and starts the worker.
  virtual void Start() = 0;
  virtual void OnProgress(WPARAM wParam, LPARAM lParam) = 0;
  // Sets the stop event the worker watches.
  virtual void Stop() = 0;
  // On the UI thread once the worker has ended, or when it reports its end.
  virtual void OnWorkEnded() {}

  // Runs work on the worker thread, named as given.
  void StartWorker(const wchar_t* threadName, std::function<void()> work);
  void JoinWorker();
  // From the worker.
  void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  CCritSec& Lock() { return lock_; }
  // The worker waits here before it takes Lock() for its next piece of
  // work, so that a stop question waiting for the lock gets it first.
  void WaitForQuestion();

  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

  CJovLog log_;

 private:
  void Finish();

  UINT stopQuestionId_;
  QProgressBar* progress_;
  QLabel* count_;
  HWND self_;
  CCritSec lock_;
  std::mutex questionLock_;
  std::condition_variable questionDone_;
  bool questionWaiting_ = false;
  std::thread worker_;
  bool started_ = false;
  bool shown_ = false;
  bool asking_ = false;
  bool finishedWhileAsking_ = false;
};
