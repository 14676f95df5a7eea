#pragma once
// The client side of an in-process server: loads the library by file name
// from the program folder, keeps the class factory of one of its classes
// and makes objects through it.
//
//   platform::ServerClient parser(L"PaxContentParser.dll", CLSID_PaxContentParser);
//   if (SUCCEEDED(parser.Load())) parser.CreateInstance(&document);

#include <string>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

namespace platform {

class ServerClient {
 public:
  ServerClient(std::wstring_view fileName, const CLSID& clsid) : fileName_(fileName), clsid_(clsid) {}
  ServerClient(const ServerClient&) = delete;
  ServerClient& operator=(const ServerClient&) = delete;
  // Releases the factory, then unloads the server unless objects it made
  // are still alive. Such a server is kept until a later client goes and
  // finds them gone (the kept list belongs to the client's library, like
  // every global of the platform library).
  ~ServerClient();

  // The loader's result when the library cannot be loaded,
  // HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) without DllGetClassObject, or
  // the server's answer when it gives no class factory. S_OK at once when
  // already loaded.
  [[nodiscard]] HRESULT Load();
  bool IsLoaded() const noexcept { return factory_ != nullptr; }

  // A new object of the class for Interface; E_UNEXPECTED before a
  // successful Load, else the factory's result.
  template <typename Interface>
  [[nodiscard]] HRESULT CreateInstance(Interface** out) const {
    if (!out) return E_POINTER;
    if (!factory_) return E_UNEXPECTED;
    return factory_->CreateInstance(nullptr, IidOf<Interface>(), reinterpret_cast<void**>(out));
  }

 private:
  std::wstring fileName_;
  CLSID clsid_;
  Module module_;
  ComPtr<IClassFactory> factory_;
};

}  // namespace platform
