// The share host: libsmbclient for one SMB server of the process that
// started it, which sends its requests over the socket at descriptor 3 and
// reads each reply before it sends the next; reads put their bytes into the
// shared region at descriptor 4; a file read in order is read ahead, and a
// file that was only read is closed, while the next request is on its way.
// The library keeps its state process-wide, so a server that stalls holds up
// this host only, and never the calls to other servers. The host ends when
// its channel does.

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>

#include <chrono>
#include <csignal>

#include "platform/smb/ShareHostProtocol.h"
#include "platform/smb/host/HostedShares.h"

namespace {

bool RequestWaits() {
  pollfd channel{.fd = platform::smb::host::kChannelDescriptor, .events = POLLIN, .revents = 0};
  return ::poll(&channel, 1, 0) == 1 && (channel.revents & POLLIN) != 0;
}

// A caller that reads on sends its next request within some tens of
// microseconds of the reply: watching the channel that long before the
// receive blocks spares such a request the host's wake-up from its sleep,
// and a caller that does something else meanwhile costs the host no more
// processor than that.
constexpr std::chrono::microseconds kRequestWatch{50};

void WatchBrieflyForRequest() {
  const auto until = std::chrono::steady_clock::now() + kRequestWatch;
  while (!RequestWaits() && std::chrono::steady_clock::now() < until) {
  }
}

}  // namespace

int main() {
  using namespace platform::smb::host;
  // A process that ends without closing the channel (killed) ends its host too.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::signal(SIGPIPE, SIG_IGN);
  void* region = ::mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE, MAP_SHARED, kRegionDescriptor, 0);
  if (region == MAP_FAILED) return 1;
  HostedShares shares(static_cast<char*>(region));
  Message request;
  Message reply;
  while (ReceiveMessage(kChannelDescriptor, request) == 0) {
    if (!shares.Answer(request, reply) || SendMessage(kChannelDescriptor, reply) != 0) return 1;
    // A request that came while the server left the call after the reply
    // unanswered has waited a whole time-out for it already.
    if (shares.AfterReply() && RequestWaits()) shares.TimeOutNextRequest();
    WatchBrieflyForRequest();
  }
  return 0;
}

// libsmbclient keeps a talloc frame that it never frees, which LeakSanitizer
// would report whenever a host ends.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libtalloc.so\n";
}
