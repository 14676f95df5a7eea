/*
 * Computes CRC-32 values over raw bytes, over text and over the start of a file. ReadHeadBlock
 * fills a block, which the caller then hands to one of the two head checksums; these lay the texts
 * over their own copy, so one block can serve several calls. PathKey and SamePath fold case
 * through the same function, so paths that compare equal also have equal keys.
 */
#include "common/ClipCheckSum.h"

#include <cerrno>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string>

#include "common/FileAccess.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

namespace clipsum {
namespace {

constexpr DWORD kPolynomial = 0x04C11DB7;

// Entry i is the register after the byte i, placed in the top eight bits, has been shifted out bit
// by bit. Entry 1 is the polynomial itself: seven shifts bring its bit to the top and the eighth
// folds the polynomial in.
constexpr std::array<DWORD, 256> MakeTable() {
  std::array<DWORD, 256> table{};
  for (DWORD i = 0; i < 256; ++i) {
    DWORD value = i << 24;
    for (int bit = 0; bit < 8; ++bit) value = (value & 0x80000000u) ? (value << 1) ^ kPolynomial : value << 1;
    table[i] = value;
  }
  return table;
}
constexpr std::array<DWORD, 256> kTable = MakeTable();

wchar_t LowerChar(wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); }

// Writes text as UTF-16LE at offset; answers the offset after its characters.
std::size_t Put(HeadBlock& block, std::size_t offset, std::wstring_view text) {
  const std::vector<std::uint8_t> bytes = platform::WideToUtf16LeBytes(text);
  if (!bytes.empty()) std::memcpy(block.bytes.data() + offset, bytes.data(), bytes.size());
  return offset + bytes.size();
}

// Counts UTF-16 units and not wchar_t elements: a character outside the basic plane takes 4 bytes
// even where it is a single wchar_t.
std::size_t Utf16Bytes(std::wstring_view text) { return platform::WideToUtf16(text).size() * 2; }

}  // namespace

DWORD Crc32(std::span<const std::uint8_t> bytes, DWORD crc) {
  // Passing an earlier result as crc continues it, so two pieces in turn give the value of the
  // joined bytes. With the start value 0, leading zero bytes leave the result at 0.
  for (const std::uint8_t byte : bytes) crc = (crc << 8) ^ kTable[((crc >> 24) ^ byte) & 0xFF];
  return crc;
}

DWORD Crc32OfText(std::wstring_view text) { return Crc32(platform::WideToUtf16LeBytes(text)); }

DWORD PathKey(std::wstring_view path) {
  std::wstring lower(path);
  for (wchar_t& c : lower) c = LowerChar(c);
  return Crc32OfText(lower);
}

bool SamePath(std::wstring_view a, std::wstring_view b) {
  // Lower-casing maps one element to one, so paths of different length can never match.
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
  // Resets a reused block first, so that every early return leaves length 0 and no bytes of an
  // earlier file.
  block = HeadBlock{};
  std::unique_ptr<ReadableFile> file;
  if (const int opened = OpenReadableFile(path, file)) {
    // Only regular files are read: a folder, FIFO or device is no clip.
    const int error = opened == EISDIR ? EINVAL : opened;
    const std::wstring named(path);
    log.Warn(L"file open failed. err : %d, path : %s", error, named.c_str());
    return platform::HResultFromErrno(error);
  }
  FileFacts facts;
  if (file->Facts(facts) != 0) return S_OK;
  block.fileSize = static_cast<LONGLONG>(facts.size);
  // An empty file is refused for its size; its head is not read.
  if (block.fileSize == 0) return S_OK;
  size_t got = 0;
  if (file->ReadAt(0, block.bytes.data(), kHeadBlockSize, got) != 0) {
    // A failed read may have filled part of the buffer. The size already stored stays.
    block.bytes.fill(0);
    return S_OK;
  }
  block.length = got;
  return S_OK;
}

DWORD HeadCheckSum(HeadBlock block, std::wstring_view idText, std::wstring_view path, std::wstring_view password) {
  // The strict comparison leaves room for the terminator: the texts take an even number of bytes,
  // so with a full block they end at 4094 at most and the zeros go to 4094 and 4095. Texts that do
  // not fit leave the block as read, and a block of length 0 gives checksum 0.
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
    // Must follow the password and its terminator, since it overwrites them. With 72 bytes of id
    // and 40 of path the size fills bytes 112 to 119; an empty password's terminator at 112 and
    // 113 is then replaced by the size's low bytes.
    for (std::size_t i = 0; i < 8; ++i, size >>= 8) block.bytes[afterPath + i] = static_cast<std::uint8_t>(size & 0xFF);
  }
  return Crc32(block.Read());
}

}  // namespace clipsum
