#pragma once
// Turns cache points into the seek bar's pixel outline off the UI thread.
// The bar queues the visible stretch of a movie; the "ResampleThread"
// renders it into the movie's display cache and posts WM_WAVEFORM_DATA_READY
// (first frame, last frame) to the bar. One request per movie waits at a
// time (the newest view wins), and a view already rendered is not queued
// again.
//
// Threads: Request from the UI thread; the worker waits on its queue. Stop
// returns once the worker has ended, so nothing is posted after it.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "JovFilePlayer/timeline/waveform/CWaveformDisplayCache.h"
#include "JovFilePlayer/timeline/waveform/CWaveformReader.h"
#include "JovLogWriter.h"
#include "RovaReaderControls.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/ui/Message.h"

inline constexpr UINT WM_WAVEFORM_DATA_READY = 0x9008;

class CWaveformCacheResampler {
 public:
  struct ResampleCacheItem {
    std::shared_ptr<CWaveformReader> cacheReader;
    std::shared_ptr<CWaveformDisplayCache> displayCache;
    std::shared_ptr<const AUDIO_CHANNEL_MAP> channelMap;
    std::int32_t bandCount = 1;
    std::int32_t firstX = 0;
    std::int32_t lastX = 0;
    std::int32_t frameAtFirstX = 0;
    std::int32_t fileStart = 0;
    std::int32_t width = 0;
    std::int32_t viewStart = 0;
    std::int32_t viewLength = 0;
    std::int32_t rateNumerator = 0;
    std::int32_t rateDenominator = 1;
    std::vector<std::int32_t> bandTops;
    std::int32_t bandHeight = 0;
  };
  using ItemPtr = std::shared_ptr<ResampleCacheItem>;

  explicit CWaveformCacheResampler(IJovLogWriter* log);
  ~CWaveformCacheResampler();
  CWaveformCacheResampler(const CWaveformCacheResampler&) = delete;
  CWaveformCacheResampler& operator=(const CWaveformCacheResampler&) = delete;

  // Stops a running worker and starts a new one that notifies window (may
  // be null: no notices).
  void Start(HWND window);
  void Stop();
  // 1 when an equal item is already rendered, else 0 after queuing it in
  // place of any waiting item of the same cache reader.
  int Request(const ItemPtr& item);

  // Renders one item into its display cache.
  static void ResampleItem(const ResampleCacheItem& item);

 private:
  void ResampleThread();

  CJovLog log_;
  HWND window_ = nullptr;
  std::thread thread_;
  std::mutex queueLock_;
  std::condition_variable queueChanged_;
  bool stop_ = false;
  std::deque<ItemPtr> queue_;
  CCritSec doneLock_;
  std::deque<ItemPtr> done_;
};

bool IsSameResampleItem(const CWaveformCacheResampler::ResampleCacheItem& done,
                        const CWaveformCacheResampler::ResampleCacheItem& item);
