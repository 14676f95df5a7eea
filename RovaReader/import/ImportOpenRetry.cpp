#include "RovaReader/import/ImportOpenRetry.h"

#include "platform/text/Path.h"

namespace {

constexpr std::uint64_t kRetryLimit = 0x40000000;

}  // namespace

bool RetriesOpenWithoutIndexMode(const std::wstring& path, std::uint64_t size) {
  // Both extensions are digits only: no case to fold.
  const std::wstring extension = platform::WideFromPath(platform::PathFromWide(path).extension());
  return extension == L".264" || extension == L".265" || size < kRetryLimit;
}
