#pragma once
// Whether another program has a file open for writing, as a recorder has the
// movie it records. Windows answers this by refusing an open that denies
// other writers; here a read lease is asked for, which the kernel refuses
// while anyone holds the file open for writing. Where no lease can be had
// (another user's file, a file system without leases), a file whose last
// write lies within the last few seconds counts as being written.

#include <string>

namespace platform {

bool IsFileBeingWritten(const std::wstring& path);

}  // namespace platform
