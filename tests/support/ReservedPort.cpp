/*
 * Finds a loopback port and holds it through an flock on a lock file named after the port. Free
 * draws a port and then locks it; Exactly only locks the one it is given. Port and descriptor
 * travel together: an object has both, or 0 and -1. Closing the descriptor gives the port back.
 */
#include "support/ReservedPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace {

// A port nobody is bound to now, as the kernel draws one.
int UnboundPort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding to port 0 lets the kernel choose; getsockname then reads its choice back. A failure of
  // either leaves 0.
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  ::close(probe);
  return port;
}

// The lock's descriptor, or -1 when another process holds the port.
int LockPort(int port) {
  const std::string path = "/tmp/vyra-test-port-" + std::to_string(port) + ".lock";
  // Close-on-exec keeps a started server from inheriting the descriptor, which would hold the lock
  // after this object is gone.
  const int lock = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (lock < 0) return -1;
  if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    ::close(lock);
    return -1;
  }
  return lock;
}

}  // namespace

ReservedPort ReservedPort::Free() {
  constexpr int kTries = 50;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // The probe is closed before the lock is taken, so another program can draw the same port in
    // between. The lock then fails and the next round draws again.
    const int port = UnboundPort();
    if (port == 0) continue;
    if (const int lock = LockPort(port); lock >= 0) return ReservedPort(port, lock);
  }
  return {};
}

ReservedPort ReservedPort::Exactly(int port) {
  const int lock = LockPort(port);
  return lock >= 0 ? ReservedPort(port, lock) : ReservedPort();
}

ReservedPort::ReservedPort(ReservedPort&& other) noexcept
    : port_(std::exchange(other.port_, 0)), lock_(std::exchange(other.lock_, -1)) {}

ReservedPort& ReservedPort::operator=(ReservedPort&& other) noexcept {
  if (this != &other) {
    if (lock_ >= 0) ::close(lock_);
    // The source is left with 0 and -1, so its destructor closes nothing.
    port_ = std::exchange(other.port_, 0);
    lock_ = std::exchange(other.lock_, -1);
  }
  return *this;
}

ReservedPort::~ReservedPort() {
  if (lock_ >= 0) ::close(lock_);
}
