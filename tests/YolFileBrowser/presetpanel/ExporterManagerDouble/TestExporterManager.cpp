// An exporter manager that tells whether the browser handed it the log
// writer before it was made: its manager counts one exporter then, none
// otherwise, and logs when it is made and when it goes.

#include "JovLogWriter.h"
#include "YolExporterManager.h"
#include "YolExporterManagerLogWriter.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Export.h"
#include "platform/com/Server.h"
#include "platform/com/ServerObject.h"

namespace {

platform::ComPtr<IJovLogWriter>& LibraryLog() {
  static platform::ComPtr<IJovLogWriter> log;
  return log;
}

class CTestExporterManager final
    : public platform::ServerObject<IYolExporterManager, IYolExporterManagerLogWriterAdapter> {
 public:
  CTestExporterManager() : madeWithLog_(LibraryLog() != nullptr) {
    if (madeWithLog_) LibraryLog()->InfoLog(L"test exporter manager made");
  }
  ~CTestExporterManager() override {
    if (madeWithLog_) LibraryLog()->InfoLog(L"test exporter manager gone");
  }

  HRESULT SetLogWriter(IJovLogWriter* log) noexcept override {
    LibraryLog() = platform::ComPtr<IJovLogWriter>(log);
    return S_OK;
  }
  INT GetCount() noexcept override { return madeWithLog_ ? 1 : 0; }
  HRESULT GetInfo(UINT, _YOL_EXPORTER_INFO*) noexcept override { return E_FAIL; }
  HRESULT CreateExporter(const wchar_t*, IUnknown**) noexcept override { return E_FAIL; }

 private:
  bool madeWithLog_;
};

HRESULT CreateManager(REFIID iid, void** out) {
  platform::ComPtr<CTestExporterManager> manager(new CTestExporterManager());
  return manager->QueryInterface(iid, out);
}

constexpr platform::ServerClass kClasses[] = {
    {CLSID_YolExMan, L"Test exporter manager", L"Both", CreateManager},
};

}  // namespace

PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return platform::GetServerClassObject(kClasses, clsid, iid, out);
}
