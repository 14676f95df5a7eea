/*
 * Implements the browser's two entry points: offering to copy the settings of a previous version,
 * and building and showing the main frame behind a splash screen. Both are noexcept, so their
 * bodies run inside GuardResult; an exception leaving them would end the program.
 */
#include "YolFileBrowser/mainframe/CFileBrowserImpl.h"

#include "YolFileBrowser/dialogs/CDlgCopySetting.h"
#include "YolFileBrowser/dialogs/CSplashScreen.h"
#include "YolFileBrowser/mainframe/CYolFileBrowserApp.h"
#include "YolFileBrowser/shellbase/BrowserShellStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/com/Boundary.h"

CFileBrowserImpl::CFileBrowserImpl(IYolProductBrowserSetting* product, IJovLogWriter* log,
                                   MainFrameEnvironment environment)
    : product_(product), log_(log), environment_(std::move(environment)) {}

HRESULT CFileBrowserImpl::CheckPreviousVersionSetting() noexcept {
  return platform::GuardResult([&]() -> HRESULT {
    const auto previous = platform::QueryAs<IYolProductPreviousVersionBrowserSetting>(product_.Get());
    if (!previous || !previous->HasPreviousVersion()) return S_OK;
    log_.Info(L"previous version setting detected");
    // Any answer but Yes, closing the box included, skips the copy and still counts as success.
    if (ShowCenteredMessageBox(nullptr, BrowserShellString(kStringCopyPreviousSettings),
                               BrowserShellString(kStringConfirm), MB_YESNO | MB_ICONQUESTION) != IDYES) {
      log_.Info(L"previous version setting copy is cancelled");
      return S_OK;
    }
    log_.Info(L"previous version setting copy start");
    CDlgCopySetting dialog(log_.Get(), previous.Get());
    // The dialog's outcome is not passed on; the caller gets S_OK either way.
    dialog.DoModal();
    return S_OK;
  });
}

HRESULT CFileBrowserImpl::CreateMainWindow(YolBrowserQuitCallback quit, void* context, const wchar_t* commandLine,
                                           HWND* frameHandle) noexcept {
  return platform::GuardResult([&]() -> HRESULT {
    ShowSplashScreen(product_.Get());
    // The splash goes on every way out, a throw included.
    struct SplashCloser {
      ~SplashCloser() { CloseSplashScreen(); }
    } closer;
    auto* frame = new CMainFrame(product_.Get(), log_.Get(), quit, context, commandLine, environment_);
    // A frame that fails to load is deleted here, before the application knows of it, and
    // frameHandle is not written.
    if (!frame->LoadFrame()) {
      delete frame;
      log_.Error(L"CMainFrame creation failed");
      return E_FAIL;
    }
    TheBrowserApp().SetMainWindow(frame);
    if (frameHandle) *frameHandle = platform::ui::HandleOf(frame);
    // The splash closes when the scope ends, so the frame is already shown by then.
    frame->show();
    frame->activateWindow();
    frame->raise();
    return S_OK;
  });
}
