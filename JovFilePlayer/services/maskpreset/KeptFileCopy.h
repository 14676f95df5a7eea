#pragma once
// Keeps a copy of a file the presets could not be read from, so that the
// save that replaces it does not destroy what the user had there.

#include <string>

// Copies the regular file at path (following a link there) to copyPath
// under path's named lock. The copy is written beside copyPath first and
// renamed over it when complete, so a link at copyPath is replaced rather
// than written through; it is private to the user. 0, or the errno of the
// first failure (EINVAL when path is no regular file, EAGAIN when the lock
// cannot be taken), with nothing left beside copyPath.
int KeepCopyOfFile(const std::wstring& path, const std::wstring& copyPath);
