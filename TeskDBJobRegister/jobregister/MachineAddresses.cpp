/*
 * Walks the system's interface list once, logging each IPv4 address it can format and gathering
 * all but loopback into one text.
 */
#include "TeskDBJobRegister/jobregister/MachineAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cerrno>
#include <memory>

#include "platform/text/Utf.h"

std::wstring MachineAddressText(DeferredLog& log) {
  log.Info(L"GetIPAddrText()");
  ifaddrs* first = nullptr;
  if (getifaddrs(&first) != 0) {
    log.Error(L"GetIpAddrTable() failed. err : " + std::to_wstring(errno));
    return {};
  }
  // Frees the list on every way out, even when building a string throws.
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owned(first, freeifaddrs);
  std::wstring text;
  for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so that test must come first.
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
    char dotted[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (!inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof dotted)) continue;
    const std::wstring wide = platform::Utf8ToWide(dotted);
    log.Info(L"IP Address : " + wide);
    // Tested after the logging, so loopback appears in the log but not in the result.
    if (wide == L"127.0.0.1") continue;
    if (!text.empty()) text += L';';
    text += wide;
  }
  return text;
}
