/*
 * Runs calls one after the other on a single detached thread while their callers wait for the
 * answer or for their own stop. Run queues a shared QueuedCall; the thread takes it, runs it,
 * records the answer and signals ended. Either side may finish with the record first, so both hold
 * it by shared_ptr and settle under its lock whether the caller takes the answer or has left.
 */
#include "platform/smb/SmbLibraryThread.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/smb/ShareCallStop.h"
#include "platform/win/Event.h"

namespace platform::smb {
namespace {

struct LibraryCall {
  std::function<int()> call;
  std::function<void()> unclaimed;
  bool runsWhenStopped = false;
};

struct QueuedCall {
  explicit QueuedCall(LibraryCall what) : call(std::move(what)) {}

  LibraryCall call;
  platform::Event ended{platform::Event::ResetMode::Manual};
  std::mutex lock;
  // Under the lock.
  bool finished = false;
  // Set by a caller that left before finished was set; at most one of the two sides then deals
  // with the result.
  bool abandoned = false;
  int answer = 0;
};

class LibraryThread {
 public:
  LibraryThread() : thread_([this] { Serve(); }) {
    // Read before the detach, after which the thread object no longer tells its id.
    id_ = thread_.get_id();
    // It serves until the process ends.
    thread_.detach();
  }

  bool IsThisThread() const { return std::this_thread::get_id() == id_; }

  void Queue(std::shared_ptr<QueuedCall> call) {
    {
      std::lock_guard<std::mutex> held(lock_);
      queue_.push_back(std::move(call));
    }
    wake_.notify_one();
  }

 private:
  void Serve() {
    for (;;) {
      std::shared_ptr<QueuedCall> next;
      {
        std::unique_lock<std::mutex> held(lock_);
        wake_.wait(held, [this] { return !queue_.empty(); });
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      Run(*next);
    }
  }

  static void Run(QueuedCall& queued) {
    bool skipped = false;
    {
      std::lock_guard<std::mutex> held(queued.lock);
      skipped = queued.abandoned && !queued.call.runsWhenStopped;
    }
    const int answer = skipped ? ECANCELED : queued.call.call();
    bool unclaimed = false;
    {
      std::lock_guard<std::mutex> held(queued.lock);
      queued.finished = true;
      queued.answer = answer;
      // A skipped call made nothing, so there is nothing for unclaimed to free.
      unclaimed = queued.abandoned && !skipped;
    }
    if (unclaimed && queued.call.unclaimed) queued.call.unclaimed();
    // What the call holds (a session among it) goes here, on this thread,
    // and never with a caller that stopped waiting.
    queued.call = {};
    queued.ended.Set();
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<QueuedCall>> queue_;
  std::thread::id id_;
  // Declared last, because members are initialised in this order and Serve uses the lock, the
  // condition and the queue as soon as the thread starts.
  std::thread thread_;
};

LibraryThread& TheLibraryThread() {
  // Never deleted, since the detached thread may use it until the process ends.
  static LibraryThread* thread = new LibraryThread();
  return *thread;
}

int Run(LibraryCall call) {
  LibraryThread& library = TheLibraryThread();
  // Queued from the library's own thread, the call would wait for itself forever.
  if (library.IsThisThread()) return call.call();
  platform::Event* const stop = ShareCallStopOfThisThread();
  if (stop && stop->Wait(0) == WAIT_OBJECT_0 && !call.runsWhenStopped) return ECANCELED;
  const auto queued = std::make_shared<QueuedCall>(std::move(call));
  library.Queue(queued);
  if (stop) {
    platform::Event* const events[] = {&queued->ended, stop};
    platform::WaitForMultipleEvents(events, false, INFINITE);
  } else {
    queued->ended.Wait();
  }
  std::lock_guard<std::mutex> held(queued->lock);
  // When the call ended just as the stop was set, its answer still counts. Otherwise abandoned is
  // set under the same lock, and the thread sees it when it finishes.
  if (queued->finished) return queued->answer;
  queued->abandoned = true;
  return ECANCELED;
}

}  // namespace

int RunInLibrary(std::function<int()> call, std::function<void()> unclaimed) {
  return Run({std::move(call), std::move(unclaimed), false});
}

int RunFreeingInLibrary(std::function<int()> call) { return Run({std::move(call), {}, true}); }

}  // namespace platform::smb
