#include "YolFileBrowser/clipcache/ClipDetailBatches.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "YolFileBrowser/clipcache/ClipCacheSql.h"

std::size_t ClipDetailBatches::Add(INT clipId) {
  if (ids_.size() % kClipCacheInListLimit == 0) batches_.push_back(std::make_unique<Batch>());
  ids_.push_back(clipId);
  return ids_.size() - 1;
}

// A batch whose read failed, threw or found no memory stays unread, for the
// next caller: details read in part would give its clips as clips without
// the rest, which a clip stored again would then lose.
ClipDetails& ClipDetailBatches::Details(std::size_t slot) {
  Batch& batch = *batches_.at(slot / kClipCacheInListLimit);
  const std::lock_guard hold(batch.lock);
  if (!batch.read) {
    const std::size_t start = slot - slot % kClipCacheInListLimit;
    const std::vector<INT> ids(
        ids_.begin() + static_cast<std::ptrdiff_t>(start),
        ids_.begin() + static_cast<std::ptrdiff_t>(std::min(ids_.size(), start + kClipCacheInListLimit)));
    std::vector<ClipDetails> details(ids.size());
    const HRESULT read = reader_(ids, details);
    if (read == E_OUTOFMEMORY) throw std::bad_alloc();
    if (FAILED(read)) throw std::runtime_error("the batch's clip details could not be read");
    batch.details = std::move(details);
    batch.read = true;
  }
  return batch.details[slot % kClipCacheInListLimit];
}
