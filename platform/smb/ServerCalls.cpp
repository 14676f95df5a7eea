#include "platform/smb/ServerCalls.h"

#include <cctype>
#include <cerrno>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/smb/ShareCallStop.h"
#include "platform/smb/ShareHost.h"
#include "platform/win/Event.h"

namespace platform::smb {
namespace {

struct ServerCall {
  std::function<int(ShareHost&)> call;
  bool runsWhenStopped = false;
};

class ServerThread;

// The server whose turn this thread holds, or null.
thread_local ServerThread* turnOfThisThread = nullptr;

// One server's share host, and the thread that ends the calls whose callers
// stopped waiting for them.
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

  // Runs the call on the calling thread once the turn is its. With a stop,
  // ECANCELED once the stop is set first: before the turn came, the call
  // never runs here (a freeing one runs on the server's thread later); while
  // it waits for a reply, the server's thread takes the turn over with it
  // and ends it.
  int RunInTurn(ServerCall call, platform::Event* stop) {
    // A wait that runs out of memory never takes the turn.
    if (!stop) {
      if (turnFree_.Wait(INFINITE) != WAIT_OBJECT_0) return ENOMEM;
    } else {
      platform::Event* const events[] = {stop, &turnFree_};
      const DWORD waited = platform::WaitForMultipleEvents(events, false, INFINITE);
      if (waited == WAIT_OBJECT_0) {
        if (call.runsWhenStopped) Queue(std::move(call), false);
        return ECANCELED;
      }
      if (waited != WAIT_OBJECT_0 + 1) return ENOMEM;
    }
    ServerThread* const outer = std::exchange(turnOfThisThread, this);
    const int answer = call.call(host_);
    const bool stopped = host_.Owes();
    // What the call holds goes in the turn, as on the server's thread, and
    // with a call left behind only once its reply came.
    if (!stopped) call = {};
    turnOfThisThread = outer;
    // The reply left owed may be one of a freeing call that ran as the call
    // let go of what it held.
    if (host_.Owes()) {
      Queue(std::move(call), true);
      return stopped ? ECANCELED : answer;
    }
    turnFree_.Set();
    return answer;
  }

 private:
  struct Job {
    ServerCall call;
    // The call ran on its caller's thread, which left it waiting for its
    // reply and handed the turn over with it.
    bool handedOver = false;
  };

  void Queue(ServerCall call, bool handedOver) {
    {
      std::lock_guard<std::mutex> held(lock_);
      // Only the turn's holder hands a call over, and it goes before the
      // calls that wait for the turn.
      if (handedOver) {
        queue_.push_front({std::move(call), true});
      } else {
        queue_.push_back({std::move(call), false});
      }
    }
    work_.Set();
  }

  void Serve() {
    turnOfThisThread = this;
    bool holding = false;
    for (;;) {
      std::optional<Job> job;
      bool idle = false;
      {
        std::lock_guard<std::mutex> held(lock_);
        idle = queue_.empty();
        if (!idle && (holding || queue_.front().handedOver)) {
          job = std::move(queue_.front());
          queue_.pop_front();
        }
      }
      if (job) {
        holding = true;
        host_.Settle();
        if (!job->handedOver) job->call.call(host_);
        // What the call holds (a session among it) goes here, in the turn,
        // and never with a caller that stopped waiting.
        job.reset();
        continue;
      }
      if (holding) {
        holding = false;
        turnFree_.Set();
      }
      if (idle) {
        work_.Wait(INFINITE);
        continue;
      }
      // A freeing call waits for the turn, or for a call handed over with it.
      platform::Event* const events[] = {&turnFree_, &work_};
      holding = platform::WaitForMultipleEvents(events, false, INFINITE) == WAIT_OBJECT_0;
    }
  }

  // Set while nobody holds the turn; a thread that holds it uses the host.
  platform::Event turnFree_{platform::Event::ResetMode::Automatic, true};
  platform::Event work_{platform::Event::ResetMode::Automatic};
  std::mutex lock_;
  std::deque<Job> queue_;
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
  if (thread.TurnIsThisThread()) return call.call(thread.Host());
  return thread.RunInTurn(std::move(call), ShareCallStopOfThisThread());
}

}  // namespace

int RunOnServer(const std::string& server, std::function<int(ShareHost&)> call) {
  return Run(server, {std::move(call), false});
}

int RunFreeingOnServer(const std::string& server, std::function<int(ShareHost&)> call) {
  return Run(server, {std::move(call), true});
}

}  // namespace platform::smb
