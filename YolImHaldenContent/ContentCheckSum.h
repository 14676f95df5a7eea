#pragma once
// The content checksums that key a content package in the browser's clip
// cache. Both mix the importer id, the content file's path and the folder's
// encryption password into a CRC-32 of file heads; the values are stored, so
// the computation may not change.

#include <string_view>

#include "PaxContentParser.h"
#include "common/log/JovLog.h"
#include "platform/win/Event.h"

struct ContentCheckSumInput {
  std::wstring_view idText;
  std::wstring_view contentPath;
  // Mixed into the sum, never logged.
  std::wstring_view password;
};

// Version 1: the sum of the head checksums of every thumbnail, movie and mark
// file the content names. 0 (none) when the content file is missing or
// empty, when no named file could be read, or when stop is set.
DWORD ContentCheckSumV1(const ContentCheckSumInput& input, IPaxContentParser* content, platform::Event* stop,
                        const CJovLog& log);

// Version 2: the head checksum of the content file itself with its size laid
// over it. Failure leaves checkSum 0; fileSize receives the size once read.
[[nodiscard]] HRESULT ContentCheckSumV2(const ContentCheckSumInput& input, DWORD* checkSum, LONGLONG* fileSize,
                                        const CJovLog& log);

[[nodiscard]] bool IsStopSet(platform::Event* stop);
