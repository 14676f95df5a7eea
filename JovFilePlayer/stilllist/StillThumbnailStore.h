#pragma once
// The still list's lock and what it guards: each marker's file date (a
// field of the record) and its 240 x 180 thumbnail. The record layout is
// shared with the exporter plug-ins, so the thumbnails are kept here, by
// record; an entry whose record is gone never answers for a new record at
// the same address.
//
// Threads: any thread; the UI thread and the thumbnail worker share one store.

#include <QImage>
#include <memory>
#include <unordered_map>

#include "JovMarkerManager.h"
#include "common/CritSec.h"

class StillThumbnailStore {
 public:
  CCritSec& Lock() { return lock_; }

  std::shared_ptr<const QImage> Thumbnail(const JOV_UI_STATE_MARKER_INFO_PTR& marker);
  // Keeps a thumbnail already there; true when this one was stored.
  bool Store(const JOV_UI_STATE_MARKER_INFO_PTR& marker, std::shared_ptr<const QImage> thumbnail);
  // The record's file date; year 0 until the worker read it.
  SYSTEMTIME FileTime(const _JOV_UI_STATE_MARKER_INFO& marker);
  void StoreFileTime(_JOV_UI_STATE_MARKER_INFO& marker, const SYSTEMTIME& time);
  // Lets go of the thumbnails of records that are gone.
  void Prune();

 private:
  struct Entry {
    std::weak_ptr<_JOV_UI_STATE_MARKER_INFO> marker;
    std::shared_ptr<const QImage> thumbnail;
  };

  CCritSec lock_;
  std::unordered_map<const _JOV_UI_STATE_MARKER_INFO*, Entry> entries_;
};
