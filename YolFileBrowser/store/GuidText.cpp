/*
 * Converts GUIDs to and from the stores' text form by way of the platform's GUID functions.
 */
#include "YolFileBrowser/store/GuidText.h"

#include <cwctype>

std::wstring FormatGuidText(const GUID& guid) {
  // The registry form is "{...}" in upper case.
  std::wstring text = platform::GuidToString(guid).substr(1, 36);
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

std::optional<GUID> ParseGuidText(std::wstring_view text) {
  // The braced form has 38 characters and stops here.
  if (text.size() != 36) return std::nullopt;
  return platform::ParseGuid(text);
}
