/*
 * Runs a body in a forked child on its own 1 MiB tmpfs, because unshare changes the calling
 * process for good, and passes the result back as the exit code.
 */
#include "SmallFileSystem.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

bool WriteProcFile(const char* path, const std::string& text) {
  const int descriptor = open(path, O_WRONLY | O_CLOEXEC);
  const bool written =
      descriptor >= 0 && write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (descriptor >= 0) close(descriptor);
  return written;
}

int InChild(const std::filesystem::path& folder, const std::function<int()>& body) {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  // The order matters: an unprivileged process must deny setgroups before writing gid_map, and the
  // mounts must be private before the tmpfs goes on.
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !WriteProcFile("/proc/self/setgroups", "deny") ||
      !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
      mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") != 0) {
    return kNoPrivateMountNamespace;
  }
  return body();
}

}  // namespace

int RunOnSmallFileSystem(const std::filesystem::path& folder, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  // _exit skips the exit handlers and stdio buffers inherited from the parent. Only the low 8 bits
  // of the result survive.
  if (child == 0) _exit(InChild(folder, body));
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
