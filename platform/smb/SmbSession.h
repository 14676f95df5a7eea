#pragma once
// One SMB session: the credentials of one share root that were accepted,
// held under a number of the session's own by the share host of its server
// (ShareHost.h), which keeps the libsmbclient context made with them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/smb/SmbSessions.h"

namespace platform::smb {

class ShareHost;

// Made with std::make_shared only: a call a stopped caller left behind keeps
// its session alive.
class SmbSession : public std::enable_shared_from_this<SmbSession> {
 public:
  SmbSession(std::string shareRoot, const SmbCredentials& credentials);
  // The host lets the session go, when it still holds it.
  ~SmbSession();
  SmbSession(const SmbSession&) = delete;
  SmbSession& operator=(const SmbSession&) = delete;

  const SmbCredentials& Credentials() const { return credentials_; }
  const std::string& Server() const { return server_; }
  uint32_t Id() const { return id_; }

  // 0 when the share root can be listed with the credentials; the errno
  // value otherwise.
  int Open();
  // Whether the path can be found through the session.
  [[nodiscard]] bool Reaches(const std::string& uncPath);

  // In the server's turn: 0 once the host that runs now holds the
  // session (a host started after the last one ended opens it again); the
  // errno value otherwise.
  int HeldBy(ShareHost& host);

 private:
  std::string shareRoot_;
  std::string server_;
  SmbCredentials credentials_;
  uint32_t id_;
  // The incarnation of the host that holds the session, 0 for none.
  std::atomic<uint64_t> heldBy_{0};
};

// The session held for the share root of the path (any case), or null.
std::shared_ptr<SmbSession> SessionForPath(const std::string& uncPath);

}  // namespace platform::smb
