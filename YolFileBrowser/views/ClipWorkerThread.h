#pragma once
// What a clip view's worker threads share: the snapshot of the clips, the
// work queue over their indexes, the stop event and the thread itself.
// Start, Stop and Prioritize are for the UI thread.

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "YolClipInfo.h"
#include "YolFileBrowser/views/ClipWorkQueue.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class ClipWorkerThread {
 public:
  ClipWorkerThread(const ClipWorkerThread&) = delete;
  ClipWorkerThread& operator=(const ClipWorkerThread&) = delete;

  void Prioritize(int index) { queue_.Prioritize(index); }
  int CurrentIndex() const { return queue_.Current(); }
  std::wstring WorkingTitle() const { return queue_.WorkingTitle(); }

 protected:
  // stopName names the stop in the log ("StopCheckThumbnailThread").
  ClipWorkerThread(IJovLogWriter* log, std::wstring stopName);
  // The derived class stops the thread in its own destructor, while what
  // the thread uses still exists.
  ~ClipWorkerThread() = default;

  // 1 when the thread already runs, else runs work over the clips and returns 0.
  int StartWorker(std::vector<platform::ComPtr<IYolClipInfo>> clips, std::function<void()> work);
  void StopWorker();
  // The clip at the index of the snapshot, null past its end.
  IYolClipInfo* ClipAt(int index) const;

  CJovLog log_;
  CClipWorkQueue queue_;
  std::unique_ptr<platform::Event> stop_;

 private:
  std::wstring stopName_;
  std::vector<platform::ComPtr<IYolClipInfo>> clips_;
  std::thread thread_;
};
