/*
 * Looks up, stores and prunes thumbnails by record address, and reads and writes the records' file
 * dates, each call under the one lock. The map does not keep records alive: a weak pointer in each
 * entry tells whether its record still exists.
 */
#include "JovFilePlayer/stilllist/StillThumbnailStore.h"

#include <iterator>

std::shared_ptr<const QImage> StillThumbnailStore::Thumbnail(const JOV_UI_STATE_MARKER_INFO_PTR& marker) {
  if (!marker) return nullptr;
  CAutoLock held(&lock_);
  const auto found = entries_.find(marker.get());
  if (found == entries_.end() || found->second.marker.lock() != marker) return nullptr;
  return found->second.thumbnail;
}

bool StillThumbnailStore::Store(const JOV_UI_STATE_MARKER_INFO_PTR& marker, std::shared_ptr<const QImage> thumbnail) {
  if (!marker || !thumbnail) return false;
  CAutoLock held(&lock_);
  Entry& entry = entries_[marker.get()];
  // A new entry, or one left by a dead record at this address, fails this test and is overwritten.
  if (entry.marker.lock() == marker && entry.thumbnail) return false;
  entry = Entry{marker, std::move(thumbnail)};
  return true;
}

SYSTEMTIME StillThumbnailStore::FileTime(const _JOV_UI_STATE_MARKER_INFO& marker) {
  CAutoLock held(&lock_);
  return marker.fileTime;
}

void StillThumbnailStore::StoreFileTime(_JOV_UI_STATE_MARKER_INFO& marker, const SYSTEMTIME& time) {
  CAutoLock held(&lock_);
  marker.fileTime = time;
}

void StillThumbnailStore::Prune() {
  CAutoLock held(&lock_);
  for (auto entry = entries_.begin(); entry != entries_.end();)
    entry = entry->second.marker.expired() ? entries_.erase(entry) : std::next(entry);
}
