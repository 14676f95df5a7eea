#pragma once
// printf-style formatting of wide formats with their Windows meaning, the
// one formatter that every wide log line and text goes through:
//   %s  wide string (wchar_t*)      %S, %hs  narrow UTF-8 string (char*)
//   %c  wide character              %C, %hc  narrow character
//   %ls, %ws  wide string           %I64d/%I64u/%I64x  64-bit integers
//   %I32d, %ld  32-bit integers     %Id, %Iu  pointer-sized integers
// Flags, width, precision (also as *) and the floating-point, %p and %%
// conversions behave as in C. With a precision, a string argument is read no
// further than that many characters (bytes for a narrow one), so it may be an
// array without terminator. A null string prints "(null)". %n writes
// nothing and is skipped; an unknown conversion, or one whose width or
// precision does not fit an int, is copied as it stands.
//
// FormatWide takes a format literal whose conversions are checked against
// its arguments at compile time (FormatCheck.h); FormatWideV serves the
// loggers, which receive formats that their callers checked.

#include <cstdarg>
#include <string>

#include "platform/text/FormatCheck.h"

namespace platform {

std::wstring FormatWideV(const wchar_t* format, va_list args);

namespace format_detail {
std::wstring FormatWideArgs(const wchar_t* format, ...);
}  // namespace format_detail

template <typename... Args>
std::wstring FormatWide(WideFormat<Args...> format, Args... args) {
  return format_detail::FormatWideArgs(format.Text(), args...);
}

}  // namespace platform
