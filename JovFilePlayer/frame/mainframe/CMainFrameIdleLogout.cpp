// The idle logout: every tick of timer 1 the frame compares the time since
// the last keyboard or mouse activity with the logout time-out and, once it
// has passed, asks whether to close; no answer within 30 s closes too.
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/IdleLogout.h"
#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "JovGuiCommon.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr INT kFeatureIdleLogout = 41;
constexpr UINT kStringIdleLogout = 211;
constexpr UINT kStringConfirm = 175;
constexpr UINT kLogoutQuestionTimeoutMs = 30000;
constexpr UINT kLogoutQuestionStyle = MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONINFORMATION;

}  // namespace

void CMainFrame::OnIdleLogoutCheck() {
  // A hidden frame or a modal dialog holds the question back.
  if (!isVisible() || !isEnabled() || !settings_) return;
  if (!FeatureEnabled(kFeatureIdleLogout) || !settings_->GetUseAutoTermination()) return;
  const INT seconds = settings_->GetAutoTerminationTimeSec();
  const ULONGLONG now = environment_.clock();
  if (!IdleLogoutDue(now, lastActivity_, seconds)) return;
  log_.Info(
      L"Logout time expired. timeout : %I64dms, elapsed time : %I64d (cur time : %I64d, last operation time : "
      L"%I64d)",
      static_cast<long long>(IdleTimeoutMs(seconds)), static_cast<long long>(now - lastActivity_),
      static_cast<long long>(now), static_cast<long long>(lastActivity_));

  log_.Info(L"idle time expired. show close confirm dialog");
  StopIdleTimers();
  CAutoCloseMsgBox question(this);
  const int answer = question.MsgBoxCenter(LoadPlayerString(kStringIdleLogout), LoadPlayerString(kStringConfirm),
                                           kLogoutQuestionTimeoutMs, kLogoutQuestionStyle, true);
  if (answer == IDOK) {
    log_.Info(L"no response. application termination");
    platform::ui::PostMessage(platform::ui::HandleOf(this), WM_CLOSE, 0, 0);
    return;
  }
  log_.Info(L"close confirm dialog cancelled");
  StartIdleTimer();
}
