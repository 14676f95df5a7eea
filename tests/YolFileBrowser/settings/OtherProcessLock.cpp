/*
 * Runs flock(1) as a child process that keeps a file locked while a pipe to its standard input
 * stays open. The constructor probes the file until the lock is seen; closing the pipe ends cat
 * and with it flock, and Release then reaps the child.
 */
#include "OtherProcessLock.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// True when someone else holds the lock of path now.
bool LockedElsewhere(const std::filesystem::path& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  // If the lock is free, this probe takes it for a moment and close gives it back.
  const bool taken = flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(descriptor);
  return taken;
}

}  // namespace

OtherProcessLock::OtherProcessLock(const std::filesystem::path& lockFile) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  std::string file = lockFile.string();
  std::vector<char*> argv{const_cast<char*>("flock"), const_cast<char*>("-o"), file.data(), const_cast<char*>("cat"),
                          nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy made on standard input loses the close-on-exec flag, so only that end survives into
  // the child.
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  const int spawned = posix_spawnp(&pid_, "flock", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(ends[0]);
  input_ = ends[1];
  if (spawned != 0) {
    pid_ = -1;
    return;
  }
  // Generous: a loaded machine may take a while to start the program.
  for (int attempt = 0; attempt < 3000 && !held_; ++attempt) {
    held_ = LockedElsewhere(lockFile);
    if (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

OtherProcessLock::~OtherProcessLock() { Release(); }

void OtherProcessLock::Kill() {
  // Must precede Release, which waits for the child and forgets its id.
  if (pid_ > 0) kill(pid_, SIGKILL);
  Release();
}

void OtherProcessLock::Release() {
  // The end of input lets cat finish; waiting first would block for ever.
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (pid_ > 0) {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}
