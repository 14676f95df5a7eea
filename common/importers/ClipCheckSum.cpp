/*
 * Computes a table-driven CRC-32 over text and over the head of a clip file. A caller reads the
 * head once with ReadHeadBlock and passes it to either head checksum, which lays the texts over
 * its own copy and sums the result. Texts always enter as UTF-16LE, so the width of wchar_t does
 * not affect the values.
 */
#include "common/importers/ClipCheckSum.h"

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string>

#include "common/files/FileAccess.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

namespace clipsum {
namespace {

constexpr DWORD kPolynomial = 0x04C11DB7;

// Eight tables: table k advances the CRC over one byte followed by k zero
// bytes, so that eight bytes take one step.
using CrcTables = std::array<std::array<DWORD, 256>, 8>;

constexpr CrcTables MakeTables() {
  CrcTables tables{};
  for (DWORD i = 0; i < 256; ++i) {
    DWORD value = i << 24;
    // Eight shifts push one byte through the polynomial. For i = 1 the bit reaches the top after
    // seven shifts, and the eighth leaves the polynomial itself, so tables[0][1] is 0x04C11DB7.
    for (int bit = 0; bit < 8; ++bit) value = (value & 0x80000000u) ? (value << 1) ^ kPolynomial : value << 1;
    tables[0][i] = value;
  }
  for (std::size_t k = 1; k < tables.size(); ++k)
    for (std::size_t i = 0; i < 256; ++i) tables[k][i] = (tables[k - 1][i] << 8) ^ tables[0][tables[k - 1][i] >> 24];
  return tables;
}
// Built at compile time, so no thread can meet half-filled tables.
constexpr CrcTables kTables = MakeTables();

wchar_t LowerChar(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

// Writes text as UTF-16LE at offset; answers the offset after its characters.
std::size_t Put(HeadBlock& block, std::size_t offset, std::wstring_view text) {
  const std::vector<std::uint8_t> bytes = platform::WideToUtf16LeBytes(text);
  // An empty vector may have a null data pointer, which memcpy must not be given.
  if (!bytes.empty()) std::memcpy(block.bytes.data() + offset, bytes.data(), bytes.size());
  return offset + bytes.size();
}

std::size_t Utf16Bytes(std::wstring_view text) { return platform::WideToUtf16(text).size() * 2; }

}  // namespace

DWORD Crc32(std::span<const std::uint8_t> bytes, DWORD crc) {
  const std::uint8_t* at = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= 8; left -= 8, at += 8) {
    // The running CRC is folded into the first four bytes only; the next four are looked up as
    // they are. The first byte has seven more behind it and so takes table 7, the last takes table
    // 0.
    crc ^= DWORD{at[0]} << 24 | DWORD{at[1]} << 16 | DWORD{at[2]} << 8 | DWORD{at[3]};
    crc = kTables[7][crc >> 24] ^ kTables[6][(crc >> 16) & 0xFF] ^ kTables[5][(crc >> 8) & 0xFF] ^
          kTables[4][crc & 0xFF] ^ kTables[3][at[4]] ^ kTables[2][at[5]] ^ kTables[1][at[6]] ^ kTables[0][at[7]];
  }
  // The remaining bytes, at most seven, go one at a time and give the same value as the eight-byte
  // step would.
  for (; left > 0; --left, ++at) crc = (crc << 8) ^ kTables[0][((crc >> 24) ^ *at) & 0xFF];
  return crc;
}

DWORD Crc32OfText(std::wstring_view text) { return Crc32(platform::WideToUtf16LeBytes(text)); }

DWORD PathKey(std::wstring_view path) {
  std::wstring lower(path);
  for (wchar_t& c : lower) c = LowerChar(c);
  return Crc32OfText(lower);
}

// Lowers characters just as PathKey does, so two paths that are the same here also have the same
// key.
bool SamePath(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  return true;
}

std::wstring ImporterIdText(const GUID& id) {
  std::wstring text = platform::GuidToString(id);
  if (text.size() >= 2 && text.front() == L'{' && text.back() == L'}') text = text.substr(1, text.size() - 2);
  for (wchar_t& c : text) c = LowerChar(c);
  return text;
}

HRESULT ReadHeadBlock(std::wstring_view path, HeadBlock& block, const CJovLog& log) {
  // Clears what an earlier read left, so a failed open leaves length 0 and fileSize -1.
  block = HeadBlock{};
  std::unique_ptr<ReadableFile> file;
  FileFacts facts;
  if (const int opened = OpenReadableFile(path, file, facts)) {
    // Only regular files are read: a folder, FIFO or device is no clip.
    const int error = opened == EISDIR ? EINVAL : opened;
    const std::wstring named(path);
    log.Warn(L"file open failed. err : %d, path : %s", error, named.c_str());
    return platform::HResultFromErrno(error);
  }
  block.fileSize = static_cast<LONGLONG>(facts.size);
  // An empty file is refused for its size; its head is not read.
  if (block.fileSize == 0) return S_OK;
  size_t got = 0;
  if (file->ReadAt(0, block.bytes.data(), kHeadBlockSize, got) != 0) {
    // A failed read may have filled part of the buffer; clearing it keeps the rule that bytes past
    // length are zero. The file size stays known.
    block.bytes.fill(0);
    return S_OK;
  }
  block.length = got;
  return S_OK;
}

// The block is taken by value, so the overlay never reaches the caller's copy. Texts that do not
// fit leave the bytes as read, and a block of length 0 gives 0.
DWORD HeadCheckSum(HeadBlock block, std::wstring_view idText, std::wstring_view path, std::wstring_view password) {
  // The comparison is strict to leave room for the closing zero: the texts have an even byte
  // count, so in a full block they end at 4094 at the latest and the zero takes bytes 4094 and
  // 4095.
  if (Utf16Bytes(password) + Utf16Bytes(path) + Utf16Bytes(idText) < block.length) {
    std::size_t offset = Put(block, 0, idText);
    offset = Put(block, offset, path);
    offset = Put(block, offset, password);
    block.bytes[offset] = 0;
    block.bytes[offset + 1] = 0;
  }
  return Crc32(block.Read());
}

DWORD HeadCheckSumWithSize(HeadBlock block, std::wstring_view idText, std::wstring_view path,
                           std::wstring_view password, LONGLONG fileSize) {
  if (Utf16Bytes(password) + Utf16Bytes(path) + Utf16Bytes(idText) + 8 < block.length) {
    std::size_t offset = Put(block, 0, idText);
    const std::size_t afterPath = Put(block, offset, path);
    offset = Put(block, afterPath, password);
    block.bytes[offset] = 0;
    block.bytes[offset + 1] = 0;
    auto size = static_cast<std::uint64_t>(fileSize);
    // The size is written last because it must win over the password. An id of 72 bytes and a path
    // of 40 put it at bytes 112 to 119; a password of three characters vanishes under it together
    // with its closing zero.
    for (std::size_t i = 0; i < 8; ++i, size >>= 8) block.bytes[afterPath + i] = static_cast<std::uint8_t>(size & 0xFF);
  }
  return Crc32(block.Read());
}

}  // namespace clipsum
