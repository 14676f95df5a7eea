/*
 * Serves one body over HTTP or HTTPS on the loopback interface and misbehaves on request, so that
 * a client's range, redirect and retry handling can be tested. One thread accepts connections and
 * starts a thread for each; Serve splits the incoming bytes into requests, records them and lets
 * Answer reply until one side closes. The lock guards the recorded requests and the faults a test
 * may change while the server runs. Blocking reads and deliberate delays watch the stop flag,
 * because the destructor joins every thread.
 */
#include "support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {

// Counts connections over the server's whole life, not open ones: threads stay in connections_
// until the destructor joins them. The 65th is closed at once.
constexpr std::size_t kMaxConnections = 64;
constexpr std::size_t kMaxHeaderBytes = 16384;
constexpr std::chrono::seconds kStallLimit(60);
constexpr std::chrono::milliseconds kDripInterval(100);

std::string HttpDate(std::time_t time) {
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[64];
  // The names of day and month follow the C locale setting, so the text is a valid HTTP date only
  // while the program keeps the default locale.
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

// The name must be given in lower case. Searching from the preceding line break keeps "range" from
// matching inside "x-range", and lowering keeps positions, so the value is cut from the original
// text. A missing header gives an empty string.
std::string HeaderValue(const std::string& head, const std::string& name) {
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::size_t at = lower.find("\r\n" + name + ":");
  if (at == std::string::npos) return "";
  std::size_t start = at + name.size() + 3;
  while (start < head.size() && head[start] == ' ') ++start;
  return head.substr(start, head.find("\r\n", start) - start);
}

}  // namespace

// Borrows the socket and the TLS session; Serve frees both.
struct LoopbackHttpServer::Connection {
  int socket;
  SSL* ssl;
  const std::atomic<bool>& stopping;

  // Waits in short steps so that a stopping server is never held up.
  bool Readable() {
    // Bytes that TLS has already decrypted no longer show on the socket, so poll alone could wait
    // for data that is here.
    if (ssl && SSL_pending(ssl) > 0) return true;
    while (!stopping) {
      pollfd wait{socket, POLLIN, 0};
      const int ready = poll(&wait, 1, 50);
      if (ready > 0) return true;
      if (ready < 0) return false;
    }
    return false;
  }
  // Zero or less means end, error or a stopping server; callers treat these alike.
  long Receive(char* data, std::size_t size) {
    if (!Readable()) return -1;
    return ssl ? SSL_read(ssl, data, static_cast<int>(size)) : recv(socket, data, size, 0);
  }
  // Loops because a write may take only part of the data. MSG_NOSIGNAL covers plain sockets; for
  // TLS, Serve blocks the signal.
  bool Send(const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      const long n = ssl ? SSL_write(ssl, data.data() + sent, static_cast<int>(data.size() - sent))
                         : send(socket, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
};

LoopbackHttpServer::LoopbackHttpServer(std::string body, Behaviour behaviour, SSL_CTX* tls)
    : body_(std::move(body)), behaviour_(std::move(behaviour)), tls_(tls), redirects_(behaviour_.redirects) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so the system picks a free one, which getsockname then reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The destructor does not run when a constructor throws, so the socket is closed here.
    if (listener_ >= 0) close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, since the thread uses the listener at once.
  acceptor_ = std::thread(&LoopbackHttpServer::Accept, this);
}

LoopbackHttpServer::~LoopbackHttpServer() {
  {
    // Set under the lock so that a thread in WaitForStop cannot test the flag, miss the
    // notification and sleep on.
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  stopped_.notify_all();
  // Only the acceptor adds to connections_, so it must end before the loop walks them.
  acceptor_.join();
  for (std::thread& connection : connections_) connection.join();
  close(listener_);
}

std::string LoopbackHttpServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

// An empty location cancels a redirect, as Answer takes an empty string for none.
void LoopbackHttpServer::Redirect(const std::string& path, const std::string& location) {
  std::lock_guard guard(lock_);
  redirects_[path] = location;
}

std::string LoopbackHttpServer::RedirectOf(const std::string& path) const {
  std::lock_guard guard(lock_);
  const auto redirect = redirects_.find(path);
  return redirect == redirects_.end() ? "" : redirect->second;
}

void LoopbackHttpServer::MakeUnavailable(std::size_t from, int replies) {
  std::lock_guard guard(lock_);
  unavailableFrom_ = from;
  unavailableReplies_ = replies;
}

// Tests and counts down under one lock, so two connections cannot both take the last refusal. With
// from 1000 and two replies, ranges starting at 1000 and 5000 are refused and a third is served.
bool LoopbackHttpServer::TakeUnavailableReply(std::size_t first) {
  std::lock_guard guard(lock_);
  if (first < unavailableFrom_ || unavailableReplies_ == 0) return false;
  --unavailableReplies_;
  return true;
}

void LoopbackHttpServer::DropConnectionsFrom(std::size_t from) {
  std::lock_guard guard(lock_);
  dropFrom_ = from;
}

bool LoopbackHttpServer::DropsReplyAt(std::size_t first) const {
  std::lock_guard guard(lock_);
  return first >= dropFrom_;
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

// Works on a copy of the record; a GET without a Range header adds an empty string.
std::vector<std::string> LoopbackHttpServer::Ranges() const {
  std::vector<std::string> ranges;
  for (const Request& request : Requests())
    if (request.method == "GET") ranges.push_back(request.range);
  return ranges;
}

void LoopbackHttpServer::Accept() {
  while (!stopping_) {
    pollfd wait{listener_, POLLIN, 0};
    // The short timeout lets the loop see the stop flag even when nobody connects.
    if (poll(&wait, 1, 50) <= 0) continue;
    const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    if (connections_.size() >= kMaxConnections) {
      close(socket);
      continue;
    }
    connections_.emplace_back(&LoopbackHttpServer::Serve, this, socket);
  }
}

// True when the server is stopping, false when the full time has passed.
bool LoopbackHttpServer::WaitForStop(std::chrono::milliseconds time) {
  std::unique_lock guard(lock_);
  return stopped_.wait_for(guard, time, [this] { return stopping_.load(); });
}

void LoopbackHttpServer::Serve(int socket) {
  // TLS writes to a client that has gone away (one that refused the
  // certificate, say) must fail, not end the test program.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  Connection connection{socket, nullptr, stopping_};
  bool open = true;
  if (tls_) {
    connection.ssl = SSL_new(tls_);
    SSL_set_fd(connection.ssl, socket);
    open = SSL_accept(connection.ssl) == 1;
  }
  // Outlives one request: bytes read past a header's end belong to the next request on the
  // connection.
  std::string pending;
  while (open && !stopping_) {
    std::size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos && pending.size() < kMaxHeaderBytes) {
      char chunk[4096];
      const long n = connection.Receive(chunk, sizeof chunk);
      if (n <= 0) break;
      pending.append(chunk, static_cast<std::size_t>(n));
    }
    if (end == std::string::npos) break;
    // Keeps the last header's line break, which HeaderValue needs to find the end of its value;
    // the erase below drops the blank line too.
    const std::string head = pending.substr(0, end + 2);
    pending.erase(0, end + 4);
    const std::size_t firstSpace = head.find(' ');
    const std::size_t secondSpace = head.find(' ', firstSpace + 1);
    Request request{head.substr(0, firstSpace), head.substr(firstSpace + 1, secondSpace - firstSpace - 1),
                    HeaderValue(head, "range")};
    {
      // Recorded before the reply, so a test also sees requests whose reply stalls or breaks off.
      std::lock_guard guard(lock_);
      requests_.push_back(request);
    }
    open = Answer(connection, request);
  }
  // SSL_free does not close a descriptor given by SSL_set_fd, so the socket needs its own close.
  if (connection.ssl) SSL_free(connection.ssl);
  close(socket);
}

// Writes one reply; false when the connection must close after it.
bool LoopbackHttpServer::Answer(Connection& connection, const Request& request) {
  // Without a Content-Length the client can tell the body's end only by the connection closing.
  const bool keepAlive = behaviour_.contentLength;
  std::string head;
  std::string payload;

  const std::string redirect = RedirectOf(request.path);
  std::size_t first = 0, last = 0;
  // "bytes=100-199" fills both fields; "bytes=100-" fills one and then runs to the body's end.
  const int fields = std::sscanf(request.range.c_str(), "bytes=%zu-%zu", &first, &last);
  const bool ranged = behaviour_.honourRange && request.method == "GET" && fields >= 1;
  if (fields == 1) last = body_.size() - 1;
  // Serves another range than the one asked for: a shift of 10 turns 100-199 into 110-209, and
  // Content-Range reports the shifted one. The tests for 503, 416 and dropping use the shifted
  // start as well.
  first += behaviour_.rangeShift;
  last += behaviour_.rangeShift;

  // The order matters: a redirect wins over a missing path, and only a ranged request that passes
  // both uses up one of the 503 replies.
  if (!redirect.empty()) {
    head = "HTTP/1.1 302 Found\r\nLocation: " + redirect + "\r\nContent-Length: 0\r\n";
  } else if (behaviour_.missing.contains(request.path)) {
    head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n";
  } else if (ranged && TakeUnavailableReply(first)) {
    head = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n";
  } else if (ranged && first >= body_.size()) {
    head = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(body_.size()) +
           "\r\nContent-Length: 0\r\n";
  } else {
    if (ranged) {
      // For a body of 1000 bytes and a limit of 50, range 900-1500 is first cut to 999 and then to
      // 949, which leaves 50 bytes.
      last = std::min(last, body_.size() - 1);
      if (behaviour_.replyLimit) last = std::min(last, first + behaviour_.replyLimit - 1);
      payload = body_.substr(first, last - first + 1);
      head = "HTTP/1.1 206 Partial Content\r\n";
      const std::string complete =
          behaviour_.completeLength.empty() ? std::to_string(body_.size()) : behaviour_.completeLength;
      if (behaviour_.contentRange)
        head += "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + complete + "\r\n";
      if (!behaviour_.contentEncoding.empty()) head += "Content-Encoding: " + behaviour_.contentEncoding + "\r\n";
    } else {
      payload = body_;
      head = "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n";
    }
    if (behaviour_.contentLength) head += "Content-Length: " + std::to_string(payload.size()) + "\r\n";
    if (behaviour_.lastModified) head += "Last-Modified: " + HttpDate(kLastModified) + "\r\n";
  }
  head += keepAlive ? "\r\n" : "Connection: close\r\n\r\n";
  if (!connection.Send(head)) return false;
  if (request.method == "HEAD") return keepAlive;
  // The header has already gone out, so the client waits for a body that does not come until the
  // limit passes or the server stops.
  if ((ranged && behaviour_.stallBody) || (!ranged && behaviour_.stallWholeBody && redirect.empty())) {
    WaitForStop(kStallLimit);
    return false;
  }
  if (ranged && !payload.empty() && DropsReplyAt(first)) {
    // Half of the promised length, then a close: of 1000 bytes the client gets 500.
    connection.Send(payload.substr(0, payload.size() / 2));
    return false;
  }
  if (ranged && behaviour_.dripBytes) return SendDripping(connection, payload) && keepAlive;
  return connection.Send(payload) && keepAlive;
}

// Sends one piece per interval, so 16 bytes a piece make about 160 a second. dripBytes must not be
// 0 or the loop would not advance; Answer checks that. Running past the stall limit closes the
// connection with the body incomplete.
bool LoopbackHttpServer::SendDripping(Connection& connection, const std::string& payload) {
  const auto deadline = std::chrono::steady_clock::now() + kStallLimit;
  for (std::size_t sent = 0; sent < payload.size(); sent += behaviour_.dripBytes) {
    if (WaitForStop(kDripInterval) || std::chrono::steady_clock::now() > deadline) return false;
    if (!connection.Send(payload.substr(sent, behaviour_.dripBytes))) return false;
  }
  return true;
}
