#pragma once
// Sizes as the browser shows them: whole KB (rounded up) below 1 MB, one
// decimal in MB below 1 GB, one decimal in GB above.

#include <cstdint>
#include <string>

std::wstring FormatByteSize(std::int64_t bytes);
