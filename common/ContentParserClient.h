#pragma once
// The client side of the content parser server: loads "PaxContentParser.dll"
// by file name from the program folder, keeps its class factory and makes
// documents.

#include "PaxContentParser.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

class CContentParserClient {
 public:
  CContentParserClient() = default;
  CContentParserClient(const CContentParserClient&) = delete;
  CContentParserClient& operator=(const CContentParserClient&) = delete;
  // Releases the factory, then unloads the server unless objects it made
  // are still alive: those keep it loaded for the rest of the process.
  ~CContentParserClient();

  // The loader's result when the library cannot be loaded,
  // HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) without DllGetClassObject, or
  // the server's answer when it gives no class factory.
  HRESULT Load();
  bool IsLoaded() const { return factory_ != nullptr; }

  // A new, reset document; E_UNEXPECTED before a successful Load.
  HRESULT CreateDocument(IPaxContentParser** document) const;

 private:
  platform::Module module_;
  platform::ComPtr<IClassFactory> factory_;
};
