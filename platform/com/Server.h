#pragma once
// The bodies of an in-process server's exports, over its class table:
//
//   constexpr platform::ServerClass kClasses[] = {
//       {CLSID_Name, L"Description", L"Both", CreateName},
//   };
//   PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
//     return platform::GetServerClassObject(kClasses, clsid, iid, out);
//   }
//   PLATFORM_EXPORT HRESULT DllCanUnloadNow() { return platform::CanUnloadServer(); }
//   ... DllRegisterServer and DllUnregisterServer likewise.
//
// None lets an exception out.

#include <span>

#include "platform/com/ClassFactory.h"

namespace platform {

// A new class factory for the class, asked for iid: CLASS_E_CLASSNOTAVAILABLE
// for a class the table lacks or a factory that cannot be made;
// E_NOINTERFACE (the factory destroyed) for an interface other than
// IUnknown and IClassFactory.
[[nodiscard]] HRESULT GetServerClassObject(std::span<const ServerClass> classes, REFCLSID clsid, REFIID iid,
                                           void** out);

// S_OK when no object of this server lives and no lock is held, else
// S_FALSE.
[[nodiscard]] HRESULT CanUnloadServer();

// Writes "CLSID\{class id}" under HKEY_CLASSES_ROOT for every class: the
// description as its default value, and below it "InProcServer32" with the
// full path of the server library and its "ThreadingModel". SELFREG_E_CLASS
// when a key cannot be made; a value that cannot be written is not reported.
[[nodiscard]] HRESULT RegisterServer(std::span<const ServerClass> classes);

// Deletes every class's key with everything below it; S_OK also when there
// was nothing to delete.
[[nodiscard]] HRESULT UnregisterServer(std::span<const ServerClass> classes);

}  // namespace platform
