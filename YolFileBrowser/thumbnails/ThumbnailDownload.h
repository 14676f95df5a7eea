#pragma once
// Fetching a server thumbnail. The address comes from clip data, so it is
// outside input: only http and https, TLS verified, redirects only to the
// same scheme, 5 s to connect and 30 s in all, at most 20 MiB.

#include <cstdint>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "platform/com/Result.h"

inline constexpr std::size_t kThumbnailDownloadLimit = 20 * 1024 * 1024;

// S_OK with the body of a 200 reply; E_FAIL otherwise (logged).
HRESULT DownloadThumbnail(const std::string& url, std::vector<std::uint8_t>& body, IJovLogWriter* log);

// The last component of the address's path, when it is a plain file name
// (not empty, ".", ".." or holding a separator); empty otherwise.
std::wstring ThumbnailFileNameOfUrl(const std::string& url);
