#include "RovaPlayer/track/TrackReadAhead.h"

#include <system_error>

#include "RovaImageOverlay.h"
#include "platform/win/Thread.h"

namespace {

// The picture's pixels go into destination by an exchange of buffers, with
// what the track's reader writes beside them: the format, the time code,
// the user data it sets (over the destination's own, as a decode into it
// would leave them) and the overlays over the frame.
[[nodiscard]] bool HandOver(IRovaVideoFrame* picture, IRovaVideoFrame* destination) {
  const auto from = platform::QueryAs<IRovaSystemMemoryVideoFrame>(picture);
  const auto to = platform::QueryAs<IRovaSystemMemoryVideoFrame>(destination);
  platform::ComPtr<IRovaVideoInfo> format;
  platform::ComPtr<IRovaVideoInfo> target;
  if (!from || !to || FAILED(picture->GetVideoInfo(format.ReleaseAndGetAddressOf())) ||
      FAILED(destination->GetVideoInfo(target.ReleaseAndGetAddressOf())) || !format || !target)
    return false;
  // The stride and storage a decode into the destination would give it.
  if (FAILED(to->Allocate(format->GetFourCC(), format->GetWidth(), format->GetHeight()))) return false;
  platform::ComPtr<IRovaBuffer> kept;
  platform::ComPtr<IRovaBuffer> given;
  to->ExchangeBuffer(nullptr, kept.ReleaseAndGetAddressOf());
  from->ExchangeBuffer(kept.Get(), given.ReleaseAndGetAddressOf());
  to->ExchangeBuffer(given.Get(), nullptr);
  // Onto the destination's own record, and a time code that is there.
  (void)format->CopyTo(target.Get());
  const RovaTimeCode timeCode = picture->GetTimeCode();
  (void)destination->SetTimeCode(&timeCode);
  // A destination that cannot take every key or overlay is decoded into
  // instead.
  platform::ComPtr<IRovaUserData> set;
  platform::ComPtr<IRovaUserData> onto;
  if (SUCCEEDED(picture->GetUserData(set.ReleaseAndGetAddressOf())) &&
      SUCCEEDED(destination->GetUserData(onto.ReleaseAndGetAddressOf())) && set && onto) {
    for (INT i = 0; i < set->GetCount(); ++i) {
      INT key = 0;
      UINT64 value = 0;
      if (SUCCEEDED(set->GetAt(i, &key, &value)) && FAILED(onto->SetValue(key, value))) return false;
    }
  }
  const auto overlays = platform::QueryAs<IRovaVideoFrameOverlayControl>(picture);
  const auto shown = platform::QueryAs<IRovaVideoFrameOverlayControl>(destination);
  if (overlays && shown) {
    shown->Clear();
    for (INT i = 0; i < overlays->GetCount(); ++i) {
      platform::ComPtr<IRovaImageOverlay> overlay;
      if (SUCCEEDED(overlays->GetAt(i, overlay.ReleaseAndGetAddressOf())) && FAILED(shown->Add(overlay.Get())))
        return false;
    }
  }
  return true;
}

// The user data a decode sets, apart from an earlier picture's.
void ClearUserData(IRovaVideoFrame* picture) {
  platform::ComPtr<IRovaUserData> data;
  if (SUCCEEDED(picture->GetUserData(data.ReleaseAndGetAddressOf())) && data) data->Clear();
}

}  // namespace

TrackReadAhead::~TrackReadAhead() {
  {
    std::lock_guard hold(lock_);
    // Set under the lock, so that Run cannot miss it between testing its condition and going to
    // sleep. A decode in flight is finished before the join returns.
    quit_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TrackReadAhead::Start(const Picture& picture, INT stride, INT frameCount, IRovaVideoFrame* like) {
  std::unique_lock hold(lock_);
  // Comes before the checks, so the old plan is gone even when no new one is started.
  Drop(hold);
  if (!picture.reader || !like || like->GetMemoryKind() != RovaVideoMemoryKind_System || stride <= 0) return;
  // made_ counts the frames made over the object's life: later plans reuse them, and a clone that
  // failed is tried again at the next Start.
  while (made_ < kDepth) {
    platform::ComPtr<IRovaVideoFrame> frame;
    if (FAILED(like->Clone(frame.ReleaseAndGetAddressOf(), 0)) || !frame) break;
    free_.push_back(std::move(frame));
    ++made_;
  }
  if (free_.empty()) return;
  // The thread is made by the first plan that needs it and then waits between plans. It cannot
  // pass its first lock until the plan below is complete.
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread(&TrackReadAhead::Run, this);
    } catch (const std::system_error&) {
      // Without its thread the track decodes each picture when asked.
      return;
    }
  }
  reader_ = platform::ComPtr<IRovaFileReader>(picture.reader);
  fourCC_ = picture.fourCC;
  decodeFlags_ = picture.decodeFlags;
  next_ = picture.frame;
  stride_ = stride;
  frameCount_ = frameCount;
  planned_ = true;
  hold.unlock();
  changed_.notify_all();
}

bool TrackReadAhead::Take(const Picture& picture, IRovaVideoFrame* destination) {
  std::unique_lock hold(lock_);
  if (!planned_ || picture.reader != reader_.Get() || picture.fourCC != fourCC_ ||
      picture.decodeFlags != decodeFlags_ || !Plans(picture.frame)) {
    Drop(hold);
    return false;
  }
  // A play that passes over frames (late ones it drops) takes the picture
  // further on in the plan: the reader going back for it would decode
  // again from the key frame before it.
  for (;;) {
    while (!decoded_.empty() && decoded_.front().frame < picture.frame) {
      free_.push_back(std::move(decoded_.front().picture));
      decoded_.pop_front();
      changed_.notify_all();
    }
    if (!decoded_.empty() || (!DecodingPlanned() && !CanDecode())) break;
    changed_.wait(hold);
  }
  if (decoded_.empty() || decoded_.front().frame != picture.frame || FAILED(decoded_.front().result) ||
      !HandOver(decoded_.front().picture.Get(), destination)) {
    Drop(hold);
    return false;
  }
  free_.push_back(std::move(decoded_.front().picture));
  decoded_.pop_front();
  hold.unlock();
  changed_.notify_all();
  return true;
}

void TrackReadAhead::Stop() {
  std::unique_lock hold(lock_);
  Drop(hold);
}

bool TrackReadAhead::CanDecode() const { return planned_ && next_ < frameCount_ && !free_.empty(); }

bool TrackReadAhead::DecodingPlanned() const { return decoding_ && decodingPlan_ == plan_; }

bool TrackReadAhead::Plans(INT frame) const {
  const INT next = NextPlanned();
  return frame >= next && (frame - next) % stride_ == 0 && frame <= next_ + stride_ * static_cast<INT>(kDepth);
}

INT TrackReadAhead::NextPlanned() const {
  if (!decoded_.empty()) return decoded_.front().frame;
  // next_ has already moved past the frame in flight, so that frame has to be asked for first.
  return DecodingPlanned() ? decodingFrame_ : next_;
}

// Called with the lock held, but the wait lets it go for a while, so a caller cannot rely on state
// it read before. The new plan number is set before the wait, which makes Run return the late
// picture to free_ instead of queueing it.
void TrackReadAhead::Drop(std::unique_lock<std::mutex>& hold) {
  planned_ = false;
  ++plan_;
  reader_ = nullptr;
  for (Decoded& decoded : decoded_) free_.push_back(std::move(decoded.picture));
  decoded_.clear();
  // Not every reader takes two decodes at once: the track's own read waits.
  changed_.wait(hold, [this] { return !decoding_; });
}

void TrackReadAhead::Run() {
  platform::SetCurrentThreadName(L"TrackReadAheadThread");
  std::unique_lock hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return quit_ || CanDecode(); });
    if (quit_) return;
    // The plan's values are copied under the lock because Drop and Start may change the members
    // during the decode. The copied pointer also keeps the reader alive until the decode ends.
    const UINT64 plan = plan_;
    const platform::ComPtr<IRovaFileReader> reader = reader_;
    const UINT fourCC = fourCC_;
    const UINT decodeFlags = decodeFlags_;
    Decoded decoded{next_, E_FAIL, std::move(free_.back())};
    free_.pop_back();
    // Advanced before the lock is released, so that Take sees a consistent plan while this frame
    // is being decoded.
    next_ += stride_;
    decoding_ = true;
    decodingPlan_ = plan;
    decodingFrame_ = decoded.frame;
    hold.unlock();
    ClearUserData(decoded.picture.Get());
    decoded.result = reader->GetVideoBuffer(decoded.frame, fourCC, decoded.picture.Get(), decodeFlags);
    hold.lock();
    // Cleared for a dropped plan too, since Drop waits for exactly this.
    decoding_ = false;
    if (plan == plan_)
      decoded_.push_back(std::move(decoded));
    else
      free_.push_back(std::move(decoded.picture));
    changed_.notify_all();
  }
}
