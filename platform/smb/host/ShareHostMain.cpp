// The share host: libsmbclient for one SMB server of the process that
// started it, which sends its requests over the socket at descriptor 3 and
// reads each reply before it sends the next. The library keeps its state
// process-wide, so a server that stalls holds up this host only, and never
// the calls to other servers. The host ends when its channel does.

#include <sys/prctl.h>

#include <csignal>

#include "platform/smb/ShareHostProtocol.h"
#include "platform/smb/host/HostedShares.h"

int main() {
  using namespace platform::smb::host;
  // A process that ends without closing the channel (killed) ends its host too.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  std::signal(SIGPIPE, SIG_IGN);
  HostedShares shares;
  Message request;
  Message reply;
  while (ReceiveMessage(kChannelDescriptor, request) == 0) {
    if (!shares.Answer(request, reply) || SendMessage(kChannelDescriptor, reply) != 0) return 1;
  }
  return 0;
}

// libsmbclient keeps a talloc frame that it never frees, which LeakSanitizer
// would report whenever a host ends.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libtalloc.so\n";
}
