/*
 * Keeps each picture together with its places in one queue of indexes, so the oldest entry is
 * found at once and a picture leaves with its last entry. Add makes room through DropOldest, which
 * may throw out the picture just added; a pointer from Find holds until that index is removed.
 */
#include "YolFileBrowser/views/ThumbnailImageCache.h"

const QImage* ThumbnailImageCache::Find(int index) const {
  const auto found = pictures_.find(index);
  return found == pictures_.end() ? nullptr : &found->second.picture;
}

void ThumbnailImageCache::Add(int index, QImage picture, int maxCount) {
  if (maxCount <= 0) return;
  const auto [kept, added] = pictures_.try_emplace(index);
  try {
    // Space is reserved first so that push_back cannot throw after the queue has grown, which
    // would leave an entry no picture knows.
    kept->second.entries.reserve(kept->second.entries.size() + 1);
    kept->second.entries.push_back(order_.insert(order_.end(), index));
  } catch (...) {
    if (added) pictures_.erase(kept);
    throw;
  }
  if (added) {
    kept->second.picture = std::move(picture);
    bytes_ += kept->second.picture.sizeInBytes();
  }
  while (!order_.empty() && (order_.size() >= static_cast<size_t>(maxCount) || bytes_ > kByteBudget)) DropOldest();
}

void ThumbnailImageCache::DropOldest() {
  const auto oldest = pictures_.find(order_.front());
  std::vector<std::list<int>::iterator>& entries = oldest->second.entries;
  entries.erase(entries.begin());
  order_.pop_front();
  if (!entries.empty()) return;
  bytes_ -= oldest->second.picture.sizeInBytes();
  pictures_.erase(oldest);
}

void ThumbnailImageCache::Remove(int index) {
  const auto found = pictures_.find(index);
  if (found == pictures_.end()) return;
  for (const auto entry : found->second.entries) order_.erase(entry);
  bytes_ -= found->second.picture.sizeInBytes();
  pictures_.erase(found);
}

void ThumbnailImageCache::Clear() {
  order_.clear();
  pictures_.clear();
  bytes_ = 0;
}
