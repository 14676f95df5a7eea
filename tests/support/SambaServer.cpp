#include "support/SambaServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/smb/SmbSessions.h"
#include "support/RunProgram.h"
#include "support/WaitFor.h"

extern char** environ;

namespace {

bool Accepts(const std::string& host, int port) {
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  ::inet_pton(AF_INET, host.c_str(), &address.sin_addr);
  const bool connected = ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(client);
  return connected;
}

// Whether a connection to the local address and port holds bytes its server
// has not read. Lines of /proc/net/tcp read "sl local rem st
// tx_queue:rx_queue ...", with addresses as hex "ADDR:PORT", ADDR the four
// bytes in the machine's order.
bool HoldsUnreadRequest(const std::string& host, int port) {
  in_addr address{};
  ::inet_pton(AF_INET, host.c_str(), &address);
  char hex[9] = {};
  std::snprintf(hex, sizeof hex, "%08X", address.s_addr);
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues;
    if (!(fields >> slot >> local >> remote >> state >> queues)) continue;
    const size_t colon = local.find(':');
    const size_t queueColon = queues.find(':');
    if (colon == std::string::npos || queueColon == std::string::npos || state != "01") continue;
    if (local.substr(0, colon) == hex && std::stoi(local.substr(colon + 1), nullptr, 16) == port &&
        std::stoul(queues.substr(queueColon + 1), nullptr, 16) > 0)
      return true;
  }
  return false;
}

}  // namespace

SambaServer::SambaServer(int port) { failure_ = Start(port); }

SambaServer::SambaServer(const SambaServer& samePortAs, std::string address) : address_(std::move(address)) {
  // The first server's reservation holds the port for this one too.
  port_ = samePortAs.port_;
  failure_ = port_ == 0 ? "the first server has no port" : Serve();
}

SambaServer::~SambaServer() { Stop(); }

void SambaServer::Stop() {
  // Without this check, a server_ of 0 would signal the test's own process group, and -1 would
  // signal process 1.
  if (server_ <= 0) return;
  // SIGKILL: the connections end at once, as when a server loses power.
  ::kill(-server_, SIGKILL);
  // Waiting reaps the killed process, so no zombie stays behind; the -1 then turns a second Stop
  // into nothing.
  int status = 0;
  ::waitpid(server_, &status, 0);
  server_ = -1;
}

bool SambaServer::Restart() {
  Stop();
  failure_ = Serve();
  return failure_.empty();
}

void SambaServer::Pause() {
  if (server_ > 0) ::kill(-server_, SIGSTOP);
}

void SambaServer::Resume() {
  if (server_ > 0) ::kill(-server_, SIGCONT);
}

bool SambaServer::AwaitUnreadRequest() const {
  return WaitFor([&] { return HoldsUnreadRequest(address_, port_); });
}

std::string SambaServer::Start(int port) {
  // smbd binds its port shared (SO_REUSEPORT): a port two test servers drew
  // at one moment would have both listening on it.
  reservedPort_ = port != 0 ? ReservedPort::Exactly(port) : ReservedPort::Free();
  if (reservedPort_.Number() == 0) return "no port for the server: another test server holds it";
  port_ = reservedPort_.Number();
  return Serve();
}

std::string SambaServer::Serve() {
  namespace fs = std::filesystem;
  if (::access("/usr/sbin/smbd", X_OK) != 0) return "smbd is not installed";
  const fs::path root = folder_.Path();
  // The server serves the share as the account "nobody", which must be able
  // to walk down to it.
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  for (const char* name : {"share", "writable", "private", "lock", "state", "cache", "pid", "ncalrpc"})
    fs::create_directories(root / name);
  fs::permissions(root / "share", fs::perms::all);
  fs::permissions(root / "writable", fs::perms::all);
  if (Accepts(address_, port_)) return "another server listens on " + address_ + ":" + std::to_string(port_);
  const std::string base = root.string();
  const std::string config = base + "/smb.conf";
  // The interface has its mask: smbd takes a bare address only when an
  // interface of the machine has it, and none has 127.0.0.2.
  std::ofstream(config) << "[global]\n"
                        << "server role = standalone server\n"
                        << "smb ports = " << port_ << "\n"
                        << "interfaces = " << address_ << "/8\nbind interfaces only = yes\n"
                        << "private dir = " << base << "/private\n"
                        << "lock directory = " << base << "/lock\n"
                        << "state directory = " << base << "/state\n"
                        << "cache directory = " << base << "/cache\n"
                        << "pid directory = " << base << "/pid\n"
                        << "ncalrpc dir = " << base << "/ncalrpc\n"
                        << "passdb backend = tdbsam:" << base << "/private/passdb.tdb\n"
                        << "log file = " << base << "/log.%m\n"
                        << "load printers = no\ndisable spoolss = yes\n"
                        << "map to guest = Bad User\nguest account = nobody\n"
                        << "[share]\npath = " << base << "/share\nread only = yes\nguest ok = yes\n"
                        << "[writable]\npath = " << base << "/writable\nread only = no\nguest ok = no\n"
                        << "valid users = nobody\n";
  // smbpasswd reads the new password twice from its standard input.
  const std::string passwordFile = base + "/password";
  std::ofstream(passwordFile) << Password() << "\n" << Password() << "\n";
  const ProgramResult added =
      RunProgram({"sh", "-c", "exec smbpasswd -c \"$0\" -a -s nobody < \"$1\"", config, passwordFile});
  fs::remove(passwordFile);
  if (added.exitCode != 0) return "smbpasswd could not add the test account: " + added.errors;

  std::vector<std::string> arguments = {"/usr/sbin/smbd", "-F", "--no-process-group", "-s", config};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const int spawned = posix_spawn(&server_, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    server_ = -1;
    return "smbd could not be started";
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Accepts(address_, port_)) return {};
    int status = 0;
    if (::waitpid(server_, &status, WNOHANG) == server_) {
      server_ = -1;
      return "smbd ended at start (running as an account that may not serve shares?)";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "smbd did not listen within 20 s";
}

int SambaServer::ConnectWritable(const std::string& password, const std::string& address) {
  SmbCredentials credentials;
  credentials.domain = address;
  credentials.user = "nobody";
  credentials.password = password;
  return smb_sessions::Connect("//" + address + "/writable", credentials);
}
