#pragma once
// Every call to one SMB server runs in that server's turn, one call after
// the other, as a request to the server's share host (ShareHost.h), which
// holds libsmbclient for that server alone: the library keeps its
// temporary allocations, its name cache and its settings process-wide, so
// it serves one call at a time in a process, and a server that stalls
// holds up only the calls to it. A caller whose thread gives up on a stop
// (ShareCallStop.h) hands its call to the server's thread and waits for it
// there, and stops waiting once the stop is set, so a server that stalls
// holds a stopped caller up no longer; a caller that nothing stops runs its
// call on its own thread once the turn is its.

#include <functional>
#include <string>

namespace platform::smb {

class ShareHost;

// The call's answer (0 or an errno value), or ECANCELED when the calling
// thread's stop was set first; a call that has not begun by then never
// runs. Everything the call touches it owns or shares, since a stopped
// caller leaves it behind. unclaimed, if given, runs after the call when its
// caller gave up meanwhile, to free what the call made for it. Within a
// call of the server's turn, a call to it runs at once. Servers are told
// apart by name, in any case.
int RunOnServer(const std::string& server, std::function<int(ShareHost&)> call,
                std::function<void(ShareHost&)> unclaimed = {});

// The same for a call that fetches into the caller's memory, which a
// stopped caller no longer keeps: deliver runs in the server's turn after
// the call answered 0 while its caller still waits, and the caller cannot
// stop waiting until it has ended, so only deliver touches that memory.
int RunDeliveringOnServer(const std::string& server, std::function<int(ShareHost&)> call,
                          std::function<void(ShareHost&)> deliver);

// The same for a call that frees: it runs even when its caller has stopped
// before it began.
int RunFreeingOnServer(const std::string& server, std::function<int(ShareHost&)> call);

}  // namespace platform::smb
