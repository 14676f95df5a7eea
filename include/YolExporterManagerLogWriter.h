#pragma once
// How the browser makes the exporter manager: the class its library's
// DllGetClassObject serves, and the face through which the manager takes
// the browser's log writer before the manager itself is made. Called by
// slot, so the order of the methods is fixed.
//
// Threads: the browser's UI thread only.

#include "JovLogWriter.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

inline constexpr GUID CLSID_YolExMan = platform::MakeGuid("1247C4D2-8406-42F6-A9B6-953C9A6568E1");

struct IYolExporterManagerLogWriterAdapter : IUnknown {
  // Every manager made afterwards logs through the writer.
  virtual HRESULT SetLogWriter(IJovLogWriter* log) noexcept = 0;

 protected:
  ~IYolExporterManagerLogWriterAdapter() = default;
};
PLATFORM_INTERFACE_ID(IYolExporterManagerLogWriterAdapter, "0C1893A4-1C85-45E3-AFA6-5A7F7C2FF149");
