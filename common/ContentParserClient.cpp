/*
 * Keeps the parser library and its class factory together, since the factory's code lives in the
 * library; Load has to succeed before CreateDocument can make anything.
 */
#include "common/ContentParserClient.h"

CContentParserClient::~CContentParserClient() {
  // Goes first, because a factory still held could keep the server from agreeing to unload.
  factory_ = nullptr;
  if (!module_.IsLoaded()) return;
  const auto canUnloadNow = module_.Export<DllCanUnloadNowFunction>("DllCanUnloadNow");
  if (!canUnloadNow || canUnloadNow() != S_OK) module_.Leak();
}

HRESULT CContentParserClient::Load() {
  if (factory_) return S_OK;
  return platform::GetClassObjectFromModule(L"PaxContentParser.dll", CLSID_PaxContentParser, IID_IClassFactory,
                                            factory_.ReleaseAndGetVoidAddress(), module_);
}

HRESULT CContentParserClient::CreateDocument(IPaxContentParser** document) const {
  if (!document) return E_POINTER;
  if (!factory_) return E_UNEXPECTED;
  return factory_->CreateInstance(nullptr, IID_IPaxContentParser, reinterpret_cast<void**>(document));
}
