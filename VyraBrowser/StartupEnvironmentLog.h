#pragma once
// The block of start-up lines that tells support which build ran on which
// machine: program version, system version, processor, memory, IPv4
// addresses and the display and media devices. Lines that begin with two
// blanks are Info lines; the failures are Warn lines. Nothing here stops the
// start: a value that cannot be had leaves its lines out.

#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "platform/win/Types.h"

// Version, system, processor and memory lines. Returns 0.
[[nodiscard]] HRESULT LogVersionInformation(IJovLogWriter* log);
// One "  IP Address : %s" line per IPv4 address of the interfaces, in the
// system's order, the loopback address included.
void LogIpAddresses(IJovLogWriter* log);

enum class DeviceClass { Display, Media };
// One "  Device : [%s] %s" line per present device of the class that has a
// description. E_FAIL without a line when the device list cannot be read.
[[nodiscard]] HRESULT LogDeviceClass(IJovLogWriter* log, DeviceClass deviceClass);

// The parts the lines are made of, for their own tests.
const wchar_t* ProcessorArchitectureName(const std::string& machine);
LONGLONG Mebibytes(unsigned long long bytes);
struct DeviceDescription {
  std::wstring className;
  std::wstring description;
};
void LogDeviceLines(IJovLogWriter* log, const std::vector<DeviceDescription>& devices);
