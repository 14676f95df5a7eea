#pragma once
// The client side of the content parser server: loads "PaxContentParser.dll"
// by file name from the program folder, keeps its class factory and makes
// documents; the server stays loaded while documents it made live.

#include "PaxContentParser.h"
#include "platform/com/ServerClient.h"

class CContentParserClient {
 public:
  // The loader's result when the library cannot be loaded,
  // HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) without DllGetClassObject, or
  // the server's answer when it gives no class factory.
  [[nodiscard]] HRESULT Load();
  bool IsLoaded() const noexcept;

  // A new, reset document; E_UNEXPECTED before a successful Load.
  [[nodiscard]] HRESULT CreateDocument(IPaxContentParser** document) const;

 private:
  platform::ServerClient server_{L"PaxContentParser.dll", CLSID_PaxContentParser};
};
