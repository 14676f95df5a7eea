#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: serves one body under any
// path, answers byte ranges, and can misbehave on request. It records every
// request, keeps connections alive, and stops when destroyed (a stalled
// reply ends then, or after a minute at the latest).

#include <openssl/types.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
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
    // Range replies carry at most this many bytes (0: no limit).
    std::size_t replyLimit = 0;
    // Paths answered with a 302 to the given location.
    std::map<std::string, std::string> redirects;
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
  std::vector<Request> Requests() const;
  // The Range headers of the GET requests, in order.
  std::vector<std::string> Ranges() const;

 private:
  struct Connection;
  void Accept();
  void Serve(int socket);
  bool Answer(Connection& connection, const Request& request);
  bool WaitForStop(int seconds);

  const std::string body_;
  const Behaviour behaviour_;
  SSL_CTX* const tls_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex lock_;
  std::condition_variable stopped_;
  std::vector<Request> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};
