#pragma once
// The browser object behind IYolFileBrowser, made by CreateYolFileBrowser.

#include "YolFileBrowser.h"
#include "YolFileBrowser/mainframe/CMainFrame.h"
#include "common/log/JovLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CFileBrowserImpl final : public platform::ComObject<IYolFileBrowser> {
 public:
  // Either may be null. The frame is made in the environment given.
  CFileBrowserImpl(IYolProductBrowserSetting* product, IJovLogWriter* log,
                   MainFrameEnvironment environment = ProgramEnvironment());

  HRESULT CheckPreviousVersionSetting() noexcept override;
  HRESULT CreateMainWindow(YolBrowserQuitCallback quit, void* context, const wchar_t* commandLine,
                           HWND* frame) noexcept override;

 private:
  platform::ComPtr<IYolProductBrowserSetting> product_;
  CJovLog log_;
  MainFrameEnvironment environment_;
};
