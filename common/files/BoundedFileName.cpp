#include "common/files/BoundedFileName.h"

#include <span>
#include <string_view>

#include "platform/crypto/Sha256.h"
#include "platform/text/Utf.h"

namespace {

// The most bytes a file-system name holds.
constexpr std::size_t kNameMaxBytes = 255;

std::size_t NameBytes(std::wstring_view name) { return platform::WideToFileName(name).size(); }

std::wstring HexDigest(const std::string& bytes) {
  platform::crypto::Sha256 hash;
  hash.Update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring hex;
  for (const std::uint8_t byte : hash.Finish()) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

}  // namespace

std::wstring BoundedStem(const std::wstring& stem, const std::wstring& suffix) {
  if (NameBytes(stem) + NameBytes(suffix) <= kNameMaxBytes) return stem;
  const std::wstring digest = L"_" + HexDigest(platform::WideToFileName(stem));
  std::wstring shortened = stem;
  while (!shortened.empty() && NameBytes(shortened) + NameBytes(digest) + NameBytes(suffix) > kNameMaxBytes)
    shortened.pop_back();
  return shortened + digest;
}
