#pragma once
// A fixed set of worker threads ("Thread pool WorkerThread") that run
// submitted tasks in the order they were submitted. A task reports nothing
// back; a caller that needs to know when one has run signals that itself.
// Threads: Submit may be called from any thread; the pool's queue is locked. A task must not release the
// last reference to its own pool.

#include "RovaLogger.h"
#include "platform/com/Export.h"
#include "platform/win/Types.h"

// The routine of one task; its result is ignored.
using RovaThreadPoolTask = DWORD (*)(void* context);

struct IRovaThreadPool : IUnknown {
  // Queues function(context) behind the tasks already queued.
  [[nodiscard]] virtual HRESULT Submit(RovaThreadPoolTask function, void* context) noexcept = 0;

 protected:
  ~IRovaThreadPool() = default;
};
PLATFORM_INTERFACE_ID(IRovaThreadPool, "530D2D49-C109-4E26-B8A9-DF27C54F7938");

// A count of 0 or less starts no worker: tasks then never run and are
// dropped with the pool. E_FAIL when a worker cannot be started. Destroying
// the pool waits for every worker; one that is running tasks runs all it can
// still take first, and tasks still queued after that are dropped unrun.
PLATFORM_EXPORT HRESULT CreateRovaThreadPool(IRovaThreadPool** out, INT threadCount, IRovaLogger* logger);
