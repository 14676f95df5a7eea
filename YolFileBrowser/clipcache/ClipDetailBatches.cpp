#include "YolFileBrowser/clipcache/ClipDetailBatches.h"

#include <algorithm>

#include "YolFileBrowser/clipcache/ClipCacheSql.h"
#include "platform/com/ComPtr.h"

std::size_t ClipDetailBatches::Add(INT clipId) {
  if (ids_.size() % kClipCacheInListLimit == 0) batches_.push_back(std::make_unique<Batch>());
  ids_.push_back(clipId);
  return ids_.size() - 1;
}

// A reader that failed part-way leaves what it read; one that threw leaves
// the batch empty, as a load that could not read the tables would. A batch
// that finds no memory to be read into stays unread, for the next caller.
ClipDetails& ClipDetailBatches::Details(std::size_t slot) {
  Batch& batch = *batches_.at(slot / kClipCacheInListLimit);
  const std::lock_guard hold(batch.lock);
  if (!batch.read) {
    const std::size_t start = slot - slot % kClipCacheInListLimit;
    const std::vector<INT> ids(
        ids_.begin() + static_cast<std::ptrdiff_t>(start),
        ids_.begin() + static_cast<std::ptrdiff_t>(std::min(ids_.size(), start + kClipCacheInListLimit)));
    std::vector<ClipDetails> details(ids.size());
    try {
      reader_(ids, details);
    } catch (...) {
      for (ClipDetails& clip : details) clip = ClipDetails{};
    }
    batch.details = std::move(details);
    batch.read = true;
  }
  return batch.details[slot % kClipCacheInListLimit];
}

// Asking a record for one of its details, and its additional information
// for one of its chapters, has every deferred detail read and set.
void LoadDeferredClipDetails(IYolClipInfo* clip) {
  if (!clip) return;
  clip->GetChapterCount();
  platform::ComPtr<IYolClipUserMovieChapterInfo> chapters;
  if (SUCCEEDED(platform::ComPtr<IYolClipInfo>(clip).As(chapters)) && chapters) chapters->GetCount();
}
