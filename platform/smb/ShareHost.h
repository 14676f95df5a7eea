#pragma once
// The share host of one SMB server: the process "vyra-share-host" beside
// the program (host/), started on the first request and again after it
// ended, with a socket pair and the shared region its read requests fill
// as its only ties to this process. Credentials travel over the socket
// only, never in its arguments or environment.
// Used only on the server's thread (ServerCalls.h).

#include <sys/types.h>

#include <cstdint>

#include "platform/smb/ShareHostProtocol.h"

namespace platform::smb {

class ShareHost {
 public:
  ShareHost() = default;
  ~ShareHost() { End(); }
  ShareHost(const ShareHost&) = delete;
  ShareHost& operator=(const ShareHost&) = delete;

  // Sends the request and receives its reply, whose answer it returns (0 or
  // the errno value) with the rest of the reply left to read. EIO when no
  // host could be started or the host ended before it answered; the next
  // request starts another.
  int Exchange(host::Message& request, host::Message& reply);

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

  pid_t process_ = -1;
  int channel_ = -1;
  const char* region_ = nullptr;
  uint64_t incarnation_ = 0;
};

}  // namespace platform::smb
