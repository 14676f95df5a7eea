#include "platform/smb/ShareHost.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/smb/ShareCallStop.h"
#include "platform/win/Event.h"
#include "platform/win/Module.h"

extern char** environ;

namespace platform::smb {
namespace {

constexpr const char* kHostProgram = "vyra-share-host";

std::atomic<uint64_t> lastIncarnation{0};

std::string HostProgram() {
#ifdef VYRA_TEST_SETTINGS
  // Tests stand a host of their own in, one that breaks the rules.
  if (const char* name = std::getenv("VYRA_TEST_SHARE_HOST")) return (platform::ProgramFolder() / name).string();
#endif
  return (platform::ProgramFolder() / kHostProgram).string();
}

// A descriptor that moving the host's own ones into place cannot overwrite
// first, and that keeps its close-on-exec flag (which a move onto itself
// would not clear).
int AboveHostDescriptors(int descriptor) {
  if (descriptor < 0 || descriptor > host::kRegionDescriptor) return descriptor;
  const int moved = ::fcntl(descriptor, F_DUPFD_CLOEXEC, host::kRegionDescriptor + 1);
  ::close(descriptor);
  return moved;
}

// The shared region, sealed at its size: a host cannot shrink it under this
// process's reads, which would fault.
int MakeRegion() {
  const int region = ::memfd_create("vyra-share-region", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (region < 0) return -1;
  if (::ftruncate(region, static_cast<off_t>(host::kRegionBytes)) != 0 ||
      ::fcntl(region, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
    ::close(region);
    return -1;
  }
  return region;
}

// The host's environment: this process's, with the C library's copies of
// half a megabyte and more made around the processor caches. The bytes a
// read copies into the region are next read by this process, mostly on
// another processor: stores that keep them in the host's caches cost that
// processor a transfer of every line, and the host's next store into those
// lines another, more than the host's copy itself. An environment that
// tunes the C library already is left as it is; a C library or processor
// without the setting ignores it.
std::vector<std::string> HostEnvironment() {
  constexpr std::string_view kTunables = "GLIBC_TUNABLES=";
  std::vector<std::string> environment;
  bool tuned = false;
  for (char** entry = environ; *entry; ++entry) {
    environment.emplace_back(*entry);
    tuned = tuned || environment.back().starts_with(kTunables);
  }
  if (!tuned) environment.push_back(std::string(kTunables) + "glibc.cpu.x86_non_temporal_threshold=0x80000");
  return environment;
}

}  // namespace

int ShareHost::Exchange(host::Message& request, host::Message& reply, LeftBehind leftBehind) {
  if (owes_) return ECANCELED;
  if (channel_ < 0 && Start() != 0) return EIO;
  if (host::SendMessage(channel_, request) != 0) {
    End();
    return EIO;
  }
  if (platform::Event* const stop = ShareCallStopOfThisThread();
      stop && platform::WaitForEventOrReadable(*stop, channel_) == WAIT_OBJECT_0) {
    owes_ = true;
    leftBehind_ = std::move(leftBehind);
    return ECANCELED;
  }
  return Receive(reply);
}

void ShareHost::Settle() {
  if (!owes_) return;
  owes_ = false;
  host::Message reply;
  const int answer = Receive(reply);
  if (const LeftBehind leftBehind = std::exchange(leftBehind_, {})) leftBehind(*this, answer, reply);
}

int ShareHost::Receive(host::Message& reply) {
  uint32_t answer = 0;
  if (host::ReceiveMessage(channel_, reply) != 0 || !reply.GetU32(answer)) {
    End();
    return EIO;
  }
  return static_cast<int>(answer);
}

int ShareHost::Start() {
  int ends[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return errno;
  ends[1] = AboveHostDescriptors(ends[1]);
  const int region = AboveHostDescriptors(MakeRegion());
  int error = ends[1] < 0 || region < 0 ? EMFILE : 0;
  // This process only reads what the host put there.
  void* mapped = MAP_FAILED;
  if (error == 0) {
    mapped = ::mmap(nullptr, host::kRegionBytes, PROT_READ, MAP_SHARED, region, 0);
    if (mapped == MAP_FAILED) error = errno;
  }
  std::string program = HostProgram();
  char* const arguments[] = {program.data(), nullptr};
  std::vector<std::string> environment = HostEnvironment();
  std::vector<char*> variables;
  for (std::string& variable : environment) variables.push_back(variable.data());
  variables.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, ends[1], host::kChannelDescriptor);
  if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, region, host::kRegionDescriptor);
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, host::kRegionDescriptor + 1);
  pid_t process = -1;
  if (error == 0) error = posix_spawn(&process, program.c_str(), &actions, nullptr, arguments, variables.data());
  posix_spawn_file_actions_destroy(&actions);
  if (ends[1] >= 0) ::close(ends[1]);
  if (region >= 0) ::close(region);
  if (error != 0) {
    ::close(ends[0]);
    if (mapped != MAP_FAILED) ::munmap(mapped, host::kRegionBytes);
    return error;
  }
  process_ = process;
  channel_ = ends[0];
  region_ = static_cast<const char*>(mapped);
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
  if (region_) ::munmap(const_cast<char*>(region_), host::kRegionBytes);
  region_ = nullptr;
  incarnation_ = 0;
}

}  // namespace platform::smb
