/*
 * Decides from a file's extension and size whether its open is tried again without index mode. The
 * extension is lowered first, so .264 and .265 match in either case.
 */
#include "RovaReader/ImportOpenRetry.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

namespace {

constexpr std::uint64_t kRetryLimit = 0x40000000;

}  // namespace

bool RetriesOpenWithoutIndexMode(const std::wstring& path, std::uint64_t size) {
  std::wstring extension = std::filesystem::path(path).extension().wstring();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
  // The limit is 1 GiB and is itself excluded: with another extension, a file of exactly
  // 0x40000000 bytes gets no retry, one a byte shorter does.
  return extension == L".264" || extension == L".265" || size < kRetryLimit;
}
