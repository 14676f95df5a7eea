#pragma once
// The in/out list's unnamed thumbnail worker: one run over the ranges of one
// track, loading the IN and OUT pictures the seek bar wrote and, with
// overlays on, each overlay's image, into the ranges' empty image fields.
// For each range that got a picture it posts 0x9005 (row, generation) to the
// list, while the range still stands at that row.
//
// Threads: Start and Stop on the UI thread. The worker reads the model
// through its locked calls and writes the image fields only under the
// list's image lock, never holding both locks at once; it posts only while
// holding the model's lock, so the row it names is the range's row then.

#include <QSize>
#include <atomic>

#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "common/threads/CritSec.h"
#include "common/threads/StoppableThread.h"
#include "platform/ui/Handle.h"
#include "platform/win/Event.h"

class CInOutListThumbnailWorker {
 public:
  static constexpr UINT kThumbnailsReadyMessage = 0x9005;

  struct Job {
    INOUT_MANAGER_PTR model;
    INT track = 0;
    QSize size;
    bool overlays = false;
    CCritSec* imageLock = nullptr;
    HWND target = nullptr;
    UINT generation = 0;
  };

  CInOutListThumbnailWorker() = default;
  ~CInOutListThumbnailWorker() { Stop(); }
  CInOutListThumbnailWorker(const CInOutListThumbnailWorker&) = delete;
  CInOutListThumbnailWorker& operator=(const CInOutListThumbnailWorker&) = delete;

  // Stops a running worker first.
  void Start(Job job);
  // Sets the stop event and waits for the thread without a time limit.
  void Stop();
  // Until the run is over, or stopped.
  bool Running() const { return running_.load(); }

 private:
  static void Run(const Job& job, platform::Event& stop);

  std::atomic<bool> running_{false};
  StoppableThread thread_;
};
