#pragma once
// Another process that holds a file's lock with util-linux flock(1) until
// the test lets it go, as a second instance of the system would.

#include <sys/types.h>

#include <filesystem>

class OtherProcessLock {
 public:
  // Starts "flock -o <lockFile> cat" (the lock stays with flock, not with
  // cat) and waits until it holds the lock. Held() tells whether it got
  // there.
  explicit OtherProcessLock(const std::filesystem::path& lockFile);
  ~OtherProcessLock();
  OtherProcessLock(const OtherProcessLock&) = delete;
  OtherProcessLock& operator=(const OtherProcessLock&) = delete;

  bool Held() const { return held_; }
  // Ends the other process, which frees the lock.
  void Release();
  // Kills the holder as a crash would, without letting it release anything.
  void Kill();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  bool held_ = false;
};
