/*
 * Keeps one run of sample frames and serves requests from it. A refill callback is expected to
 * call Prepare, write into the room and then call Fill, after which Serve copies on.
 */
#include "RovaReader/audio/AudioSampleCache.h"

#include <algorithm>
#include <cstring>

BYTE* AudioSampleCache::Prepare(size_t bytes) {
  Empty();
  bytes_.resize(bytes);
  return bytes_.data();
}

void AudioSampleCache::Fill(INT64 start, size_t bytes) {
  start_ = start;
  // A trailing partial frame is dropped: 10 bytes at a block size of 4 make 2 frames.
  frames_ = static_cast<INT64>(std::min(bytes, bytes_.size()) / static_cast<size_t>(blockAlign_));
}

void AudioSampleCache::Empty() {
  start_ = -1;
  frames_ = 0;
}

bool AudioSampleCache::Holds(INT64 position) const {
  return start_ >= 0 && position >= start_ && position < start_ + frames_;
}

HRESULT AudioSampleCache::Serve(INT64 position, BYTE* buffer, INT count, INT* delivered, const Refill& refill) {
  while (count > 0) {
    if (!Holds(position)) {
      const HRESULT hr = refill(position, count);
      if (FAILED(hr)) {
        // A half-made refill must not be served later. Frames copied before the failure stay
        // counted in delivered.
        Empty();
        return hr;
      }
      if (!Holds(position)) return S_OK;
    }
    // With start_ 100 and 50 frames held, a request for 30 from 140 copies 10, then misses at 150.
    const INT64 frames = std::min<INT64>(count, start_ + frames_ - position);
    const auto align = static_cast<size_t>(blockAlign_);
    std::memcpy(buffer, bytes_.data() + static_cast<size_t>(position - start_) * align,
                static_cast<size_t>(frames) * align);
    buffer += static_cast<size_t>(frames) * align;
    *delivered += static_cast<INT>(frames);
    count -= static_cast<INT>(frames);
    position += frames;
  }
  return S_OK;
}
