#include "platform/smb/ShareHost.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "platform/win/Module.h"

extern char** environ;

namespace platform::smb {
namespace {

constexpr const char* kHostProgram = "vyra-share-host";

std::atomic<uint64_t> lastIncarnation{0};

}  // namespace

int ShareHost::Exchange(host::Message& request, host::Message& reply) {
  if (channel_ < 0 && Start() != 0) return EIO;
  if (host::SendMessage(channel_, request) != 0 || host::ReceiveMessage(channel_, reply) != 0) {
    End();
    return EIO;
  }
  uint32_t answer = 0;
  if (!reply.GetU32(answer)) {
    End();
    return EIO;
  }
  return static_cast<int>(answer);
}

int ShareHost::Start() {
  int ends[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return errno;
  // The host's end moves to its fixed descriptor; one that is already there
  // would keep its close-on-exec flag.
  if (ends[1] == host::kChannelDescriptor) {
    const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, host::kChannelDescriptor + 1);
    ::close(ends[1]);
    ends[1] = moved;
  }
  std::string program = (platform::ProgramFolder() / kHostProgram).string();
  char* const arguments[] = {program.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int error = ends[1] < 0 ? EMFILE : posix_spawn_file_actions_adddup2(&actions, ends[1], host::kChannelDescriptor);
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, host::kChannelDescriptor + 1);
  pid_t process = -1;
  if (error == 0) error = posix_spawn(&process, program.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (ends[1] >= 0) ::close(ends[1]);
  if (error != 0) {
    ::close(ends[0]);
    return error;
  }
  process_ = process;
  channel_ = ends[0];
  incarnation_ = ++lastIncarnation;
  return 0;
}

void ShareHost::End() {
  if (channel_ >= 0) ::close(channel_);
  channel_ = -1;
  if (process_ > 0) {
    ::kill(process_, SIGKILL);
    ::waitpid(process_, nullptr, 0);
  }
  process_ = -1;
  incarnation_ = 0;
}

}  // namespace platform::smb
