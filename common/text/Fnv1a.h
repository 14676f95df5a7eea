#pragma once
// The 64-bit FNV-1a hash over the UTF-16LE bytes of a text, as names of
// temporary content files and of a clip's data are made from paths, so that
// a path gives the same name as on the system the names came from.

#include <cstdint>
#include <string>

// The low 32 bits of the hash, which the names print as eight hexadecimal digits.
std::uint32_t LowFnv1a64(const std::wstring& text);
