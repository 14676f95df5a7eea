/*
 * Keeps a login usable when the server's host process is replaced. Open and Reaches take the
 * server's turn and go through HeldBy, which sends the credentials again unless heldBy_ names the
 * host now running. The destructor sends a close only to the host that held the session.
 */
#include "platform/smb/SmbSession.h"

#include <string.h>

#include <cerrno>

#include "platform/smb/ServerCalls.h"
#include "platform/smb/ShareHost.h"
#include "platform/smb/SmbLibrary.h"

namespace platform::smb {
namespace {

std::atomic<uint32_t> lastSession{0};

}  // namespace

SmbSession::SmbSession(std::string shareRoot, const SmbCredentials& credentials)
    : shareRoot_(std::move(shareRoot)), server_(ServerOf(shareRoot_)), credentials_(credentials), id_(++lastSession) {}

SmbSession::~SmbSession() {
  const uint64_t heldBy = heldBy_.load();
  if (heldBy == 0) return;
  // The number and incarnation are captured by value: the call may outlive this object, and
  // shared_from_this cannot be used in a destructor.
  RunFreeingOnServer(server_, [id = id_, heldBy](ShareHost& host) {
    if (host.Incarnation() != heldBy) return 0;
    host::Message request;
    request.PutU8(static_cast<uint8_t>(host::Operation::CloseSession));
    request.PutU32(id);
    host::Message reply;
    return host.Exchange(request, reply);
  });
}

int SmbSession::Open() {
  return RunOnServer(server_, [self = shared_from_this()](ShareHost& host) { return self->HeldBy(host); });
}

int SmbSession::HeldBy(ShareHost& host) {
  // Incarnation 0 must not match, or a new session, whose heldBy_ is also 0, would count as held.
  if (host.Incarnation() != 0 && heldBy_.load() == host.Incarnation()) return 0;
  host::Message request;
  request.PutU8(static_cast<uint8_t>(host::Operation::OpenSession));
  request.PutU32(id_);
  request.PutText(SmbUrl(shareRoot_));
  request.PutText(credentials_.user);
  request.PutText(credentials_.domain);
  request.PutText(credentials_.password);
  request.PutU32(SmbPort());
  request.PutU32(static_cast<uint32_t>(SmbTimeoutMs()));
  host::Message reply;
  // A session the host opened for a caller that stopped waiting is kept.
  const int error =
      host.Exchange(request, reply, [self = shared_from_this()](ShareHost& left, int answer, host::Message&) {
        if (answer == 0) self->heldBy_ = left.Incarnation();
      });
  // The request holds the password in clear, and freeing a string does not erase its bytes.
  explicit_bzero(request.Bytes().data(), request.Bytes().size());
  if (error == 0) heldBy_ = host.Incarnation();
  return error;
}

bool SmbSession::Reaches(const std::string& uncPath) {
  return RunOnServer(server_, [self = shared_from_this(), url = SmbUrl(uncPath)](ShareHost& host) {
           // A session that cannot be opened again makes the path count as not reached, just as a
           // failed Stat does.
           if (const int error = self->HeldBy(host)) return error;
           host::Message request;
           request.PutU8(static_cast<uint8_t>(host::Operation::Stat));
           request.PutU32(self->Id());
           request.PutText(url);
           host::Message reply;
           return host.Exchange(request, reply);
         }) == 0;
}

}  // namespace platform::smb
