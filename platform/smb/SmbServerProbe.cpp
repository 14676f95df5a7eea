/*
 * Starts non-blocking connections to the server's resolved addresses on each candidate port, then
 * polls them together until one succeeds, all have failed or the time runs out. A single success
 * is enough, and no data is sent. Every socket opened here is closed before the function returns.
 */
#include "platform/smb/SmbServerProbe.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct AddressesDeleter {
  void operator()(addrinfo* addresses) const { freeaddrinfo(addresses); }
};

void SetPort(sockaddr_storage& address, uint16_t port) {
  if (address.ss_family == AF_INET) reinterpret_cast<sockaddr_in&>(address).sin_port = htons(port);
  if (address.ss_family == AF_INET6) reinterpret_cast<sockaddr_in6&>(address).sin6_port = htons(port);
}

}  // namespace

int ProbeSmbServer(const std::string& server, uint16_t port, int timeoutMs) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(server.c_str(), nullptr, &hints, &found) != 0 || !found) return 0;
  const std::unique_ptr<addrinfo, AddressesDeleter> addresses(found);

  // Every address and port at once: the first that takes the connection answers.
  std::vector<pollfd> pending;
  // The last failure seen replaces this value, so a server that refuses one port and ignores the
  // other reports the refusal even when the time runs out.
  int error = ETIMEDOUT;
  bool answered = false;
  const std::vector<uint16_t> ports = port != 0 ? std::vector<uint16_t>{port} : std::vector<uint16_t>{445, 139};
  for (const addrinfo* entry = addresses.get(); entry && !answered; entry = entry->ai_next) {
    for (const uint16_t candidate : ports) {
      sockaddr_storage address{};
      std::memcpy(&address, entry->ai_addr, entry->ai_addrlen);
      SetPort(address, candidate);
      const int socket = ::socket(entry->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (socket < 0) continue;
      if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), entry->ai_addrlen) == 0) {
        answered = true;
        ::close(socket);
        break;
      }
      if (errno == EINPROGRESS) {
        pending.push_back({socket, POLLOUT, 0});
      } else {
        error = errno;
        ::close(socket);
      }
    }
  }

  // Counted from the end of the name lookup, whose own time comes on top of timeoutMs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!answered && !pending.empty()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const int ready = ::poll(pending.data(), pending.size(), static_cast<int>(left.count()));
    // A signal cut the wait short. The time left is worked out again from the fixed deadline, so
    // repeated signals do not extend it.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    for (auto entry = pending.begin(); entry != pending.end();) {
      if (entry->revents == 0) {
        ++entry;
        continue;
      }
      int result = 0;
      socklen_t length = sizeof result;
      // A socket also becomes ready when its connection failed; SO_ERROR tells the two apart, with
      // 0 meaning connected.
      if (::getsockopt(entry->fd, SOL_SOCKET, SO_ERROR, &result, &length) == 0 && result == 0) answered = true;
      if (result != 0) error = result;
      ::close(entry->fd);
      entry = pending.erase(entry);
    }
  }
  for (const pollfd& entry : pending) ::close(entry.fd);
  return answered ? 0 : error;
}
