#pragma once
// The decoded (or raw) sample frames an audio reader keeps from its last
// fill, and the loop that serves a request through it: frames inside the
// cache are copied, a miss asks the reader to refill the cache for the
// position, and a refill that does not reach the position is the end of
// the audio.

#include <functional>
#include <vector>

#include "platform/com/Result.h"
#include "platform/win/Types.h"

class AudioSampleCache {
 public:
  explicit AudioSampleCache(INT blockAlign) : blockAlign_(blockAlign) {}

  // Room for bytes, the content dropped; the cache is empty until Fill.
  BYTE* Prepare(size_t bytes);
  // The first bytes of the prepared room now hold frames from start on
  // (whole frames only count).
  void Fill(INT64 start, size_t bytes);
  void Empty();

  bool Holds(INT64 position) const;
  INT64 Start() const { return start_; }
  INT64 Frames() const { return frames_; }
  size_t Capacity() const { return bytes_.size(); }

  // Refills the cache for a position that it does not hold, given the
  // frames still wanted.
  using Refill = std::function<HRESULT(INT64 position, INT wanted)>;

  // Copies count frames from position on into buffer, refilling on each
  // miss; delivered grows by the frames copied. S_OK also when the audio
  // ended early; a refill's failure is returned as it is.
  [[nodiscard]] HRESULT Serve(INT64 position, BYTE* buffer, INT count, INT* delivered, const Refill& refill);

 private:
  const INT blockAlign_;
  std::vector<BYTE> bytes_;
  INT64 start_ = -1;
  INT64 frames_ = 0;
};
