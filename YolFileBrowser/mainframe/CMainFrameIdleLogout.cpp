// The idle logout: every tick of timer 1 the frame compares the time since
// the last keyboard or mouse activity with the logout time-out and, once it
// has passed, asks whether to close; no answer within 30 s closes too.
#include <QApplication>

#include "JovGuiCommon.h"
#include "YolFileBrowser/mainframe/CMainFrame.h"
#include "YolFileBrowser/shellbase/BrowserShellStrings.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr UINT kLogoutQuestionTimeoutMs = 30000;
constexpr UINT kLogoutQuestionStyle = MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONINFORMATION;

}  // namespace

void CMainFrame::OnIdleCheck() {
  // A hidden frame (an open player) or a modal dialog holds the question back.
  if (!isVisible() || !isEnabled() || QApplication::activeModalWidget()) return;
  if (!settings_->GetIdleLogoutEnabled()) return;

  // 64 bits on the monotonic clock: neither the product nor the clock wraps.
  const ULONGLONG now = environment_.clock();
  const ULONGLONG elapsed = now - lastActivity_;
  const ULONGLONG timeout = static_cast<ULONGLONG>(std::max(0, settings_->GetIdleLogoutSeconds())) * 1000u;
  if (elapsed <= timeout) return;
  log_.Info(
      L"Logout time expired. timeout : %I64dms, elapsed time : %I64d (cur time : %I64d, last operation time : "
      L"%I64d)",
      static_cast<long long>(timeout), static_cast<long long>(elapsed), static_cast<long long>(now),
      static_cast<long long>(lastActivity_));

  log_.Info(L"idle time expired. show close confirm dialog");
  KillTimers();
  CAutoCloseMsgBox question(this);
  const int answer = question.MsgBoxCenter(BrowserShellString(kStringIdleLogout), BrowserShellString(kStringConfirm),
                                           kLogoutQuestionTimeoutMs, kLogoutQuestionStyle, true);
  if (answer == IDOK) {
    log_.Info(L"no response. application termination");
    platform::ui::PostMessage(platform::ui::HandleOf(this), WM_LOGOUT_CLOSE, 0, 0);
    return;
  }
  log_.Info(L"close confirm dialog cancelled");
  StartTimers();
}
