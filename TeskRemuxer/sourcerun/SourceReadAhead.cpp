/*
 * One background thread fills a queue per stream and Next empties them, with one mutex and one
 * condition variable shared by both sides. Run asks Choose for a stream, reads one unit with the
 * mutex released and queues it; Next takes the front unit and wakes the thread, since room may
 * have come free. Recycle hands emptied arrays back for later units. The first answer other than
 * S_OK ends a stream, and Next repeats it once the queue is drained.
 */
#include "TeskRemuxer/sourcerun/SourceReadAhead.h"

#include <new>
#include <utility>

#include "platform/win/Thread.h"

namespace {

// How much of each stream waits read: enough to ride out a slow write,
// little enough to stay small beside the multiplexer's own buffers.
constexpr std::size_t kMaxUnits = 256;
constexpr std::size_t kMaxBytes = std::size_t{16} << 20;
// Arrays kept for reuse: the one or two in hand between a unit's hand-over
// and the next read, and some slack.
constexpr std::size_t kMaxSpare = 4;

}  // namespace

SourceReadAhead::SourceReadAhead(ReadUnit video, ReadUnit audio) {
  queues_[kVideo].read = std::move(video);
  queues_[kAudio].read = std::move(audio);
  for (Queue& queue : queues_) queue.spare.reserve(kMaxSpare);
  // Started last, because Run uses the queues at once.
  thread_ = std::thread(&SourceReadAhead::Run, this);
}

SourceReadAhead::~SourceReadAhead() {
  {
    std::lock_guard hold(mutex_);
    halting_ = true;
  }
  changed_.notify_all();
  // A read in progress is finished first, so this can wait as long as that read takes.
  thread_.join();
}

SourceReadAhead::Unit SourceReadAhead::Next(Stream stream) {
  Queue& queue = queues_[stream];
  std::unique_lock hold(mutex_);
  waiting_ = stream;
  changed_.notify_all();
  changed_.wait(hold, [&] { return !queue.units.empty() || queue.ended || !queue.read; });
  waiting_ = -1;
  if (queue.units.empty()) {
    Unit end;
    end.hr = queue.read ? queue.end : E_UNEXPECTED;
    return end;
  }
  Unit unit = std::move(queue.units.front());
  queue.units.pop_front();
  queue.bytes -= unit.bytes.size();
  hold.unlock();
  changed_.notify_all();
  return unit;
}

void SourceReadAhead::Recycle(Stream stream, std::vector<std::uint8_t>&& array) {
  Queue& queue = queues_[stream];
  const std::lock_guard hold(mutex_);
  if (queue.spare.size() >= kMaxSpare || !array.capacity()) return;
  array.clear();
  // Room was made for it: no allocation failure can come.
  queue.spare.push_back(std::move(array));
}

int SourceReadAhead::Choose() const {
  // The caller is blocked on this stream, so it goes first even when the other is further behind.
  if (waiting_ >= 0) {
    const Queue& waited = queues_[waiting_];
    if (waited.read && !waited.ended && waited.units.empty()) return waiting_;
  }
  int chosen = -1;
  for (int stream = kVideo; stream <= kAudio; ++stream) {
    const Queue& queue = queues_[stream];
    // The limits are checked before a read, so the last unit may carry a queue past kMaxBytes.
    if (!queue.read || queue.ended || queue.units.size() >= kMaxUnits || queue.bytes >= kMaxBytes) continue;
    // With video read up to 400 and audio up to 300, audio is next; a tie goes to video.
    if (chosen < 0 || queue.lastTime < queues_[chosen].lastTime) chosen = stream;
  }
  return chosen;
}

void SourceReadAhead::Run() {
  platform::SetCurrentThreadName(L"RemuxReadAhead");
  std::unique_lock hold(mutex_);
  for (;;) {
    int stream = -1;
    changed_.wait(hold, [&] { return halting_ || (stream = Choose()) >= 0; });
    if (halting_) return;
    Queue& queue = queues_[stream];
    Unit unit;
    if (!queue.spare.empty()) {
      unit.bytes = std::move(queue.spare.back());
      queue.spare.pop_back();
    }
    // Next can take queued units while the read runs.
    hold.unlock();
    try {
      queue.read(unit);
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
    if (unit.hr != S_OK) {
      queue.ended = true;
      queue.end = unit.hr;
    }
    changed_.notify_all();
  }
}
