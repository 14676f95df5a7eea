// The browser core's three exports.
#include "YolFileBrowser.h"
#include "YolFileBrowser/mainframe/CFileBrowserImpl.h"
#include "YolFileBrowser/mainframe/CYolFileBrowserApp.h"

// The caller's pointer is written only on success; after a failure it keeps its earlier value.
PLATFORM_EXPORT HRESULT CreateYolFileBrowser(void** out, IYolProductBrowserSetting* product, IJovLogWriter* log) {
  if (!out) return E_POINTER;
  IYolFileBrowser* browser = nullptr;
  const HRESULT made = platform::CreateComObject<CFileBrowserImpl>(&browser, platform::NoInit{}, product, log);
  if (SUCCEEDED(made)) *out = browser;
  return made;
}

PLATFORM_EXPORT BOOL FilterDllMsg_FileBrowser(MSG* message) {
  try {
    // An exception ends here and counts as a message that was not consumed.
    return TheBrowserApp().PreTranslateMessage(message);
  } catch (...) {
    return FALSE;
  }
}

PLATFORM_EXPORT void ProcessDllIdle_FileBrowser() {
  try {
    // OnIdle gets a rising count and is called again until it returns false.
    for (LONG count = 0; TheBrowserApp().OnIdle(count); ++count) {
    }
  } catch (...) {
  }
}
