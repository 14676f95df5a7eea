/*
 * Fills the picture fields of one track's ranges on a worker thread, row by row. Each row is read
 * first under the model's lock, its pictures are loaded outside the image lock, and the row is
 * looked up again before the list is told. The second lookup is needed because the UI thread may
 * edit the model while a file is being decoded. Stopping takes effect between rows, so pictures
 * already being loaded for a row are finished first.
 */
#include "JovFilePlayer/lists/inout/CInOutListThumbnailWorker.h"

#include "JovFilePlayer/lists/inout/InOutListPictures.h"
#include "RovaImageOverlay.h"
#include "platform/ui/MessageBridge.h"

namespace {

bool IsSet(platform::Event& stop) { return stop.Wait(0) == WAIT_OBJECT_0; }

// Loads the picture of the field unless it is there; true when it stored one.
template <typename Load>
bool FillImage(CCritSec& lock, std::shared_ptr<QImage>& field, Load load) {
  {
    CAutoLock held(&lock);
    if (field) return false;
  }
  // Loading may call into the model, so holding the image lock here would nest the two locks, and
  // the UI thread would wait for file reads.
  std::shared_ptr<QImage> picture = load();
  if (!picture) return false;
  CAutoLock held(&lock);
  // The field may have been filled while the lock was free; the picture stored first stays and
  // this one is dropped.
  if (field) return false;
  field = std::move(picture);
  return true;
}

// The range's frames and overlay path as they stand, read under the model's
// lock, which guards them.
struct RangeAtRow {
  IN_OUT_W_IMAGE_INFO_PTR range;
  INT in = -1;
  INT out = -1;
  std::wstring overlayPath;
};

[[nodiscard]] bool ReadRange(CInOutManager& model, INT track, INT row, RangeAtRow& read) {
  CAutoLock held(&model.GetLock());
  if (FAILED(model.GetInOut(track, row, read.range)) || !read.range) return false;
  read.in = read.range->in;
  read.out = read.range->out;
  if (const auto& overlay = read.range->overlay) {
    const std::size_t length = wcsnlen(overlay->filePath, ROVA_IMAGE_OVERLAY_PATH_LENGTH);
    // Without a terminator inside the array the length equals the array's size; the path then
    // stays empty and the row gets no overlay picture.
    if (length < ROVA_IMAGE_OVERLAY_PATH_LENGTH) read.overlayPath.assign(overlay->filePath, length);
  }
  return true;
}

}  // namespace

void CInOutListThumbnailWorker::Start(Job job) {
  // The old run must end before the flag is set, because clearing running_ is its last step.
  Stop();
  running_ = true;
  thread_.Start([this, job = std::move(job)](platform::Event& stop) {
    Run(job, stop);
    running_ = false;
  });
}

void CInOutListThumbnailWorker::Stop() {
  if (!thread_.Started()) return;
  thread_.Stop();
  running_ = false;
}

void CInOutListThumbnailWorker::Run(const Job& job, platform::Event& stop) {
  CInOutManager& model = *job.model;
  CCritSec& lock = *job.imageLock;
  const INT count = model.GetInOutCount(job.track);
  for (INT row = 0; row < count && !IsSet(stop); ++row) {
    RangeAtRow read;
    if (!ReadRange(model, job.track, row, read)) continue;
    _IN_OUT_W_IMAGE_INFO& range = *read.range;
    bool stored = false;
    for (const bool in : {true, false}) {
      const INT frame = in ? read.in : read.out;
      if (frame < 0) continue;
      // The compound assignment evaluates its right side even when stored is already true, so a
      // stored IN picture does not skip the OUT one.
      stored |= FillImage(lock, in ? range.inThumbnail : range.outThumbnail, [&]() -> std::shared_ptr<QImage> {
        std::wstring path;
        if (FAILED(model.GetThumbnailPath(job.track, frame, path))) return nullptr;
        return LoadThumbnailPicture(path, job.size);
      });
    }
    if (job.overlays && !read.overlayPath.empty())
      stored |=
          FillImage(lock, range.overlayThumbnail, [&] { return LoadThumbnailPicture(read.overlayPath, job.size); });
    if (!stored) continue;
    // A range that moved or was deleted during the load gets no notice, yet keeps its picture.
    CAutoLock held(&model.GetLock());
    IN_OUT_W_IMAGE_INFO_PTR standing;
    if (SUCCEEDED(model.GetInOut(job.track, row, standing)) && standing == read.range)
      platform::ui::PostMessage(job.target, kThumbnailsReadyMessage, static_cast<WPARAM>(row), job.generation);
  }
}
