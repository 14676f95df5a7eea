#pragma once
// The contract of the exporter manager's plug-ins: libraries "*.yolx" and
// "*.cpi" of the program folder whose DllGetClassObject serves
// CLSID_YolExporterPlugin. The manager asks the class factory for the
// log-writer adapter, then for an enumerator of the plug-in's exporters or,
// when it has none, for its one exporter. Exporter objects answer GetDesc in
// the first slot after IUnknown's; the rest of what they offer is between
// the plug-in and the browser. Called by slot, so the order of the methods
// is fixed. No plug-in is part of the product.
//
// Threads: the caller's thread only.

#include "YolExporterManager.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

inline constexpr GUID CLSID_YolExporterPlugin = platform::MakeGuid("E7190741-9339-4ACA-9A6C-A7CD93B5637A");

struct IYolExporterPluginLogWriterAdapter : IUnknown {
  // The browser's log writer (IJovLogWriter), or null.
  [[nodiscard]] virtual HRESULT SetLogWriter(IUnknown* logWriter) noexcept = 0;

 protected:
  ~IYolExporterPluginLogWriterAdapter() = default;
};
PLATFORM_INTERFACE_ID(IYolExporterPluginLogWriterAdapter, "0017DC97-6EC7-43B6-8F96-714090EAC1CE");

struct IYolExporterPluginExporter : IUnknown {
  // Fills desc, whose size the caller set and whose other fields it zeroed;
  // the name must be set. The texts stay the exporter's.
  [[nodiscard]] virtual HRESULT GetDesc(_YOL_EXPORTER_INFO* desc) noexcept = 0;

 protected:
  ~IYolExporterPluginExporter() = default;
};
PLATFORM_INTERFACE_ID(IYolExporterPluginExporter, "C2F77920-DD2B-4D45-AF1D-F74BAB831854");

struct IYolExporterPluginEnumerator : IUnknown {
  // A success code and the next exporter with a reference for the caller,
  // or a failure code when there are no more.
  [[nodiscard]] virtual HRESULT Next(IUnknown** exporter) noexcept = 0;
  // A new exporter of exactly that name, or a failure code.
  [[nodiscard]] virtual HRESULT FindByName(const wchar_t* name, IUnknown** exporter) noexcept = 0;

 protected:
  ~IYolExporterPluginEnumerator() = default;
};
PLATFORM_INTERFACE_ID(IYolExporterPluginEnumerator, "73D8004F-04C6-4F1F-9BA7-E091E20E154C");
