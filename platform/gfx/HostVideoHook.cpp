/*
 * Keeps one process-wide maker in an atomic pointer, so it can be set on one thread and called
 * from another.
 */
#include "platform/gfx/HostVideoHook.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<HostVideoMaker> installedMaker{nullptr};

}  // namespace

void SetHostVideoMaker(HostVideoMaker maker) { installedMaker.store(maker); }

HRESULT MakeHostVideoInterface(IUnknown* owner, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const HostVideoMaker maker = installedMaker.load();
  return maker ? maker(owner, iid, out) : E_NOINTERFACE;
}

}  // namespace platform
