/*
 * Renders waveform cache points into pixel outlines on a worker thread. Request compares an item
 * with the finished ones and otherwise queues it; ResampleThread takes it, lets ResampleItem fill
 * the display cache, records it as done and then posts the notice. The queue and the stop flag
 * share queueLock_ while the finished items have doneLock_, and the two locks are never held
 * together. An item must not be changed once requested, since the worker reads it without a lock.
 */
#include "JovFilePlayer/timeline/waveform/CWaveformCacheResampler.h"

#include <algorithm>
#include <cstring>

#include "JovFilePlayer/timeline/waveform/WaveformResampleMath.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

namespace {

// How far the walk may run past the last column looking for the next point
// change; only views that barely move the point index get near it.
constexpr std::int64_t kMaxWalkPastEnd = std::int64_t{1} << 20;

std::vector<WAVEFORM_CHANNEL_DATA> ReadSpan(CWaveformReader& reader, std::int64_t from, std::int64_t count,
                                            std::uint32_t channels, std::uint32_t totalPoints) {
  std::vector<WAVEFORM_CHANNEL_DATA> data;
  // Points before the movie or past its cache count as silence.
  const std::int64_t first = std::max<std::int64_t>(from, 0);
  // The sum is made in 64 bits, and a stretch wholly outside the cache leaves end <= first, so
  // nothing is read.
  const std::int64_t end = std::min<std::int64_t>(from + count, totalPoints);
  if (end > first)
    (void)reader.GetData(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end - first), data);
  // One zero entry per channel stands in when nothing was read, so the outline continues as a flat
  // line instead of breaking off.
  if (data.empty()) data.assign(channels, WAVEFORM_CHANNEL_DATA{{0}, {0}});
  return data;
}

}  // namespace

bool IsSameResampleItem(const CWaveformCacheResampler::ResampleCacheItem& done,
                        const CWaveformCacheResampler::ResampleCacheItem& item) {
  if (done.cacheReader != item.cacheReader || done.bandCount != item.bandCount || done.firstX != item.firstX ||
      done.lastX != item.lastX || done.frameAtFirstX != item.frameAtFirstX || done.fileStart != item.fileStart ||
      done.width != item.width || done.viewStart != item.viewStart || done.viewLength != item.viewLength ||
      done.rateDenominator != item.rateDenominator || done.rateNumerator != item.rateNumerator ||
      done.bandHeight != item.bandHeight || done.bandTops != item.bandTops)
    return false;
  // Maps are compared by content, so an equal map held in another object still matches; a null map
  // matches only another null.
  if (!done.channelMap || !item.channelMap) return !done.channelMap && !item.channelMap;
  return std::memcmp(done.channelMap.get(), item.channelMap.get(), sizeof(AUDIO_CHANNEL_MAP)) == 0;
}

CWaveformCacheResampler::CWaveformCacheResampler(IJovLogWriter* log) : log_(log) {}

CWaveformCacheResampler::~CWaveformCacheResampler() { Stop(); }

void CWaveformCacheResampler::Start(HWND window) {
  Stop();
  // Written while no worker runs, which is why window_ needs no lock.
  window_ = window;
  {
    std::lock_guard<std::mutex> held(queueLock_);
    stop_ = false;
  }
  thread_ = std::thread([this] { ResampleThread(); });
}

void CWaveformCacheResampler::Stop() {
  // Makes a second Stop, or one before any Start, do nothing. The call must not come from the
  // worker itself, which cannot join its own thread.
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> held(queueLock_);
    // Set under the queue's lock, so the worker cannot miss the change between testing its
    // condition and going to sleep.
    stop_ = true;
  }
  queueChanged_.notify_all();
  thread_.join();
}

int CWaveformCacheResampler::Request(const ItemPtr& item) {
  {
    CAutoLock held(&doneLock_);
    for (const ItemPtr& done : done_)
      if (IsSameResampleItem(*done, *item)) return 1;
  }
  {
    std::lock_guard<std::mutex> held(queueLock_);
    // Only waiting items are replaced; one the worker has already taken is finished first.
    std::erase_if(queue_, [&](const ItemPtr& queued) { return queued->cacheReader == item->cacheReader; });
    queue_.push_back(item);
  }
  queueChanged_.notify_one();
  return 0;
}

void CWaveformCacheResampler::ResampleThread() {
  platform::SetCurrentThreadName(L"ResampleThread");
  for (;;) {
    ItemPtr item;
    {
      std::unique_lock<std::mutex> held(queueLock_);
      queueChanged_.wait(held, [this] { return stop_ || !queue_.empty(); });
      // Tested before the queue, so waiting items do not delay a stop. They stay queued and are
      // rendered after the next Start.
      if (stop_) return;
      item = queue_.front();
      queue_.pop_front();
    }
    ResampleItem(*item);
    {
      CAutoLock held(&doneLock_);
      // A display cache holds just its latest outline, so the older record for it is dropped;
      // otherwise Request would report a view that has been overwritten.
      std::erase_if(done_, [&](const ItemPtr& done) { return done->displayCache == item->displayCache; });
      done_.push_back(item);
    }
    if (window_)
      platform::ui::PostMessage(window_, WM_WAVEFORM_DATA_READY, static_cast<WPARAM>(item->frameAtFirstX),
                                static_cast<LPARAM>(std::int64_t{item->frameAtFirstX} + item->viewLength));
  }
}

void CWaveformCacheResampler::ResampleItem(const ResampleCacheItem& item) {
  std::vector<WAVEFORM_BAND_POINTS> bands(static_cast<std::size_t>(std::clamp(item.bandCount, 0, 2)));
  const std::unique_ptr<WAVEFORM_CACHE_HEADER> header = item.cacheReader ? item.cacheReader->GetHeader() : nullptr;
  WaveformViewGeometry view;
  view.pointsPerSec = header ? header->pointsPerSec : 0;
  view.width = item.width;
  view.viewStart = item.viewStart;
  view.viewLength = item.viewLength;
  view.rateNumerator = item.rateNumerator;
  view.rateDenominator = item.rateDenominator;
  if (header && CanMapPixels(view) && item.lastX >= item.firstX) {
    // The file's start on the timeline, turned from frames into cache points: at 100 points per
    // second and 25/1 fps, frame 50 gives 100 * 1 * 50 / 25 = 200.
    const auto offset =
        static_cast<std::int64_t>(view.pointsPerSec * item.rateDenominator * item.fileStart / item.rateNumerator);
    for (WAVEFORM_BAND_POINTS& band : bands) {
      band.minSide.reserve(static_cast<std::size_t>(item.lastX - item.firstX));
      band.maxSide.reserve(static_cast<std::size_t>(item.lastX - item.firstX));
    }
    // xd is the column where the current run began and f the point index there.
    std::int32_t xd = item.firstX;
    std::int64_t f = PointIndexAtPixel(view, item.firstX);
    for (std::int64_t xn = item.firstX; xn <= std::int64_t{item.lastX} + kMaxWalkPastEnd; ++xn) {
      const std::int64_t l = PointIndexAtPixel(view, static_cast<std::int32_t>(xn));
      // Columns with the same point index form one run. If columns 10 to 13 map to points 40, 40,
      // 40 and 41, the change at 13 writes point 40 at x = 10 and starts a new run at 13. Where
      // the index jumps by several points, the span covers them all.
      if (l == f) continue;
      const auto span = ReadSpan(*item.cacheReader, std::min(f, l) - offset, std::max(f, l) - std::min(f, l),
                                 header->channels, header->totalPoints);
      std::vector<std::pair<std::int16_t, std::int16_t>> pairs;
      (void)ComputeBandMinMax(item.channelMap.get(), item.bandCount, span, pairs);  // other counts give (0, 0)
      for (std::size_t i = 0; i < bands.size() && i < pairs.size(); ++i) {
        const std::int32_t top = i < item.bandTops.size() ? item.bandTops[i] : 0;
        const auto upper = static_cast<float>(SampleToPixelY(top, item.bandHeight - 1, pairs[i].second));
        // The lower edge is worked out from a top one pixel further down than the upper edge's.
        const auto lower = static_cast<float>(SampleToPixelY(top + 1, item.bandHeight - 1, pairs[i].first));
        bands[i].maxSide.emplace_back(static_cast<float>(xd), upper);
        bands[i].minSide.emplace_back(static_cast<float>(xd), lower);
      }
      // Ends only after writing a run that starts at or past lastX, so the outline reaches the
      // right edge; this is why the walk may pass that column.
      if (xd >= item.lastX) break;
      f = l;
      xd = static_cast<std::int32_t>(xn);
    }
  }
  // Also reached when the header is missing or the view cannot be mapped; the bands are then
  // handed over without points.
  if (item.displayCache) item.displayCache->SetData(bands);
}
