#include "platform/smb/ServerCalls.h"

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/smb/ShareCallStop.h"
#include "platform/smb/ShareHost.h"
#include "platform/win/Event.h"

namespace platform::smb {
namespace {

struct ServerCall {
  std::function<int(ShareHost&)> call;
  std::function<void(ShareHost&)> unclaimed;
  std::function<void(ShareHost&)> deliver;
  bool runsWhenStopped = false;
};

struct QueuedCall {
  explicit QueuedCall(ServerCall what) : call(std::move(what)) {}

  ServerCall call;
  platform::Event ended{platform::Event::ResetMode::Manual};
  std::mutex lock;
  // Under the lock.
  bool finished = false;
  bool abandoned = false;
  int answer = 0;
};

int RunNow(const ServerCall& call, ShareHost& host) {
  const int answer = call.call(host);
  if (answer == 0 && call.deliver) call.deliver(host);
  return answer;
}

class ServerThread;

// The server whose turn this thread holds, or null.
thread_local ServerThread* turnOfThisThread = nullptr;

// One server's thread with its share host.
class ServerThread {
 public:
  ServerThread() : thread_([this] { Serve(); }) {
    // It serves until the process ends.
    thread_.detach();
  }

  // Whether this thread holds the server's turn: the server's thread in a
  // call, or a caller that runs one.
  bool TurnIsThisThread() const { return turnOfThisThread == this; }
  ShareHost& Host() { return host_; }

  // Runs the call on the calling thread, in the server's turn.
  int RunInTurn(ServerCall call) {
    std::lock_guard<std::mutex> turn(turn_);
    ServerThread* const outer = std::exchange(turnOfThisThread, this);
    const int answer = RunNow(call, host_);
    // What the call holds goes in the turn, as on the server's thread.
    call = {};
    turnOfThisThread = outer;
    return answer;
  }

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
      std::lock_guard<std::mutex> turn(turn_);
      turnOfThisThread = this;
      Run(*next);
      turnOfThisThread = nullptr;
    }
  }

  void Run(QueuedCall& queued) {
    bool skipped = false;
    {
      std::lock_guard<std::mutex> held(queued.lock);
      skipped = queued.abandoned && !queued.call.runsWhenStopped;
    }
    const int answer = skipped ? ECANCELED : queued.call.call(host_);
    bool unclaimed = false;
    {
      // A caller that stops meanwhile waits for the lock, and then finds
      // its call finished.
      std::lock_guard<std::mutex> held(queued.lock);
      queued.finished = true;
      queued.answer = answer;
      unclaimed = queued.abandoned && !skipped;
      if (!queued.abandoned && answer == 0 && queued.call.deliver) queued.call.deliver(host_);
    }
    if (unclaimed && queued.call.unclaimed) queued.call.unclaimed(host_);
    // What the call holds (a session among it) goes here, on this thread,
    // and never with a caller that stopped waiting.
    queued.call = {};
    queued.ended.Set();
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<QueuedCall>> queue_;
  // Held for each call; the host is used only under it.
  std::mutex turn_;
  ShareHost host_;
  std::thread thread_;
};

std::string KeyOf(const std::string& server) {
  std::string key = server;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Made on a server's first call and kept until the process ends.
ServerThread& ThreadOf(const std::string& server) {
  static std::mutex lock;
  static auto* threads = new std::map<std::string, std::unique_ptr<ServerThread>>();
  std::lock_guard<std::mutex> held(lock);
  std::unique_ptr<ServerThread>& thread = (*threads)[KeyOf(server)];
  if (!thread) thread = std::make_unique<ServerThread>();
  return *thread;
}

int Run(const std::string& server, ServerCall call) {
  ServerThread& thread = ThreadOf(server);
  if (thread.TurnIsThisThread()) return RunNow(call, thread.Host());
  platform::Event* const stop = ShareCallStopOfThisThread();
  // A caller that nothing stops waits for its call to end in any case, so
  // it runs the call itself and spares the hand-over to the server's thread
  // and back.
  if (!stop) return thread.RunInTurn(std::move(call));
  if (stop->Wait(0) == WAIT_OBJECT_0 && !call.runsWhenStopped) return ECANCELED;
  const auto queued = std::make_shared<QueuedCall>(std::move(call));
  thread.Queue(queued);
  platform::Event* const events[] = {&queued->ended, stop};
  platform::WaitForMultipleEvents(events, false, INFINITE);
  std::lock_guard<std::mutex> held(queued->lock);
  if (queued->finished) return queued->answer;
  queued->abandoned = true;
  return ECANCELED;
}

}  // namespace

int RunOnServer(const std::string& server, std::function<int(ShareHost&)> call,
                std::function<void(ShareHost&)> unclaimed) {
  return Run(server, {std::move(call), std::move(unclaimed), {}, false});
}

int RunDeliveringOnServer(const std::string& server, std::function<int(ShareHost&)> call,
                          std::function<void(ShareHost&)> deliver) {
  return Run(server, {std::move(call), {}, std::move(deliver), false});
}

int RunFreeingOnServer(const std::string& server, std::function<int(ShareHost&)> call) {
  return Run(server, {std::move(call), {}, {}, true});
}

}  // namespace platform::smb
