#pragma once
// What a test plug-in's importer was told by the browser, for the tests to
// read back, the class id of the plug-in's own preset store and the colour
// of its application icon.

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

inline constexpr GUID kTestPluginStore = platform::MakeGuid("5B1E0C44-7A2D-4C1F-9B3E-2D6F8A0C1E77");
inline constexpr unsigned kTestPluginIconColour = 0x2A6FB4;
