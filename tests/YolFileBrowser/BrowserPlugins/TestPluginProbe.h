#pragma once
// What a test plug-in's importer was told by the browser, for the tests to
// read back.

#include "platform/com/Unknown.h"

struct ITestImporterProbe : IUnknown {
  virtual INT ReaderType() = 0;
  virtual INT IndexMode() = 0;
  virtual INT TimeBasedSeek() = 0;
  virtual BOOL HasLogWriter() = 0;

 protected:
  ~ITestImporterProbe() = default;
};
PLATFORM_INTERFACE_ID(ITestImporterProbe, "6A3C2B8E-41D7-4F0B-9E55-0C7D2A9B1F34");
