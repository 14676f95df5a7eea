#pragma once
// The still list's lock for the markers' file dates (a field of each
// record), and the thumbnails it keeps in each record under the record's own
// lock, so that whoever writes a still file anew can release its thumbnail.
//
// Threads: any thread; the UI thread and the thumbnail worker share one store.

#include <QImage>
#include <memory>

#include "JovMarkerManager.h"
#include "common/threads/CritSec.h"

class StillThumbnailStore {
 public:
  CCritSec& Lock() { return lock_; }

  std::shared_ptr<const QImage> Thumbnail(const JOV_UI_STATE_MARKER_INFO_PTR& marker);
  // Keeps a thumbnail already there; true when this one was stored.
  [[nodiscard]] bool Store(const JOV_UI_STATE_MARKER_INFO_PTR& marker, std::shared_ptr<const QImage> thumbnail);
  // The record's file date; year 0 until the worker read it.
  SYSTEMTIME FileTime(const _JOV_UI_STATE_MARKER_INFO& marker);
  void StoreFileTime(_JOV_UI_STATE_MARKER_INFO& marker, const SYSTEMTIME& time);

 private:
  CCritSec lock_;
};
