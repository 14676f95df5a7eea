#include "VyraBrowser/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "common/files/CNamedFileMutexLock.h"

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr qint64 kRaiseRequestSize = sizeof(kRaiseRequest) - 1;
constexpr int kSendWaitMs = 2000;
// A peer that has not sent its request by then is dropped.
constexpr int kRequestWaitMs = 2000;

// The folder exists as a folder of ours that nobody else can write.
bool IsPrivateFolder(const std::string& folder) {
  // lstat does not follow a link, so a link to a folder fails the S_ISDIR test. Mode 0755 passes,
  // 0775 does not.
  struct stat status {};
  return lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
         (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The private folder the named locks use; empty when it cannot be had.
std::string MakeRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An absolute runtime folder that is not private ends the attempt here, with no fallback to
  // another folder.
  if (runtime && runtime[0] == '/' && !IsPrivateFolder(runtime)) return {};
  std::string folder;
  try {
    folder = PrivateRuntimeFolder().string();
  } catch (const std::runtime_error&) {
    return {};
  }
  return IsPrivateFolder(folder) ? folder : std::string();
}

std::string SocketPath(const std::string& folder) { return folder + "/" + kSingleInstanceName + ".socket"; }

}  // namespace

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
  if (lockFile_ >= 0) close(lockFile_);
}

SingleInstance::Result SingleInstance::Acquire() {
  folder_ = MakeRuntimeFolder();
  if (folder_.empty()) return Result::Unavailable;
  const std::string lockPath = folder_ + "/" + kSingleInstanceName + ".lock";
  lockFile_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lockFile_ < 0) return Result::Unavailable;
  if (flock(lockFile_, LOCK_EX | LOCK_NB) == 0) return Result::First;
  // Kept before close, which may change errno.
  const int error = errno;
  close(lockFile_);
  lockFile_ = -1;
  return error == EWOULDBLOCK ? Result::AlreadyRunning : Result::Unavailable;
}

bool SingleInstance::Listen(std::function<void()> onRaise) {
  // Without the lock the socket file may be that of a running instance, and removing it would cut
  // that instance off.
  if (lockFile_ < 0) return false;
  onRaise_ = std::move(onRaise);
  const QString path = QString::fromStdString(SocketPath(folder_));
  // Holding the lock, a socket file left there belongs to an ended instance.
  QLocalServer::removeServer(path);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, [this] { ServeConnection(); });
  return server_->listen(path);
}

void SingleInstance::ServeConnection() {
  while (QLocalSocket* connection = server_->nextPendingConnection()) {
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    // With the connection as its context, the timer's call is dropped when the connection is
    // deleted first.
    QTimer::singleShot(kRequestWaitMs, connection, [connection] { connection->abort(); });
    connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
      // The request may arrive in pieces; with fewer than its 6 bytes, the next readyRead looks
      // again.
      if (connection->bytesAvailable() < kRaiseRequestSize) return;
      // Reading up to 7 bytes makes a longer message differ from the 6-byte request.
      const QByteArray request = connection->read(kRaiseRequestSize + 1);
      connection->disconnectFromServer();
      if (request == kRaiseRequest && onRaise_) onRaise_();
    });
  }
}

bool SingleInstance::SendRaise() const {
  if (folder_.empty()) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(SocketPath(folder_)));
  if (!socket.waitForConnected(kSendWaitMs)) return false;
  socket.write(kRaiseRequest, kRaiseRequestSize);
  // True means that the bytes were written, not that the other instance acted on them.
  const bool sent = socket.waitForBytesWritten(kSendWaitMs);
  socket.disconnectFromServer();
  return sent;
}
