/*
 * Starts a program with its output and error streams on two pipes, reads both to their end and
 * then collects the exit status. The order matters: the parent's write ends are closed before
 * reading, and reading finishes before the wait. Failures on the way return the result as it
 * stands, with exit code -1.
 */
#include "support/RunProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace {

class Pipe {
 public:
  Pipe() {
    if (pipe2(ends_, O_CLOEXEC) != 0) ends_[0] = ends_[1] = -1;
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  bool Valid() const { return ends_[0] >= 0; }
  int Read() const { return ends_[0]; }
  int Write() const { return ends_[1]; }
  void CloseRead() { Close(ends_[0]); }
  void CloseWrite() { Close(ends_[1]); }

 private:
  static void Close(int& fd) {
    if (fd >= 0) close(fd);
    // The -1 lets the destructor close again after an explicit CloseWrite without touching a
    // descriptor number reused since.
    fd = -1;
  }
  int ends_[2];
};

// Reads both pipes until the program closes them, so that neither fills up
// while the other is waited on.
void Drain(Pipe& output, Pipe& errors, ProgramResult& result) {
  std::array<pollfd, 2> fds{pollfd{output.Read(), POLLIN, 0}, pollfd{errors.Read(), POLLIN, 0}};
  std::array<std::string*, 2> sinks{&result.output, &result.errors};
  char chunk[4096];
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // poll skips negative descriptors, so a pipe set to -1 below is retired while the other is
    // still read.
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // A hang-up also leads to a read: data may still be in the pipe, and only a read of 0 marks
      // its end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
      }
    }
  }
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& arguments) {
  ProgramResult result;
  if (arguments.empty()) return result;
  Pipe output, errors;
  if (!output.Valid() || !errors.Valid()) return result;

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The copies made by dup2 stay open across exec, while the pipe's own descriptors are
  // close-on-exec. The program thus holds each pipe only as its stream 1 or 2.
  posix_spawn_file_actions_adddup2(&actions, output.Write(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errors.Write(), STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With a write end still open here, the pipes would never report their end and Drain would not
  // return.
  output.CloseWrite();
  errors.CloseWrite();
  if (spawned != 0) return result;

  // Read before waiting: a program blocked on a full pipe would never exit.
  Drain(output, errors, result);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  // A program ended by a signal has no exit status and keeps the -1.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}
