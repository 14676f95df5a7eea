#pragma once
// The checksums that identify a recording in the browser's clip cache: the
// importers' CRC-32 (polynomial 0x04C11DB7, most significant bit first,
// initial value 0, no final inversion), the path key of their path index, and
// the head block of a file with the importer id, path and password laid over
// its first bytes. The values are stored in clip caches, so every byte of
// the computation is fixed.
//
// Threads: no shared state; any thread may call.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/log/JovLog.h"
#include "platform/com/Guid.h"
#include "platform/com/Result.h"

namespace clipsum {

// Continues crc over bytes.
DWORD Crc32(std::span<const std::uint8_t> bytes, DWORD crc = 0);
// The CRC-32 of the text's UTF-16LE bytes, without a terminator.
DWORD Crc32OfText(std::wstring_view text);
// The key of a path in an importer's path index: the CRC-32 of the path
// lower-cased character by character.
DWORD PathKey(std::wstring_view path);
// Whether two paths name the same clip file for the path index (compared
// without regard to case, as the key is).
bool SamePath(std::wstring_view a, std::wstring_view b);

// An importer id as the checksums take it: 36 characters of lower-case
// hexadecimal digits and hyphens, without braces.
std::wstring ImporterIdText(const GUID& id);

inline constexpr std::size_t kHeadBlockSize = 4096;

// Up to the first 4096 bytes of a file in a zero-filled buffer.
struct HeadBlock {
  std::array<std::uint8_t, kHeadBlockSize> bytes{};
  std::size_t length = 0;
  // The file's size; -1 when it could not be read.
  LONGLONG fileSize = -1;

  std::span<const std::uint8_t> Read() const { return {bytes.data(), length}; }
};

// Opens path for reading and fills block. The open's failure as an HRESULT,
// logged as a warning with the system's error code; a read that fails or
// delivers nothing, or a file of size 0, which is not read, leaves length 0
// and answers S_OK.
[[nodiscard]] HRESULT ReadHeadBlock(std::wstring_view path, HeadBlock& block, const CJovLog& log);

// The first form of the overlay: when the three texts (UTF-16LE) are
// shorter than what was read, id, path and password are written one after
// the other from the start, the password followed by one zero character.
// Answers the CRC-32 of the bytes read.
DWORD HeadCheckSum(HeadBlock block, std::wstring_view idText, std::wstring_view path, std::wstring_view password);
// The second form: written only when the texts and eight bytes more fit
// below what was read, and the file size (64-bit little-endian) goes right
// after the path, over the start of the password.
DWORD HeadCheckSumWithSize(HeadBlock block, std::wstring_view idText, std::wstring_view path,
                           std::wstring_view password, LONGLONG fileSize);

}  // namespace clipsum
