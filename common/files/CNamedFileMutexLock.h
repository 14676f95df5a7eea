#pragma once
// Serialises the work on one file across threads and processes. The Windows
// design names a mutex after the file's path; here the name picks a lock file
// in a private folder of the user's runtime folder, locked with flock, so a
// holder that dies frees the lock with its descriptors.
//
// Threads: each guard is used by the thread that made it.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

// The mutex name of a path spelled exactly as given: each UTF-16 code unit
// that is not an ASCII letter, digit, '-', '.' or '_' becomes '_', and the
// result is cut to 260 characters. Two spellings of one path are two names.
std::wstring NamedFileMutexName(std::wstring_view path);

// The user's private folder "Zarvo" in $XDG_RUNTIME_DIR or, without a
// runtime folder, in the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache), made when missing: a folder under the shared temporary folder
// could be made first by another account. Throws as NamedFileMutexLockPath.
std::filesystem::path PrivateRuntimeFolder();

// The lock file that stands for the mutex of path: "<name>.lock" in
// $XDG_RUNTIME_DIR/Zarvo/Locks, or, without a runtime folder, Zarvo/Locks
// in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache). A name too
// long for the file system shares the lock of its first 250 characters,
// which only makes some callers wait longer. Throws std::runtime_error when
// the folder is not private to the user and cannot be made so, or when there
// is neither a runtime folder nor a home folder.
std::filesystem::path NamedFileMutexLockPath(std::wstring_view path);

// Waits, without a time-out, until it holds the lock of path. Throws
// std::runtime_error("Failed to create mutex") when the lock file cannot be
// opened and std::runtime_error("Failed to acquire mutex") when the lock
// cannot be taken.
class CNamedFileMutexLock {
 public:
  explicit CNamedFileMutexLock(std::wstring_view path);
  ~CNamedFileMutexLock();
  CNamedFileMutexLock(const CNamedFileMutexLock&) = delete;
  CNamedFileMutexLock& operator=(const CNamedFileMutexLock&) = delete;

 private:
  int descriptor_ = -1;
};
