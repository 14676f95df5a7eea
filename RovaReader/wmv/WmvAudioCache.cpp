/*
 * Keeps a run of decoded audio addressed by absolute sample-frame index. Fill loads it by pulling
 * samples from the source, and Store places each one by its time stamp; Read only copies out and
 * never fetches. Fill reports S_OK even when no sample came, so the Read after it tells what is
 * there.
 */
#include "RovaReader/wmv/WmvAudioCache.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr INT64 kUnitsPerSecond = 10'000'000;
constexpr INT64 kSlideFrames = 3 * WmvAudioCache::kRate;
constexpr INT64 kFillFrames = 4 * WmvAudioCache::kRate;
// Time stamps this close to the cache's end continue it: the container's
// millisecond times wobble around the exact sample count.
constexpr INT64 kJitterFrames = 100;

// To the nearest frame: a frame's time in whole 100 ns units lies up to one
// unit before it.
INT64 FrameOfTime(std::uint64_t time) {
  // The product is 128 bits wide because a large time stamp times 48,000 passes 64 bits. Frame 1
  // is stamped 208 units: 9,984,000 plus the half is 14,984,000, which gives 1 where plain
  // division would give 0.
  const unsigned __int128 frame =
      (static_cast<unsigned __int128>(time) * WmvAudioCache::kRate + kUnitsPerSecond / 2) / kUnitsPerSecond;
  return static_cast<INT64>(std::min<unsigned __int128>(frame, std::numeric_limits<INT64>::max() / 2));
}

}  // namespace

WmvAudioCache::WmvAudioCache() : bytes_(static_cast<std::size_t>(kCapacityFrames * kFrameBytes), 0) {}

HRESULT WmvAudioCache::Read(INT64 position, BYTE* out, INT count, INT* delivered, bool strict) const {
  *delivered = 0;
  if (count <= 0) return S_OK;
  std::memset(out, 0, static_cast<std::size_t>(count) * kFrameBytes);
  // What the cache holds of the request lands in its place; sound that
  // starts inside the request is preceded by silence.
  const INT64 from = std::max(position, start_);
  const INT64 to = std::min(position + count, end_);
  if (start_ >= 0 && from < to) {
    std::memcpy(out + (from - position) * kFrameBytes, bytes_.data() + (from - start_) * kFrameBytes,
                static_cast<std::size_t>((to - from) * kFrameBytes));
    *delivered = static_cast<INT>(to - position);
  }
  // Leading silence counts as delivered, so the count alone is not enough: with start_ at 48,000,
  // a read of 200 frames from 47,900 delivers 200 yet is not complete.
  if (position >= start_ && *delivered == count) return S_OK;
  return strict ? E_FAIL : S_FALSE;
}

HRESULT WmvAudioCache::Fill(INT64 position, INT count, WmvAudioSamples& source) {
  // With the cache at 0 to 192,000, a request for 4,800 frames at 150,000 slides start_ to
  // 144,000. No seek happens then: the source goes on where the previous fill stopped.
  if (start_ >= 0 && start_ + kSlideFrames <= position && position + count < end_ + kRate) {
    Slide();
  } else {
    Reset();
    const INT64 from = std::max<INT64>(position - kRate, 0);
    if (const HRESULT hr = source.Seek(static_cast<std::uint64_t>(from) * kUnitsPerSecond / kRate); FAILED(hr))
      return hr;
  }
  std::uint64_t time = 0;
  std::span<const BYTE> sample;
  while (SUCCEEDED(source.Next(&time, &sample))) {
    if (!Store(time, sample)) break;
    if (end_ - start_ >= kFillFrames) break;
  }
  return S_OK;
}

void WmvAudioCache::Slide() {
  const std::size_t kept = static_cast<std::size_t>((kCapacityFrames - kSlideFrames) * kFrameBytes);
  std::memmove(bytes_.data(), bytes_.data() + kSlideFrames * kFrameBytes, kept);
  std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(kept), bytes_.end(), BYTE{0});
  // end_ stays as it is, being an absolute index rather than an offset into bytes_.
  start_ += kSlideFrames;
}

void WmvAudioCache::Reset() {
  std::fill(bytes_.begin(), bytes_.end(), BYTE{0});
  start_ = -1;
  end_ = -1;
}

bool WmvAudioCache::Store(std::uint64_t time, std::span<const BYTE> bytes) {
  INT64 first = FrameOfTime(time);
  if (start_ < 0) start_ = first;
  if (first < start_) return false;
  const INT64 frames = static_cast<INT64>(bytes.size()) / kFrameBytes;
  // With end_ at 48,000, a sample stamped 1.001 s computes to frame 48,048 and is pulled back to
  // 48,000, avoiding 48 frames of false silence.
  if (end_ >= 0 && first > end_ - kJitterFrames && first < end_ + kJitterFrames) first = end_;
  const INT64 offset = first - start_;
  if (offset >= kCapacityFrames) return false;
  const INT64 stored = std::min(frames, kCapacityFrames - offset);
  std::memcpy(bytes_.data() + offset * kFrameBytes, bytes.data(), static_cast<std::size_t>(stored * kFrameBytes));
  end_ = first + stored;
  return stored == frames;
}
