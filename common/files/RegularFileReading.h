#pragma once
// A file named by a job or a record opened for reading only when it is a
// regular file: opened without blocking and checked on the descriptor, so a
// FIFO or a device in its place never blocks the caller, and what is read is
// what was checked.

#include <QFile>
#include <string>

// False, with file left closed, for an empty path, one that cannot be opened
// or one that names no regular file.
[[nodiscard]] bool OpenRegularFileForReading(const std::wstring& path, QFile& file);
