/*
 * Keeps drawn pictures by index and drops the oldest queued when the count or byte limit is
 * reached. order_ holds the queue, pictures_ the images, and bytes_ must stay equal to the sum of
 * their sizes. A pointer from Find is valid until its entry is erased, which Add can also do.
 */
#include "YolFileBrowser/views/ThumbnailImageCache.h"

#include <algorithm>

const QImage* ThumbnailImageCache::Find(int index) const {
  const auto found = pictures_.find(index);
  return found == pictures_.end() ? nullptr : &found->second;
}

void ThumbnailImageCache::Add(int index, QImage picture, int maxCount) {
  if (maxCount <= 0) return;
  order_.push_back(index);
  if (const auto [entry, added] = pictures_.emplace(index, std::move(picture)); added)
    bytes_ += entry->second.sizeInBytes();
  // With maxCount 3 the third entry pushes out the first, leaving two. A picture larger than the
  // whole budget empties the cache, itself included.
  while (!order_.empty() && (order_.size() >= static_cast<size_t>(maxCount) || bytes_ > kByteBudget)) {
    const int oldest = order_.front();
    order_.pop_front();
    // An index queued twice leaves with its last entry.
    if (std::find(order_.begin(), order_.end(), oldest) != order_.end()) continue;
    if (const auto found = pictures_.find(oldest); found != pictures_.end()) {
      bytes_ -= found->second.sizeInBytes();
      pictures_.erase(found);
    }
  }
}

void ThumbnailImageCache::Remove(int index) {
  if (const auto found = pictures_.find(index); found != pictures_.end()) {
    bytes_ -= found->second.sizeInBytes();
    pictures_.erase(found);
  }
  std::erase(order_, index);
}

void ThumbnailImageCache::Clear() {
  order_.clear();
  pictures_.clear();
  bytes_ = 0;
}
