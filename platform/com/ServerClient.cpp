#include "platform/com/ServerClient.h"

namespace platform {

ServerClient::~ServerClient() {
  factory_ = nullptr;
  if (!module_.IsLoaded()) return;
  const auto canUnloadNow = module_.Export<DllCanUnloadNowFunction>("DllCanUnloadNow");
  if (!canUnloadNow || canUnloadNow() != S_OK) module_.Leak();
}

HRESULT ServerClient::Load() {
  if (factory_) return S_OK;
  return GetClassObjectFromModule(fileName_, clsid_, IID_IClassFactory, factory_.ReleaseAndGetVoidAddress(), module_);
}

}  // namespace platform
