#pragma once
// One browser per user: an flock lock in the user's private runtime folder
// (the named locks' folder: "$XDG_RUNTIME_DIR/Zarvo", else "Zarvo" in the
// user's cache folder) and, beside it, a
// local socket that the running instance listens on. A second instance
// finds the lock taken, sends the fixed "raise" request and ends. The socket
// reads nothing else: any other bytes, or more than the request, close the
// connection unanswered. A runtime folder that other users could write is
// not used, so no other user can block the start or reach the socket.
//
// Threads: the UI thread (the socket is served by its event loop).

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

inline constexpr char kSingleInstanceName[] = "Zarvo_VYRABROWSER_705D0625-49CB-4913-80F7-6E1EF69B06CA";

class SingleInstance final : public QObject {
 public:
  enum class Result { First, AlreadyRunning, Unavailable };

  SingleInstance() = default;
  ~SingleInstance() override;

  // Takes the lock. Unavailable when the folder or lock cannot be used; the
  // caller goes on as the first instance then.
  Result Acquire();
  // As the first instance: answers raise requests with onRaise.
  [[nodiscard]] bool Listen(std::function<void()> onRaise);
  // As a later instance: asks the running one to come to the front.
  bool SendRaise() const;

 private:
  void ServeConnection();

  std::string folder_;
  int lockFile_ = -1;
  QLocalServer* server_ = nullptr;
  std::function<void()> onRaise_;
};
