/*
 * Runs one pass over the markers on its own thread and brings each record up to a date and a
 * picture. Start hands the thread a job with all it needs, and Run polls the stop event between
 * markers. What a record already has is kept, so a pass restarted after a sort or a mode change
 * costs little for finished markers. Results go into the shared store, and the list learns of them
 * by a posted message that carries the index.
 */
#include "JovFilePlayer/lists/still/CStillListThumbnailWorker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <cwchar>
#include <filesystem>

#include "JovFilePlayer/lists/inout/InOutListPictures.h"
#include "common/log/JovLog.h"
#include "common/ui/PngResource.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"

namespace {

// A wait of zero only polls the event and does not hold up the pass.
bool IsSet(platform::Event& stop) { return stop.Wait(0) == WAIT_OBJECT_0; }

std::wstring PathOf(const _JOV_UI_STATE_MARKER_INFO& marker) {
  return std::wstring(marker.filePath, wcsnlen(marker.filePath, std::size(marker.filePath)));
}

// The tm year counts from 1900 and the month from 0, so 124 and 0 become 2024 and 1. localtime_r
// fills a local record, where localtime would share one with other threads.
SYSTEMTIME LocalTimeOf(const timespec& modified) {
  std::tm local{};
  localtime_r(&modified.tv_sec, &local);
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(local.tm_year + 1900);
  time.wMonth = static_cast<WORD>(local.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(local.tm_wday);
  time.wDay = static_cast<WORD>(local.tm_mday);
  time.wHour = static_cast<WORD>(local.tm_hour);
  time.wMinute = static_cast<WORD>(local.tm_min);
  time.wSecond = static_cast<WORD>(local.tm_sec);
  time.wMilliseconds = static_cast<WORD>(modified.tv_nsec / 1000000);
  return time;
}

// Reads the file's last-write time into the record; false when the file
// does not open, which gives the marker the no-image picture.
[[nodiscard]] bool ReadFileTime(const CJovLog& log, StillThumbnailStore& store, _JOV_UI_STATE_MARKER_INFO& marker,
                                const std::wstring& path) {
  const std::string name = platform::PathFromWide(path).string();
  // O_NONBLOCK keeps the open from hanging when the path names a pipe without a writer.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    log.Warn(L"file couldn't be opend : %s, %d", path.c_str(), errno);
    return false;
  }
  struct stat status {};
  // The date is asked of the open descriptor, so it belongs to the very file that opened. If this
  // fails, the date stays unset but the picture is still tried.
  if (fstat(fd, &status) == 0) {
    const SYSTEMTIME time = LocalTimeOf(status.st_mtim);
    store.StoreFileTime(marker, time);
    log.Info(L"file modified date - %04d/%02d/%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
             time.wMinute, time.wSecond);
  } else {
    log.Warn(L"cannot get file time");
  }
  close(fd);
  return true;
}

constexpr UINT kNoImagePicture = 306;

}  // namespace

QSize StillThumbnailSize(float scaleX, float scaleY) {
  // Fractions are cut: a scale of 1.5 gives 360 x 270.
  return QSize(static_cast<int>(240 * scaleX), static_cast<int>(180 * scaleY));
}

std::shared_ptr<const QImage> MakeNoImageThumbnail(QSize size) {
  std::shared_ptr<QImage> picture;
  if (FAILED(LoadPngResourceAsImage(nullptr, kNoImagePicture, picture)) || !picture) return nullptr;
  return FitThumbnail(*picture, size);
}

void CStillListThumbnailWorker::Start(Job job) {
  Stop();
  // Set before the thread starts; set afterwards, it could overwrite the false of a very short
  // pass and stay true.
  running_ = true;
  thread_.Start([this, job = std::move(job)](platform::Event& stop) {
    Run(job, stop);
    running_ = false;
  });
}

void CStillListThumbnailWorker::Stop() {
  if (!thread_.Started()) return;
  thread_.Stop();
  running_ = false;
}

void CStillListThumbnailWorker::Run(const Job& job, platform::Event& stop) {
  const CJovLog log(job.log.Get());
  StillThumbnailStore& store = *job.store;
  log.Info(L"marker thumbnail thread start");
  const INT count = job.markers->GetMarkerCount();
  // The event is looked at once per marker, so Stop waits until the picture being decoded is done.
  for (INT index = 0; index < count && !IsSet(stop); ++index) {
    JOV_UI_STATE_MARKER_INFO_PTR marker;
    if (FAILED(job.markers->GetMarker(index, marker)) || !marker) continue;
    const std::wstring path = PathOf(*marker);
    log.Info(L"marker index : %d, track : %d, pos : %d, file : %s", index, marker->trackNo, marker->markerFrame,
             path.c_str());
    bool noImage = false;
    if (path.empty()) {
      log.Info(L"no file path. info only");
      noImage = true;
    } else if (std::error_code error; !std::filesystem::exists(platform::PathFromWide(path), error)) {
      log.Warn(L"file couldn't be found : %s", path.c_str());
      noImage = true;
    }
    // A year of 0 stands for a date not read yet.
    const bool timeUnset = store.FileTime(*marker).wYear == 0;
    if (timeUnset && !path.empty() && !noImage) noImage = !ReadFileTime(log, store, *marker, path);
    const bool thumbnailMissing = !store.Thumbnail(marker);
    if (thumbnailMissing) {
      std::shared_ptr<const QImage> thumbnail;
      if (noImage) {
        log.Info(L"apply no image");
        thumbnail = job.noImage;
      } else if ((thumbnail = LoadThumbnailPicture(path, job.size))) {
        log.Info(L"bitmap load succeeded");
      } else {
        log.Warn(L"bitmap load failed : %s, %d", path.c_str(), 0);
        // Nothing is stored for a picture that fails to decode, so a later pass tries it again.
        continue;
      }
      (void)store.Store(marker, std::move(thumbnail));  // one stored meanwhile is kept
    }
    if (!timeUnset && !thumbnailMissing) continue;
    // Reading and decoding take time, and a sort or deletion may have put another marker at this
    // index. The marker is compared by identity before the index is posted.
    JOV_UI_STATE_MARKER_INFO_PTR standing;
    if (FAILED(job.markers->GetMarker(index, standing)) || standing != marker) continue;
    log.Info(L"update still thumbnail");
    platform::ui::PostMessage(job.target, kThumbnailReadyMessage, static_cast<WPARAM>(index), 0);
  }
  log.Info(L"marker thumbnail thread end");
}
