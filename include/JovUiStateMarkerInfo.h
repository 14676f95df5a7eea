#pragma once
// The marker record of the player: one marked frame of the opened content,
// usually with a still image taken at that frame. The player, its marker
// manager, the still viewer and the still exporters share this one type; the
// fields from filePath to accessPassword are what the still exporters read.
//
// The share credentials are filled by the host just before a still export
// and are secret: never logged, never written to a file, wiped when the
// export is over.
//
// Threads: a record belongs to one thread at a time; the host hands an
// exporter copies for the length of one call.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/win/Records.h"

class QImage;

// Marker types.
inline constexpr int JOV_MARKER_TYPE_UNKNOWN = 0;
inline constexpr int JOV_MARKER_TYPE_CLIP = 1;
inline constexpr int JOV_MARKER_TYPE_USER = 2;
inline constexpr int JOV_MARKER_TYPE_CUSTOM = 3;

// A record's lock, held apart so that the record keeps the plain layout the
// plug-ins read; a copy of the record gets a lock of its own. Re-entrant,
// taken with std::lock_guard.
class CMarkerRecordLock {
 public:
  CMarkerRecordLock() : mutex_(std::make_unique<std::recursive_mutex>()) {}
  CMarkerRecordLock(const CMarkerRecordLock&) : CMarkerRecordLock() {}
  CMarkerRecordLock& operator=(const CMarkerRecordLock&) { return *this; }
  void lock() { mutex_->lock(); }
  void unlock() { mutex_->unlock(); }

 private:
  std::unique_ptr<std::recursive_mutex> mutex_;
};

struct _JOV_UI_STATE_MARKER_INFO {
  // Its own address makes a new record's identity unique among live
  // records; a copy keeps the identity of its original, which is how the
  // host finds the marker an exporter changed.
  _JOV_UI_STATE_MARKER_INFO() : markerId(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(this))) {}

  // Full path of the still file; empty for a marker without still.
  wchar_t filePath[2048] = {};
  wchar_t markComment[2048] = {};
  // Line breaks held as CR LF.
  wchar_t comment[2048] = {};
  std::int32_t trackID = -1;
  // 0-based player track; -1 when the marker belongs to no single track.
  std::int32_t trackNo = -1;
  // Timeline frame; -1 when the marker has no position.
  std::int32_t markerFrame = 0;
  // JOV_MARKER_TYPE_...; an exporter may change it.
  std::int32_t markerType = JOV_MARKER_TYPE_UNKNOWN;
  std::wstring markerName;
  std::wstring markerDescription;
  std::int32_t stillFileType = 1;
  std::int32_t userMarkerDetailType = 0;
  std::int32_t previewLayoutType = -1;
  std::int64_t markerId;
  wchar_t accessUserName[256] = {};
  wchar_t accessPassword[256] = {};
  // The still list's check box, 0 or 1.
  std::int32_t checked = 0;
  // Local last-write time of the still file; year 0 until read.
  SYSTEMTIME fileTime{};
  // Guards thumbnail, which the still list makes from the still file and
  // whoever writes that file anew releases.
  CMarkerRecordLock lock;
  std::shared_ptr<const QImage> thumbnail;
};

// Host and plug-ins are built apart; a change of layout must be a decision.
static_assert(offsetof(_JOV_UI_STATE_MARKER_INFO, trackID) == 3 * 2048 * sizeof(wchar_t));
static_assert(offsetof(_JOV_UI_STATE_MARKER_INFO, markerName) == 3 * 2048 * sizeof(wchar_t) + 16);
static_assert(offsetof(_JOV_UI_STATE_MARKER_INFO, stillFileType) ==
              offsetof(_JOV_UI_STATE_MARKER_INFO, markerName) + 2 * sizeof(std::wstring));
static_assert(offsetof(_JOV_UI_STATE_MARKER_INFO, markerId) == offsetof(_JOV_UI_STATE_MARKER_INFO, stillFileType) + 16);
static_assert(offsetof(_JOV_UI_STATE_MARKER_INFO, accessPassword) ==
              offsetof(_JOV_UI_STATE_MARKER_INFO, markerId) + 8 + 256 * sizeof(wchar_t));
static_assert(offsetof(_JOV_UI_STATE_MARKER_INFO, checked) ==
              offsetof(_JOV_UI_STATE_MARKER_INFO, accessPassword) + 256 * sizeof(wchar_t));
