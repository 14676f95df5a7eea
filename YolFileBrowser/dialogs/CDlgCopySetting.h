#pragma once
// The start-up popup that copies a previous version's settings while the
// user waits: it counts the files with a moving bar, copies them on its own
// worker with the bar filling up, and closes itself when done. The user
// cannot close it.

#include <QDialog>
#include <thread>

#include "JovLogWriter.h"
#include "YolFileBrowser/dialogs/PreviousVersionCopy.h"
#include "YolProductSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class QProgressBar;

// wParam: items copied so far.
inline constexpr UINT WM_COPY_SETTING_PROGRESS = 0xB700;
// wParam: 1 while the files are counted (a moving bar), 0 after.
inline constexpr UINT WM_COPY_SETTING_COUNTING = 0xB701;
inline constexpr UINT WM_COPY_SETTING_END = 0xB702;

class CDlgCopySetting final : public QDialog, public platform::ui::MessageTarget {
 public:
  CDlgCopySetting(IJovLogWriter* log, IYolProductPreviousVersionBrowserSetting* previous);
  // Waits for the worker: it posts to this dialog until its last step.
  ~CDlgCopySetting() override;

  // Returns once everything is copied.
  int DoModal();

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape does nothing: the copy runs to its end.
  void reject() override {}

 private:
  void Work();

  CJovLog log_;
  HWND handle_;
  PreviousVersionCopy copy_;
  unsigned total_ = 0;
  std::thread worker_;
  QProgressBar* bar_;
};
