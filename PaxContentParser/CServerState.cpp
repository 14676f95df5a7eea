#include "PaxContentParser/CServerState.h"

#include <atomic>

namespace {

std::atomic<LONG> liveObjects{0};
std::atomic<LONG> serverLocks{0};
std::atomic<LONG> contentIds{0};

// An unbalanced decrement must not make the server look busy for ever.
void Decrement(std::atomic<LONG>& count) {
  if (--count < 0) count = 0;
}

}  // namespace

void CServerState::ObjectCreated() { ++liveObjects; }
void CServerState::ObjectDestroyed() { Decrement(liveObjects); }
void CServerState::Lock() { ++serverLocks; }
void CServerState::Unlock() { Decrement(serverLocks); }
bool CServerState::CanUnload() { return liveObjects == 0 && serverLocks == 0; }
LONG CServerState::NextContentId() { return ++contentIds; }
