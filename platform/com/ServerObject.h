#pragma once
// The counts that decide whether an in-process server may be unloaded (its
// live objects and the locks its clients hold), and the base of the objects
// it counts.
//
// The counts are globals of the static platform library. Every server
// library links its own copy with hidden visibility, so each server counts
// only its own objects and locks: a live object of one server never keeps
// another loaded, and a client program's own copy never sees them.

#include "platform/com/ComObject.h"

namespace platform {

void ServerObjectCreated();
// An unbalanced decrement is clamped at 0, so that it cannot make the
// server look busy for ever.
void ServerObjectDestroyed() noexcept;
void LockServer(bool lock) noexcept;
// No live object and no lock.
bool ServerCanUnload();

// A COM object that keeps its server loaded while it lives.
template <typename Primary, typename... Others>
class ServerObject : public ComObject<Primary, Others...> {
 protected:
  ServerObject() { ServerObjectCreated(); }
  ~ServerObject() override { ServerObjectDestroyed(); }
};

}  // namespace platform
