/*
 * Creates the browser's main frame from the product settings, log and environment kept since
 * construction, registers it with the application object and brings it to the front.
 */
#include "YolFileBrowser/CFileBrowserImpl.h"

#include "YolFileBrowser/CYolFileBrowserApp.h"
#include "platform/com/Boundary.h"

CFileBrowserImpl::CFileBrowserImpl(IYolProductBrowserSetting* product, IJovLogWriter* log,
                                   MainFrameEnvironment environment)
    : product_(product), log_(log), environment_(std::move(environment)) {}

// Copying a previous version's settings comes with its own dialog; until
// then no previous version is reported.
HRESULT CFileBrowserImpl::CheckPreviousVersionSetting() { return S_OK; }

HRESULT CFileBrowserImpl::CreateMainWindow(YolBrowserQuitCallback quit, void* context, const wchar_t* commandLine,
                                           HWND* frameHandle) {
  return platform::GuardResult([&]() -> HRESULT {
    auto* frame = new CMainFrame(product_.Get(), log_.Get(), quit, context, commandLine, environment_);
    // A frame that fails to load is deleted here, before anything else has its pointer; the caller
    // gets E_FAIL and frameHandle stays unwritten.
    if (!frame->LoadFrame()) {
      delete frame;
      log_.Error(L"CMainFrame creation failed");
      return E_FAIL;
    }
    TheBrowserApp().SetMainWindow(frame);
    // The handle is optional: callers that don't need it pass null.
    if (frameHandle) *frameHandle = platform::ui::HandleOf(frame);
    frame->show();
    frame->activateWindow();
    frame->raise();
    return S_OK;
  });
}
