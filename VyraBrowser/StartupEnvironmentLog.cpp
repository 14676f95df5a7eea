#include "VyraBrowser/StartupEnvironmentLog.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <libudev.h>
#include <netinet/in.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>

#include "VyraBrowser/ProductDataFolder.h"
#include "common/log/JovLog.h"
#include "platform/text/Utf.h"

namespace {

// The empty wide literal in front makes the joined version literal a wide string.
constexpr wchar_t kFileVersion[] = L"" VYRA_FILE_VERSION;

// The NT platform id, the only one the system has ever logged.
constexpr INT kPlatformIdNt = 2;
// The user address space of a 64-bit process (47 bits).
constexpr unsigned long long kUserAddressSpace = 1ULL << 47;

std::wstring Wide(const std::string& text) { return platform::Utf8ToWide(text); }

// "PRETTY_NAME" of /etc/os-release without its quotes; empty when missing.
std::wstring OperatingSystemName() {
  std::ifstream file("/etc/os-release");
  std::string line;
  while (std::getline(file, line)) {
    if (!line.starts_with("PRETTY_NAME=")) continue;
    // 12 is the length of "PRETTY_NAME=".
    std::string value = line.substr(12);
    // The size test keeps a lone quote, which is first and last character at once, from counting
    // as a quoted pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return Wide(value);
  }
  return {};
}

// The process's mapped bytes (VmSize of /proc/self/status); 0 when unknown.
unsigned long long ProcessVirtualBytes() {
  std::ifstream file("/proc/self/status");
  std::string line;
  // The number follows the 7 characters of "VmSize:" and is in kB. strtoull skips the blanks and
  // stops at the unit, so "2048 kB" gives 2097152 bytes.
  while (std::getline(file, line))
    if (line.starts_with("VmSize:")) return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
  return 0;
}

// Under the Windows labels stand the kernel's release and the distribution's name. sscanf stops at
// the first text that does not fit and the remaining numbers stay 0: "6.1-rc2" is logged as 6.1.0.
void LogSystemVersion(const CJovLog& log, const utsname& names) {
  INT major = 0, minor = 0, build = 0;
  std::sscanf(names.release, "%d.%d.%d", &major, &minor, &build);
  log.Info(L"  Windows Version : %d.%d.%d", major, minor, build);
  log.Info(L"  PlatformId : %d", kPlatformIdNt);
  log.Info(L"  CSDVersion : %s", OperatingSystemName().c_str());
}

void LogMemory(const CJovLog& log) {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return;
  // sysinfo gives its sizes in blocks of mem_unit bytes, so each one is multiplied first: 262144
  // blocks of 4096 bytes are logged as 1024 Mbyte.
  const unsigned long long unit = info.mem_unit;
  const unsigned long long used = ProcessVirtualBytes();
  log.Info(L"  physical memory (total)     : %I64d Mbyte", Mebibytes(info.totalram * unit));
  // Free and buffer memory only; the page cache is not counted, so programs may be able to get
  // more than this figure.
  log.Info(L"  physical memory (available) : %I64d Mbyte", Mebibytes((info.freeram + info.bufferram) * unit));
  log.Info(L"  page file (total)           : %I64d Mbyte", Mebibytes(info.totalswap * unit));
  log.Info(L"  page file (available)       : %I64d Mbyte", Mebibytes(info.freeswap * unit));
  log.Info(L"  virtual memory (total)      : %I64d Mbyte", Mebibytes(kUserAddressSpace));
  // The unsigned difference would wrap to a huge number if the mapped size passed the limit, hence
  // the 0. An unknown size, also 0, shows the whole address space as available.
  log.Info(L"  virtual memory (available)  : %I64d Mbyte",
           Mebibytes(used < kUserAddressSpace ? kUserAddressSpace - used : 0));
}

// One deleter serves the three kinds of udev handle; the pointer type picks the overload, which
// gives back one reference.
struct UdevDeleter {
  void operator()(udev* context) const { udev_unref(context); }
  void operator()(udev_enumerate* enumeration) const { udev_enumerate_unref(enumeration); }
  void operator()(udev_device* device) const { udev_device_unref(device); }
};

std::wstring Property(udev_device* device, const char* name) {
  const char* value = udev_device_get_property_value(device, name);
  return value ? Wide(value) : std::wstring();
}

// The device's description: the hardware database's model name, else the
// driver's name for it; empty when it has none.
std::wstring DescriptionOf(udev_device* device) {
  // All three names are tried on the device before its parent is asked. The parent belongs to the
  // device and is not released here.
  for (udev_device* holder : {device, udev_device_get_parent(device)}) {
    if (!holder) continue;
    for (const char* name : {"ID_MODEL_FROM_DATABASE", "ID_V4L_PRODUCT", "ID_MODEL"}) {
      std::wstring value = Property(holder, name);
      if (!value.empty()) return value;
    }
  }
  // Without a usable property, the sysfs attributes of the device itself are read, "name" before
  // "id".
  const char* attribute = udev_device_get_sysattr_value(device, "name");
  if (!attribute) attribute = udev_device_get_sysattr_value(device, "id");
  return attribute ? Wide(attribute) : std::wstring();
}

[[nodiscard]] bool BelongsTo(udev_device* device, DeviceClass deviceClass) {
  const std::string subsystem = udev_device_get_subsystem(device) ? udev_device_get_subsystem(device) : "";
  if (deviceClass == DeviceClass::Display) {
    const char* type = udev_device_get_devtype(device);
    return subsystem == "drm" && type && std::string(type) == "drm_minor" &&
           std::string(udev_device_get_sysname(device)).starts_with("card");
  }
  if (subsystem == "sound") return std::string(udev_device_get_sysname(device)).starts_with("card");
  if (subsystem == "video4linux") return true;
  return subsystem == "input" && Property(device, "ID_INPUT_JOYSTICK") == L"1" &&
         udev_device_get_devnode(device) == nullptr;
}

}  // namespace

// Takes the machine name as uname spells it; others, such as "aarch64", give "Unknown".
const wchar_t* ProcessorArchitectureName(const std::string& machine) {
  if (machine == "x86_64") return L"x64";
  if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686") return L"x86";
  if (machine == "ia64") return L"IA64";
  return L"Unknown";
}

// Shifting by 20 bits divides by 1048576 and drops the remainder, so 1048575 bytes give 0.
LONGLONG Mebibytes(unsigned long long bytes) { return static_cast<LONGLONG>(bytes >> 20); }

HRESULT LogVersionInformation(IJovLogWriter* writer) {
  const CJovLog log(writer);
  log.Info(L"  ProductName : %s", kProductName);
  log.Info(L"  File Version : %s", kFileVersion);

  utsname names{};
  if (uname(&names) != 0) {
    log.Warn(L"uname() call error : %d", errno);
  } else {
    LogSystemVersion(log, names);
  }
  // After a failed uname the names are still zeroed, so this line is written with "Unknown".
  log.Info(L"  Processor Architecture : %s", ProcessorArchitectureName(names.machine));
  LogMemory(log);
  return S_OK;
}

void LogIpAddresses(IJovLogWriter* writer) {
  const CJovLog log(writer);
  ifaddrs* addresses = nullptr;
  if (getifaddrs(&addresses) != 0) return;
  // The entries form one list that is freed as a whole, so the loop must not free any of them
  // itself.
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(addresses, freeifaddrs);
  for (const ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, which must be tested before its family
    // is read.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text))) log.Info(L"  IP Address : %s", Wide(text).c_str());
  }
}

void LogDeviceLines(IJovLogWriter* writer, const std::vector<DeviceDescription>& devices) {
  const CJovLog log(writer);
  for (const DeviceDescription& device : devices)
    if (!device.description.empty())
      log.Info(L"  Device : [%s] %s", device.className.c_str(), device.description.c_str());
}

HRESULT LogDeviceClass(IJovLogWriter* log, DeviceClass deviceClass) {
  const std::unique_ptr<udev, UdevDeleter> context(udev_new());
  if (!context) return E_FAIL;
  const std::unique_ptr<udev_enumerate, UdevDeleter> enumeration(udev_enumerate_new(context.get()));
  if (!enumeration) return E_FAIL;
  const std::vector<const char*> subsystems = deviceClass == DeviceClass::Display
                                                  ? std::vector<const char*>{"drm"}
                                                  : std::vector<const char*>{"sound", "video4linux", "input"};
  // Matches on several subsystems add up: a device of any one of them is listed.
  for (const char* subsystem : subsystems) udev_enumerate_add_match_subsystem(enumeration.get(), subsystem);
  if (udev_enumerate_scan_devices(enumeration.get()) < 0) return E_FAIL;

  const std::wstring className = deviceClass == DeviceClass::Display ? L"Display" : L"MEDIA";
  std::vector<DeviceDescription> devices;
  udev_list_entry* entry = nullptr;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
    const std::unique_ptr<udev_device, UdevDeleter> device(
        udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
    // The device can vanish between the scan and this lookup; the handle is then null and the
    // entry is skipped.
    if (device && BelongsTo(device.get(), deviceClass)) devices.push_back({className, DescriptionOf(device.get())});
  }
  LogDeviceLines(log, devices);
  return S_OK;
}
