/*
 * Hands out parser documents through COM's class factory and lets a client hold the server loaded
 * without owning an object.
 */
#include "PaxContentParser/CClassFactory.h"

#include "PaxContentParser/CContentParser.h"

HRESULT CClassFactory::Create(IClassFactory** out) {
  return platform::CreateComObject<CClassFactory>(out, platform::NoInit{});
}

HRESULT CClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (outer) return CLASS_E_NOAGGREGATION;
  // Clients ask for the other document interfaces on the document itself.
  if (iid != IID_IPaxContentParser) return E_NOINTERFACE;
  IPaxContentParser* document = nullptr;
  // The cause of a failed creation is dropped: the caller sees E_NOINTERFACE.
  if (FAILED(CContentParser::Create(&document))) return E_NOINTERFACE;
  *out = document;
  return S_OK;
}

// A lock needs its matching unlock, since CanUnload stays false while the lock count is above
// zero.
HRESULT CClassFactory::LockServer(BOOL lock) {
  if (lock)
    CServerState::Lock();
  else
    CServerState::Unlock();
  return S_OK;
}
