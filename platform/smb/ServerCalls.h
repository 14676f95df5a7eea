#pragma once
// Every call to one SMB server runs in that server's turn, one call after
// the other, as a request to the server's share host (ShareHost.h), which
// holds libsmbclient for that server alone: the library keeps its
// temporary allocations, its name cache and its settings process-wide, so
// it serves one call at a time in a process, and a server that stalls
// holds up only the calls to it. A call runs on its caller's thread once
// the turn is its. A caller whose thread gives up on a stop
// (ShareCallStop.h) stops waiting for the turn, or for its host's reply,
// once the stop is set, so a server that stalls holds a stopped caller up
// no longer; the server's thread then takes the turn over and waits for
// that reply, so that the next call never takes it for its own.

#include <functional>
#include <string>

namespace platform::smb {

class ShareHost;

// The call's answer (0 or an errno value), or ECANCELED when the calling
// thread's stop was set first; a call that has not begun by then never
// runs. What a call stopped at its host's reply still does with that reply
// it gives its exchange (ShareHost::Exchange), which must own or share
// what it touches. Within a call of the server's turn, a call to it runs
// at once. Servers are told apart by name, in any case.
int RunOnServer(const std::string& server, std::function<int(ShareHost&)> call);

// The same for a call that frees: it runs even when its caller has stopped
// before it began, then on the server's thread once the turn is free, and
// must own or share what it touches.
int RunFreeingOnServer(const std::string& server, std::function<int(ShareHost&)> call);

}  // namespace platform::smb
