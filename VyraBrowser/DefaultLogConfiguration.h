#pragma once
// The log configuration that comes with the installation lies in the program
// folder; the log writer reads only the one in the product's data folder. A
// fresh profile gets a copy at the program's first start, and a user's own
// configuration is never replaced.

#include <string>

#include "platform/com/Result.h"

inline constexpr wchar_t kLogConfigurationName[] = L"log4cxx.xml";

// Copies "log4cxx.xml" of programFolder into productFolder when that has
// none (not even a dangling link). Missing folders of productFolder are made
// private (0700) and the copy is 0600. S_OK when placed, S_FALSE when one was
// there, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when programFolder has
// none, else the failure of the copy, which leaves no partial file behind.
[[nodiscard]] HRESULT PlaceDefaultLogConfiguration(const std::wstring& programFolder,
                                                   const std::wstring& productFolder);
