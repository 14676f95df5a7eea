/*
 * Reads and writes two marker fields under different locks: the thumbnail under the record's own,
 * the file date under the store's.
 */
#include "JovFilePlayer/lists/still/StillThumbnailStore.h"

#include <mutex>

std::shared_ptr<const QImage> StillThumbnailStore::Thumbnail(const JOV_UI_STATE_MARKER_INFO_PTR& marker) {
  if (!marker) return nullptr;
  std::lock_guard held(marker->lock);
  return marker->thumbnail;
}

bool StillThumbnailStore::Store(const JOV_UI_STATE_MARKER_INFO_PTR& marker, std::shared_ptr<const QImage> thumbnail) {
  if (!marker || !thumbnail) return false;
  std::lock_guard held(marker->lock);
  // The first thumbnail wins; a second one for the same marker is dropped and false returned.
  if (marker->thumbnail) return false;
  marker->thumbnail = std::move(thumbnail);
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
