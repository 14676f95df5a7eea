/*
 * Keeps two atomic counts, one following object lifetimes and one the locks that clients take; the
 * server may unload when ServerCanUnload finds both at zero.
 */
#include "platform/com/ServerObject.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<LONG> liveObjects{0};
std::atomic<LONG> serverLocks{0};

void Decrement(std::atomic<LONG>& count) noexcept {
  if (--count < 0) count = 0;
}

}  // namespace

void ServerObjectCreated() { ++liveObjects; }
void ServerObjectDestroyed() noexcept { Decrement(liveObjects); }

void LockServer(bool lock) noexcept {
  if (lock)
    ++serverLocks;
  else
    Decrement(serverLocks);
}

bool ServerCanUnload() { return liveObjects == 0 && serverLocks == 0; }

}  // namespace platform
