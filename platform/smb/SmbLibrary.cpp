/*
 * Supplies the time-out, port and path forms used for SMB calls. Server and share root are both
 * cut from a UNC path by one scanner, which accepts either slash. Malformed paths give empty
 * results, so callers test for empty.
 */
#include "platform/smb/SmbLibrary.h"

#include <cstdlib>
#include <cstring>

namespace platform::smb {
namespace {

constexpr int kTimeoutMs = 15000;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The first two components after the leading pair of separators.
std::string_view Components(std::string_view uncPath, int count) {
  // The result keeps the leading pair and points into the caller's text: "//srv/share/dir" gives
  // "//srv" for a count of 1 and "//srv/share" for 2.
  if (uncPath.size() < 3 || !IsSeparator(uncPath[0]) || !IsSeparator(uncPath[1]) || IsSeparator(uncPath[2])) return {};
  size_t end = 2;
  for (int component = 0; component < count; ++component) {
    if (component > 0) {
      if (end >= uncPath.size()) return {};
      ++end;
    }
    const size_t start = end;
    while (end < uncPath.size() && !IsSeparator(uncPath[end])) ++end;
    // An empty component makes the whole result empty, as in "//srv//dir" with a count of 2.
    if (end == start) return {};
  }
  return uncPath.substr(0, end);
}

}  // namespace

int SmbTimeoutMs() {
#ifdef VYRA_TEST_SETTINGS
  if (const char* text = std::getenv("VYRA_TEST_SMB_TIMEOUT_MS")) {
    const long timeoutMs = std::strtol(text, nullptr, 10);
    // Text that is no number parses as 0 and so falls back to the default, like any value out of
    // range.
    if (timeoutMs >= 1000 && timeoutMs <= kTimeoutMs) return static_cast<int>(timeoutMs);
  }
#endif
  return kTimeoutMs;
}

uint16_t SmbPort() {
#ifdef VYRA_TEST_SETTINGS
  if (const char* text = std::getenv("VYRA_TEST_SMB_PORT")) {
    const long port = std::strtol(text, nullptr, 10);
    if (port > 0 && port < 65536) return static_cast<uint16_t>(port);
  }
#endif
  return 0;
}

std::string SmbUrl(std::string_view uncPath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "smb:";
  for (const char c : uncPath) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsSeparator(c)) {
      url.push_back('/');
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("-._~$", c)) {
      url.push_back(c);
    } else {
      url.push_back('%');
      // The unsigned copy keeps the index within 0 to 15 for bytes above 127 too: 0xC3 becomes
      // "%C3".
      url.push_back(kHex[byte >> 4]);
      url.push_back(kHex[byte & 15]);
    }
  }
  return url;
}

std::string ServerOf(std::string_view uncPath) {
  const std::string_view server = Components(uncPath, 1);
  return server.empty() ? std::string() : std::string(server.substr(2));
}

std::string ShareRootOf(std::string_view uncPath) {
  std::string root(Components(uncPath, 2));
  for (char& c : root)
    if (c == '\\') c = '/';
  return root;
}

}  // namespace platform::smb
