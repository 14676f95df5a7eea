#pragma once
// Watches the search folders of the selected presets and asks the content
// window to run the importers' check again: 40964 once the folders have been
// quiet for the settle time after a change, and 40997 after every watch
// period in which nothing happened, when the browser settings enable it (the
// network period when a folder lies on a network store or file system).
// Changes to the browser's own SQLite files, to anything in its own folders
// (log, thumbnails, temporary files) and to the analysis plug-ins' result
// files are ignored, so they cannot trigger checks in a loop. A watch
// period below the shortest the options offer is held to it.
//
// Threads: Start, Stop and the folder list belong to the UI thread; the
// list must not change while the watcher runs. The watcher's two threads
// only post messages; the settings belong to the UI thread, so Start reads
// the periods there for them.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "JovLogWriter.h"
#include "YolWatchFolderSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

class CBrowserSetting;

inline constexpr UINT WM_CHECK_IMPORTER_START = 40964;
inline constexpr UINT WM_DIRECTORY_WATCHER_PERIODICAL_UPDATE = 40997;

struct DirectoryWatchTiming {
  std::chrono::milliseconds settle{5000};
  // The unit of the settings' periods.
  std::chrono::milliseconds minute{60000};
};

class CDirectoryWatcher {
 public:
  // ownFolders: the folders the browser writes to itself.
  CDirectoryWatcher(HWND window, std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log = nullptr,
                    std::vector<std::wstring> ownFolders = {}, DirectoryWatchTiming timing = {});
  virtual ~CDirectoryWatcher();
  CDirectoryWatcher(const CDirectoryWatcher&) = delete;
  CDirectoryWatcher& operator=(const CDirectoryWatcher&) = delete;

  // E_FAIL when the stop signal cannot be made; no thread runs then.
  [[nodiscard]] HRESULT Start();
  // Ends both threads; safe when not started.
  void Stop();

  std::vector<platform::ComPtr<IYolWatchFolderSetting>> folders;

 protected:
  void WatchThread();
  void ChangeSettleThread();

 private:
  // One kind of folder's periodic check, as the settings give it.
  struct PeriodicCheck {
    bool enabled = false;
    INT minutes = 0;
  };

  void SignalChange();

  HWND window_;
  std::shared_ptr<CBrowserSetting> settings_;
  CJovLog log_;
  std::vector<std::wstring> ownFolders_;
  DirectoryWatchTiming timing_;
  PeriodicCheck localCheck_;
  PeriodicCheck networkCheck_;
  // An eventfd that wakes the watch thread's poll at once.
  int stopEvent_ = -1;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool changed_ = false;
  std::vector<std::thread> threads_;
};
