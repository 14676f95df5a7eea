#pragma once
// Network folders, which the walk confirms at a slower pace.

#include <string>

// A UNC path, or a folder on a network file system (NFS or SMB/CIFS).
bool IsNetworkFolder(const std::wstring& path);
