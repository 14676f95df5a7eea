#include "JovExEncode/outsideprogram/OutsideProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "common/plugins/ChildProcess.h"
#include "common/plugins/ImporterPluginFile.h"
#include "platform/text/Utf.h"

extern char** environ;

namespace {

// Closes whichever ends are still open, so early returns leak no descriptor.
struct Pipe {
  int read = -1;
  int write = -1;
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
};

// A pipe already holding the whole input, so that the write neither blocks
// nor meets a reader that is gone; the input is a few short lines.
int FillInputPipe(const std::string& input, Pipe& pipe) {
  // The write happens before any reader runs, so the input must fit into the pipe's buffer or the
  // call would block.
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return errno;
  pipe.read = ends[0];
  pipe.write = ends[1];
  const ssize_t written = ::write(pipe.write, input.data(), input.size());
  // A short write, say 3 of 10 bytes, sets no errno and is reported as EPIPE.
  const int error = written == static_cast<ssize_t>(input.size()) ? 0 : (written < 0 ? errno : EPIPE);
  ::close(pipe.write);
  // Marks the end as closed, so ~Pipe doesn't close a number that may since belong to another
  // file. The closed write end lets the child see end of file after the input.
  pipe.write = -1;
  return error;
}

}  // namespace

bool IsTrustedProgramFile(const std::wstring& path) {
  const std::string file = platform::WideToUtf8(path);
  // The empty test comes first because front() needs at least one character.
  if (file.empty() || file.front() != '/') return false;
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return false;
  return CheckPluginFileStatus(status, ::geteuid()) == PluginFileVerdict::Accepted && ::access(file.c_str(), X_OK) == 0;
}

pid_t StartOutsideProgram(const std::vector<std::string>& arguments, const std::string& input) {
  if (arguments.empty()) return -EINVAL;
  Pipe pipe;
  if (!input.empty())
    if (const int error = FillInputPipe(input, pipe)) return -error;
  // The pointers refer into arguments, which outlives the spawn; the list must end with a null
  // pointer.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (pipe.read >= 0)
    posix_spawn_file_actions_adddup2(&actions, pipe.read, STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO})
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
  // Added last, because file actions run in order and the pipe's read end must still be open for
  // the dup2.
  CloseDescriptorsAboveStandard(actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered like the child, which lets CProgramWatch signal the whole
  // group through -child.
  posix_spawnattr_setpgroup(&attributes, 0);
  const ChildEnvironment environment(environ);
  pid_t child = 0;
  const int error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environment.Get());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // A missing file, for example, gives -ENOENT, so callers test for a value below zero.
  return error == 0 ? child : -error;
}

void ReapWhenDone(pid_t child) {
  // Without the waitpid an ended child would stay a zombie while the exporter runs.
  std::thread([child] { ::waitpid(child, nullptr, 0); }).detach();
}
