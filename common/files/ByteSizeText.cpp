#include "common/files/ByteSizeText.h"

#include "platform/text/Format.h"

std::wstring FormatByteSize(std::int64_t bytes) {
  constexpr std::int64_t kMegabyte = 0x100000;
  constexpr std::int64_t kGigabyte = 0x40000000;
  if (bytes >= kGigabyte) return platform::FormatWide(L"%.1f GB", static_cast<double>(bytes) / kGigabyte);
  if (bytes < kMegabyte) return platform::FormatWide(L"%I64d KB", (bytes + 1023) / 1024);
  return platform::FormatWide(L"%.1f MB", static_cast<double>(bytes) / kMegabyte);
}
