#pragma once
// The share host of one SMB server: the process "vyra-share-host" beside
// the program (host/), started on the first request and again after it
// ended, with a socket pair and the shared region its read requests fill
// as its only ties to this process. Credentials travel over the socket
// only, never in its arguments or environment.
// Used only in its server's turn (ServerCalls.h).

#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "platform/smb/ShareHostProtocol.h"

namespace platform::smb {

class ShareHost {
 public:
  ShareHost() = default;
  ~ShareHost() { End(); }
  ShareHost(const ShareHost&) = delete;
  ShareHost& operator=(const ShareHost&) = delete;

  // What a call that stopped waiting for its reply still does with it,
  // given the answer (0 or the errno value) and the rest of the reply.
  using LeftBehind = std::function<void(ShareHost&, int answer, host::Message& reply)>;

  // Sends the request and receives its reply, whose answer it returns (0 or
  // the errno value) with the rest of the reply left to read. EIO when no
  // host could be started or the host ended before it answered; the next
  // request starts another. On a thread with a ShareCallStop (ShareCallStop.h)
  // ECANCELED once the stop is set before the reply came: the reply is then
  // owed, and leftBehind, if given, runs with it in Settle. A host that owes
  // a reply sends nothing more before it was settled, and answers ECANCELED.
  int Exchange(host::Message& request, host::Message& reply, LeftBehind leftBehind = {});

  // Whether the reply to a request of a call that stopped waiting is still
  // to come.
  bool Owes() const { return owes_; }
  // Waits for the reply owed, however long its server takes, so that no
  // later request takes it for its own, and hands it to what the call left
  // behind.
  void Settle();

  // Which start of a host serves now, never the same for two starts of any
  // host; 0 while none runs. What a host holds (sessions, open files) ends
  // with it.
  uint64_t Incarnation() const { return incarnation_; }

  // The shared region of the host that serves now (host::kRegionBytes),
  // which the host may write into at any time: what a reply says of it is
  // checked before it is believed.
  const char* Region() const { return region_; }

 private:
  int Start();
  void End();
  // The answer of the reply received, or EIO when none came.
  int Receive(host::Message& reply);

  pid_t process_ = -1;
  int channel_ = -1;
  const char* region_ = nullptr;
  uint64_t incarnation_ = 0;
  bool owes_ = false;
  LeftBehind leftBehind_;
};

}  // namespace platform::smb
