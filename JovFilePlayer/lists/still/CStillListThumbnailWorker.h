#pragma once
// The still list's unnamed thumbnail worker: one pass over the markers of
// the manager's current preset, reading each still file's date into the
// record and making its 240 x 180 thumbnail by scaled decoding, both only
// once per record. For each marker that got either it posts 0x9003 (index)
// to the list, while that marker still stands at the index.
//
// Threads: Start and Stop on the UI thread. The worker reads markers
// through the manager's locked calls and writes dates and thumbnails only
// through the list's store.

#include <QImage>
#include <QSize>
#include <atomic>
#include <memory>

#include "JovFilePlayer/lists/still/StillThumbnailStore.h"
#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "common/threads/StoppableThread.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"
#include "platform/win/Event.h"

// The thumbnail size at a display scale: 240 x 180 at 96 DPI.
QSize StillThumbnailSize(float scaleX, float scaleY);
// The no-image picture (306) fitted into a thumbnail of that size.
std::shared_ptr<const QImage> MakeNoImageThumbnail(QSize size);

class CStillListThumbnailWorker {
 public:
  static constexpr UINT kThumbnailReadyMessage = 0x9003;

  struct Job {
    platform::ComPtr<IJovLogWriter> log;
    platform::ComPtr<IJovMarkerManager> markers;
    StillThumbnailStore* store = nullptr;
    // The thumbnail of a marker without a readable still file.
    std::shared_ptr<const QImage> noImage;
    QSize size;
    HWND target = nullptr;
  };

  CStillListThumbnailWorker() = default;
  ~CStillListThumbnailWorker() { Stop(); }
  CStillListThumbnailWorker(const CStillListThumbnailWorker&) = delete;
  CStillListThumbnailWorker& operator=(const CStillListThumbnailWorker&) = delete;

  // Stops a running worker first.
  void Start(Job job);
  // Sets the stop event and waits for the thread without a time limit.
  void Stop();
  bool Started() const { return thread_.Started(); }
  // Until the pass is over, or stopped.
  bool Running() const { return running_.load(); }

 private:
  static void Run(const Job& job, platform::Event& stop);

  std::atomic<bool> running_{false};
  StoppableThread thread_;
};
