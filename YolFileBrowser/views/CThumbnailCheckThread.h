#pragma once
// A clip view's thumbnail thread: walks the view's clips at the lowest
// priority, painted clips first, makes sure each has its thumbnail file of
// the view's kind (creating missing ones), keeps the clip record and the
// clip cache pointing at it, and tells the view (WM_CLIP_ITEM_UPDATED) to
// repaint the clip. It works on a snapshot of the clip list taken at Start,
// so the view may replace its list meanwhile; it stops and starts again
// with the new one.
//
// Threads: Start, Stop and Prioritize from the UI thread.

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "JovLogWriter.h"
#include "YolClipInfo.h"
#include "YolFileBrowser/thumbnails/ClipThumbnailService.h"
#include "YolFileBrowser/views/ClipViewMessages.h"
#include "YolFileBrowser/views/ClipWorkerThread.h"
#include "YolProductSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"
#include "platform/win/Event.h"

struct ThumbnailThreadContext {
  HWND window = nullptr;
  ClipThumbnailService* creator = nullptr;
  IYolProductBrowserSetting* product = nullptr;
  // The view's thumbnail kind, asked anew for every clip.
  std::function<INT()> kind;
  // Whether updated paths are written to the clip cache.
  std::function<bool()> clipDetection;
  IJovLogWriter* log = nullptr;
  // The pause before the first clip, which a stop cuts short.
  std::chrono::milliseconds startPause{1000};
};

class CThumbnailCheckThread : public ClipWorkerThread {
 public:
  explicit CThumbnailCheckThread(ThumbnailThreadContext context);
  ~CThumbnailCheckThread();

  // 1 when the thread already runs, else starts it over the clips and returns 0.
  int Start(std::vector<platform::ComPtr<IYolClipInfo>> clips);
  void Stop() { StopWorker(); }

 private:
  void Run();
  [[nodiscard]] bool CheckClip(int index, IYolClipInfo* clip, std::vector<std::wstring>& foldersMade);

  ThumbnailThreadContext context_;
};
