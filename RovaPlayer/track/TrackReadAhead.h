#pragma once
// The pictures a track playing forward asks for next, decoded on a thread
// of its own: the play then waits on no track for a decode that could run
// while the pictures before it were drawn, and each track decodes at its own
// pace, as its decoder's threads allow. Each picture is decoded exactly as
// the track would decode it when asked (same reader, frame, FourCC and
// decode flags), into a system-memory frame of the read-ahead's own, and
// handed over by exchanging the frames' buffers, without a copy; the buffer
// given back is the next one decoded into, so no fresh memory is touched.
// Threads: every call may come from any thread. The read-ahead's decodes and
// the track's own reads never overlap: the track drops the read-ahead, which
// waits for its decode in flight, before it decodes itself.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "RovaFileReader.h"
#include "RovaVideoFrame.h"
#include "platform/com/ComPtr.h"

class TrackReadAhead {
 public:
  // Pictures held decoded ahead of the one asked for.
  static constexpr size_t kDepth = 4;

  // What a picture is decoded with.
  struct Picture {
    IRovaFileReader* reader;
    INT frame;
    UINT fourCC;
    UINT decodeFlags;
  };

  TrackReadAhead() = default;
  ~TrackReadAhead();
  TrackReadAhead(const TrackReadAhead&) = delete;
  TrackReadAhead& operator=(const TrackReadAhead&) = delete;

  // Decodes picture.frame, then every stride-th frame after it before
  // frameCount, into frames made like like (a system-memory frame; of
  // another kind nothing is read ahead). What was read ahead before is
  // dropped.
  void Start(const Picture& picture, INT stride, INT frameCount, IRovaVideoFrame* like);
  // When picture is the next one read ahead, or one a little further on in
  // the plan (the ones before it are let go), waits until it is decoded
  // and, when that succeeded, hands it into destination: true. Else false,
  // and nothing read ahead is kept.
  [[nodiscard]] bool Take(const Picture& picture, IRovaVideoFrame* destination);
  // Drops what was read ahead, after a decode in flight, which ends unused.
  void Stop();

 private:
  struct Decoded {
    INT frame;
    HRESULT result;
    platform::ComPtr<IRovaVideoFrame> picture;
  };

  void Run();
  bool CanDecode() const;
  // A decode of the current plan is in flight.
  bool DecodingPlanned() const;
  // The frame the plan gives next: the oldest decoded, the one in flight or
  // the one to decode.
  INT NextPlanned() const;
  // The plan reaches frame from the next one on, within a depth's decodes
  // of those not begun.
  bool Plans(INT frame) const;
  // Drops the plan and what it decoded, once a decode in flight is done.
  void Drop(std::unique_lock<std::mutex>& hold);

  std::mutex lock_;
  std::condition_variable changed_;
  std::thread thread_;
  bool quit_ = false;
  bool planned_ = false;
  // A plan's number: a decode of a dropped plan is not kept.
  UINT64 plan_ = 0;
  platform::ComPtr<IRovaFileReader> reader_;
  UINT fourCC_ = 0;
  UINT decodeFlags_ = 0;
  INT next_ = 0;
  INT stride_ = 1;
  INT frameCount_ = 0;
  bool decoding_ = false;
  UINT64 decodingPlan_ = 0;
  INT decodingFrame_ = 0;
  std::deque<Decoded> decoded_;
  std::vector<platform::ComPtr<IRovaVideoFrame>> free_;
  size_t made_ = 0;
};
