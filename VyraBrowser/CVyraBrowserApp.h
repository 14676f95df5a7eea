#pragma once
// The launcher: makes the log writer and the product identity, writes the
// start-up environment, keeps one instance per user, hands the user
// interface to the browser core and ends when the browser's frame is gone.
//
// Threads: the UI thread only.

#include <memory>
#include <string>

#include "JovLogWriter.h"
#include "VyraBrowser/SingleInstance.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

class CVyraBrowserApp {
 public:
  CVyraBrowserApp() = default;
  CVyraBrowserApp(const CVyraBrowserApp&) = delete;
  CVyraBrowserApp& operator=(const CVyraBrowserApp&) = delete;
  ~CVyraBrowserApp();

  // FALSE for a second instance or a failed step; ExitInstance follows either way.
  [[nodiscard]] bool InitInstance(const std::wstring& commandLine);
  // The process exit code.
  int ExitInstance();

  HWND MainWindow() const { return mainWindow_; }
  bool IsSecondInstance() const { return secondInstance_; }

 private:
  static LONG OnBrowserQuit(void* context);
  void LogStartupEnvironment();
  void RaiseMainWindow();
  [[nodiscard]] bool StartBrowser(const std::wstring& commandLine);

  platform::ComPtr<IJovLogWriter> log_;
  std::unique_ptr<SingleInstance> instance_;
  HWND mainWindow_ = nullptr;
  bool secondInstance_ = false;
};
