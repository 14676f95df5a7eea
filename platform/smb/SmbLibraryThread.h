#pragma once
// Every call into libsmbclient runs on one thread of its own, one call after
// the other: the library keeps its temporary allocations, its name cache and
// its settings process-wide, so two threads inside it at once corrupt them,
// whatever context each uses (the hooks that made some of it per-thread are
// not in the library as built). A caller waits for its call; a caller whose
// thread gives up on a stop (ShareCallStop.h) stops waiting once the stop is
// set, so a server that stalls holds a stopped caller up no longer.

#include <functional>

namespace platform::smb {

// The call's answer (0 or an errno value), or ECANCELED when the calling
// thread's stop was set first; a call that has not begun by then never
// runs. Everything the call touches it owns or shares, since a stopped
// caller leaves it behind. unclaimed, if given, runs after the call when its
// caller gave up meanwhile, to free what the call made for it. On the
// library's own thread the call runs at once.
int RunInLibrary(std::function<int()> call, std::function<void()> unclaimed = {});

// The same for a call that frees: it runs even when its caller has stopped
// before it began.
int RunFreeingInLibrary(std::function<int()> call);

}  // namespace platform::smb
