#pragma once
// The "InOutThumbnailThread": small JPEG pictures (96 x 72) of the frames
// that are IN or OUT points, which the in/out list shows. Edits queue
// (track, frame) jobs; the worker takes the oldest while the player does not
// play, writes the picture unless its file exists, and posts
// WM_INOUT_THUMBNAIL_DONE to the main window for each file it wrote.
//
// Threads: Push from any thread (the queue has its own lock, held only to
// push or pop); Start and Stop on the UI thread. Stop returns once the
// worker has ended, so nothing is posted after it.

#include <deque>
#include <string>
#include <utility>

#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovLogWriter.h"
#include "RovaImageEncoder.h"
#include "RovaStretch.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/threads/CritSec.h"
#include "common/threads/StoppableThread.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"
#include "platform/win/Event.h"

inline constexpr INT kInOutThumbnailWidth = 96;
inline constexpr INT kInOutThumbnailHeight = 72;

// Writes the JPEG of the track's frame at path unless the file exists
// (created 0); created 1 once written. The folders and the file are private
// to the user.
[[nodiscard]] HRESULT CreateInOutThumbnail(IRovaTimeLineFilePlayer* player, IRovaStretch* stretcher,
                                           IRovaImageEncoder* encoder, INT track, INT frame, const std::wstring& path,
                                           INT* created);

class CInOutThumbnailWorker {
 public:
  // Makes its scaler and image writer with a logger over log.
  explicit CInOutThumbnailWorker(IJovLogWriter* log);
  ~CInOutThumbnailWorker();
  CInOutThumbnailWorker(const CInOutThumbnailWorker&) = delete;
  CInOutThumbnailWorker& operator=(const CInOutThumbnailWorker&) = delete;

  void Push(INT track, INT frame);
  // Stops a running worker and starts one over the content's player and
  // model; mainWindow receives the notices.
  void Start(IRovaTimeLineFilePlayer* player, const INOUT_MANAGER_PTR& model, HWND mainWindow);
  // Also drops the jobs left, which belong to the content the worker served.
  void Stop();

 private:
  void Run(platform::Event* stop, platform::ComPtr<IRovaTimeLineFilePlayer> player, INOUT_MANAGER_PTR model,
           HWND mainWindow);
  [[nodiscard]] bool Pop(std::pair<INT, INT>& job);

  platform::ComPtr<IRovaStretch> stretcher_;
  platform::ComPtr<IRovaImageEncoder> encoder_;
  CCritSec jobLock_;
  std::deque<std::pair<INT, INT>> jobs_;
  StoppableThread thread_;
};
