/*
 * Runs one background thread that fills two bounded queues and hands their units to the caller in
 * order. Run picks a stream with Choose, reads one unit with Read while the lock is released, then
 * queues it; Next takes from the front and wakes Run. One mutex guards the queues, waiting_ and
 * halting_, and one condition variable serves both directions, so each side tests its own
 * condition again on waking.
 */
#include "TeskRemuxer/mpeg2source/Mp2ReadAhead.h"

#include <new>

#include "platform/win/Thread.h"

namespace {

// How much of each stream waits read: enough to ride out a slow write,
// little enough to stay small beside the multiplexer's own buffers.
constexpr std::size_t kMaxUnits = 256;
constexpr std::size_t kMaxBytes = std::size_t{16} << 20;

}  // namespace

Mp2ReadAhead::Mp2ReadAhead(const CMCExtIO& io, platform::codecsdk::Mpeg2StreamParser* video,
                           platform::codecsdk::Mpeg2StreamParser* audio)
    : io_(io) {
  queues_[kVideo].parser = video;
  queues_[kAudio].parser = audio;
  thread_ = std::thread(&Mp2ReadAhead::Run, this);
}

Mp2ReadAhead::~Mp2ReadAhead() {
  {
    std::lock_guard hold(mutex_);
    halting_ = true;
  }
  changed_.notify_all();
  // The flag is looked at between reads, so the join lasts until a read in progress returns.
  thread_.join();
}

Mp2ReadAhead::Unit Mp2ReadAhead::Next(Stream stream) {
  Queue& queue = queues_[stream];
  std::unique_lock hold(mutex_);
  waiting_ = stream;
  changed_.notify_all();
  changed_.wait(hold, [&] { return !queue.units.empty() || queue.ended || !queue.parser; });
  waiting_ = -1;
  // Units queued before the stream ended are handed out first; the ending answer comes once none
  // is left.
  if (queue.units.empty()) {
    Unit end;
    end.hr = queue.parser ? queue.end : E_UNEXPECTED;
    return end;
  }
  Unit unit = std::move(queue.units.front());
  queue.units.pop_front();
  queue.bytes -= unit.bytes.size();
  hold.unlock();
  changed_.notify_all();
  return unit;
}

int Mp2ReadAhead::Choose() const {
  if (waiting_ >= 0) {
    const Queue& waited = queues_[waiting_];
    if (waited.parser && !waited.ended && waited.units.empty()) return waiting_;
  }
  int chosen = -1;
  for (int stream = kVideo; stream <= kAudio; ++stream) {
    const Queue& queue = queues_[stream];
    // The limits are tested before a read, so the last unit let in may carry a queue past
    // kMaxBytes.
    if (!queue.parser || queue.ended || queue.units.size() >= kMaxUnits || queue.bytes >= kMaxBytes) continue;
    // With video at 3000 and audio at 2400, audio is read; a tie keeps video.
    if (chosen < 0 || queue.lastTime < queues_[chosen].lastTime) chosen = stream;
  }
  return chosen;
}

Mp2ReadAhead::Unit Mp2ReadAhead::Read(platform::codecsdk::Mpeg2StreamParser& parser) const {
  Unit unit;
  platform::codecsdk::Mpeg2Sample sample{};
  const HRESULT hr = parser.ReadSample(sample);
  const HRESULT readFailure = io_.FirstReadFailure(parser.ReadHandle());
  if (FAILED(readFailure) || FAILED(hr)) {
    unit.hr = FAILED(readFailure) ? readFailure : hr;
    return unit;
  }
  unit.hr = hr;
  if (hr == S_FALSE) return unit;
  unit.bytes.assign(sample.data, sample.data + sample.size);
  unit.presentationTime = sample.presentationTime;
  unit.key = sample.key;
  return unit;
}

void Mp2ReadAhead::Run() {
  platform::SetCurrentThreadName(L"RemuxReadAhead");
  std::unique_lock hold(mutex_);
  for (;;) {
    int stream = -1;
    changed_.wait(hold, [&] { return halting_ || (stream = Choose()) >= 0; });
    if (halting_) return;
    Queue& queue = queues_[stream];
    // Next can take queued units during a slow read, since the parser is not touched under the
    // lock.
    hold.unlock();
    Unit unit;
    try {
      unit = Read(*queue.parser);
    } catch (const std::bad_alloc&) {
      unit.hr = E_OUTOFMEMORY;
    }
    hold.lock();
    if (unit.hr == S_OK) {
      try {
        queue.units.push_back(std::move(unit));
        queue.lastTime = queue.units.back().presentationTime;
        queue.bytes += queue.units.back().bytes.size();
      } catch (const std::bad_alloc&) {
        unit.hr = E_OUTOFMEMORY;
      }
    }
    // Moving a unit into the queue leaves its hr at S_OK, so a unit queued without trouble does
    // not end the stream here.
    if (unit.hr != S_OK) {
      queue.ended = true;
      queue.end = unit.hr;
    }
    changed_.notify_all();
  }
}
