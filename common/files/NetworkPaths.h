#pragma once
// Network paths. A share is named in the UNC form "//server/share/..." (the
// source of an SMB mount); "\\server\share\..." is accepted as well. A local
// path on a mounted network file system is a path on a network drive.

#include <string>
#include <string_view>

#include "common/files/MountTable.h"
#include "platform/win/Types.h"

// Starts with two slashes or two backslashes.
bool IsUncPath(std::wstring_view path);
// The path up to the end of its second component (server and share); the
// whole path when nothing follows the share.
std::wstring_view ShareRoot(std::wstring_view uncPath);
// "//server" in the path's own separator; empty for a path that is not UNC
// or too short to name a server.
std::wstring ServerPath(std::wstring_view uncPath);
// The server name alone.
std::wstring ServerName(std::wstring_view uncPath);

// TRUE when the path (a relative one taken from the current folder) lies on
// a mounted network file system.
BOOL IsRemoteDrivePath(std::wstring_view path, const MountTable& mounts = MountTable::Current());
// A path on a mounted share in its UNC form (an NFS export "server:/export"
// becomes "//server/export"); any other path unchanged.
std::wstring GetUncPath(std::wstring_view path, const MountTable& mounts = MountTable::Current());
// The local path of a UNC path through a mount of its share; empty when the
// share is not mounted.
std::wstring LocalPathOfUnc(std::wstring_view uncPath, const MountTable& mounts = MountTable::Current());
