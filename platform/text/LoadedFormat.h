#pragma once
// A format read at run time, such as a string table's entry, formatted with
// the arguments as FormatWide formats them; the format as it stands when its
// conversions do not match them.

#include <string>

#include "platform/text/Format.h"
#include "platform/text/FormatCheck.h"

namespace platform {

template <typename... Args>
std::wstring FormatLoadedWide(const std::wstring& format, Args... args) {
  constexpr FormatArgument kinds[sizeof...(Args) + 1] = {FormatArgumentOf<Args>()...};
  if (!WideFormatMatches(format, kinds, sizeof...(Args))) return format;
  return format_detail::FormatWideArgs(format.c_str(), args...);
}

}  // namespace platform
