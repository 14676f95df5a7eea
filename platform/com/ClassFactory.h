#pragma once
// The class factory of an in-process server, made for one class of the
// server's class table.

#include "platform/com/ServerObject.h"

namespace platform {

// One class of an in-process server, as its class table lists it.
struct ServerClass {
  CLSID clsid;
  // What registration records: the description of the class and its
  // threading model ("Both", "Apartment", ...).
  const wchar_t* name;
  const wchar_t* threadingModel;
  // Makes a new object and gives its interface iid through out, holding
  // the caller's only reference; out is not null. The result passes
  // through CreateInstance unchanged.
  HRESULT (*create)(REFIID iid, void** out);
};

class ClassFactory final : public ServerObject<IClassFactory> {
 public:
  explicit ClassFactory(const ServerClass& serverClass) : class_(serverClass) {}

  // Refuses aggregation (CLASS_E_NOAGGREGATION); an exception of the
  // creation function becomes E_OUTOFMEMORY or E_FAIL.
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept override;
  // A non-zero argument takes a server lock, zero gives one back.
  HRESULT LockServer(BOOL lock) noexcept override;

 private:
  const ServerClass class_;
};

}  // namespace platform
