#include "platform/com/ServerClient.h"

#include <mutex>
#include <new>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {

namespace {

bool IsIdle(const Module& server) {
  const auto canUnloadNow = server.Export<DllCanUnloadNowFunction>("DllCanUnloadNow");
  return canUnloadNow && canUnloadNow() == S_OK;
}

// Servers whose objects outlived their client. Never destroyed: unloading
// them while the process ends could pull code from under objects that
// other static objects still hold.
struct KeptServers {
  std::mutex mutex;
  std::vector<Module> servers;
};

KeptServers& Kept() {
  static KeptServers* const kept = [] {
    auto* servers = new KeptServers;
#ifdef __SANITIZE_ADDRESS__
    // Held on purpose until the end; a library that links this code and is
    // unloaded would otherwise have it reported as a leak.
    __lsan_ignore_object(servers);
#endif
    return servers;
  }();
  return *kept;
}

}  // namespace

ServerClient::~ServerClient() {
  factory_ = nullptr;
  KeptServers& kept = Kept();
  const std::lock_guard lock(kept.mutex);
  if (module_.IsLoaded() && !IsIdle(module_)) {
    try {
      kept.servers.push_back(std::move(module_));
    } catch (const std::bad_alloc&) {
      module_.Leak();
    }
  }
  std::erase_if(kept.servers, IsIdle);
}

HRESULT ServerClient::Load() {
  if (factory_) return S_OK;
  const HRESULT hr =
      GetClassObjectFromModule(fileName_, clsid_, IID_IClassFactory, factory_.ReleaseAndGetVoidAddress(), module_);
  // Nothing was made through this client, so its hold on the library can
  // go at once.
  if (FAILED(hr)) module_ = Module();
  return hr;
}

}  // namespace platform
