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

#include <cstdarg>
#include <string>

namespace platform {

std::wstring FormatWide(const wchar_t* format, ...);
std::wstring FormatWideV(const wchar_t* format, va_list args);

}  // namespace platform
