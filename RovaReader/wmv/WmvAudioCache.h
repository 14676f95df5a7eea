#pragma once
// The Windows Media reader's audio cache: about four seconds of 48 kHz
// 16-bit stereo PCM around the position asked for, filled from the
// decoder's samples and slid forward three seconds at a time during
// playback. Whatever times the samples carry (gaps, jumps back or far
// ahead), nothing is written outside the cache: a sample beyond its end is
// cut there and ends the fill. One thread at a time (the reader's lock).

#include <span>
#include <vector>

#include "platform/com/Result.h"
#include "platform/win/Types.h"

// The decoded audio the cache is filled from.
class WmvAudioSamples {
 public:
  virtual ~WmvAudioSamples() = default;
  // Reading goes on from time (100 ns units).
  [[nodiscard]] virtual HRESULT Seek(std::uint64_t time) = 0;
  // The next sample and its time (100 ns units); the bytes stay valid until
  // the next call. A failure (the end included) ends the fill.
  [[nodiscard]] virtual HRESULT Next(std::uint64_t* time, std::span<const BYTE>* bytes) = 0;
};

class WmvAudioCache {
 public:
  static constexpr INT64 kRate = 48000;
  static constexpr INT64 kFrameBytes = 4;
  static constexpr INT64 kCapacityFrames = 48 * kRate;

  WmvAudioCache();

  // Copies count frames from position into out, zero where the cache holds
  // none; delivered counts the frames up to the last one that came. S_OK
  // when the cache held them all; otherwise E_FAIL when strict, S_FALSE
  // when not.
  [[nodiscard]] HRESULT Read(INT64 position, BYTE* out, INT count, INT* delivered, bool strict) const;
  // Makes the cache hold the audio from position on: slides three seconds
  // when the request follows playback (never past position), else seeks a
  // second before it and refills. A failed seek is returned, the cache left
  // empty.
  [[nodiscard]] HRESULT Fill(INT64 position, INT count, WmvAudioSamples& source);

  // Sample-frame indexes, end exclusive; -1 when empty.
  INT64 Start() const { return start_; }
  INT64 End() const { return end_; }

 private:
  void Slide();
  void Reset();
  // False when the fill must stop.
  [[nodiscard]] bool Store(std::uint64_t time, std::span<const BYTE> bytes);

  std::vector<BYTE> bytes_;
  INT64 start_ = -1;
  INT64 end_ = -1;
};
