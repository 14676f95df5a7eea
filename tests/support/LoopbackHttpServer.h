#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: serves one body under any
// path, answers byte ranges, and can misbehave on request. It records every
// request, keeps connections alive, and stops when destroyed (a stalled or
// dripping reply ends then, or after a minute at the latest).

#include <openssl/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
 public:
  struct Behaviour {
    bool contentLength = true;
    bool lastModified = true;
    bool honourRange = true;
    // Range replies stop after their headers and send nothing more.
    bool stallBody = false;
    // Range replies send their body this many bytes every 100 ms (0: at once).
    std::size_t dripBytes = 0;
    // Range replies carry at most this many bytes (0: no limit).
    std::size_t replyLimit = 0;
    // Range replies carry the bytes this far after the start asked for, and
    // name those in their Content-Range.
    std::size_t rangeShift = 0;
    // Range replies carry a Content-Range that names this complete length
    // ("": the body's size), or none at all.
    bool contentRange = true;
    std::string completeLength;
    // Range replies say that they are encoded so; their bytes stay the body's.
    std::string contentEncoding;
    // Paths answered with a 302 to the given location.
    std::map<std::string, std::string> redirects;
    // Paths answered with a 404.
    std::set<std::string> missing;
    // Whole-body replies stop after their headers and send nothing more.
    bool stallWholeBody = false;
  };
  struct Request {
    std::string method;
    std::string path;
    std::string range;  // the Range header, "" when absent
  };

  static constexpr std::time_t kLastModified = 1700000000;  // 2023-11-14 22:13:20 UTC

  // With a TLS context, every connection is served over TLS with it.
  LoopbackHttpServer(std::string body, Behaviour behaviour, SSL_CTX* tls = nullptr);
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
  ~LoopbackHttpServer();

  std::string Url(const std::string& path = "/media.mp4") const;
  // Answers path with a 302 to location from now on, for chains through
  // servers that only know each other's address once they run.
  void Redirect(const std::string& path, const std::string& location);
  // Answers the next `replies` range requests that begin at `from` or later
  // with 503, as a server that is briefly overloaded.
  void MakeUnavailable(std::size_t from, int replies);
  // From now on, range replies that begin at `from` or later send their
  // headers and half their body, then close the connection, as a server
  // whose connection drops.
  void DropConnectionsFrom(std::size_t from);
  std::vector<Request> Requests() const;
  // The Range headers of the GET requests, in order.
  std::vector<std::string> Ranges() const;

 private:
  struct Connection;
  void Accept();
  void Serve(int socket);
  bool Answer(Connection& connection, const Request& request);
  std::string RedirectOf(const std::string& path) const;
  bool TakeUnavailableReply(std::size_t first);
  bool DropsReplyAt(std::size_t first) const;
  bool SendDripping(Connection& connection, const std::string& payload);
  bool WaitForStop(std::chrono::milliseconds time);

  const std::string body_;
  const Behaviour behaviour_;
  SSL_CTX* const tls_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex lock_;
  std::condition_variable stopped_;
  std::vector<Request> requests_;
  std::map<std::string, std::string> redirects_;
  std::size_t unavailableFrom_ = 0;
  int unavailableReplies_ = 0;
  std::size_t dropFrom_ = SIZE_MAX;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};
