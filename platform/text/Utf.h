#pragma once
// The one place where text changes encoding. In memory, text is wchar_t
// (UTF-32 on Linux); files and system calls take UTF-8; UTF-16LE bytes
// appear only where a file format stores them or where the Windows system
// hashed or enciphered them, so that the results match its own. Invalid
// input (stray surrogates, broken or overlong UTF-8, code points past
// U+10FFFF) becomes U+FFFD; nothing here fails. File-system names are the
// exception: the bytes of a name that form no valid UTF-8 are carried one by
// one as U+DC80..U+DCFF, which no valid text holds (FileNameToWide), and
// WideToFileName gives the same bytes back, so a name that an old recorder
// wrote in Latin-1 still names its file; UTF-16 keeps them as the same lone
// units (a SQLite store keeps the name). Text in UTF-8 (XML, JSON, logs)
// must be valid, so there they become U+FFFD.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
// A file-system name or path, and the bytes a system call takes for one.
std::wstring FileNameToWide(std::string_view name);
std::string WideToFileName(std::wstring_view text);
// Whether c carries a byte of a name that is not UTF-8 (U+DC80..U+DCFF).
constexpr bool IsCarriedNameByte(wchar_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text);

std::vector<std::uint8_t> WideToUtf16LeBytes(std::wstring_view text);
// An odd trailing byte becomes U+FFFD.
std::wstring Utf16LeBytesToWide(std::span<const std::uint8_t> bytes);

}  // namespace platform
