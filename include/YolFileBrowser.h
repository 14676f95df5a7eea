#pragma once
// The browser core's entry: the launcher creates the browser object, asks it
// once to offer the copy of a previous version's settings, asks it to make
// the main window, and then hands every input message of its loop to
// FilterDllMsg_FileBrowser and its idle time to ProcessDllIdle_FileBrowser.
//
// Threads: everything on the launcher's UI thread; the object's count is
// atomic.

#include "JovLogWriter.h"
#include "YolProductSetting.h"
#include "platform/com/Export.h"
#include "platform/com/Unknown.h"
#include "platform/ui/Message.h"

// Called once, on the UI thread, when the main frame has been destroyed.
using YolBrowserQuitCallback = LONG (*)(void* context);

struct IYolFileBrowser : IUnknown {
  // Offers to copy a previous version's settings; S_OK whatever the user chose.
  [[nodiscard]] virtual HRESULT CheckPreviousVersionSetting() noexcept = 0;
  // Makes, shows and raises the main frame and returns its handle. E_FAIL,
  // with the handle left as it was, when no frame could be made.
  [[nodiscard]] virtual HRESULT CreateMainWindow(YolBrowserQuitCallback quit, void* context, const wchar_t* commandLine,
                                                 HWND* frame) noexcept = 0;

 protected:
  ~IYolFileBrowser() = default;
};
PLATFORM_INTERFACE_ID(IYolFileBrowser, "3EB771E2-F6CC-440C-8984-D1D81185CDE1");

// Holds a reference to both arguments; out gets the object with one
// reference, the caller's. E_OUTOFMEMORY or E_FAIL leave out untouched.
PLATFORM_EXPORT HRESULT CreateYolFileBrowser(void** out, IYolProductBrowserSetting* product, IJovLogWriter* log);
// TRUE when the browser (or the player it runs) consumed the message.
PLATFORM_EXPORT BOOL FilterDllMsg_FileBrowser(MSG* message);
// Runs the browser's idle work until it reports no more.
PLATFORM_EXPORT void ProcessDllIdle_FileBrowser();
