#pragma once
// The one place where text changes encoding. In memory, text is wchar_t
// (UTF-32 on Linux); files and system calls take UTF-8; UTF-16LE bytes
// appear only where a file format stores them or where the Windows system
// hashed or enciphered them, so that the results match its own. Invalid input
// (stray surrogates, broken or overlong UTF-8, code points past U+10FFFF)
// becomes U+FFFD; nothing here fails.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text);

std::vector<std::uint8_t> WideToUtf16LeBytes(std::wstring_view text);
// An odd trailing byte becomes U+FFFD.
std::wstring Utf16LeBytesToWide(std::span<const std::uint8_t> bytes);

}  // namespace platform
