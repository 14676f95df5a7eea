// A server of the scaffolding tests: nothing but the platform's server
// scaffolding and a class table.

#include <new>
#include <stdexcept>

#include "ComTestServer.h"
#include "platform/com/Export.h"
#include "platform/com/Server.h"

namespace {

class CTestAnswer final : public platform::ServerObject<ITestAnswer> {
 public:
  LONG Answer() override { return 42; }
};

// QueryInterface takes the caller's own reference, and the Release after it gives up the one that
// creation left in object. When iid is refused, that Release drops the last reference, so the
// object does not outlive the failed call.
HRESULT CreateAnswer(REFIID iid, void** out) {
  ITestAnswer* object = nullptr;
  const HRESULT hr = platform::CreateComObject<CTestAnswer>(&object, platform::NoInit{});
  if (FAILED(hr)) return hr;
  const HRESULT queried = object->QueryInterface(iid, out);
  object->Release();
  return queried;
}

// Leaves by an exception instead of an HRESULT, so the scaffolding that calls it through kClasses
// has a std::bad_alloc to deal with.
HRESULT CreateOutOfMemory(REFIID, void**) { throw std::bad_alloc(); }

HRESULT CreateBroken(REFIID, void**) { throw std::runtime_error("broken"); }

// Class lookup, registration and removal all read this one table, so a row added here reaches all
// three exports.
constexpr platform::ServerClass kClasses[] = {
    {CLSID_TestAnswer, kTestAnswerName, L"Both", CreateAnswer},
    {CLSID_TestOutOfMemory, kTestOutOfMemoryName, L"Apartment", CreateOutOfMemory},
    {CLSID_TestBroken, kTestBrokenName, L"Both", CreateBroken},
};

}  // namespace

PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return platform::GetServerClassObject(kClasses, clsid, iid, out);
}

PLATFORM_EXPORT HRESULT DllCanUnloadNow() { return platform::CanUnloadServer(); }

PLATFORM_EXPORT HRESULT DllRegisterServer() { return platform::RegisterServer(kClasses); }

PLATFORM_EXPORT HRESULT DllUnregisterServer() { return platform::UnregisterServer(kClasses); }
