#pragma once
// What every call into libsmbclient shares: the time-out, the port, and the
// "smb://" form of a share path.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::smb {

// The time a server may take to answer one request: 15 s; builds other
// than Release let tests make it shorter (the library takes 1 s at least).
int SmbTimeoutMs();

// UNC paths carry no port; builds other than Release let tests name the
// port of a private server. 0: the library's default.
uint16_t SmbPort();

// "smb://server/share/..." with every byte outside the plain ones escaped,
// so that a name holding '%', '@', ';' or '?' means only itself.
std::string SmbUrl(std::string_view uncPath);

// The server of "//server/share/..." (either slash), empty for other paths.
std::string ServerOf(std::string_view uncPath);

// "//server/share" with forward slashes, empty for paths that name no share.
std::string ShareRootOf(std::string_view uncPath);

}  // namespace platform::smb
