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
[[nodiscard]] HRESULT DownloadThumbnail(const std::string& url, std::vector<std::uint8_t>& body, IJovLogWriter* log);

// Whether a recorded thumbnail path names a picture on a server ("http://"
// in any case).
bool IsServerThumbnailPath(const std::wstring& path);

// The local file of a server thumbnail: named after the whole address, so
// that two addresses never share a picture, whatever their last component
// and query. Nothing of the address reaches the file system.
std::wstring ServerThumbnailFileName(const std::string& url);
// The SHA-256 of bytes in lower-case hex (64 characters).
std::wstring NameDigest(const std::string& bytes);

// The address under which the previous server kept a single thumbnail: the
// same address without the "_01" that ends the stem of its last component;
// empty when the address has no such name.
std::string PreviousServerThumbnailUrl(const std::string& url);
