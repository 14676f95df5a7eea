#pragma once
// A Samba server of the test's own on 127.0.0.1 (or another loopback
// address) at a free port, with a
// private configuration, one share "share" that guests may read, one share
// "writable" that only the account "nobody" (password Password()) may
// change. Stopped with the object.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>

#include "support/ReservedPort.h"
#include "support/TemporaryFolder.h"

class SambaServer {
 public:
  // Port 0: a free one. Release builds name no port to the SMB library, so
  // a benchmark serves on the default port 445.
  explicit SambaServer(int port = 0);
  // A second server at the port of the first (the SMB library takes one
  // port for the process), on another loopback address, such as
  // "127.0.0.2".
  SambaServer(const SambaServer& samePortAs, std::string address);
  ~SambaServer();
  SambaServer(const SambaServer&) = delete;
  SambaServer& operator=(const SambaServer&) = delete;

  // Empty when the server runs; otherwise why it could not be started.
  const std::string& Failure() const { return failure_; }
  int Port() const { return port_; }
  static const char* Password() { return "Tr0ub4dor&3"; }
  // The folder the share serves.
  std::string ShareFolder() const { return (folder_.Path() / "share").string(); }
  // The folder the share "writable" serves.
  std::string WritableFolder() const { return (folder_.Path() / "writable").string(); }
  // Opens this process's session to the share "writable" of the server at
  // the address as the account "nobody", as the browser does with a
  // preset's credentials: 0, or the session's errno (a wrong password gives
  // one).
  static int ConnectWritable(const std::string& password = Password(), const std::string& address = "127.0.0.1");
  // Ends the server and every connection to it, as a server that goes away.
  void Stop();
  // Ends the server as Stop does and starts it again at its address, port
  // and folders, as a server that restarts: the connections to the old one
  // are gone. False, with Failure() telling why, when it does not start.
  [[nodiscard]] bool Restart();
  // Halts the server's processes where they are (SIGSTOP), as a server that
  // hangs: connections stay open and requests go unanswered until Resume.
  void Pause();
  void Resume();
  // Waits until a request waits unread on one of the server's connections,
  // as one does while the server is paused; false when none does within the
  // wait cap.
  bool AwaitUnreadRequest() const;

 private:
  std::string Start(int port);
  std::string Serve();

  TemporaryFolder folder_;
  ReservedPort reservedPort_;
  std::string address_ = "127.0.0.1";
  int port_ = 0;
  pid_t server_ = -1;
  std::string failure_;
};
