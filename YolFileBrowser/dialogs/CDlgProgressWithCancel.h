#pragma once
// The modal two-bar progress dialog of the browser's worker threads. The
// worker reports through the setters, which may be called from any thread:
// each stores its value under the state lock and, only when the value
// changed, posts a message that the UI thread answers by showing the stored
// value. The user may abort after a Yes/No question; the question holds the
// cancel lock, so a worker asking IsCancelled meanwhile waits for the answer.
// The dialog closes only when the worker posts WM_PROGRESS_END at its end.

#include <QDialog>
#include <atomic>
#include <string>

#include "JovLogWriter.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/ui/Message.h"
#include "platform/win/Event.h"

class QLabel;
class QProgressBar;

inline constexpr UINT WM_PROGRESS_SOURCE = 0xB300;
inline constexpr UINT WM_PROGRESS_DESTINATION = 0xB301;
inline constexpr UINT WM_PROGRESS_OTHERS = 0xB302;
inline constexpr UINT WM_PROGRESS_TIME_REMAINING = 0xB303;
inline constexpr UINT WM_PROGRESS_OVERALL = 0xB304;
inline constexpr UINT WM_PROGRESS_CURRENT = 0xB305;
inline constexpr UINT WM_PROGRESS_END = 0xB306;

// Positions run from 0 to this many thousandths.
inline constexpr INT kProgressRange = 1000;

class CDlgProgressWithCancel final : public QDialog, public platform::ui::MessageTarget {
 public:
  CDlgProgressWithCancel(IJovLogWriter* log, QWidget* parent, const std::wstring& caption, const std::wstring& message,
                         const std::wstring& sourceLabel, const std::wstring& destinationLabel,
                         const std::wstring& othersLabel, const std::wstring& abortQuestion);

  // Runs until the worker's WM_PROGRESS_END; always IDOK.
  int DoModal();
  // The window the worker posts WM_PROGRESS_END to.
  HWND Handle() const { return handle_; }
  // Whether the dialog has shown; a worker polls it before its first step.
  bool IsShown() const { return shown_; }

  // TRUE once the user confirmed the abort; waits while the question is open.
  BOOL IsCancelled();
  // Set once the user confirmed the abort, for a worker's share calls
  // (platform/smb/ShareCallStop.h), which give up then.
  platform::Event* CancelEvent() { return &cancelEvent_; }

  void SetSourceText(const std::wstring& text);
  void SetDestinationText(const std::wstring& text);
  void SetOthersText(const std::wstring& text);
  void SetTimeRemainingText(const std::wstring& text);
  void SetOverallProgress(INT position);
  void SetCurrentProgress(INT position);

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape, the close box and Abort.
  void reject() override;

 private:
  void SetText(std::wstring& stored, const std::wstring& text, UINT message);
  void SetPosition(INT& stored, INT position, UINT message);
  void ShowCompacted(QLabel& target, const std::wstring& text);
  void ShowStored(UINT message);

  CJovLog log_;
  QWidget* parent_;
  CCritSec cancelLock_;
  bool cancelled_ = false;
  platform::Event cancelEvent_{platform::Event::ResetMode::Manual};
  CCritSec stateLock_;
  std::wstring sourceText_;
  std::wstring destinationText_;
  std::wstring othersText_;
  std::wstring timeRemainingText_;
  INT overall_ = 0;
  INT current_ = 0;
  std::wstring abortQuestion_;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  bool initialised_ = false;
  std::atomic<bool> shown_ = false;
  HWND handle_;

  QLabel* sourceStatic_;
  QLabel* destinationStatic_;
  QLabel* othersStatic_;
  QLabel* timeRemainingStatic_;
  QProgressBar* overallBar_;
  QProgressBar* currentBar_;
};
