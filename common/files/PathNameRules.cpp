/*
 * Refuses a path in two steps: one search for forbidden characters over everything after the root,
 * then a walk over the components that compares each base name with the reserved names.
 */
#include "common/files/PathNameRules.h"

#include <array>
#include <cwctype>

#include "common/files/NetworkPaths.h"

namespace {

// Only text is upper-cased, so the second argument must already be in upper case.
bool EqualsIgnoringCase(std::wstring_view text, std::wstring_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[i]))) != upper[i]) return false;
  return true;
}

bool IsReservedBaseName(std::wstring_view base) {
  static constexpr std::array<std::wstring_view, 5> kNames = {L"AUX", L"CON", L"NUL", L"PRN", L"CLOCK$"};
  for (std::wstring_view name : kNames)
    if (EqualsIgnoringCase(base, name)) return true;
  // Only a digit from 1 to 9 after the prefix counts: "com1" is reserved, "COM0" and "COM10" are
  // not.
  if (base.size() != 4 || base[3] < L'1' || base[3] > L'9') return false;
  const std::wstring_view prefix = base.substr(0, 3);
  return EqualsIgnoringCase(prefix, L"COM") || EqualsIgnoringCase(prefix, L"LPT");
}

}  // namespace

BOOL IsInvalidPathName(std::wstring_view path) {
  const bool unc = IsUncPath(path);
  std::wstring_view rest = path.substr(unc ? ShareRoot(path).size() : 0);
  if (rest.find_first_of(L":*?\"<>|") != std::wstring_view::npos) return TRUE;
  const std::wstring_view separators = unc ? std::wstring_view(L"/\\") : std::wstring_view(L"/");
  while (!rest.empty()) {
    const size_t end = rest.find_first_of(separators);
    const std::wstring_view component = rest.substr(0, end);
    if (IsReservedBaseName(component.substr(0, component.find(L'.')))) return TRUE;
    // The last component must leave here: npos + 1 wraps to 0, which would remove nothing and
    // repeat the loop forever.
    if (end == std::wstring_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return FALSE;
}
